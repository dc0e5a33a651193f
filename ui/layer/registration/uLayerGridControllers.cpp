#include "ui/layer/registration/uLayerGridControllers.h"

#include "controllers/uControllerParams.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uVariables.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "ui/controls/uControlView.h"

namespace mv {

namespace {

// The grid control of the view under "Грид"; nullptr when the view's control is no grid.
TCoolGrid* GridOfView(IParamValues* params) {
  auto view = params->Get_Value("Грид").AsInterface<IViewControl>();
  return view ? dynamic_cast<TCoolGrid*>(view->GetControl()) : nullptr;
}

ComPtr<IObjectPropsAccessor> GridProps(IParamValues* params) {
  return params->Get_Value("Грид").AsInterface<IObjectPropsAccessor>();
}

// The first visible column whose title may be selected becomes current.
void SelectFirstColumn(TCoolGrid& grid) {
  TCoolGridColumns& columns = grid.GetActiveColumns();
  for (int32_t i = 0; i < columns.Count(); ++i) {
    TCoolGridColumn& column = columns.Column(i);
    if (column.Visible() && HasOrdinal(column.description.options, ColumnOption::TitleSelectable)) {
      grid.SetSelectedColumn(&column);
      return;
    }
  }
}

// Puts back what a disconnection kept: the title filters, then the dataset's filter text. The
// dataset's filtered state is the layer's own and stays as it is.
void RestoreColumnFilters(TCoolGrid& grid, ILayer& layer) {
  ComPtr<IVariables> context = layer.GetContextParams();
  if (!context) return;
  // A disconnection without title filters keeps an empty interface value (Empty, not Null).
  const Variant kept = context->Get(kGridColumnFiltersParam);
  if (!context->Has(kGridColumnFiltersParam) || (kept.Type() != VarType::Unknown && !kept.IsEmpty())) return;
  if (auto filters = kept.IsEmpty() ? ComPtr<IVariables>() : kept.AsInterface<IVariables>())
    for (int32_t i = 0; i < filters->Count(); ++i)
      if (TCoolGridColumn* column = grid.ColumnByFieldName(filters->NameAt(i)))
        column->filterText = filters->ValueAt(i).AsString();
  if (context->Has(kGridColumnFiltersStrParam))
    layer.GetData()->SetFilter(context->Get(kGridColumnFiltersStrParam).AsString());
}

}  // namespace

void TConnectGridToLayer::Execute(IParamValues* params) {
  CheckRequiredParams("TConnectGridToLayer", params, {"Грид", "Слой"});
  ComPtr<ILayer> layer = RequiredLayerParam("TConnectGridToLayer", params);
  TCoolGrid* grid = GridOfView(params);
  if (!grid) return;
  const bool flat = grid->GetPlaneView();
  grid->ResetPlaneView();
  GridProps(params)->SetPropValue("Dataset", Variant(layer->GetData()->ObjectHandle()));
  grid->BeginLayout();
  try {
    layer->GetCustomizer()->CustomizeGrid(grid->ColumnsInterface());
  } catch (...) {
    grid->EndLayout();
    throw;
  }
  grid->EndLayout();
  grid->SetPlaneView(flat);
  if (!flat) SelectFirstColumn(*grid);
  RestoreColumnFilters(*grid, *layer);
  GridProps(params)->SetPropValue("Слой", Variant(ComPtr<IUnknown>(layer.Get())));
}

}  // namespace mv
