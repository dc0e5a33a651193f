#pragma once
// The script library "CoreBase" (library ID 20000): collections, iterators, maps, entities,
// system and contextual properties, controller calls and the properties of arbitrary objects
// for scripts (uCoreBaseClasses.h). The other libraries build on its classes: their entities
// derive from its "Сущность", their lists are its "Список".
//
// Created by class name "CoreBase" (class ID {D71BB1BE-B2D2-4DB8-9F93-7FE1EA339A08}); holds no
// state. Declares no constants; the only writable member is "Атрибут" of "Сущность".

#include "com/uCoreBaseImpl.h"

namespace mv {

class TMainImpl : public TBaseImpl {
 public:
  // The class other libraries create it by, to pass on calls of the members they inherit.
  static constexpr GUID kClassId = GuidLiteral("{D71BB1BE-B2D2-4DB8-9F93-7FE1EA339A08}");

 protected:
  uint16_t LibraryId() const override;
  void DeclareLibraryTypes(TScriptDeclarations& declare) override;
  bool InvokeMember(IScriptCallContext& context, int32_t memberId, uint16_t classId, uint16_t argCount) override;
  bool InvokeSetMember(IScriptCallContext& context, int32_t memberId, uint16_t classId, uint16_t argCount) override;
};

}  // namespace mv
