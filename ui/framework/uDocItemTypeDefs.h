#pragma once
// Element types of document texts and which type may stand under which, read from metadata:
// the rows of "Закон.ТекстыДокументов.ТипыЭлементов" answer IDocItemTypeDef, those of
// "...ТипыЭлементовПодчиненность" IDocItemTypeRelationDef under the same interface ID (the only
// definition ID a subordination row answers). A subordination keeps the two types it refers to
// while their rows live; a null or dangling reference answers an empty type and never raises.
// The reference setters raise ENotImplemented ("Set_ParentType", "Set_ChildType").
//
// Threads: the thread of the system entity manager.

#include <string>

#include "platform/orvanta/uEntityItf.h"

namespace mv {

inline constexpr const char* kDocItemTypeDefsLayer = "Закон.ТекстыДокументов.ТипыЭлементов";
inline constexpr const char* kDocItemTypeRelationDefsLayer = "Закон.ТекстыДокументов.ТипыЭлементовПодчиненность";

struct IDocItemTypeDef : virtual IEntity {
  MV_SHARED_ID_INTERFACE(IDocItemTypeDef, "{62A74E18-4CC3-4E8B-9ED8-3E27BEFFCB7C}", IEntity);
  virtual std::string Get_Name() = 0;
  virtual void Set_Name(const std::string& name) = 0;
};

struct IDocItemTypeRelationDef : virtual IEntity {
  MV_SHARED_ID_INTERFACE(IDocItemTypeRelationDef, "{62A74E18-4CC3-4E8B-9ED8-3E27BEFFCB7C}", IEntity);
  // The heading type.
  virtual ComPtr<IDocItemTypeDef> Get_ParentType() = 0;
  virtual void Set_ParentType(IDocItemTypeDef* type) = 0;
  // The subordinate type.
  virtual ComPtr<IDocItemTypeDef> Get_ChildType() = 0;
  virtual void Set_ChildType(IDocItemTypeDef* type) = 0;
};

// Maps both layers to their list classes in "Layers.EntityListFactory". Called once by the
// layers manager's start.
void RegisterDocItemTypeDef();

}  // namespace mv
