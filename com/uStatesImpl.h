#pragma once
// The script library "States" (ID 20004): the document workflow for scripts. A layer's current
// record becomes a document of a workflow; scripts read and set its state, read the workflow's
// states, actions and jumps, run an action over a list of documents and, in workflow handlers,
// read the document contexts and record errors in them. Nothing is writable by assignment.
//
//   global  1 "СоздатьАдаптерДокумента"(Слой, Схема): the layer's current record as a document
//   2010 "Документ"                    state code, setting it, the document's class name
//   2020 "ОшибкаОбработкиДокумента"    text, ignore flag (0 or 1) and setting it, level
//   2030 "КонтекстДокумента"           the document, the error list, adding an error, "НетОшибок"
//   2040 "СхемаСостояний"              name; states, actions and jumps (CoreBase lists)
//   2050 "СостояниеДокумента"          name, code
//   2060 "ДействиеНаПереходСостояния"  name, jumps, jumps available now, running it ("Выполнить")
//   2070 "ПереходСостояния"            name, start and final state, whether it is available
// An object of the wrong kind raises the cast error; errors of the workflow reach the script.

#include "com/uCoreBaseImpl.h"

namespace mv {

class TStatesImpl : public TBaseImpl {
 public:
  static constexpr uint16_t kLibraryId = 20004;
  enum TClassId : uint16_t {
    clsDocument = 2010,
    clsStateError = 2020,
    clsDocContext = 2030,
    clsWorkflow = 2040,
    clsState = 2050,
    clsAction = 2060,
    clsJump = 2070,
  };

 protected:
  uint16_t LibraryId() const override { return kLibraryId; }
  void DeclareLibraryTypes(TScriptDeclarations& declare) override;
  bool InvokeMember(IScriptCallContext& context, int32_t memberId, uint16_t classId, uint16_t argCount) override;
};

}  // namespace mv
