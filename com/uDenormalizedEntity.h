#pragma once
// A denormalized entity: one object joining the current records of several layers under detail
// names, for import scripts (uImportImpl.h). A path names a detail, a point and an attribute:
// "Строки.Сумма" reads "Сумма" of the current record of the layer added as "Строки"; the detail
// is everything before the last point, so "А.Б.Сумма" reads detail "А.Б". A path without a
// point, or with its last point first or last, does not resolve, nor does one whose detail was
// never added or whose layer stands on no record.
//
// A detail reads its layer's current record at the time of the read (through the entity its
// layer's entity list keeps for that record), so a layer moved to another record reads the new
// one. The entity holds its layers weakly (their stubs): a layer destroyed since it was added
// raises "Слой детализации "<name>" уже закрыт" (method of the call) instead of being read.
//
// As an IEntity the object answers every entity operation through paths, so code that takes
// any entity (the script library "CoreBase") reads it by paths as well.
//
// Errors (EBaseException, sender the class): a path that does not resolve raises
// "Не удалось получить значение атрибута <path>" with method "Get_AttributeValue" from
// Get_AttributeValue, Set_AttributeValue and IsNull; HasAttribute never raises (false);
// Get_Metadata raises ENotImplemented (method "Get_Metadata"). Errors of the records pass through.
// Threads: the thread of the layers.

#include <string>

#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/belmaro/uCollections.h"
#include "platform/orvanta/uEntityItf.h"

namespace mv {

struct IDenormalizedEntity : virtual IEntity {
  MV_INTERFACE("{65FD8C2B-3F55-4159-918F-4B10A6059236}", IEntity);
  // Joins the current record of `layer` under `detailName`, replacing a detail of that name.
  virtual void AddEntity(const std::string& detailName, ILayer& layer) = 0;
};

class TDenormalizedEntity : public ComImplements<TBaseObject, IDenormalizedEntity> {
 public:
  TDenormalizedEntity();

  Variant Get_AttributeValue(const std::string& path) override;
  void Set_AttributeValue(const std::string& path, const Variant& value) override;
  ComPtr<IUnknown> Get_Metadata() override;
  bool IsNull(const std::string& path) override;
  bool HasAttribute(const std::string& path) override;
  void AddEntity(const std::string& detailName, ILayer& layer) override;

 private:
  struct TResolved {
    ComPtr<IEntity> entity;  // empty: the path does not resolve
    std::string attribute;
  };
  // The record entity and attribute `path` names; raises only for a detail whose layer went.
  TResolved Resolve(const std::string& path, const char* method);
  // As Resolve, raising the unresolved-path message when it does not resolve.
  TResolved ResolveOrRaise(const std::string& path, const char* method);

  ComPtr<TStringKeyMap> details_;  // detail name -> ILayerStub of its layer
};

}  // namespace mv
