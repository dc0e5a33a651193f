/*
 * Builds a workflow's states, jumps and actions from its definition rows and then answers lookups,
 * availability questions and requests to run an action on documents. Calls that name an action
 * resolve it first and leave the availability test or the run to the action object, while jump
 * queries combine state codes with each jump's own availability. The starting state of a document
 * comes from an event handler or, failing that, from the shape of the jump graph. Scripts reach
 * the same three lists by item name through an accessor that keeps a reference to the workflow.
 * Jumps and actions must be finalized before the workflow goes away, which the destructor ensures.
 */
#include "workflow/states/uStateWorkflow.h"

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"
#include "workflow/states/uAction.h"
#include "workflow/states/uJump.h"

namespace mv {

namespace {

// Shared by the event table and the Fire call in SetBeginState, so the declared and the fired name
// cannot drift apart.
constexpr std::string_view kBeginStateEvent = "ПолучитьКодНачальногоСостояния";

constexpr WorkflowEvent kWorkflowEvents[] = {
    {kBeginStateEvent, WorkflowDelegate::Direct},
    {"ДоСозданияКнопкиПерехода", WorkflowDelegate::Direct},
};

constexpr const char* kCollections[] = {"Состояние", "Переход", "Действие"};

// Returns the spelling from kCollections, not the caller's: "переход" gives "Переход". The
// accessor compares its collection name exactly, so it depends on this normalized form.
const char* CollectionNamed(const std::string& name) {
  for (const char* collection : kCollections)
    if (SameText(name, collection)) return collection;
  return nullptr;
}

// The name of a state, jump or action; "" for anything else.
std::string ItemName(IUnknown* item) {
  if (!item) return {};
  if (auto state = QueryAs<IState>(item)) return state->Get_Name();
  if (auto jump = QueryAs<IJump>(item)) return jump->Get_Name();
  if (auto action = QueryAs<IAction>(item)) return action->Get_Name();
  return {};
}

// A list holding the one document.
ComPtr<IList> Single(IStatefulDocument* document) {
  auto list = MakeCom<TArrayList>();
  list->Add(ComPtr<IUnknown>(document));
  return list;
}

}  // namespace

// --- TState ---

std::string TState::MapPropName(const std::string& name) {
  if (SameText(name, "Код")) return "Code";
  if (SameText(name, "Имя")) return "Name";
  if (SameText(name, "ИмяКартинки")) return "PictureName";
  return TBaseObject::MapPropName(name);
}

const PropertyTable& TState::Properties() const {
  // Built on the first call from a copy of the base table and then shared by all states; the
  // getters receive the instance as an argument.
  static const PropertyTable table =
      PropertyTable(TBaseObject::Properties())
          .Add<TState>("Name", pkString, [](TState& s) { return s.name_; })
          .Add<TState>("PictureName", pkString, [](TState& s) { return s.pictureName_; })
          .Add<TState>("Code", pkInteger, [](TState& s) { return s.code_; });
  return table;
}

// --- TStateWorkflow ---

ComPtr<TStateWorkflow> TStateWorkflow::Create(IWorkflowDef& definition) {
  // If a later definition fails to build, this pointer releases the half-built workflow, and its
  // destructor finalizes the jumps and actions already added.
  auto workflow = MakeCom<TStateWorkflow>();
  workflow->name_ = definition.GetName();
  // Jumps find their states and actions their jumps in what is built before them.
  auto states = definition.GetStates();
  for (int32_t i = 0; i < states->Size(); ++i) {
    auto state = QueryAs<IStateDef>(states->Get(i));
    workflow->states_->Add(
        MakeCom<TState>(state->GetID(), state->GetName(), state->GetPictureName()).As<IState>());
  }
  auto jumps = definition.GetJumps();
  for (int32_t i = 0; i < jumps->Size(); ++i)
    workflow->jumps_->Add(TJump::Create(*workflow, *QueryAs<IJumpDef>(jumps->Get(i))).As<IJump>());
  auto actions = definition.GetActions();
  for (int32_t i = 0; i < actions->Size(); ++i)
    workflow->actions_->Add(TAction::Create(*workflow, *QueryAs<IActionDef>(actions->Get(i))).As<IAction>());
  return workflow;
}

// A virtual call in a destructor runs this class's version. After an explicit Finalize this is a
// second pass, so finalizing jumps and actions has to tolerate repetition.
TStateWorkflow::~TStateWorkflow() { Finalize(); }

// Callers get a list of their own, so adding or removing entries there leaves the workflow's list
// unchanged.
ComPtr<IList> TStateWorkflow::Copy(const ComPtr<TArrayList>& list) { return list->Clone().As<IList>(); }

ComPtr<IAction> TStateWorkflow::ActionNamed(const std::string& name, const char* method) {
  auto action = GetActionByName(name);
  if (!action) throw EBaseException(ClassName(), "Действие " + name + " отсутствует в схеме " + name_, method);
  return action;
}

bool TStateWorkflow::IsActionAvailable(IStatefulDocument* document, const std::string& actionName) {
  // An unknown action name raises here instead of answering false. The temporary list lives until
  // the call returns, so the raw pointer is valid just that long.
  return ActionNamed(actionName, "IsActionAvailable")->IsAvailableForDocs(Single(document).Get());
}

bool TStateWorkflow::IsActionAvailableForDocs(IList* documents, const std::string& actionName) {
  return ActionNamed(actionName, "IsActionAvailableForDocs")->IsAvailableForDocs(documents);
}

void TStateWorkflow::MakeAction(IStatefulDocument* document, const std::string& actionName) {
  ActionNamed(actionName, "MakeAction")->MakeMultiple(Single(document).Get());
}

void TStateWorkflow::MakeActionForDocs(IList* documents, const std::string& actionName) {
  ActionNamed(actionName, "MakeActionForDocs")->MakeMultiple(documents);
}

ComPtr<IList> TStateWorkflow::GetAvailableJumps(IStatefulDocument* document) {
  auto available = MakeCom<TArrayList>();
  const int32_t code = document->GetStateCode();
  for (int32_t i = 0; i < jumps_->Size(); ++i) {
    auto jump = QueryAs<IJump>(jumps_->Get(i));
    // The code is compared first, so IsAvailable is asked only of jumps leaving the document's
    // state. For a document in state 2 and jumps 1→2, 2→3 and 2→4, the last two are asked.
    if (jump->Get_StartState()->Get_Code() == code && jump->IsAvailable()) available->Add(jump);
  }
  return available;
}

ComPtr<IList> TStateWorkflow::GetAllAvailableJumps() {
  auto available = MakeCom<TArrayList>();
  for (int32_t i = 0; i < jumps_->Size(); ++i) {
    auto jump = QueryAs<IJump>(jumps_->Get(i));
    if (jump->IsAvailable()) available->Add(jump);
  }
  return available;
}

ComPtr<IState> TStateWorkflow::GetStateByCode(int32_t code) {
  for (int32_t i = 0; i < states_->Size(); ++i) {
    auto state = QueryAs<IState>(states_->Get(i));
    // With duplicate codes the first state in definition order wins; no match gives an empty
    // pointer.
    if (state->Get_Code() == code) return state;
  }
  return {};
}

ComPtr<IAction> TStateWorkflow::GetActionByName(const std::string& name) {
  for (int32_t i = 0; i < actions_->Size(); ++i) {
    auto action = QueryAs<IAction>(actions_->Get(i));
    if (SameText(action->Get_Name(), name)) return action;
  }
  return {};
}

ComPtr<IJump> TStateWorkflow::GetJumpByStates(int32_t startCode, int32_t finalCode) {
  for (int32_t i = 0; i < jumps_->Size(); ++i) {
    auto jump = QueryAs<IJump>(jumps_->Get(i));
    if (jump->Get_StartState()->Get_Code() == startCode && jump->Get_FinalState()->Get_Code() == finalCode) return jump;
  }
  return {};
}

void TStateWorkflow::SetBeginState(IStatefulDocument* document) {
  auto answer = Fire(kBeginStateEvent, {{"Документ", Variant(ComPtr<IStatefulDocument>(document))},
                                        {"Схема", Variant(ComPtr<IStateWorkflow>(this))}});
  // The computed state is worked out only when the handler gives no result, so a scheme with
  // several possible starting states still works if a handler answers.
  document->SetStateCode(answer->HasValue("Результат") ? answer->Get_AsInteger("Результат") : ComputedBeginState());
}

// The only state that no jump leads to.
int32_t TStateWorkflow::ComputedBeginState() {
  // Starts with every state and strikes out each jump's final state. States 1, 2, 3 with jumps 1→2
  // and 2→3 leave 1; adding 3→1 leaves none. A state that no jump touches stays a candidate too.
  std::vector<ComPtr<IState>> candidates;
  for (int32_t i = 0; i < states_->Size(); ++i) candidates.push_back(QueryAs<IState>(states_->Get(i)));
  for (int32_t i = 0; i < jumps_->Size(); ++i) {
    auto final = QueryAs<IJump>(jumps_->Get(i))->Get_FinalState();
    // Compares object identity, not codes, so a jump must hold the very state object stored in
    // states_.
    std::erase_if(candidates, [&](const ComPtr<IState>& s) { return s.Get() == final.Get(); });
  }
  // An empty set raises as well, which also keeps front() from being called on an empty vector.
  if (candidates.size() != 1)
    throw EBaseException(ClassName(),
                         "В схеме более, чем одно возможное начальное состояние. Необходимо подключить обработчик, "
                         "явно задающий его",
                         "SetBeginState");
  return candidates.front()->Get_Code();
}

Variant TStateWorkflow::Get_PropValue(const std::string& name) {
  // The value of a collection property is the workflow itself; its items are reached through the
  // accessor from CheckOverridingAccessor.
  if (CollectionNamed(name)) return Variant(ComPtr<IStateWorkflow>(this));
  return TWorkflowEventedObject::Get_PropValue(name);
}

bool TStateWorkflow::CheckOverridingAccessor(const std::string& name, ComPtr<IObjectPropsAccessor>& accessor) {
  if (const char* collection = CollectionNamed(name)) {
    accessor = MakeCom<TStateWorkflowPropsAccessor>(ComPtr<IStateWorkflow>(this), collection);
    return true;
  }
  return TWorkflowEventedObject::CheckOverridingAccessor(name, accessor);
}

ComPtr<IList> TStateWorkflow::EnumProps() {
  auto list = TWorkflowEventedObject::EnumProps();
  for (const char* collection : kCollections) {
    ComPtr<IObjectPropsAccessor> accessor = MakeCom<TStateWorkflowPropsAccessor>(ComPtr<IStateWorkflow>(this), collection);
    list->Add(MakePropDescription(collection, pkSubAccessor, Variant(accessor)));
  }
  return list;
}

void TStateWorkflow::Finalize() {
  // The lists keep their entries, and the base is finalized after the jumps and actions.
  for (const auto& list : {jumps_, actions_})
    for (int32_t i = 0; i < list->Size(); ++i) QueryAs<IObject>(list->Get(i))->Finalize();
  TWorkflowEventedObject::Finalize();
}

std::span<const WorkflowEvent> TStateWorkflow::Events() const { return kWorkflowEvents; }

// --- TStateWorkflowPropsAccessor ---

ComPtr<IList> TStateWorkflowPropsAccessor::Items() {
  if (collection_ == "Состояние") return workflow_->Get_States();
  if (collection_ == "Переход") return workflow_->Get_Jumps();
  // Anything but the two names above means actions, so a new entry in kCollections needs its own
  // branch here.
  return workflow_->Get_Actions();
}

Variant TStateWorkflowPropsAccessor::GetPropValue(const std::string& name) {
  if (collection_ == "Действие") {
    // Actions use the workflow's own lookup, so a script path and MakeAction resolve a name to the
    // same action.
    auto action = workflow_->GetActionByName(name);
    return action ? Variant(action) : Variant::Null();
  }
  auto items = Items();
  for (int32_t i = 0; i < items->Size(); ++i)
    if (SameText(ItemName(items->Get(i).Get()), name)) return Variant(items->Get(i));
  return Variant::Null();
}

ComPtr<IList> TStateWorkflowPropsAccessor::EnumPropsList() {
  auto list = MakeCom<TArrayList>();
  auto items = Items();
  for (int32_t i = 0; i < items->Size(); ++i) {
    auto item = items->Get(i);
    list->Add(MakePropDescription(ItemName(item.Get()), pkObject, item ? Variant(item) : Variant::Null()));
  }
  return list;
}

}  // namespace mv
