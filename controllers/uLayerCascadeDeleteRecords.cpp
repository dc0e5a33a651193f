/*
 * Guards record deletes in a dataset whose records refer to parents in the same dataset.
 * ConnectCascadeDeleteGuards turns rows of the solver's operations table into guard objects hooked
 * to the layer's before-delete event. When a delete fires, Execute builds a filter for the
 * referring records, optionally asks the user, and then deletes or clears them. In delete mode the
 * dataset's own Delete fires the event again, so Execute re-enters the same guard object. The
 * shared set deleting_ carries the records in progress across those nested calls, which stops
 * cycles and bounds the depth.
 */
#include "controllers/uLayerCascadeDeleteRecords.h"

#include <vector>

#include "controllers/uLayerHelpers.h"
#include "engine/components/uProjectUtils.h"
#include "engine/fields/uLayerSolveInfo.h"
#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uDataSetAdapter.h"
#include "platform/zelmar5/uParsers.h"

namespace mv {

namespace {

// Sender of the errors raised here, and also the prefix of the wrong-dataset message.
constexpr const char* kClassName = "TLayerCascadeDeleteRecords";
// Serves both as the first line of the question and as the error raised when the answer is not
// Yes.
constexpr const char* kReferrersExist = "Существуют записи ссылающиеся на удаляемую запись!";

// The records leave this set when the guard goes.
class DeletingMark {
 public:
  // Keeps a reference to the caller's set, so the set must outlive the mark.
  DeletingMark(std::set<std::pair<const TStaticSet*, RecBuf>>& marks, const TStaticSet& data, RecBuf record)
      : marks_(marks), mark_(&data, record) {
    marks_.insert(mark_);
  }
  // Runs during stack unwinding too, so a failed delete does not leave its record marked and
  // passed over by later searches.
  ~DeletingMark() { marks_.erase(mark_); }
  // A copy would erase the same pair a second time, ending the mark while the delete is still
  // running.
  DeletingMark(const DeletingMark&) = delete;
  DeletingMark& operator=(const DeletingMark&) = delete;

 private:
  std::set<std::pair<const TStaticSet*, RecBuf>>& marks_;
  std::pair<const TStaticSet*, RecBuf> mark_;
};

// Any answer other than Yes counts as a refusal, and the caller then raises an error.
bool AskToClear() {
  TDialogRequest request;
  request.caption = "Предупреждение";
  request.text = std::string(kReferrersExist) + "\n\rУдалить ссылки на текущую запись?";
  request.icon = TDialogIcon::Warning;
  request.buttons = dbYes | dbNo;
  return GetDialogService()->Ask(request) == dbYes;
}

}  // namespace

TLayerCascadeDeleteRecords::TLayerCascadeDeleteRecords(std::string keyField, int32_t mode, std::string referenceField,
                                                       std::string fieldName)
    : keyField_(std::move(keyField)),
      mode_(mode),
      referenceField_(std::move(referenceField)),
      fieldName_(std::move(fieldName)) {}

void TLayerCascadeDeleteRecords::Execute(IParamValues* params) {
  CheckRequiredParams(kClassName, params, {"НаборДанных"});
  TStaticSet* data = DataSetOfValue(params->Get_Value("НаборДанных"));
  if (!data) throw EBaseException(kClassName, std::string(kClassName) + ".Perform: в Layer.Data требуется TStaticSet", "Perform");
  // An empty reference field name would give a filter over "[]", so this test comes before the
  // filter is built.
  if (referenceField_.empty() || mode_ < kModeAsk || mode_ > kModeClear) return;
  const TField& key = data->FieldByName(keyField_);
  if (key.IsNull() || key.AsString().empty()) return;
  // With a reference field named Parent the text is "[Parent] = " followed by the key as a
  // literal.
  const std::string filter = "[" + referenceField_ + "] = " + ExprLiteral(key.Value());
  // Each nested delete holds one mark, so the set's size is the current depth: 256 levels can run
  // at once and the 257th is refused before it is marked.
  if (deleting_.size() >= kMaxDepth)
    throw EBaseException(kClassName, "Слишком глубокая вложенность удаляемых записей (более " + std::to_string(kMaxDepth) + ")",
                         "Perform");
  // The mark must be set before the search below, or a record that refers to itself would be found
  // as its own referrer. It is declared before the position guard, so the position is restored
  // first and the mark goes last.
  DeletingMark mark(deleting_, *data, data->CurrentRecord());
  TPositionGuard position(*data);
  // The test order matters: the search runs only in ask mode, and the dialog opens only when
  // something was found. Raising here, inside the before-delete event, is what keeps the record.
  // After Yes the mode is still 0, which ChangeReferrers treats as clearing.
  if (mode_ == kModeAsk && HasReferrers(*data, filter) && !AskToClear())
    throw EBaseException(kClassName, kReferrersExist, "Perform");
  ChangeReferrers(*data, filter);
}

// Shows the records the filter finds among the modified, inserted and unchanged ones (the caller
// keeps a TViewGuard) and answers them, those being deleted further up aside.
std::vector<TBookmark> TLayerCascadeDeleteRecords::ShowReferrers(TStaticSet& data, const std::string& filter) {
  data.SetUpdateRecordTypes(UpdateKinds::Live);
  data.SetFilter(filter);
  data.SetFiltered(true);
  // Bookmarks are collected before anything is changed, because a cleared or deleted record drops
  // out of the filter and would disturb a walk still in progress.
  std::vector<TBookmark> found;
  for (data.First(); !data.Eof(); data.Next())
    if (!deleting_.contains({&data, data.CurrentRecord()})) found.push_back(data.GetBookmark());
  return found;
}

// The view guard ends with this call, so the dialog that may follow opens over the dataset's own
// filter, not the search filter.
bool TLayerCascadeDeleteRecords::HasReferrers(TStaticSet& data, const std::string& filter) {
  TViewGuard view(data);
  return !ShowReferrers(data, filter).empty();
}

// A referrer's own delete may take others of the list with it: each is handled once, if still there.
void TLayerCascadeDeleteRecords::ChangeReferrers(TStaticSet& data, const std::string& filter) {
  TViewGuard view(data);
  for (const TBookmark& referrer : ShowReferrers(data, filter)) {
    if (!data.BookmarkValid(referrer)) continue;
    data.GotoBookmark(referrer);
    // Take C referring to B and B to A. Deleting A finds B, whose Delete re-enters Execute and
    // finds C, so C goes first, then B, and A last. If A also referred to C, the search for C's
    // referrers would skip A because it is marked.
    if (mode_ == kModeDelete) {
      data.Delete();
      continue;
    }
    data.Edit();
    data.FieldByName(referenceField_).SetAsString("");
    data.Post();
  }
}

// Reads cells by record buffer and sector, so the operations table's current record is not moved.
void ConnectCascadeDeleteGuards(ILayer& layer, TStaticSet& operations) {
  const TSector type = operations.SectorByName("OperationType");
  const TSector operand1 = operations.SectorByName("Operand1");
  const TSector operand2 = operations.SectorByName("Operand2");
  const TSector sourceField = operations.SectorByName("SourceFieldName");
  const TSector field = operations.SectorByName("FieldName");
  // Turns null into empty text, so a row with missing cells can be read like any other.
  auto text = [](const TSector& sector, RecBuf row) { return sector.IsNull(row) ? std::string() : sector.AsString(row); };
  for (RecBuf row : operations.VisibleRecords()) {
    if (type.IsNull(row) || type.AsInteger(row) != SolveOperation::PositionalCode) continue;
    // Stays 0, the ask mode, when the first operand is empty.
    int32_t mode = 0;
    const std::string modeText = Trim(text(operand1, row));
    // Examples: "" gives 0, " 1 " gives 1, "abc" and "-1" skip the row. A number such as 7 is
    // connected, but Execute returns at once for it.
    if ((!modeText.empty() && !TryTextToInteger(modeText, mode)) || mode < 0) continue;
    // Each row gets its own guard with its own set of marks, so several guards on one layer track
    // their nested deletes separately.
    layer.ConnectController("ДоУдаленияЗаписи",
                            MakeCom<TLayerCascadeDeleteRecords>(text(operand2, row), mode, text(sourceField, row),
                                                                text(field, row)));
  }
}

}  // namespace mv
