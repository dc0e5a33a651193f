#pragma once
// Links that point at a layer, found in the metadata, and the link queries made of them.
//
// A reference field of one layer names another layer (the referred layer) in its ClsName; the
// linked fields hanging under it (LinkedField = the reference field's ID) copy values of the
// referred layer's fields (LinkedName) into their own columns. The referring-fields set lists
// every such linked field that points at a layer; a link query is one existence query per
// referring layer and reference field, telling whether a row of the referring table still holds
// the old values of a referred record. The referential-integrity check (uReferenceCheck.h) and
// the link controllers (uLayerLinksControllers.h) build on them.
//
// Threads: the saving thread. Metadata is read through the layers manager's query manager;
// database errors pass through.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/dataaccess/uUpdateQueries.h"
#include "engine/layer/uLayerItf.h"
#include "platform/zelmar5/uQueryManagerItf.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

// Bits of FieldFlags of a referred field that ask for a cascade instead of a refusal.
inline constexpr int32_t kCascadeActionBits = 0x17F0;

enum class ReferenceCheckMode : int32_t { Modify = 0, Delete = 1 };

// A link query: an existence query over the referring table (it succeeds when no row meets its
// condition) and the link's own parameters:
//   "FieldNames"        IInterfaceMap, referred field -> IQueryParam of its current value;
//   "EqualConstraints"  IInterfaceMap, referred field -> referring column = the old value;
//   "NullConstraints"   IInterfaceMap, referred field -> referring column is null (or empty);
//   "RefFieldNames"     IVariables, referred field -> reference field of the referring layer;
//   "LinkMap"           IVariables, referred field -> referring field holding its value;
//   "RefLayerName", "RefLayerAlias"  the referring layer's name and alias.
// They are kept apart from Params, which belongs to the query's processor.
struct ILinkCheckQuery : virtual IModifyRecordQuery {
  MV_INTERFACE("{C0A7B1E2-51D4-4B6E-9F3A-7D2E8C41B5A9}", IModifyRecordQuery);
  virtual ComPtr<IParamValues> GetLinkParams() = 0;
};

class TLinkCheckQuery : public ComImplements<TModifyRecordQuery, ILinkCheckQuery> {
 public:
  explicit TLinkCheckQuery(std::string tableName);
  ComPtr<IParamValues> GetLinkParams() override { return linkParams_; }

 private:
  ComPtr<IParamValues> linkParams_;
};

// One row per linked field of another layer whose reference points at `alias` (ClsName or
// ClsStoredName, without regard to case): its own ID, FieldNameSrc (its name), DBName,
// FieldType, FieldRole, LinkedField, LinkedName (the referred field it copies); FieldName,
// NaturalKey, ClsName, ClsStoredName, Formula1, Formula2, AggregationType, ParentLinkedName and
// ParentHandlerName of its reference field; LayerID, RECORDINDEX, Alias, TableName and
// Layers_DependencyOrder (= LayerID) of the referring layer; ClsLayerID and Mapping1/Mapping2 (the
// formula of the referred field). Only linked fields of role 1 or 2 outside "CalcData" count.
// `aggregationMask`: -1 every link; 0 links whose AggregationType is set and not 3 (a detail's
// link to its owner); otherwise links whose AggregationType shares a bit with it. `freeLinks`
// adds the fields of the handler "LayerData" whose formula is "@alias" or "@alias:...", each
// standing for its own reference field. Layers the component-replacement service maps to another
// alias contribute nothing.
std::unique_ptr<TStaticSet> BuildReferringFieldsSet(IQueryManager& metadata, const std::string& alias, bool freeLinks,
                                                    int32_t aggregationMask);

// The field a "ВЗЯТЬИЗ(alias, field, ...)" or "ВЗЯТЬИЗСФИЛЬТРОМ(...)" formula takes its value
// from when it names `alias` exactly; empty otherwise.
std::string TakeFromMapping(const std::string& formula, const std::string& alias);

// The link queries (ILinkCheckQuery) of the links pointing at `layer`, in the dependency order
// of their referring layers. Raises "В поле "F" слоя "A" имеется некорректная ссылка на текущий
// сохраняемый слой "S"" for a link to a field the layer lacks; a missing dependency-sorting
// controller raises its not-registered error when a field of the layer asks for a cascade.
ComPtr<IList> BuildReferenceCheckQueries(ILayer& layer, ReferenceCheckMode mode, bool freeLinks,
                                         int32_t aggregationMask);

struct ILayerFieldsDescription;
// Sets FieldFlags of the current field of a fields description as a mark of this run (the
// cascade bits), not as a change of the description: no edit, no change notice.
void SetFieldFlagsMark(ILayerFieldsDescription& fields, int32_t flags);
// Or-s `mask` into FieldFlags of every field of the description, or of the fields named in
// `only` (any case), the same way.
void MarkFieldFlags(ILayerFieldsDescription& fields, int32_t mask, const std::vector<std::string>& only = {});


}  // namespace mv
