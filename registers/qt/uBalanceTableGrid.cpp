/*
 * Dresses a grid for split balancing by wrapping its row, cell-colour and hint handlers and
 * putting a node column in front. Each wrapper holds the handler it replaced and calls it by its
 * own rule, while the colours, hints and node states come from functions outside that read the
 * data set being drawn. The setup registered at the end is what connects this to the balancing
 * interface.
 */
#include "registers/qt/uBalanceTableGrid.h"

#include "platform/zelmar5/qt/uCoolGrid.h"
#include "ui/layer/adapters/uViewControllers.h"

namespace mv {

namespace {

constexpr int kNodeColumnWidth = 45;
constexpr int kNodeColumnOption = 11;
constexpr int kGridOptionCleared = 27;

void AddNodeColumn(TCoolGrid& grid) {
  TCoolGridColumn& node = grid.GetActiveColumns().AddFirst();
  TGridColumn& description = node.description;
  // The suffix matters: the colour handler recognises the node column by it.
  description.name = grid.Name() + kBalanceNoteColumn;
  description.fieldName = kBalanceNodeField;
  description.caption.clear();
  description.titleOptions = 0;
  ExcludeOrdinal(description.options, ColumnOption::Editable);
  ExcludeOrdinal(description.options, ColumnOption::Hidden);
  IncludeOrdinal(description.options, kNodeColumnOption);
  description.width = kNodeColumnWidth;
  description.totalKind = ColumnTotalKind::Count;
  node.summaryFormat = "Записей: %s";
  node.node.level = [](TStaticSet&) { return 0; };
  node.node.state = [](TStaticSet& set) {
    const int32_t state = BalanceNodeState(set);
    // A zero from BalanceNodeState means a row with nothing to open; other values pass through as
    // the grid's own states.
    return state == 0 ? NodeState::Leaf : state;
  };
  // The grid asks with the set reading the clicked row, not with the cursor on it.
  node.node.changeState = [](TStaticSet& set, int state) {
    BalanceNodeClick(set, set.ActiveBuffer(), state == NodeState::Expanded ? 2 : 1);
  };
  grid.SetColumnFixed(node, true);
}

}  // namespace

void DressBalanceGrid(TCoolGrid& grid, std::shared_ptr<TBalanceGridPresentation> look) {
  grid.BeginLayout();
  // Ends the layout on every way out, an exception included.
  struct TEndLayout {
    TCoolGrid& grid;
    ~TEndLayout() { grid.EndLayout(); }
  } endLayout{grid};

  // A row colour covers its cells' own on the grid, so the rows' background is answered per cell,
  // under the remainder's colour; the row handler only decides whether the previous one runs.
  auto previousRow = grid.OnDrawRow;
  // No colour is set in info here, and without an active data set the previous handler is not
  // called either.
  grid.OnDrawRow = [previousRow](TCoolGrid& owner, TRowDrawInfo& info) {
    TStaticSet* set = owner.GetActiveDataSet();
    if (set && BalanceRowLook(*set).callPrevious && previousRow) previousRow(owner, info);
  };

  auto previousColors = grid.OnGetCellColors;
  // Later answers win: the previous handler's colours, then the row's background, then the cell's;
  // -1 means no colour and leaves the earlier one.
  grid.OnGetCellColors = [look, previousColors](TCoolGridColumn& column, TStaticSet& set, TCellColors& colors) {
    if (previousColors) previousColors(column, set, colors);
    if (const int32_t row = BalanceRowLook(set).background; row != -1) colors.background = row;
    const bool noteColumn = column.description.name.ends_with(kBalanceNoteColumn);
    const std::string& field = noteColumn ? std::string(kBalanceNoteColumn) : column.FieldName();
    // The last argument of CanModify is true only when the buffer being read is the current
    // record's.
    const int32_t background = BalanceCellBackground(
        set, field, look->sumNames, !noteColumn && look->IsSplitField(field),
        HasOrdinal(column.description.options, ColumnOption::Editable),
        [&] { return look->CanModify(field, &set, set.ActiveBuffer() == set.CurrentRecord()); });
    if (background != -1) colors.background = background;
  };

  auto previousHint = grid.OnCellHint;
  grid.OnCellHint = [look, previousHint](TCoolGridColumn& column, TStaticSet& set) {
    std::string hint;
    if (previousHint) {
      hint = previousHint(column, set);
    } else if (TField* field = set.FindField(column.FieldName())) {
      hint = field->DisplayText();
    }
    // Once the balanced layer is gone, the hint goes back unchanged.
    return look->BalancedAlive() ? BalanceHint(set, std::move(hint)) : hint;
  };

  TCoolGridColumns& columns = grid.GetActiveColumns();
  for (int32_t i = 0; i < columns.Count(); ++i)
    if (columns.Column(i).Visible()) columns.Column(i).description.titleOptions = 0;
  AddNodeColumn(grid);
  grid.SetOptions(grid.GetOptions() & ~(1u << kGridOptionCleared));
}

void RegisterBalanceTableControllersWithGrid() {
  RegisterBalanceTableControllers();
  SetBalanceGridSetup([](IParamValues* params, std::shared_ptr<TBalanceGridPresentation> look) {
    DressBalanceGrid(*ControlOfView<TCoolGrid>(params, "Грид", "TCoolGrid"), std::move(look));
  });
}

}  // namespace mv
