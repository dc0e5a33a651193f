/*
 * Saves the note of the current basis row into the data of a note operation, and starts the
 * opposite refresh of the basis notes from the operations. Saving asks whether the last note
 * operation still takes rows, appends a new operation if it does not, and then writes the note
 * into the data of the operation the list stands on. The current record of the operations list is
 * thus the state these steps share: both the check and the append leave it on the operation to
 * use. The editing mark in the manager's cache keeps a second save from starting inside the first.
 */
#include "amendments/balancing/uBasisNoteOperations.h"

#include <climits>

#include "amendments/balancing/uBalancingRules.h"
#include "amendments/balancing/uBasisOperationSupport.h"
#include "controllers/uControllerParams.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"
#include "platform/com/uDateTime.h"
#include "platform/orvanta/uController.h"

namespace mv {

namespace {

constexpr int32_t kNoteOperationType = 4;

// Puts the list's index back, without a range, however the work ends; the list stays on the
// record it reached.
class TNoteRangeGuard {
 public:
  // The index is remembered at construction, so the guard has to be created before the caller sets
  // an index of its own.
  explicit TNoteRangeGuard(TStaticSet& list) : list_(list), index_(list.IndexFieldNames()) {}
  ~TNoteRangeGuard() {
    if (!list_.Active()) return;
    // Dropping the range and changing the index can move the cursor, so the place is remembered
    // first and sought again last.
    const TBookmark reached = list_.GetBookmark();
    list_.CancelRange();
    list_.SetIndexFieldNames(index_);
    if (list_.BookmarkValid(reached)) list_.GotoBookmark(reached);
  }
  TNoteRangeGuard(const TNoteRangeGuard&) = delete;
  TNoteRangeGuard& operator=(const TNoteRangeGuard&) = delete;

 private:
  TStaticSet& list_;
  std::string index_;
};

// The note data's field of the basis's notes: the one the basis's note mapping pairs with
// "Примечание" (read back from there by RefreshNotesFromOperations), else one of that name.
std::string NoteDataField(ILayer* descriptions, const std::string& alias) {
  if (!descriptions) return "Примечание";
  try {
    // The first pair with a non-empty right side wins: an item "Примечание=Текст" makes "Текст"
    // the field to write.
    for (const TNamePair& pair : ReadSumPairs(SetFieldMapping(*descriptions, alias, "Маппинг.Параметры", kNoteOperationType)))
      if (SameText(pair.name, "Примечание") && !pair.value.empty()) return pair.value;
  } catch (const EBaseException&) {
    // Without a note description the notes keep the plain name.
  }
  return "Примечание";
}

}  // namespace

bool LastNoteOperationAcceptsRows(ILayer& operations) {
  TStaticSet& list = *operations.GetData();
  TNoteRangeGuard guard(list);
  list.SetIndexFieldNames("ТипОперации;НомерОперации");
  // Type 4 with numbers from 0 to INT32_MAX covers the numbered note operations, so Last() reaches
  // the one with the highest number and no operation of another type.
  list.SetRange({Variant(kNoteOperationType), Variant(int32_t{0})}, {Variant(kNoteOperationType), Variant(int32_t{INT32_MAX})});
  list.Last();
  if (list.IsEmpty()) return false;
  // The detail data belongs to the operation Last() made current. The answer is computed before
  // the guard's destructor gives up the range.
  return OperationData(operations)->GetCustomizer()->CanInsert();
}

void AppendNoteOperation(TStaticSet& operations, const std::string& alias, const Variant& requestID, ILayer& descriptions) {
  const std::string name = kNoteOperationNamePrefix + DateTimeToText(Now());
  int64_t number = 0;
  // Numbers run through the whole list, not per type: a last record numbered 7 of whatever type
  // gives 8.
  if (!operations.IsEmpty()) {
    operations.Last();
    number = operations.FieldByName("НомерОперации").AsInteger() + 1;
  }
  operations.Append();
  operations.FieldByName("Заявка_ИД").SetValue(requestID);
  operations.FieldByName("НомерОперации").SetAsInteger(number);
  operations.FieldByName("ТипОперации").SetAsInteger(kNoteOperationType);
  operations.FieldByName("Слой_Алиас").SetAsString(alias);
  operations.FieldByName("Показать_Скрыть").SetAsInteger(1);
  operations.FieldByName("ИмяОперации").SetAsString(name);
  // The description is looked up before Post, so an operation without one is not posted.
  if (!descriptions.GetData()->Locate("ТипОперации;АлиасСлоя", Variant::MakeArray({Variant(kNoteOperationType), Variant(alias)}),
                                      LocateOptions{true, false}))
    throw EBaseException("TAppendOperationInTruncTable", "TAppendOperationInTruncTable: внутренняя ошибка");
  operations.Post();
}

void SaveNoteRowToOperation(TStaticSet& basis, TStaticSet& notes, const std::vector<std::string>& keys,
                            const std::string& noteField) {
  const Variant note = basis.FieldByName("Примечание").Value();
  // An existing note row is only rewritten. It has been counted on the basis row before, so the
  // count stays as it is.
  if (notes.Locate(JoinNames(keys, ";"), Variant::MakeArray(KeyValuesOf(basis, keys)))) {
    notes.Edit();
    notes.FieldByName(noteField).SetValue(note);
    notes.Post();
    return;
  }
  notes.Append();
  try {
    for (const std::string& key : keys) notes.FieldByName(key).SetValue(basis.FieldByName(key).Value());
    notes.FieldByName(noteField).SetValue(note);
    // The basis row is counted before the note row is posted, so an error in the counting still
    // finds the new note row open and cancels it.
    ChangeBasisRow(basis, [&] { CountBasisContribution(basis); });
    notes.Post();
  } catch (...) {
    if (notes.State() == DataSetState::Insert) notes.Cancel();
    throw;
  }
}

void TSaveNoteBasisToOperController::Execute(IParamValues* params) {
  CheckRequiredParams(kSaveNoteBasisToOperName, params, {"МенеджерТаблицы", "Базис"});
  ComPtr<ITruncBalanceManItf> manager = ManagerOf(kSaveNoteBasisToOperName, params, "МенеджерТаблицы");
  ComPtr<ILayer> basis = RequiredLayerParam(kSaveNoteBasisToOperName, params, "Базис");
  // This has to come before the mark below, which would otherwise be taken for another's. The
  // mark's destructor writes false whatever stood there before, so returning here also keeps an
  // outer mark alive.
  if (TEditingMark::IsEditing(*manager)) return;
  TEditingMark mark(manager);
  ComPtr<ILayer> operations = manager->GetOpersList();
  if (!operations) return;
  TStaticSet& list = *operations->GetData();
  // Declared after the mark and so destroyed before it: the list's updates end while the table
  // still counts as editing.
  TSetUpdateBracket updates(list);
  if (!LastNoteOperationAcceptsRows(*operations)) {
    ComPtr<ILayer> descriptions = manager->GetOpersForLayers();
    if (!descriptions) throw EBaseException("TAppendOperationInTruncTable", "TAppendOperationInTruncTable: внутренняя ошибка");
    AppendNoteOperation(list, AliasOf(*basis), manager->GetCorrection()->GetData()->FieldByName("ИД").Value(), *descriptions);
  }
  // Whichever way was taken above, the list now stands on the note operation, and its detail data
  // receives the row.
  SaveNoteRowToOperation(*basis->GetData(), *OperationData(*operations)->GetData(), MappingNameList(manager->GetMappingKeys()),
                         NoteDataField(manager->GetOpersForLayers().Get(), AliasOf(*basis)));
}

void TRefreshNoteFieldController::Execute(IParamValues* params) {
  ComPtr<ITruncBalanceManItf> manager = ManagerOf(kRefreshNoteFieldName, params, "МенеджерТаблицы");
  // The refresh is called on the concrete manager class, so another implementation of the
  // interface is refused with an exception.
  auto* model = dynamic_cast<TTruncBalanceMan*>(manager.Get());
  if (!model)
    throw EIllegalArgumentException(kRefreshNoteFieldName,
                                    std::string(kRefreshNoteFieldName) + ".Perform: в МенеджерТаблицы требуется менеджер таблицы балансировки");
  model->RefreshNotesFromOperations();
}

}  // namespace mv
