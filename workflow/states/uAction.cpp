/*
 * Runs a user's command over a list of documents by sorting them into jumps and letting handlers
 * object before anything moves. MakeMultiple drives it: AssignJumps builds an Assignment,
 * CheckCommand passes its contexts to the handlers, and Move applies the jumps to the documents
 * whose contexts still allow it. The contexts are the shared state, since an error that a handler
 * adds in CheckCommand is what makes Move leave the document out. The jump objects come from the
 * workflow, so its jumps must exist before Create is called.
 */
#include "workflow/states/uAction.h"

#include <vector>

#include "engine/components/uControllerConnections.h"
#include "engine/components/uProjectUtils.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"
#include "workflow/states/uDocContext.h"

namespace mv {

namespace {

constexpr std::string_view kCheckAction = "ПроверкаДоступностиДействия";
constexpr std::string_view kChooseJump = "ВыборПереходаДляДокумента";
constexpr std::string_view kCheckCommand = "ПроверкаНаКомандуДействия";
constexpr std::string_view kContinueAfterErrors = "ПродолжитьПослеОшибкиДействия";
constexpr std::string_view kBeforeAction = "ДоДействия";
constexpr std::string_view kAfterAction = "ПослеДействия";

constexpr WorkflowEvent kActionEvents[] = {
    {kBeforeAction, WorkflowDelegate::Plain},
    {kAfterAction, WorkflowDelegate::Plain},
    {kCheckAction, WorkflowDelegate::CachingBool},
    {kCheckCommand, WorkflowDelegate::Direct},
    {kContinueAfterErrors, WorkflowDelegate::BoolResult},
    {kChooseJump, WorkflowDelegate::Direct},
};

const std::pair<const char*, const char*> kPropertyNames[] = {
    {"Имя", "Name"}, {"ИмяКартинки", "PictureName"}, {"Описание", "Description"}, {"Схема", "Workflow"}};

int32_t IndexOfSame(const std::vector<ComPtr<IJump>>& jumps, IJump* jump) {
  for (size_t i = 0; i < jumps.size(); ++i)
    if (jumps[i].Get() == jump) return static_cast<int32_t>(i);
  return -1;
}

// Whether the user, holding Ctrl while debugging, stops the command after the checks.
bool UserStopsAfterChecks() {
  return GetDialogService()->Ask({"Отладка", "Проверка доступности перехода пройдена. Прервать выполнение?",
                                  TDialogIcon::Question, dbYes | dbNo}) == dbYes;
}

}  // namespace

// The jumps of a command with their contexts, and the contexts without a jump.
struct TAction::Assignment {
  std::vector<ComPtr<IJump>> jumps;            // distinct, in order of first use
  // Runs parallel to jumps: groups[i] belongs to jumps[i], so both must grow together, as in Add.
  std::vector<ComPtr<TArrayList>> groups;      // the contexts of each jump
  ComPtr<TArrayList> withJump = MakeCom<TArrayList>();
  ComPtr<TArrayList> failed = MakeCom<TArrayList>();

  // The context goes into two lists as one object, so an error added through withJump is also seen
  // through the group. With documents A, B, C taking jumps J1, J2, J1, jumps is {J1, J2}, groups
  // is {{A, C}, {B}} and withJump is {A, B, C}.
  void Add(const ComPtr<IJump>& jump, ComPtr<IDocContext> context) {
    int32_t index = IndexOfSame(jumps, jump.Get());
    if (index < 0) {
      index = static_cast<int32_t>(jumps.size());
      jumps.push_back(jump);
      groups.push_back(MakeCom<TArrayList>());
    }
    groups[static_cast<size_t>(index)]->Add(context);
    withJump->Add(context);
  }
  // A failed context joins no group, so Move never reaches its document, even if a handler later
  // marks the error as ignored.
  void Fail(const ComPtr<IStatefulDocument>& document, const char* error) {
    failed->Add(MakeCom<TStdDocContext>(document, error, false, 0).As<IDocContext>());
  }
};

ComPtr<TAction> TAction::Create(IStateWorkflow& workflow, IActionDef& definition) {
  auto action = MakeCom<TAction>();
  action->name_ = definition.GetName();
  action->pictureName_ = definition.GetIconName();
  action->description_ = definition.GetNote();
  action->workflow_ = &workflow;
  auto jumps = definition.GetJumps();
  for (int32_t i = 0; i < jumps->Size(); ++i) {
    auto row = QueryAs<IJumpDef>(jumps->Get(i));
    const int32_t start = row->GetFirstState()->GetID(), final = row->GetSecondState()->GetID();
    auto jump = workflow.GetJumpByStates(start, final);
    if (!jump)
      throw EBaseException("TAction",
                           "Действие " + action->name_ + ": в схеме " + workflow.Get_Name() +
                               " нет перехода из состояния " + std::to_string(start) + " в состояние " +
                               std::to_string(final),
                           "Create");
    action->jumps_->Add(jump);
  }
  ConnectControllers(action.Get(), action.Get(), definition.GetHandlerConnections().Get(), false);
  return action;
}

bool TAction::IsAvailable() {
  auto answer = Fire(kCheckAction, {{"Действие", Variant(ComPtr<IAction>(this))}});
  return !answer->HasValue("Результат") || answer->Get_AsBoolean("Результат");
}

ComPtr<IList> TAction::OpenJumps(IStatefulDocument& document) {
  auto open = MakeCom<TArrayList>();
  const int32_t code = document.GetStateCode();
  for (int32_t i = 0; i < jumps_->Size(); ++i) {
    auto jump = QueryAs<IJump>(jumps_->Get(i));
    // The state is compared first, so the availability event of a jump fires here only for a
    // document standing in its start state.
    if (jump->Get_StartState()->Get_Code() == code && jump->IsAvailable()) open->Add(jump);
  }
  return open;
}

// For a null or empty list the answer is the action's own availability. A document with two open
// jumps gives false here, although MakeMultiple could still let a handler choose between them.
bool TAction::IsAvailableForDocs(IList* documents) {
  if (!IsAvailable()) return false;
  for (int32_t i = 0; documents && i < documents->Size(); ++i)
    if (OpenJumps(*QueryAs<IStatefulDocument>(documents->Get(i)))->Size() != 1) return false;
  return true;
}

ComPtr<IList> TAction::GetAvailableJumps() {
  auto available = MakeCom<TArrayList>();
  for (int32_t i = 0; i < jumps_->Size(); ++i) {
    auto jump = QueryAs<IJump>(jumps_->Get(i));
    if (jump->IsAvailable()) available->Add(jump);
  }
  return available;
}

void TAction::MakeMultiple(IList* documents) {
  // Null is treated as an empty list: an unavailable action still raises, the check events still
  // fire, and Move, if reached, returns without moving anything.
  ComPtr<IList> none = MakeCom<TArrayList>();
  IList& list = documents ? *documents : *none;
  // Comes before the availability check, so new documents get their first state even when the
  // action is unavailable.
  if (GiveInitialStates(list)) return;
  if (!IsAvailable()) throw EBaseException(ClassName(), "Действие " + name_ + " не доступно", "MakeMultiple");
  Assignment assignment = AssignJumps(list);
  if (!CheckCommand(assignment)) return;
  Move(assignment);
}

// With state codes 0 and 5, the first document gets the initial state, the second stays at 5, and
// the result is true, which ends the command for both.
bool TAction::GiveInitialStates(IList& documents) {
  bool given = false;
  for (int32_t i = 0; i < documents.Size(); ++i) {
    auto document = QueryAs<IStatefulDocument>(documents.Get(i));
    if (document->GetStateCode() >= 1) continue;
    workflow_->SetBeginState(document.Get());
    given = true;
  }
  return given;
}

// This method itself moves nothing, so the documents are sorted by the states they had before the
// command, and one document's move cannot open a jump for the next.
TAction::Assignment TAction::AssignJumps(IList& documents) {
  Assignment assignment;
  for (int32_t i = 0; i < documents.Size(); ++i) {
    auto document = QueryAs<IStatefulDocument>(documents.Get(i));
    auto open = OpenJumps(*document);
    if (open->Size() == 0) {
      assignment.Fail(document, "Не доступен ни один переход");
      continue;
    }
    if (open->Size() == 1) {
      assignment.Add(QueryAs<IJump>(open->Get(0)), MakeCom<TStdDocContext>(document).As<IDocContext>());
      continue;
    }
    auto choice = Fire(kChooseJump, {{"Документ", Variant(document)},
                                     {"СхемаДокументооборота", Variant(ComPtr<IStateWorkflow>(workflow_))},
                                     {"ДоступныеПереходы", Variant(open)},
                                     {"Действие", Variant(ComPtr<IAction>(this))}});
    if (!choice->HasValue("Результат")) {
      assignment.Fail(document, "Доступен более чем 1 переход");
      continue;
    }
    auto chosen = QueryAs<IJump>(choice->Get_AsItf("Результат"));
    // A jump that is not open for the document leaves it out of the command, with no error.
    if (chosen && open->IndexOf(chosen.Get()) >= 0)
      assignment.Add(chosen, MakeCom<TStdDocContext>(document).As<IDocContext>());
  }
  return assignment;
}

// Handlers object by adding errors to the contexts. Errors alone do not give false; they only make
// Move skip the document.
bool TAction::CheckCommand(Assignment& assignment) {
  const Variant self(ComPtr<IAction>(this));
  Fire(kCheckCommand, {{"Документы", Variant(assignment.withJump)}, {"Действие", self}});
  for (size_t i = 0; i < assignment.jumps.size(); ++i) assignment.jumps[i]->CheckCommand(assignment.groups[i].Get());

  auto all = MakeCom<TArrayList>();
  all->AddAll(assignment.withJump.Get());
  all->AddAll(assignment.failed.Get());
  // Read before the event fires, so releasing Ctrl while a handler runs makes no difference.
  const bool debugging = IsControlKeyDown();
  auto answer = Fire(kContinueAfterErrors, {{"Документы", Variant(all)}, {"Действие", self}});
  if (answer->HasValue("Результат") && !answer->Get_AsBoolean("Результат")) return false;
  return !(debugging && UserStopsAfterChecks());
}

// finalJumps and documentsPerJump stay parallel by index, so a jump with no document left is
// dropped from both. If J1 has A without errors and B with one that is not ignored, and J2 has
// only C with such an error, finalJumps is {J1}, documentsPerJump is {{A}} and moving is {A}.
void TAction::Move(Assignment& assignment) {
  auto finalJumps = MakeCom<TArrayList>();
  auto documentsPerJump = MakeCom<TArrayList>();
  auto moving = MakeCom<TArrayList>();
  for (size_t i = 0; i < assignment.jumps.size(); ++i) {
    auto documents = MakeCom<TArrayList>();
    const auto& group = assignment.groups[i];
    for (int32_t c = 0; c < group->Size(); ++c) {
      auto context = QueryAs<IDocContext>(group->Get(c));
      if (!context->NoErrors()) continue;
      documents->Add(context->Get_Document());
      moving->Add(context->Get_Document());
    }
    if (documents->Size() == 0) continue;
    finalJumps->Add(assignment.jumps[i]);
    documentsPerJump->Add(documents.As<IList>());
  }
  // With nothing to move, neither the before event nor the after event fires.
  if (moving->Size() == 0) return;
  const Variant self(ComPtr<IAction>(this));
  Fire(kBeforeAction, {{"Документы", Variant(moving)}, {"Действие", self}});
  // Jumps run one after another in order of first use. A handler's exception here leaves the
  // documents moved so far in their new state and skips the after event.
  for (int32_t i = 0; i < finalJumps->Size(); ++i)
    QueryAs<IJump>(finalJumps->Get(i))->DoJump(QueryAs<IList>(documentsPerJump->Get(i)).Get());
  Fire(kAfterAction, {{"Документы", Variant(moving)},
                      {"Действие", self},
                      {"JumpsListForJump", Variant(finalJumps)},
                      {"DocsListForJump", Variant(documentsPerJump)}});
}

std::string TAction::MapPropName(const std::string& name) {
  for (const auto& [russian, english] : kPropertyNames)
    if (SameText(name, russian)) return english;
  return TWorkflowEventedObject::MapPropName(name);
}

// The name is mapped first, so the Russian and the English name reach the same branch.
Variant TAction::Get_PropValue(const std::string& name) {
  const std::string mapped = MapPropName(name);
  if (mapped == "Workflow") return Variant(ComPtr<IStateWorkflow>(workflow_));
  return TWorkflowEventedObject::Get_PropValue(mapped);
}

ComPtr<IList> TAction::EnumProps() {
  auto list = TWorkflowEventedObject::EnumProps();
  list->Add(MakePropDescription("Имя", pkString, name_));
  list->Add(MakePropDescription("ИмяКартинки", pkString, pictureName_));
  list->Add(MakePropDescription("Описание", pkString, description_));
  list->Add(MakePropDescription("Схема", pkObject, Variant(ComPtr<IStateWorkflow>(workflow_))));
  return list;
}

std::span<const WorkflowEvent> TAction::Events() const { return kActionEvents; }

// The table is built once, on the first call, and shared by all actions, so each getter reads from
// the action it is given. It starts from the inherited table, which keeps the parent's properties
// available.
const PropertyTable& TAction::Properties() const {
  static const PropertyTable table =
      PropertyTable(TWorkflowEventedObject::Properties())
          .Add<TAction>("Name", pkString, [](TAction& a) { return a.name_; })
          .Add<TAction>("PictureName", pkString, [](TAction& a) { return a.pictureName_; })
          .Add<TAction>("Description", pkString, [](TAction& a) { return a.description_; });
  return table;
}

}  // namespace mv
