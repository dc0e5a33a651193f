/*
 * A modal editor for the links of one layer: two grids stand over two sets that `model_` owns, and
 * the code here wires them together. The constructor joins sets and grids through data sources,
 * builds the columns and listens to both sets, so that a move or a change in either one refills
 * the drop-down texts. A choice in a type column goes to the model and not into the field. Execute
 * loads the layer into the model before the window is shown, and OK closes the window once the
 * model has saved.
 */
#include "devtools/qt/fLayersLinkEditor.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/zelmar5/qt/uCoolGrid.h"
#include "platform/zelmar5/qt/uDataSource.h"
#include "ui/layer/registration/uHighlightChangesInGrid.h"

namespace mv::devtools {

namespace {

constexpr int kVirtualKeyK = 0x4B;

// The returned reference lets the caller go on setting up the column; the builders below finish
// with it before they add the next one.
TGridColumn& AddColumn(TCoolGrid& grid, const char* field, const char* caption, int width) {
  TGridColumn& column = grid.GetActiveColumns().Add();
  column.fieldName = field;
  column.caption = caption;
  column.width = width;
  return column;
}

// A column that shows and chooses a code from the texts of `pickList`.
void MakeTypeColumn(TGridColumn& column, const std::vector<std::string>& pickList, std::function<void(int)> choose) {
  IncludeOrdinal(column.editStyle, 1);
  // Both callers make their type column read-only, so a code is changed through the list and not
  // by typing.
  column.listWhenReadOnly = true;
  column.alignment = ColumnAlignment::Left;  // a text, though the field holds its code
  // The position of a text is its code: three texts give the items 0, 1 and 2, and `displayText`
  // looks a code up in the same list.
  for (size_t i = 0; i < pickList.size(); ++i) column.pickList.push_back({pickList[i], static_cast<int64_t>(i)});
  // Holds `pickList` by reference, so the texts must live as long as the column; a temporary
  // passed in would dangle.
  column.displayText = [&pickList](TField& value) { return TLinkEditorModel::TypeText(value.Value(), pickList); };
  column.pick = [choose = std::move(choose)](TField&, int item) { choose(item); };
}

// Replaces the whole list, so repeated calls do not pile up items. A field without a column is
// passed over, and an empty list also takes away the style element that a filled one sets.
void SetTextPickList(TCoolGrid& grid, const char* field, const std::vector<std::string>& texts) {
  TCoolGridColumn* column = grid.ColumnByFieldName(field);
  if (!column) return;
  column->description.pickList.clear();
  for (size_t i = 0; i < texts.size(); ++i) column->description.pickList.push_back({texts[i], static_cast<int64_t>(i)});
  if (texts.empty())
    ExcludeOrdinal(column->description.editStyle, 1);
  else
    IncludeOrdinal(column->description.editStyle, 1);
}

// The update status of the row being painted (the set's fields read it); a row being edited has
// none yet.
UpdateStatus PaintedRowStatus(const TStaticSet& set) {
  const TRelation& rows = set.Relation();
  const RecBuf record = set.ActiveBuffer();
  return rows.IsRecord(record) ? rows.StatusOf(record) : UpdateStatus::Unmodified;
}

}  // namespace

TfrmLayersLinkEditor::TfrmLayersLinkEditor(ComPtr<ILayersManager> manager, ComPtr<IDialogService> dialogs, QWidget* parent)
    : QDialog(parent),
      model_(std::move(manager), std::move(dialogs)),
      dsLinks_(std::make_unique<TDataSource>()),
      dsFields_(std::make_unique<TDataSource>()) {
  setObjectName("frmLayersLinkEditor");
  setWindowTitle("Редактор ссылок");
  resize(720, 560);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("Ссылки", this));
  cgLinks_ = new TCoolGrid();
  cgLinks_->SetName("cgLinks");
  layout->addWidget(cgLinks_->Widget(), 1);
  layout->addWidget(new QLabel("Поля в связи", this));
  cgFields_ = new TCoolGrid();
  cgFields_->SetName("cgFields");
  layout->addWidget(cgFields_->Widget(), 1);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton("OK", QDialogButtonBox::AcceptRole);
  ok->setObjectName("btOK");
  QPushButton* cancel = buttons->addButton("Отмена", QDialogButtonBox::RejectRole);
  cancel->setObjectName("btCancel");
  layout->addWidget(buttons);
  connect(ok, &QPushButton::clicked, this, [this] { btOKClick(); });
  connect(cancel, &QPushButton::clicked, this, [this] { btCancelClick(); });

  dsLinks_->SetDataSet(&model_.Links());
  cgLinks_->SetDataSource(dsLinks_.get());
  dsFields_->SetDataSet(&model_.Fields());
  cgFields_->SetDataSource(dsFields_.get());
  BuildLinkColumns();
  BuildFieldColumns();
  // The field lists follow the current link and its linked layer.
  const auto refill = [this](TStaticSet&, int kind) {
    // Either set refills all three lists, since the choices in one grid depend on the row that is
    // current in the other.
    if (kind == SetNotify::Scrolled || kind == SetNotify::RecordChanged || kind == SetNotify::Refill) FillPickLists();
  };
  // The listeners capture `this`; the numbers kept here are what the destructor needs to remove
  // them.
  linksListener_ = model_.Links().AddNotifyListener(refill);
  fieldsListener_ = model_.Fields().AddNotifyListener(refill);
  cgFields_->OnKeyDown = [this](TCoolGrid&, int& key, Qt::KeyboardModifiers modifiers) {
    const Qt::KeyboardModifiers controlAlt = Qt::ControlModifier | Qt::AltModifier;
    // The mask test wants Ctrl and Alt together and lets further modifiers pass. Without a linked
    // layer the key is left as it came.
    if (key == kVirtualKeyK && (modifiers & controlAlt) == controlAlt && model_.LinkedLayer()) {
      cgFields_->Guard([this] { model_.AddLinkedLayerKeyFields(); });
      key = 0;
    }
  };
  // A field row is coloured by its field record's pending change, as changed rows are elsewhere.
  cgFields_->OnGetCellColors = [](TCoolGridColumn&, TStaticSet& set, TCellColors& colors) {
    const int32_t color = THighlightChangesInGrid::StatusColor(static_cast<int64_t>(PaintedRowStatus(set)));
    // -1 stands for "no colour of its own" and leaves the cell's background as it was.
    if (color != -1) colors.background = color;
  };
  cgFields_->OnCellEditRefusal = [this](TCoolGridColumn& column, TStaticSet&) -> std::string {
    if (column.FieldName() == "TargetField" && model_.TargetLocked()) return "Поле свободной ссылки не меняется";
    return {};
  };
}

TfrmLayersLinkEditor::~TfrmLayersLinkEditor() {
  // The listeners go first: they reach the grids through `this`, and the model outlives this body
  // as a member.
  model_.Links().RemoveNotifyListener(linksListener_);
  model_.Fields().RemoveNotifyListener(fieldsListener_);
  // The grids go with the dialog's widgets; they let go of their sources, which go first.
  cgLinks_->SetDataSource(nullptr);
  cgFields_->SetDataSource(nullptr);
}

void TfrmLayersLinkEditor::BuildLinkColumns() {
  AddColumn(*cgLinks_, "LinkName", "Имя", 200);
  TGridColumn& type = AddColumn(*cgLinks_, "LinkType", "Тип", 230);
  type.readOnly = true;
  MakeTypeColumn(type, TLinkEditorModel::LinkTypeTexts(), [this](int index) { model_.ChooseLinkType(index); });
  AddColumn(*cgLinks_, "Alias", "Алиас", 240);
  cgLinks_->GetActiveColumns().Changed();
}

void TfrmLayersLinkEditor::BuildFieldColumns() {
  TGridColumn& type = AddColumn(*cgFields_, "MatchType", "Тип связи", 140);
  type.readOnly = true;
  MakeTypeColumn(type, TLinkEditorModel::MatchTypeTexts(), [this](int index) { model_.ChooseMatchType(index); });
  AddColumn(*cgFields_, "TargetField", "Поле текущего слоя / значение", 260);
  AddColumn(*cgFields_, "Source", "Поле связанного слоя", 260);
  cgFields_->GetActiveColumns().Changed();
}

// Asks the model anew each time, so it must run after the model has taken its new state, as in
// Execute after Load.
void TfrmLayersLinkEditor::FillPickLists() {
  SetTextPickList(*cgLinks_, "Alias", model_.AliasPickList());
  SetTextPickList(*cgFields_, "TargetField", model_.TargetPickList());
  SetTextPickList(*cgFields_, "Source", model_.SourcePickList());
}

int TfrmLayersLinkEditor::Execute(ILayer& layer) {
  model_.Load(layer);
  FillPickLists();
  cgLinks_->Refresh();
  cgFields_->Refresh();
  return runModal(*this);
}

void TfrmLayersLinkEditor::btOKClick() {
  // When Save answers false the dialog stays open with the edits still in the model.
  if (model_.Save()) accept();
}

}  // namespace mv::devtools
