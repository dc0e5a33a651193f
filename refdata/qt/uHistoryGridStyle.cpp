/*
 * Colours the rows and cells of a grid by a record's history status and by its difference from the
 * stored copy. Execute keeps the layer's stub and wraps three of the grid's hooks, each of which
 * calls the earlier handler first. The hooks ask for the history mode again whenever they run, so
 * switching it off ends the colouring without unhooking anything. Cell colour and hint both rest
 * on StoredText.
 */
#include "refdata/qt/uHistoryGridStyle.h"

#include "platform/orvanta/uController.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "refdata/history/uHistoryBuild.h"
#include "refdata/qt/uRequestGridStyle.h"
#include "refdata/uHistoryMode.h"
#include "refdata/uRequestModel.h"
#include "refdata/uRequestRecordStyle.h"

namespace mv {

using namespace requests;

namespace {

// Null reads as empty text, so a null and an empty string do not count as a difference.
std::string TextOf(TField& field) { return field.IsNull() ? std::string() : field.AsString(); }

}  // namespace

uint32_t HistoryRowColor(int64_t status) {
  switch (status) {
    case kDeleted: return kDeletedColor;
    case kModified: return kModifiedColor;
    case kInserted: return kInsertedColor;
    case kSourceNotFound: return kSourceNotFoundColor;
    default: return kButtonFaceColor;
  }
}

void TUpdateStyleInPlaceController::Execute(IParamValues* params) {
  CheckRequiredParams("Применение стиля в соответствии с изменениями", params, {"Грид", "Слой"});
  ComPtr<ILayer> layer = params->Get_Value("Слой").AsInterface<ILayer>();
  if (!layer) return;
  layer_ = layer->GetLayerStub();
  // HistoryOn reads layer_, so the stub has to be stored before this test.
  if (params->Get_Value("Грид").IsNullOrEmpty() || !HistoryOn()) return;
  if (TCoolGrid* grid = RequestGridParam(params)) Hook(*grid);
}

bool TUpdateStyleInPlaceController::HistoryOn() {
  ComPtr<ILayer> layer = layer_ && !layer_->Finalized() ? layer_->GetStubLayer() : nullptr;
  return layer && HistoryModeOn(*layer->GetContextParams());
}

// HistoryOn also guarantees that the stub still has its layer, which the context lookup below
// relies on. `stored` is filled even when the texts are equal, so callers may use it only on true:
// stored "5" against shown "7" gives true and "5", while "5" against "5" gives false.
bool TUpdateStyleInPlaceController::StoredText(TStaticSet& shown, const std::string& fieldName, std::string& stored) {
  TField* status = shown.FindField(kHistoryStatus);
  if (!status || shown.IsEmpty() || !HistoryOn()) return false;
  const int64_t code = status->Value().AsInt64Or(0);
  if (code != kModified && code != kInserted) return false;
  ComPtr<IVariables> context = layer_->GetStubLayer()->GetContextParams();
  if (!context->Has(kHistoryStoredCopyVar)) return false;
  ComPtr<ILayer> copy = context->Get(kHistoryStoredCopyVar).AsInterface<ILayer>();
  TField* id = shown.FindField(kID);
  // Locate moves the copy to the record with the same ID; the stored field is read from that
  // position, so this must come first.
  if (!copy || !id || !copy->GetData()->Locate(kID, id->Value())) return false;
  TField* storedField = copy->GetData()->FindField(fieldName);
  TField* shownField = shown.FindField(fieldName);
  if (!storedField || !shownField) return false;
  stored = TextOf(*storedField);
  return stored != TextOf(*shownField);
}

void TUpdateStyleInPlaceController::Hook(TCoolGrid& grid) {
  ComPtr<TUpdateStyleInPlaceController> self(this);
  auto previousColors = grid.OnGetCellColors;
  grid.OnGetCellColors = [self, previousColors](TCoolGridColumn& column, TStaticSet& set, TCellColors& colors) {
    if (previousColors) previousColors(column, set, colors);
    std::string stored;
    // Runs after the earlier handler, so the changed-cell colour replaces whatever that one chose.
    if (column.Visible() && self->StoredText(set, column.FieldName(), stored))
      colors.background = static_cast<int32_t>(kChangedCellColor);
  };
  auto previousHint = grid.OnCellHint;
  grid.OnCellHint = [self, previousHint](TCoolGridColumn& column, TStaticSet& set) {
    const std::string hint = previousHint ? previousHint(column, set) : std::string();
    std::string stored;
    if (!self->StoredText(set, column.FieldName(), stored)) return hint;
    // The stored value is joined to the earlier hint; without a difference that hint is returned
    // as it was.
    return CombineHint(hint, false, ValueHint("Текущее значение: ", stored));
  };
  auto previousRow = grid.OnDrawRow;
  grid.OnDrawRow = [self, previousRow](TCoolGrid& painted, TRowDrawInfo& info) {
    if (previousRow) previousRow(painted, info);
    TStaticSet* set = painted.GetActiveDataSet();
    TField* status = set && !set->IsEmpty() ? set->FindField(kHistoryStatus) : nullptr;
    // A null status counts as 0 and gets the button face colour, which also replaces the earlier
    // handler's choice. Without a status field, or with the mode off, that choice stays.
    if (status && self->HistoryOn()) info.color = static_cast<int32_t>(HistoryRowColor(status->Value().AsInt64Or(0)));
  };
}

}  // namespace mv
