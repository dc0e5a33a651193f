#pragma once
// The script library "Ops" (ID 39999, created by class name "Ops"): the metadata of amendment
// operations for scripts, which read and edit the operation types, their bindings to layers and
// the bindings' parameters (uOpsHelper.h, amendments/uModificationEntityAdapters.h).
//
//   global  1 "Операционность"(): a new helper (class 1040)
//   1050 "СписокСущностей", parent CoreBase "Список": an entity list; "ФильтрСущностей"(text)
//        gives the list of the entities passing the filter, "НайтиСущность"(fields, values) the
//        first entity whose fields hold the values, Unassigned when none does
//   1010 "ТипОперации", parent CoreBase "Сущность": code, name, handler, incremental and
//        informational flags, all assignable
//   1020 "ПривязкаКСлоям", parent "Сущность": code (read-only), operation type, layer alias,
//        storage alias (assignable) and the binding's parameters (a list)
//   1030 "ПараметрыОперации", parent "Сущность": name and value (assignable); the binding's
//        code and operation type (integers, whatever their declared class) and layer alias
//   1040 "Операции": the three lists
// Assignments go to the record's setters: the value changes in the metadata layer's data;
// saving it is the list's business. An object of the wrong kind raises the cast error; a helper
// without the customized entity manager fails its list calls with the helper's message.

#include "com/uCoreBaseImpl.h"

namespace mv {

class TOpsImpl : public TBaseImpl {
 public:
  static constexpr uint16_t kLibraryId = 39999;
  enum TClassId : uint16_t {
    clsOperationType = 1010,
    clsLayerBinding = 1020,
    clsOperationParams = 1030,
    clsOperations = 1040,
    clsEntityList = 1050,
  };

 protected:
  uint16_t LibraryId() const override { return kLibraryId; }
  void DeclareLibraryTypes(TScriptDeclarations& declare) override;
  bool InvokeMember(IScriptCallContext& context, int32_t memberId, uint16_t classId, uint16_t argCount) override;
  bool InvokeSetMember(IScriptCallContext& context, int32_t memberId, uint16_t classId, uint16_t argCount) override;
};

}  // namespace mv
