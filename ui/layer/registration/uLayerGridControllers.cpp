/*
 * Binds a grid to a layer's dataset and releases it again, and adjusts the columns of a bound
 * grid: copy marks and captions with macros. Title filters survive a rebinding because
 * disconnecting stores them in the layer's context and connecting reads them back from there, so
 * both calls must be given the same layer. The column controllers work on the active columns as
 * they are, which means the grid should have been connected first.
 */
#include "ui/layer/registration/uLayerGridControllers.h"

#include "controllers/uControllerParams.h"
#include "engine/components/uProjectUtils.h"
#include "engine/components/uVariablesUtils.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uProperties.h"
#include "platform/belmaro/uText.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uVariables.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "platform/controls/uControlView.h"
#include "ui/layer/uLayerGridLink.h"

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
  // If no column qualifies, the current selection is left as it was.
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
  // Two kinds of kept value pass: an interface holding the filters, and Empty, which means there
  // were no title filters but perhaps a dataset filter. Anything else ends here, and the filter
  // text is then not restored either.
  if (!context->Has(kGridColumnFiltersParam) || (kept.Type() != VarType::Unknown && !kept.IsEmpty())) return;
  if (auto filters = kept.IsEmpty() ? ComPtr<IVariables>() : kept.AsInterface<IVariables>())
    for (int32_t i = 0; i < filters->Count(); ++i)
      if (TCoolGridColumn* column = grid.ColumnByFieldName(filters->NameAt(i)))
        column->filterText = filters->ValueAt(i).AsString();
  if (context->Has(kGridColumnFiltersStrParam))
    layer.GetData()->SetFilter(context->Get(kGridColumnFiltersStrParam).AsString());
}

// Keeps the title filters and the dataset's filter text in the layer's context; the dataset's
// filter text is cleared, its filtered state stays.
void KeepColumnFilters(TCoolGrid& grid, ILayer& layer) {
  ComPtr<IVariables> context = layer.GetContextParams();
  if (!context) return;
  ComPtr<TVariables> filters;
  TCoolGridColumns& columns = grid.GetActiveColumns();
  for (int32_t i = 0; i < columns.Count(); ++i) {
    TCoolGridColumn& column = columns.Column(i);
    if (column.filterText.empty()) continue;
    // Created at the first non-empty filter; a null pointer after the loop therefore means that no
    // column had one.
    if (!filters) filters = MakeCom<TVariables>();
    filters->Set(column.FieldName(), Variant(column.filterText));
  }
  // Written even without filters, so that values kept by an earlier disconnection cannot come back
  // at the next connection.
  context->Set(kGridColumnFiltersParam, filters ? Variant(ComPtr<IVariables>(filters.Get())) : Variant(ComPtr<IUnknown>()));
  TStaticSet& data = *layer.GetData();
  if (data.Filter().empty()) return;
  context->Set(kGridColumnFiltersStrParam, Variant(data.Filter()));
  data.SetFilter("");
}

// The layer's extended context as parameters (changes go into the context itself).
ComPtr<TVariablesObject> ExtendedContext(ILayer& layer) { return MakeCom<TVariablesObject>(layer.GetExtendedContext()); }

}  // namespace

void TConnectGridToLayer::Execute(IParamValues* params) {
  CheckRequiredParams("TConnectGridToLayer", params, {"Грид", "Слой"});
  ComPtr<ILayer> layer = RequiredLayerParam("TConnectGridToLayer", params);
  TCoolGrid* grid = GridOfView(params);
  if (!grid) return;
  // The flat view is remembered and reset before the dataset and the columns change, and put back
  // only once the columns are built and hooked.
  const bool flat = grid->GetPlaneView();
  grid->ResetPlaneView();
  GridProps(params)->SetPropValue("Dataset", Variant(layer->GetData()->ObjectHandle()));
  // Column changes are bracketed by BeginLayout and EndLayout; the catch block closes the bracket
  // too, since otherwise a failing customizer would leave the grid inside an open layout.
  grid->BeginLayout();
  try {
    layer->GetCustomizer()->CustomizeGrid(grid->ColumnsInterface());
  } catch (...) {
    grid->EndLayout();
    throw;
  }
  grid->EndLayout();
  HookGridToLayer(*grid, LayerGridOf(layer));
  grid->SetPlaneView(flat);
  if (!flat) SelectFirstColumn(*grid);
  // Has to follow CustomizeGrid, because the filters are put on columns found by field name.
  RestoreColumnFilters(*grid, *layer);
  GridProps(params)->SetPropValue("Слой", Variant(ComPtr<IUnknown>(layer.Get())));
}

void TDisconnectGridFromLayer::Execute(IParamValues* params) {
  CheckRequiredParams("TDisconnectGridFromLayer", params, {"Грид", "Слой"});
  ComPtr<ILayer> layer = RequiredLayerParam("TDisconnectGridFromLayer", params);
  // The filters are gathered before the platform's controller unbinds the grid, while the columns
  // still belong to this layer. That controller runs even when the view holds no grid.
  if (TCoolGrid* grid = GridOfView(params)) KeepColumnFilters(*grid, *layer);
  CreateController("Платформа.Представления.Грид.ОтвязатьОтДанных")->Execute(params);
}

void TSetNoCopyGridColumn::Execute(IParamValues* params) {
  CheckRequiredParams("TSetNoCopyGridColumn", params, {"Грид", "Слой"});
  ComPtr<ILayer> layer = RequiredLayerParam("TSetNoCopyGridColumn", params);
  TCoolGrid* grid = GridOfView(params);
  if (!grid) return;
  ComPtr<TVariablesObject> context = ExtendedContext(*layer);
  // The layer's alias becomes a "true" flag in the context, so the property lookup below can tell
  // which layer it is asked for. The flag stays in the extended context afterwards.
  context->Set_AsString(layer->GetDescription()->Get_Alias(), "true");
  const std::vector<std::string> notCopied = ReadCommaList(
      ContextualProperties().Get("Платформа.НастройкаНекопируемыхПолей", static_cast<IParamValues*>(context.Get()), ""));
  TCoolGridColumns& columns = grid->GetActiveColumns();
  for (int32_t i = 0; i < columns.Count(); ++i) {
    TCoolGridColumn& column = columns.Column(i);
    // The option is only ever added: a column marked by an earlier call keeps its mark even if the
    // property no longer lists its field.
    for (const std::string& name : notCopied)
      if (SameText(name, column.FieldName())) IncludeOrdinal(column.description.options, ColumnOption::NotCopied);
  }
  GridProps(params)->SetPropValue("Слой", Variant::Null());
}

void TRefreshParamsInGridColumnTitles::Execute(IParamValues* params) {
  CheckRequiredParams("TRefreshParamsInGridColumnTitles", params, {"Грид", "Слой"});
  const Variant given = params->Get_Value("Грид");
  // Metadata names the grid by its view, code by its handle.
  TCoolGrid* grid = given.IfUnknown() ? GridOfView(params) : ObjectOfHandle<TCoolGrid>(given.AsInt64Or(0), "TCoolGrid");
  ComPtr<ILayer> layer = RequiredLayerParam("TRefreshParamsInGridColumnTitles", params);
  // Tested after the layer was resolved, so a wrong "Слой" raises even when there is no grid.
  if (!grid) return;
  ComPtr<TVariablesObject> context = ExtendedContext(*layer);
  TStaticSet& data = *layer->GetData();
  TCoolGridColumns& columns = grid->GetActiveColumns();
  for (int32_t i = 0; i < columns.Count(); ++i) {
    TCoolGridColumn& column = columns.Column(i);
    TField* field = data.FindField(column.FieldName());
    if (!field) continue;
    // Starts from the field's label, not from the column's present caption, where macros expanded
    // earlier are already replaced. This lets repeated calls pick up new context values.
    std::string caption = field->DisplayLabel();
    // The caption is replaced only if the expansion reports success; otherwise the column keeps
    // the title it has.
    if (ExpandContextMacros(caption, static_cast<IParamValues*>(context.Get()))) column.description.caption = caption;
  }
  // One notification after the loop covers all the captions, in place of one for each column.
  columns.Changed();
}

}  // namespace mv
