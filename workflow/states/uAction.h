#pragma once
// TAction: an action of a workflow, the button users press over any number of selected
// documents; it stands for a set of jumps of the workflow, named by their pairs of states.
//
// Events of an action (parameters "Действие" = the action, and):
//   "ПроверкаДоступностиДействия"      cached yes/no under "Результат" (absent: available)
//   "ВыборПереходаДляДокумента"        direct; once per document with several open jumps:
//                                      "Документ", "СхемаДокументооборота", "ДоступныеПереходы";
//                                      "Результат" is the chosen jump
//   "ПроверкаНаКомандуДействия"        direct; "Документы" = the contexts that got a jump
//   "ПродолжитьПослеОшибкиДействия"    yes/no; "Документы" = all contexts; false ends the command
//   "ДоДействия", "ПослеДействия"      plain; "Документы" = the documents moved; after the move
//                                      also "JumpsListForJump" (the jumps used) and
//                                      "DocsListForJump" (a list of documents per jump)
//
// MakeMultiple, with a list of documents:
//   1. documents without a state (code below 1) get their initial state (the workflow's
//      SetBeginState); when any did, the command ends there, nothing else moves or fires;
//   2. an unavailable action raises "Действие <name> не доступно" (method "MakeMultiple");
//   3. each document gets its one open jump (start state = its state, jump available); with
//      none its context fails with "Не доступен ни один переход"; with several
//      "ВыборПереходаДляДокумента" chooses: a chosen open jump is taken, a jump that is not
//      open leaves the document out silently, no choice fails it with "Доступен более чем 1
//      переход" (errors of level 0, not ignored);
//   4. "ПроверкаНаКомандуДействия", then each jump used checks its contexts (CheckCommand);
//   5. "ПродолжитьПослеОшибкиДействия" over every context (those with a jump first) may end
//      the command; with the Ctrl key held, the question "Проверка доступности перехода
//      пройдена. Прервать выполнение?" (titled "Отладка") may end it too;
//   6. the documents whose contexts hold only ignored errors move: "ДоДействия", each jump's
//      DoJump over its documents (availability is not asked again), "ПослеДействия".
// The command answers nothing: its results are the documents' new states and the contexts' errors.
//
// Threads: the host thread. Errors: handlers' exceptions leave MakeMultiple at once.

#include <span>
#include <string>

#include "platform/belmaro/uCollections.h"
#include "workflow/states/uStateDefsItf.h"
#include "platform/orvanta/uStateWorkflowItf.h"
#include "workflow/states/uWorkflowEvents.h"

namespace mv {

class TAction : public ComImplements<TWorkflowEventedObject, IAction> {
 public:
  // The action of `definition` in `workflow` (kept uncounted: the workflow owns its actions).
  // A jump row whose pair of states is no jump of the workflow raises "Действие <name>: в схеме
  // <scheme> нет перехода из состояния <code> в состояние <code>" (method "Create").
  static ComPtr<TAction> Create(IStateWorkflow& workflow, IActionDef& definition);

  std::string Get_Name() override { return name_; }
  std::string Get_PictureName() override { return pictureName_; }
  std::string Get_Description() override { return description_; }
  void MakeMultiple(IList* documents) override;
  bool IsAvailableForDocs(IList* documents) override;
  ComPtr<IList> GetAvailableJumps() override;
  ComPtr<IList> Get_Jumps() override { return jumps_->Clone().As<IList>(); }

  // "Имя" → Name, "ИмяКартинки" → PictureName, "Описание" → Description, "Схема" → Workflow.
  std::string MapPropName(const std::string& name) override;
  Variant Get_PropValue(const std::string& name) override;
  // The inherited descriptions, then "Имя", "ИмяКартинки", "Описание" (texts) and "Схема" (object).
  ComPtr<IList> EnumProps() override;
  ComPtr<IObject> Clone() override { return ComPtr<IObject>(this); }

 protected:
  std::span<const WorkflowEvent> Events() const override;
  const PropertyTable& Properties() const override;

 private:
  struct Assignment;
  bool IsAvailable();
  // The action's jumps open for the document, in action order.
  ComPtr<IList> OpenJumps(IStatefulDocument& document);
  // Step 1: true when some document got its initial state.
  bool GiveInitialStates(IList& documents);
  Assignment AssignJumps(IList& documents);
  // Steps 4 and 5: false when a handler or the user ends the command.
  bool CheckCommand(Assignment& assignment);
  void Move(Assignment& assignment);

  IStateWorkflow* workflow_ = nullptr;
  std::string name_, pictureName_, description_;
  ComPtr<TArrayList> jumps_ = MakeCom<TArrayList>();
};

}  // namespace mv
