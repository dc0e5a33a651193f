/*
 * Lets the user reorder the fields of a layer's natural key in a working list and writes the
 * result back as a separate step. Prepare copies the name and position of the table's key fields
 * into ssNKeys, which the grid shows sorted by position. The arrow buttons swap positions inside
 * ssNKeys only, and the table stays as it was until ApplyOrder looks up each name and posts its
 * position. Prepare must run first, because it stores the table pointer and column names that
 * ApplyOrder uses, and the table must outlive that call.
 */
#include "ui/layer/forms/uLayerNaturalKey.h"

#include <set>

namespace mv {

namespace {

TButton* Button(TWinControl* parent, const char* name, const char* caption, int left, int top, int width) {
  auto* button = new TButton(parent);
  button->SetName(name);
  button->SetCaption(QString::fromUtf8(caption));
  button->SetBounds(left, top, width, 25);
  return button;
}

TGridColumn& AddColumn(TCoolGrid& grid, const char* name, const char* field, const char* caption, int width) {
  TGridColumn& column = grid.ColumnsInterface()->Add();
  column.name = name;
  column.fieldName = field;
  column.caption = caption;
  column.width = width;
  column.readOnly = true;
  return column;
}

}  // namespace

// Collects the non-null numbers and counts up from 1 to the first one absent: 1, 2 and 4 in use
// give 3, and a table without numbers gives 1. Zeros, negatives and duplicates do not change the
// result.
int32_t FindFreeNaturalKeyNumber(TStaticSet& set, const std::string& column) {
  const TSector key = set.SectorByName(column);
  std::set<int64_t> used;
  for (RecBuf record : set.RecordBuffers())
    if (!key.IsNull(record)) used.insert(key.AsInteger(record));
  int32_t free = 1;
  while (used.contains(free)) ++free;
  return free;
}

TfrmNaturalKey::TfrmNaturalKey() : form(new TForm()), window_(form->Widget()) {
  form->SetName("frmNaturalKey");
  form->SetPosition(TPosition::poDesktopCenter);
  form->SetBounds(0, 0, 360, 274);
  ssNKeys.AddField("FieldName", FieldType::String, 255);
  ssNKeys.AddField("NaturalKey", FieldType::Integer);
  ssNKeys.Open();
  ssNKeys.SetIndexFieldNames("NaturalKey");
  dsNKeys.SetDataSet(&ssNKeys);
  // Scrolling or refilling the list can change the row number and row count that the arrows depend
  // on.
  dsNKeys.Subscribe([this](int kind) {
    if (kind == SetNotify::Scrolled || kind == SetNotify::Refill) UpdateButtons();
  });
  cgNKeys = new TCoolGrid(form);
  cgNKeys->SetName("cgNKeys");
  cgNKeys->SetBounds(0, 0, 321, 233);
  cgNKeys->SetReadOnly(true);
  cgNKeys->SetRowHeight(16);
  AddColumn(*cgNKeys, "cgNKeysFieldName", "FieldName", "Имя поля", 160);
  AddColumn(*cgNKeys, "cgNKeysNaturalKey", "NaturalKey", "Натуральный ключ", 112);
  cgNKeys->SetDataSource(&dsNKeys);
  bbUp = Button(form, "bbUp", "▲", 328, 8, 25);
  bbDown = Button(form, "bbDown", "▼", 328, 40, 25);
  bbOk = Button(form, "bbOk", "OK", 8, 240, 75);
  bbCancel = Button(form, "bbCancel", "Отмена", 88, 240, 75);
  bbUp->OnClick = [this](TControl&) { UpClick(); };
  bbDown->OnClick = [this](TControl&) { DownClick(); };
  bbOk->OnClick = [this](TControl&) { form->SetModalResult(mrOk); };
  bbCancel->OnClick = [this](TControl&) { form->SetModalResult(mrCancel); };
}

void TfrmNaturalKey::Prepare(TStaticSet& table, const std::string& captionWord, const std::string& keyColumn,
                             const std::string& nameColumn) {
  table_ = &table;
  keyColumn_ = keyColumn;
  nameColumn_ = nameColumn;
  const std::string current = table.FieldByName(nameColumn).AsString();
  form->SetCaption(QString::fromStdString("\"" + captionWord + "\" для \"" + current + "\""));
  ssNKeys.Clear();
  const TSector key = table.SectorByName(keyColumn), name = table.SectorByName(nameColumn);
  bool listed = false;
  for (RecBuf record : table.RecordBuffers()) {
    // Null is treated like 0, so a field that never had a position stays out of the list.
    if (key.IsNull(record) || key.AsInteger(record) == 0) continue;
    ssNKeys.Append();
    ssNKeys.FieldByName("FieldName").SetAsString(name.AsString(record));
    ssNKeys.FieldByName("NaturalKey").SetAsInteger(key.AsInteger(record));
    ssNKeys.Post();
    listed = listed || name.AsString(record) == current;
  }
  // The current field gets a row here only if the loop did not meet its name. The number is
  // reserved in the list alone; the table gets it in ApplyOrder.
  if (!listed) {
    ssNKeys.Append();
    ssNKeys.FieldByName("FieldName").SetAsString(current);
    ssNKeys.FieldByName("NaturalKey").SetAsInteger(FindFreeNaturalKeyNumber(table, keyColumn));
    ssNKeys.Post();
  }
  ssNKeys.CommitUpdates();
  ssNKeys.First();
  UpdateButtons();
}

void TfrmNaturalKey::ApplyOrder() {
  if (!table_) return;
  // The loop moves the current record of both sets, so each needs its own guard.
  TPositionGuard listPosition(ssNKeys, true);
  TPositionGuard tablePosition(*table_, true);
  for (ssNKeys.First(); !ssNKeys.Eof(); ssNKeys.Next()) {
    if (!table_->Locate(nameColumn_, Variant(ssNKeys.FieldByName("FieldName").AsString()))) continue;
    // A table that is already being edited or inserted into must not be put into edit mode again.
    if (table_->State() != DataSetState::Edit && table_->State() != DataSetState::Insert) table_->Edit();
    table_->FieldByName(keyColumn_).SetAsInteger(ssNKeys.FieldByName("NaturalKey").AsInteger());
    table_->Post();
  }
}

// Swaps positions with the row above: with A at 2 and B at 5, moving B up gives B 2 and A 5, so
// gaps survive. The cursor returns to the moved row, so repeated clicks carry the same field
// further.
void TfrmNaturalKey::UpClick() {
  if (ssNKeys.IsEmpty() || ssNKeys.RecNo() <= 1) return;
  const TBookmark current = ssNKeys.GetBookmark();
  ssNKeys.Prior();
  const TBookmark previous = ssNKeys.GetBookmark();
  SwapKeys(previous, current);
  ssNKeys.GotoBookmark(current);
  UpdateButtons();
}

void TfrmNaturalKey::DownClick() {
  if (ssNKeys.IsEmpty() || ssNKeys.RecNo() >= ssNKeys.RecordCount()) return;
  const TBookmark current = ssNKeys.GetBookmark();
  ssNKeys.Next();
  const TBookmark next = ssNKeys.GetBookmark();
  SwapKeys(current, next);
  ssNKeys.GotoBookmark(current);
  UpdateButtons();
}

void TfrmNaturalKey::SwapKeys(const TBookmark& first, const TBookmark& second) {
  ssNKeys.GotoBookmark(first);
  // Both positions are read before either is written, since the first write would destroy a value
  // still needed. Posting can re-sort the list, so rows are reached by bookmark and not by Prior
  // or Next.
  const int64_t a = ssNKeys.FieldByName("NaturalKey").AsInteger();
  ssNKeys.GotoBookmark(second);
  const int64_t b = ssNKeys.FieldByName("NaturalKey").AsInteger();
  ssNKeys.Edit();
  ssNKeys.FieldByName("NaturalKey").SetAsInteger(a);
  ssNKeys.Post();
  ssNKeys.GotoBookmark(first);
  ssNKeys.Edit();
  ssNKeys.FieldByName("NaturalKey").SetAsInteger(b);
  ssNKeys.Post();
}

void TfrmNaturalKey::UpdateButtons() {
  const int at = ssNKeys.RecNo();
  // With three rows, row 1 allows only down, row 2 both and row 3 only up. Row number 0 disables
  // both.
  bbUp->SetEnabled(at > 1);
  bbDown->SetEnabled(at > 0 && at < ssNKeys.RecordCount());
}

}  // namespace mv
