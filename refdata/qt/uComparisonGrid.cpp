#include "refdata/qt/uComparisonGrid.h"

#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "refdata/qt/uDiscardMenu.h"
#include "refdata/qt/uRequestGridStyle.h"
#include "refdata/uComparisonOverlay.h"
#include "refdata/uComparisonSelection.h"
#include "refdata/uComparisonView.h"
#include "refdata/uRequestModel.h"
#include "refdata/uRequestRecordStyle.h"
#include "ui/layer/registration/uLayerViewsRegistration.h"

namespace mv {

using namespace requests;

namespace {

constexpr uint32_t kWhite = 0x00FFFFFF;
constexpr int32_t kSelectionWidth = 20;
constexpr int32_t kTreeColumnWidth = 35;

// The comparison's switches of the grid and its columns, as this grid has them:
//   grid option 27        dropped; this grid has no such switch, the bit is cleared all the same,
//                         so that the grid's "Options" read as the comparison left them;
//   grid option 28        the totals rows under the rows (GridOption::TotalsRows);
//   column option 0       the column's cells may be edited (ColumnOption::Editable);
//   column option 1       the user may size the column: this grid lets every column be sized, so
//                         the mark only travels with the column's settings;
//   column option 7       the column is hidden (ColumnOption::Hidden).
// The tree column's count of records ("Записей: %s") is a column total, which this grid draws in
// its footer (GridOption::Footer).
constexpr int kDroppedGridOption = 27;
constexpr int kUserSized = 1;

uint32_t SelectionColumnOptions() { return 1u << ColumnOption::Editable; }
uint32_t ResolutionColumnOptions() { return (1u << ColumnOption::Editable) | (1u << kUserSized); }
uint32_t ReadOnlyColumnOptions() { return 1u << kUserSized; }
uint32_t TreeColumnOptions(uint32_t own) {
  ExcludeOrdinal(own, ColumnOption::Editable);
  ExcludeOrdinal(own, ColumnOption::Hidden);
  return own;
}

// The selection and the resolution are edited in place, so the grid itself is not read-only.
void ApplyComparisonGridOptions(TCoolGrid& grid) {
  uint32_t options = grid.GetOptions();
  ExcludeOrdinal(options, kDroppedGridOption);
  IncludeOrdinal(options, GridOption::TotalsRows);
  IncludeOrdinal(options, GridOption::Footer);
  grid.SetOptions(options);
  grid.SetReadOnly(false);
}

int GridNodeState(TStaticSet& data) {
  switch (GroupNodeState(data)) {
    case 2: return NodeState::Expanded;
    case 1: return NodeState::Collapsed;
    default: return NodeState::Leaf;
  }
}

}  // namespace

TConnectLayerToView::~TConnectLayerToView() {
  ComPtr<ILayer> layer = layer_ && !layer_->Finalized() ? layer_->GetStubLayer() : nullptr;
  if (!layer || !layer->GetData()) return;
  for (const char* name : {kSelection, kAdministratorNoteCopy})
    if (TField* field = layer->GetData()->FindField(name)) field->OnChange = nullptr;
}

bool TConnectLayerToView::Alive() const { return changes_ && !changes_->Finalized() && layer_ && !layer_->Finalized(); }

ComparisonScope TConnectLayerToView::Scope() const {
  return {layer_->GetStubLayer(), changes_->GetStubLayer(), alias_, ownerKey_};
}

void TConnectLayerToView::Execute(IParamValues* params) {
  ComPtr<ILayer> layer = params->Get_Value("Слой").AsInterface<ILayer>();
  if (!layer || !layer->GetData()->Active() || layer->GetData()->IsEmpty()) return;
  ComPtr<ILayer> changes = ComparisonChangeLayer(*layer);
  if (!changes) return;
  changes_ = changes->GetLayerStub();
  ownerKey_ = ComparisonOwnerKey(*layer);
  layer_ = layer->GetLayerStub();
  alias_ = layer->GetDescription()->Get_Alias();
  layer->GetCustomizer()->SetEditMode(2);
  TCoolGrid* grid = params->HasValue("Грид") ? RequestGridParam(params) : nullptr;
  if (!grid) return;
  ConnectGrid(*grid, *layer);
  layer->ConnectController("ПослеПринятияИзменений", MakeCom<TSetUpdateStatusForLayerRecord>());
  SyncSelectionFromChangeRows(Scope());
  layer->GetData()->SetFilter(kShownRowsFilter);
  layer->GetData()->SetFiltered(true);
  grid->Refresh();
}

void TConnectLayerToView::ConnectGrid(TCoolGrid& grid, ILayer& layer) {
  ComPtr<TConnectLayerToView> self(this);
  grid.SetTag(reinterpret_cast<intptr_t>(&layer));
  ApplyComparisonGridOptions(grid);
  TStaticSet& data = *layer.GetData();
  TCoolGridColumns& columns = grid.GetActiveColumns();
  grid.BeginLayout();
  for (int32_t i = 0; i < columns.Count(); ++i) {
    TCoolGridColumn& column = columns.Column(i);
    if (!column.Visible()) continue;
    TGridColumn& description = column.description;
    description.titleOptions = 0;
    const std::string& name = column.FieldName();
    if (name == kSelection || name == kAdministratorNoteCopy) {
      description.options = name == kSelection ? SelectionColumnOptions() : ResolutionColumnOptions();
      description.readOnly = false;
      if (name == kSelection) description.width = kSelectionWidth;
      if (TField* field = data.FindField(name)) {
        field->SetReadOnly(false);
        field->OnChange = [self](TField& changed) { self->OnComparisonFieldChange(changed); };
      }
    } else {
      description.options = ReadOnlyColumnOptions();
      description.readOnly = true;
    }
  }
  AddTreeColumn(grid);
  columns.Changed();
  grid.EndLayout();

  if (!previousHint_) previousHint_ = grid.OnCellHint;
  // This grid lets a row's colour cover its cells' own, and the tree and changed cells of a
  // coloured row must show theirs: the row's colour is answered per cell, under theirs.
  grid.OnGetCellColors = [self](TCoolGridColumn& column, TStaticSet& set, TCellColors& colors) {
    if (const std::optional<uint32_t> row = RowColor(set)) colors.background = static_cast<int32_t>(*row);
    if (!self->Alive() || !column.Visible()) return;
    const std::string& name = column.FieldName();
    if (name == kSelection || name == kAdministratorNoteCopy) return;
    const uint32_t base = colors.background >= 0 ? static_cast<uint32_t>(colors.background) : kWhite;
    const uint32_t color = ComparisonCellColor(self->Scope(), name, base);
    if (color != base) colors.background = static_cast<int32_t>(color);
  };
  grid.OnCellHint = [self](TCoolGridColumn& column, TStaticSet& set) {
    const std::string hint = self->previousHint_ ? self->previousHint_(column, set) : std::string();
    if (!self->Alive()) return hint;
    const std::string oldValue = ComparisonOldValueHint(self->Scope(), column.FieldName());
    return oldValue.empty() ? hint : CombineHint(hint, false, oldValue);
  };
  grid.OnDrawRow = nullptr;
}

void TConnectLayerToView::AddTreeColumn(TCoolGrid& grid) {
  TCoolGridColumns& columns = grid.GetActiveColumns();
  TGridColumn& description = columns.Add();
  TCoolGridColumn& tree = columns.Column(columns.Count() - 1);
  description.name = grid.Name() + kGroupNote;
  description.fieldName = kGroupNote;
  description.caption.clear();
  description.options = TreeColumnOptions(description.options);
  description.readOnly = true;
  description.titleOptions = 0;
  description.width = kTreeColumnWidth;
  description.totalKind = ColumnTotalKind::Count;
  tree.summaryFormat = "Записей: %s";
  ComPtr<TConnectLayerToView> self(this);
  tree.node.level = [](TStaticSet&) { return 0; };
  tree.node.state = [self](TStaticSet& set) { return self->Alive() ? GridNodeState(set) : NodeState::Leaf; };
  tree.node.changeState = [self](TStaticSet& set, int state) {
    if (!self->Alive()) return;
    // The grid hands over the clicked row as the record being read, not as the current one; the
    // fold works from the current record, so the clicked row becomes current first.
    const RecBuf clicked = set.ActiveBuffer();
    if (clicked != kNoBuffer && clicked != set.CurrentRecord()) set.GotoRecord(clicked);
    ExpandCollapseGroup(set, state);
  };
  columns.Move(columns.Count() - 1, std::min<int32_t>(1, columns.Count() - 1));
}

void TConnectLayerToView::OnComparisonFieldChange(TField& field) {
  if (!Alive()) return;
  if (field.FieldName() == kAdministratorNoteCopy) SetComparisonResolution(Scope(), field.IsNull() ? std::string() : field.AsString());
  else if (field.FieldName() == kSelection) SetComparisonSelection(Scope(), field.AsBoolean() ? 1 : 0);
}

void RegisterComparisonGridControllers() {
  static const TUiControllerRow rows[] = {
      {"НСИ.Заявки.Администратор.НастроитьИнтерфейс",
       [] { return ComPtr<IUnknown>(ComPtr<IController>(MakeCom<TConnectLayerToView>())); }, true},
      {"НСИ.Заявки.ДобавитьПунктМенюИКнопкуОтменыДляДетализации",
       [] { return ComPtr<IUnknown>(ComPtr<IController>(MakeCom<TCreatePopupMenuItemAndButtonForDetail>())); }, true},
  };
  RegisterUiControllers(rows);
}

}  // namespace mv
