/*
 * Dresses the grid of a basis: it changes the title options of the columns and wraps the grid's
 * hint and colour handlers so that group-title columns get their own hints and colours.
 * IsTitleColumn picks those columns both while dressing and later, in each handler call.
 * TPrepareBasisGridController applies this to the grid of a view, and
 * RegisterTruncBalanceTableWithGrid registers it along with the screen's other controllers.
 */
#include "amendments/balancing/qt/uBasisGrid.h"

#include "amendments/balancing/qt/uBalancingScreenRegistration.h"
#include "amendments/balancing/qt/uConnectBasisGroupHandlers.h"
#include "amendments/balancing/qt/uGenerateOperDataForSelection.h"
#include "amendments/balancing/qt/uIndexesDialog.h"
#include "amendments/balancing/qt/uSumDetailDialogs.h"
#include "amendments/balancing/uBasisGridLook.h"
#include "amendments/balancing/uTruncBalanceRegistration.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "ui/layer/adapters/uViewControllers.h"

namespace mv {

namespace {

// The title option the grid sorts by (0x10): a basis keeps its own order.
constexpr int kSortableTitle = 4;
// The title option that wraps a title over several lines.
constexpr int kWrappedTitle = 5;

bool IsTitleColumn(const TCoolGridColumn& column) { return !BasisTitlePattern(column.FieldName()).empty(); }

// The column's own display function comes before the field's text, so PaintBasisCell judges by
// what the column shows. A column whose field the dataset lacks gives an empty text.
std::string CellText(TCoolGridColumn& column, TStaticSet& set) {
  TField* field = set.FindField(column.FieldName());
  if (!field) return {};
  return column.description.displayText ? column.description.displayText(*field) : field->DisplayText();
}

}  // namespace

void DressBasisGrid(TCoolGrid& grid) {
  grid.BeginLayout();
  // Ends the layout however the function is left, so an exception while dressing cannot leave
  // BeginLayout without its EndLayout.
  struct TEndLayout {
    TCoolGrid& grid;
    ~TEndLayout() { grid.EndLayout(); }
  } endLayout{grid};

  TCoolGridColumns& columns = grid.GetActiveColumns();
  for (int32_t i = 0; i < columns.Count(); ++i) {
    TCoolGridColumn& column = columns.Column(i);
    ExcludeOrdinal(column.description.titleOptions, kSortableTitle);
    if (!IsTitleColumn(column)) continue;
    IncludeOrdinal(column.description.titleOptions, kWrappedTitle);
    column.description.titleCollapsed = column.FieldName() != "ИзменениеСуммы";
    if (column.FieldName() == "Заголовок1") column.description.alignment = ColumnAlignment::Right;
  }

  // The old handler is copied before it is replaced and the new one calls the copy; calling
  // grid.OnCellHint from inside the lambda would make it call itself.
  auto previousHint = grid.OnCellHint;
  grid.OnCellHint = [&grid, previousHint](TCoolGridColumn& column, TStaticSet& set) {
    if (IsTitleColumn(column))
      return BasisTitleHint(set, column.FieldName(), [&grid](const std::string& field) {
        // Asked when the hint is built, so it reflects the columns the grid has then, not those it
        // had when dressed.
        return grid.GetActiveColumns().ColumnByFieldName(field) != nullptr;
      });
    if (previousHint) return previousHint(column, set);
    TField* field = set.FindField(column.FieldName());
    return field ? field->DisplayText() : std::string();
  };

  auto previousColors = grid.OnGetCellColors;
  grid.OnGetCellColors = [previousColors](TCoolGridColumn& column, TStaticSet& set, TCellColors& colors) {
    // The old handler goes first, so on a title column the colours PaintBasisCell sets have the
    // last word.
    if (previousColors) previousColors(column, set, colors);
    if (IsTitleColumn(column)) PaintBasisCell(column.description.options, CellText(column, set), colors);
  };
}

void TPrepareBasisGridController::Execute(IParamValues* params) {
  CheckRequiredParams("TPrepareBasisGridController", params, {"Грид"});
  DressBasisGrid(*ControlOfView<TCoolGrid>(params, "Грид", "TCoolGrid"));
}

// Includes both the engine's registration and RegisterBalancingScreenControllers, so the start-up
// needs this one call for the whole table.
void RegisterTruncBalanceTableWithGrid() {
  RegisterTruncBalanceTable();
  ControllersFactory()->Registrator()->RegisterInstance(kPrepareBasisGridName, MakeCom<TPrepareBasisGridController>());
  ControllersFactory()->Registrator()->RegisterInstance(kDetailSumName, MakeCom<TGetDetailSummController>());
  ControllersFactory()->Registrator()->RegisterInstance(kPrepareBalanceGridName, MakeCom<TPrepareBalanceGridController>());
  ControllersFactory()->Registrator()->RegisterInstance(kGenerateOperDataName, MakeCom<TGenerateOperDataForSelectionBasis>());
  ControllersFactory()->Registrator()->RegisterInstance(kShowIndexesFormName, MakeCom<TShowIndexesFormController>());
  RegisterBalancingScreenControllers();
  ControllersFactory()->Registrator()->RegisterInstance(kConnectBasisGroupHandlersName,
                                                        MakeCom<TConnectGroupHandlersForTruncBalanceTable>());
}

}  // namespace mv
