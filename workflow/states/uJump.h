#pragma once
// TJump: a jump of a workflow between two of its states, and TJumpAndDocType, its companion for
// the documents of one type (one layer alias), which carries that type's own handlers.
//
// Events of a jump (parameters "Переход" = the jump, and):
//   "ДоПерехода", "ПослеПерехода"     plain; per document of DoJump, "Документ", before and
//                                      after its state changes
//   "ПроверкаДоступностиПерехода"     cached yes/no under "Результат" (uOptionalCachingDelegate.h)
//   "ПроверкаНаКомандуПерехода"       direct; "Документы" = the command's contexts; handlers add
//                                      errors to them
//   "НастройкаБлокировок"             merges the handlers' lists under "СписокБлокировок"
// Events of a companion: "ДоПерехода", "ПослеПерехода" (fired right after the jump's own, with
// a new collection naming the jump), "ПроверкаНаКомандуПерехода" (the contexts of its type
// only) and "ПродолжитьПослеОшибкиПерехода" (yes/no, a connection point the system never fires).
//
// A jump is built by its workflow (Create); a jump whose start or final state is not a state of
// the workflow is refused there, so every jump has both states.
// Threads: the host thread. Errors: handlers' exceptions leave the operation at once; in DoJump
// the documents already moved keep their new state.

#include <span>
#include <string>

#include "platform/orvanta/uInterfaceCollections.h"
#include "workflow/states/uStateDefsItf.h"
#include "platform/orvanta/uStateWorkflowItf.h"
#include "workflow/states/uWorkflowEvents.h"

namespace mv {

class TJumpAndDocType : public ComImplements<TWorkflowEventedObject> {
 protected:
  std::span<const WorkflowEvent> Events() const override;
};

class TJump : public ComImplements<TWorkflowEventedObject, IJump> {
 public:
  // The jump of `definition` in `workflow`: its states by code, its handlers and one companion
  // per jump-for-layer row under that row's layer alias. Raises "Переход <name> ссылается на
  // состояние <code>, которого нет в схеме <scheme>" (method "Create").
  static ComPtr<TJump> Create(IStateWorkflow& workflow, IJumpDef& definition);

  std::string Get_Name() override { return name_; }
  ComPtr<IState> Get_StartState() override { return startState_; }
  ComPtr<IState> Get_FinalState() override { return finalState_; }
  bool IsAvailable() override;
  void Jump(IList* documents) override;
  void DoJump(IList* documents) override;
  void CheckCommand(IList* contexts) override;

  // "Имя" → Name, "НачальноеСостояние" → StartState, "КонечноеСостояние" → FinalState.
  std::string MapPropName(const std::string& name) override;
  Variant Get_PropValue(const std::string& name) override;
  // The inherited descriptions, then "Имя", "НачальноеСостояние" and "КонечноеСостояние" as texts.
  ComPtr<IList> EnumProps() override;
  ComPtr<IObject> Clone() override { return ComPtr<IObject>(this); }
  // Drops the companions' handlers with the jump's own.
  void Finalize() override;

 protected:
  std::span<const WorkflowEvent> Events() const override;
  const PropertyTable& Properties() const override;

 private:
  // The companion of a document type; empty when it has none.
  ComPtr<TJumpAndDocType> CompanionOf(IStatefulDocument& document);

  std::string name_;
  ComPtr<IState> startState_, finalState_;
  ComPtr<TInterfaceMap> companions_ = MakeCom<TInterfaceMap>();
};

}  // namespace mv
