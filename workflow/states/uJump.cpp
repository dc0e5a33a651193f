/*
 * Moves documents from one state to another and fires the events around that move, both the jump's
 * own and those of a companion chosen by document type. Create resolves the two states and builds
 * the companions; afterwards CheckCommand lets handlers record errors in the contexts, and DoJump
 * changes the states. Jump is DoJump with an availability check in front, for callers that have
 * not asked yet. DoJump does not look at errors, so its caller must have filtered the documents.
 */
#include "workflow/states/uJump.h"

#include <algorithm>
#include <vector>

#include "engine/components/uControllerConnections.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uText.h"

namespace mv {

namespace {

constexpr std::string_view kBeforeJump = "ДоПерехода";
constexpr std::string_view kAfterJump = "ПослеПерехода";
constexpr std::string_view kCheckJump = "ПроверкаДоступностиПерехода";
constexpr std::string_view kCheckCommand = "ПроверкаНаКомандуПерехода";

constexpr WorkflowEvent kJumpEvents[] = {
    {kBeforeJump, WorkflowDelegate::Plain},
    {kAfterJump, WorkflowDelegate::Plain},
    {kCheckJump, WorkflowDelegate::CachingBool},
    {kCheckCommand, WorkflowDelegate::Direct},
    {"НастройкаБлокировок", WorkflowDelegate::MergeLists, "СписокБлокировок"},
};

// There is no availability event in this table, so availability is decided for the jump as a whole
// and not per document type.
constexpr WorkflowEvent kCompanionEvents[] = {
    {kBeforeJump, WorkflowDelegate::Plain},
    {kAfterJump, WorkflowDelegate::Plain},
    {kCheckCommand, WorkflowDelegate::Direct},
    {"ПродолжитьПослеОшибкиПерехода", WorkflowDelegate::BoolResult},
};

const std::pair<const char*, const char*> kPropertyNames[] = {
    {"Имя", "Name"}, {"НачальноеСостояние", "StartState"}, {"КонечноеСостояние", "FinalState"}};

// Looks the state up by its code in the workflow, so the workflow must already hold its states
// when its jumps are created.
ComPtr<IState> StateOf(IStateWorkflow& workflow, IStateDef& state, const std::string& jumpName) {
  auto found = workflow.GetStateByCode(state.GetID());
  if (!found)
    throw EBaseException("TJump",
                         "Переход " + jumpName + " ссылается на состояние " + std::to_string(state.GetID()) +
                             ", которого нет в схеме " + workflow.Get_Name(),
                         "Create");
  return found;
}

}  // namespace

std::span<const WorkflowEvent> TJumpAndDocType::Events() const { return kCompanionEvents; }

ComPtr<TJump> TJump::Create(IStateWorkflow& workflow, IJumpDef& definition) {
  auto jump = MakeCom<TJump>();
  jump->name_ = definition.GetName();
  jump->startState_ = StateOf(workflow, *definition.GetFirstState(), jump->name_);
  jump->finalState_ = StateOf(workflow, *definition.GetSecondState(), jump->name_);
  ConnectControllers(jump.Get(), jump.Get(), definition.GetHandlerConnections().Get(), false);
  auto forLayers = definition.GetDocClassJumps();
  for (int32_t i = 0; i < forLayers->Size(); ++i) {
    auto row = QueryAs<IJumpInDocClassDef>(forLayers->Get(i));
    auto companion = MakeCom<TJumpAndDocType>();
    // The layer alias is the key, and CompanionOf searches with the document's type, so the two
    // strings must match for the type's handlers to fire.
    jump->companions_->Put(row->GetDocClassDef()->GetLayerAlias(), companion.As<IUnknown>());
    ConnectControllers(companion.Get(), companion.Get(), row->GetHandlerConnections().Get(), false);
  }
  return jump;
}

// When no handler answers, the jump counts as available.
bool TJump::IsAvailable() {
  auto answer = Fire(kCheckJump, {{"Переход", Variant(ComPtr<IJump>(this))}});
  return !answer->HasValue("Результат") || answer->Get_AsBoolean("Результат");
}

void TJump::Jump(IList* documents) {
  if (!IsAvailable()) throw EBaseException(ClassName(), "Переход не доступен", "Jump");
  DoJump(documents);
}

void TJump::DoJump(IList* documents) {
  if (!documents || documents->Size() == 0) return;
  const Variant self(ComPtr<IJump>(this));
  ComPtr<TJumpAndDocType> companion = CompanionOf(*QueryAs<IStatefulDocument>(documents->Get(0)));
  // Moving many documents: events nobody listens to cost no parameter collections.
  const bool before = HasHandlers(kBeforeJump) || (companion && companion->HasHandlers(kBeforeJump));
  // Both flags are taken once before the loop, so a handler connected while documents are moving
  // may go unnoticed until the next call.
  const bool after = HasHandlers(kAfterJump) || (companion && companion->HasHandlers(kAfterJump));
  const int32_t finalCode = finalState_->Get_Code();
  for (int32_t i = 0; i < documents->Size(); ++i) {
    auto document = QueryAs<IStatefulDocument>(documents->Get(i));
    const Variant value(document);
    if (before) {
      Fire(kBeforeJump, {{"Документ", value}, {"Переход", self}});
      if (companion) companion->Fire(kBeforeJump, {{"Документ", value}, {"Переход", self}});
    }
    // The code is set one document at a time: with three documents and an exception from the
    // before event of the second, the first is already in the final state and the other two keep
    // theirs.
    document->SetStateCode(finalCode);
    if (after) {
      Fire(kAfterJump, {{"Документ", value}, {"Переход", self}});
      if (companion) companion->Fire(kAfterJump, {{"Документ", value}, {"Переход", self}});
    }
  }
}

void TJump::CheckCommand(IList* contexts) {
  const Variant self(ComPtr<IJump>(this));
  // Fires before the null test, so the jump's own handlers are called even without contexts.
  Fire(kCheckCommand, {{"Документы", Variant(ComPtr<IUnknown>(contexts))}, {"Переход", self}});
  if (!contexts) return;
  // The contexts of each type that has a companion, the types in order of first appearance.
  std::vector<std::pair<ComPtr<TJumpAndDocType>, ComPtr<IList>>> groups;
  // Contexts 1 and 3 of a type with a companion and context 2 of a type without one give one group
  // {1, 3}; context 2 is seen only by the jump's own event.
  for (int32_t i = 0; i < contexts->Size(); ++i) {
    auto context = QueryAs<IDocContext>(contexts->Get(i));
    auto companion = CompanionOf(*context->Get_Document());
    if (!companion) continue;
    auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first.Get() == companion.Get(); });
    // The insert may move the vector's storage, so group must take the iterator it returns.
    if (group == groups.end()) group = groups.insert(groups.end(), {companion, MakeCom<TArrayList>()});
    group->second->Add(context);
  }
  for (const auto& [companion, group] : groups)
    companion->Fire(kCheckCommand, {{"Документы", Variant(group)}, {"Переход", self}});
}

ComPtr<TJumpAndDocType> TJump::CompanionOf(IStatefulDocument& document) {
  // Without companions the document is not even asked for its type.
  if (companions_->Count() == 0) return {};
  auto companion = companions_->Get(document.GetDocumentType());
  return companion ? ComPtr<TJumpAndDocType>(dynamic_cast<TJumpAndDocType*>(companion.Get())) : ComPtr<TJumpAndDocType>();
}

std::string TJump::MapPropName(const std::string& name) {
  for (const auto& [russian, english] : kPropertyNames)
    if (SameText(name, russian)) return english;
  return TWorkflowEventedObject::MapPropName(name);
}

// The states are answered here as objects, while EnumProps lists them by name as text.
Variant TJump::Get_PropValue(const std::string& name) {
  const std::string mapped = MapPropName(name);
  if (mapped == "StartState") return Variant(startState_);
  if (mapped == "FinalState") return Variant(finalState_);
  return TWorkflowEventedObject::Get_PropValue(mapped);
}

ComPtr<IList> TJump::EnumProps() {
  auto list = TWorkflowEventedObject::EnumProps();
  list->Add(MakePropDescription("Имя", pkString, name_));
  list->Add(MakePropDescription("НачальноеСостояние", pkString, startState_->Get_Name()));
  list->Add(MakePropDescription("КонечноеСостояние", pkString, finalState_->Get_Name()));
  return list;
}

// The companions must be finalized before Clear, which drops the map's references to them.
// Afterwards the map is empty and CompanionOf finds none.
void TJump::Finalize() {
  for (int32_t i = 0; i < companions_->Count(); ++i)
    if (auto companion = QueryAs<IObject>(companions_->Value(i))) companion->Finalize();
  companions_->Clear();
  TWorkflowEventedObject::Finalize();
}

std::span<const WorkflowEvent> TJump::Events() const { return kJumpEvents; }

const PropertyTable& TJump::Properties() const {
  static const PropertyTable table = PropertyTable(TWorkflowEventedObject::Properties())
                                         .Add<TJump>("Name", pkString, [](TJump& j) { return j.name_; });
  return table;
}

}  // namespace mv
