#pragma once
// The layers manager's applied-type cache: every applied type read once (with all its details),
// the detail chosen per context and type kept under "context|alias", and the substitution of
// applied types into the field descriptions the manager hands out: a field of type 21 takes the
// base type, mask, size and regular expression of its type's detail for the context, and bit 1
// of its "FieldFlags" tells that it did.
//
// Context "-1" stands for the user's own context (the per-user setting "Контекст").
// Threads: host thread. Errors: EBaseException with the messages of the operations.

#include <functional>
#include <map>
#include <string>

#include "engine/manager/uLayerAppliedTypes.h"
#include "platform/zelmar5/uQueryManagerItf.h"

namespace mv {

class TAppliedTypesCache {
 public:
  // `queryManager` gives the query manager reads attach for their duration.
  explicit TAppliedTypesCache(std::function<ComPtr<IQueryManager>()> queryManager)
      : queryManager_(std::move(queryManager)) {}

  // The detail of the type for the context (the empty context when the given one, not "-1", has
  // none). Raises "TLayersManager.GetFieldTypeFromCache: Не удалось найти контекст прикладного
  // типа "<alias>", контекст - <context>" when there is none.
  ComPtr<ILayerAppliedTypeDetail> GetFieldTypeFromCache(int32_t typeID, const std::string& context);
  ComPtr<ILayerAppliedTypeDetail> GetAppliedType(int32_t typeID) { return GetFieldTypeFromCache(typeID, "-1"); }
  // "ContextAlias", "Mask", "FieldSize", "RegExp", "FieldType" or "Context" of the default
  // detail; Null for any other name.
  Variant GetAppliedTypeProperty(int32_t typeID, const std::string& name);
  // The ID of the type with that alias; 0 when there is none.
  int32_t GetAppliedTypeIDByName(const std::string& alias);
  // Substitutes the type of the field at the cursor (type 21 only).
  void ChangeAppliedTypesInDescriptor(ILayerFieldsDescription& fields, const std::string& layerAlias,
                                      const std::string& context);
  // Substitutes every field of type 21 of the description.
  void ApplyAppliedTypes(ILayerDescription& description, const std::string& context);
  void Clear();

 private:
  ILayerAppliedType& Table();
  ComPtr<ILayerAppliedType> TypeOf(int32_t typeID);
  ComPtr<ILayerAppliedTypeDetail> Lookup(ILayerAppliedType& type, const std::string& context);

  std::function<ComPtr<IQueryManager>()> queryManager_;
  ComPtr<ILayerAppliedType> table_;
  std::map<std::string, ComPtr<ILayerAppliedTypeDetail>> details_;  // nil: known to have none
};

// Undoes the substitution in `fields`: every field of type 21 or marked substituted gets type 21
// again, loses the mark, and takes back the mask and size `stored` (the description as stored)
// has for it. With a `target`, those field rows as they were are merged into it first, by
// "FieldName" (an empty target takes the fields' columns). Answers the number of such fields.
int32_t UndoAppliedTypes(ILayerFieldsDescription& fields, ILayerFieldsDescription& stored, TStaticSet* target);

}  // namespace mv
