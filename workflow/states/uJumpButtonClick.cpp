/*
 * Runs one workflow action on the records selected in a grid, with the layer's filter off
 * meanwhile. Execute brackets the whole click and hands over to Perform, which compares the
 * selection with the configured limit and goes on either in one pass or in committed groups. Both
 * paths first turn the selection into a list of documents and pass it through
 * PrepareDocumentsForAction before MakeActionForDocs. The group run and the preparation
 * communicate through the layer's context variables, so these must be gone when the click ends.
 */
#include "workflow/states/uJumpButtonClick.h"

#include "engine/components/uMetadataRowFactory.h"
#include "engine/components/uProjectUtils.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/manager/uEntityListItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uText.h"
#include "platform/host/uHostItf.h"
#include "platform/orvanta/uEntityItf.h"
#include "platform/tarvel5/uVariables.h"
#include "platform/zelmar5/uFieldWriteGuard.h"
#include "workflow/states/uLayerStatefulDocument.h"

namespace mv {

namespace {

constexpr const char* kNoLocksVariable = "$System.НеСоздаватьБлокировки";
constexpr const char* kNoControlVariable = "$Control.DisableOnJump";
// GetDetailsNames takes kinds as bits, so kind 2 is passed as 1 << 2 = 4.
constexpr uint32_t kControlledDetails = 1u << 2;

// Group mode asks first: the changes of finished groups cannot be taken back.
std::string GroupModeQuestion(int32_t limit) {
  return "Документы будут разбиты на группы по " + std::to_string(limit) +
         " элементов и поочерёдно будет произведён переход в каждой из групп. \r\n"
         "Изменения будут применены немедленно, отмена изменений по уже обработанным группам при возникновении ошибок "
         "невозможна. Продолжить?\r\n"
         "Нет - произвести переход обычным образом для всех документов сразу.\r\n"
         "Отмена - прервать операцию";
}

constexpr const char* kControlMarks[] = {"ControlResult", "ControlMessage"};

// The control marks are system fields, read-only to users; the system clears them.
void ClearControlMarks(IEntity& document, TStaticSet& data) {
  for (const char* name : kControlMarks) {
    TField* field = data.FindField(name);
    // A mark is cleared only where the dataset has the field, whose write protection is lifted,
    // and the document has the attribute; a layer without marks passes through unchanged.
    if (!field || !document.HasAttribute(name)) continue;
    const TFieldWriteGuard writable(*field);
    document.Set_AttributeValue(name, Variant::Null());
  }
}

void ClearControlMarks(TStaticSet& rows) {
  std::vector<TField*> marks;
  for (const char* name : kControlMarks)
    if (TField* field = rows.FindField(name)) marks.push_back(field);
  // Returning here leaves the cursor alone; with marks present the walk below ends past the last
  // row.
  if (marks.empty()) return;
  for (rows.First(); !rows.Eof(); rows.Next()) {
    rows.Edit();
    for (TField* field : marks) {
      const TFieldWriteGuard writable(*field);
      field->Clear();
    }
    rows.Post();
  }
}

// The controlled details (kind 2) of the layer's current record lose their control marks.
void ClearDetailControlMarks(ILayer& layer) {
  for (const std::string& name : SplitText(layer.GetDetailsNames(kControlledDetails), ',')) {
    if (name.empty()) continue;
    ComPtr<ILayer> detail = layer.GetDetail(name, false, false);
    if (detail && detail->GetData()) ClearControlMarks(*detail->GetData());
  }
}

// Switching off takes a value that reads as true: an absent, Null or empty variable leaves the
// control rules on.
bool ControlSwitchedOff(ILayer& layer) {
  ComPtr<IVariables> context = layer.GetContextParams();
  if (!context->Has(kNoControlVariable)) return false;
  const Variant value = context->Get(kNoControlVariable);
  return !value.IsNullOrEmpty() && value.AsBool();
}

}  // namespace

TJumpButtonClickController::TJumpButtonClickController(std::string actionName, std::shared_ptr<IDocumentSelection> grid,
                                                       ComPtr<ILayer> layer, ComPtr<IStateWorkflow> workflow)
    : actionName_(std::move(actionName)), grid_(std::move(grid)), layer_(std::move(layer)), workflow_(std::move(workflow)) {}

void TJumpButtonClickController::Execute(IParamValues*) {
  TStaticSet& data = *layer_->GetData();
  const std::string filter = data.Filter();
  const bool filtered = data.Filtered();
  grid_->SetPainting(false);
  data.BeginUpdate();
  // Shared by the normal and the failing exit. The filter is put back while the update bracket is
  // still open, and painting resumes last, so the grid repaints once on the final data.
  auto restore = [&] {
    ComPtr<IVariables> context = layer_->GetContextParams();
    context->Remove(kNoLocksVariable);
    context->Remove(kNoControlVariable);
    data.SetFilter(filter);
    data.SetFiltered(filtered);
    data.EndUpdate();
    grid_->SetPainting(true);
  };
  try {
    // With the filter on, a record whose new state no longer matches it could drop out of the view
    // while the click still works on it.
    data.SetFiltered(false);
    Perform();
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

// Zero means no limit: a layer without a settings row gives it, and so does a row without a usable
// number.
int32_t TJumpButtonClickController::GroupLimit() {
  ComPtr<IUnknown> row;
  auto limits = SystemEntityManager(ClassName(), "Perform")->GetEntityList(kGroupStateChangeLimitsLayer);
  // Looked up by value, so an alias is never read as part of a condition.
  if (!limits->FindByKeyFields("АлиасСлоя", Variant(layer_->GetDescription()->Get_Alias()), IEntity::IID, row)) return 0;
  return QueryAs<IEntity>(row)->Get_AttributeValue("ЧислоЗаписей").AsInt32Or(0);
}

void TJumpButtonClickController::Perform() {
  const int32_t limit = GroupLimit();
  // A selection equal to the limit is not split: with a limit of 50, 50 documents go at once and
  // 51 bring up the question.
  if (limit > 0 && limit < grid_->SelectedCount()) {
    // Group mode commits the layer after each group, which would also save edits left over from
    // before the click.
    if (layer_->GetUpdatesPending())
      throw EBaseException(ClassName(),
                           "В настройках задан лимит " + std::to_string(limit) +
                               " для одновременного перевода документов. Для перевода большего количества необходимо "
                               "перед этим сохранить изменения",
                           "Perform");
    const TDialogButton answer =
        GetDialogService()->Ask({kMassChangeCaption, GroupModeQuestion(limit), TDialogIcon::Warning, dbYes | dbNo | dbCancel});
    if (answer == dbCancel) return;
    if (answer == dbYes) return PerformInGroups(limit);
  }
  PerformAtOnce();
}

void TJumpButtonClickController::PerformAtOnce() {
  ComPtr<IList> documents = PrepareDocumentsForAction(CollectSelectedDocuments().Get());
  workflow_->MakeActionForDocs(documents.Get(), actionName_);
}

void TJumpButtonClickController::PerformInGroups(int32_t limit) {
  // The complete list is built before the first group, because preparing a group moves the cursor
  // that the selection walk depends on.
  ComPtr<IList> documents = CollectSelectedDocuments();
  const int32_t total = documents->Size();
  int32_t processed = 0;
  layer_->GetContextParams()->Set(kNoLocksVariable, Variant(int32_t{1}));
  try {
    ComPtr<TArrayList> group = MakeCom<TArrayList>();
    for (int32_t i = 0; i < total; ++i) {
      group->Add(documents->Get(i));
      // A group is closed when it is full or the list ends: 7 documents with a limit of 3 give
      // groups of 3, 3 and 1.
      if (group->Size() < limit && i + 1 < total) continue;
      // Taken before the list is emptied and added after the commit, so the count in the error
      // message covers committed groups alone.
      const int32_t size = group->Size();
      PrepareDocumentsForAction(group.Get());
      workflow_->MakeActionForDocs(group.Get(), actionName_);
      // ControlSwitchedOff now answers true, so the later groups skip CheckData.
      layer_->GetContextParams()->Set(kNoControlVariable, Variant(int32_t{1}));
      group->Clear();
      layer_->CommitUpdates(false);
      layer_->CloseDetails();
      processed += size;
    }
  } catch (const std::exception& error) {
    throw EBaseException(ClassName(),
                         "Ошибка при массовом переводе документов. Обработано " + std::to_string(processed) +
                             " документов из " + std::to_string(total) + "\r\n" + error.what(),
                         "Perform");
  }
}

ComPtr<IList> TJumpButtonClickController::CollectSelectedDocuments() {
  TStaticSet& data = *layer_->GetData();
  // ForSelection is about to move the cursor, so an open edit is closed here first.
  if (data.State() == DataSetState::Edit || data.State() == DataSetState::Insert) data.Post();
  ComPtr<TArrayList> documents = MakeCom<TArrayList>();
  // A document binds to the record under the cursor when it is made, so it has to be created
  // inside the visit.
  grid_->ForSelection([&] { documents->Add(GetLayerStatefulDocument(layer_.Get(), workflow_.Get())); });
  return documents;
}

ComPtr<IList> TJumpButtonClickController::PrepareDocumentsForAction(IList* documents) {
  // The first element decides for the list: an empty list, or one that does not start with a
  // stateful document, is answered untouched.
  if (documents->Size() == 0 || !QueryAs<IStatefulDocument>(documents->Get(0))) return ComPtr<IList>(documents);
  std::vector<std::pair<ComPtr<IEntity>, ComPtr<ILayer>>> records;
  for (int32_t i = 0; i < documents->Size(); ++i) {
    auto entity = QueryAs<ILayerEntity>(documents->Get(i));
    ComPtr<ILayer> owner = entity ? entity->GetOwnerLayer() : ComPtr<ILayer>();
    // A document without an owner layer has no marks or rules to handle, yet it stays in the
    // answered list.
    if (!owner) continue;
    records.emplace_back(QueryAs<IEntity>(documents->Get(i)), owner);
    ClearControlMarks(*records.back().first, *owner->GetData());
  }
  // Remembers the layer handled last, so neighbouring documents of one layer share a CheckData
  // that has passed.
  ILayer* checked = nullptr;
  for (const auto& [document, layer] : records) {
    if (!ControlSwitchedOff(*layer)) {
      if (layer.Get() != checked && !layer->CheckData()) continue;
    }
    checked = layer.Get();
    // Details follow the layer's current record, so the cursor must stand on the document before
    // their marks are cleared.
    if (!layer->GetData()->Locate("ID", document->Get_AttributeValue("ID"), {.caseInsensitive = true})) continue;
    ClearDetailControlMarks(*layer);
  }
  return ComPtr<IList>(documents);
}

}  // namespace mv
