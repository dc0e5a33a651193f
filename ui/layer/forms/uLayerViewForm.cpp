/*
 * Shows one layer at a time in a grid with a toolbar and a status bar, and turns their clicks into
 * operations on that layer. The constructor builds the toolbar before the grid, because the grid's
 * link and tools are wired to its controls. SetLayer does all the binding: it drops the old
 * layer's title controller, binds the new layer through link_, hides columns, fills the exchange
 * menus, rearranges the buttons and loads the stored settings, in that order. layer_ may be empty,
 * so the click handlers test it first. Export and totals also depend on the grid's selection.
 */
#include "ui/layer/forms/uLayerViewForm.h"

#include <algorithm>

#include "engine/components/uProjectUtils.h"
#include "engine/components/uVariablesUtils.h"
#include "engine/fields/uLayerCalculator.h"
#include "engine/fields/uLayerFieldTypeCodes.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uVariables.h"
#include "platform/zelmar5/qt/uCoolGridLayout.h"
#include "ui/layer/forms/uCommitProgressRunner.h"
#include "ui/layer/forms/uLayerRemoteReg.h"
#include "ui/layer/uLayerGridLink.h"

namespace mv {

namespace {

constexpr const char* kSender = "TfLayerView";
constexpr const char* kAfterOpenEvent = "ПослеОткрытияДанныхСлоя";
constexpr const char* kGridName = "cgLayerView";
constexpr int kRecordCountPanel = 1;
constexpr int kMarkedPanel = 3;

TToolBarButton* Button(TToolBar* bar, const char* name, TToolBarButtonStyle style, int image = -1,
                       const char* hint = "") {
  auto* button = new TToolBarButton(bar);
  button->SetName(name);
  button->SetStyle(style);
  button->SetImageIndex(image);
  button->SetHint(QString::fromUtf8(hint));
  return button;
}

TGridToolButton* GridTool(TToolBar* bar, const char* name, TGridToolKind kind, const char* hint) {
  auto* button = new TGridToolButton(bar);
  button->SetName(name);
  button->SetToolKind(kind);
  button->SetHint(QString::fromUtf8(hint));
  // Wide enough for its caption and the arrow of its menu.
  button->SetBounds(0, 0, std::max(70, button->Button()->sizeHint().width()), 22);
  return button;
}

bool HasMoneyField(ILayer& layer) {
  ComPtr<ILayerFieldsDescription> fields = layer.GetDescription()->Fields();
  // Walks the description's own cursor and stops at the first money field, so the cursor is left
  // wherever the search ended.
  for (fields->First(); !fields->Eof(); fields->Next())
    if (LayerFieldType::IsMoney(fields->Get_FieldType())) return true;
  return false;
}

// The data layer's alias as the one value of an "in" list.
std::string AliasListText(ILayer& layer) {
  std::string alias = layer.GetDescription()->Get_Alias();
  std::string quoted = "\"";
  // Quotes inside the alias are doubled so that they do not end the literal early: alias A"B gives
  // "A""B", "".
  for (char c : alias) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\", \"\"";
}

// Puts a set's filter text and switch back however the work in between ends.
class TFilterGuard {
 public:
  explicit TFilterGuard(TStaticSet& set) : set_(set), text_(set.Filter()), filtered_(set.Filtered()) {}
  ~TFilterGuard() {
    // The filter is switched off before its text changes, so the old text is back in place before
    // the old switch state applies it.
    set_.SetFiltered(false);
    set_.SetFilter(text_);
    set_.SetFiltered(filtered_);
  }
  TFilterGuard(const TFilterGuard&) = delete;
  TFilterGuard& operator=(const TFilterGuard&) = delete;

 private:
  TStaticSet& set_;
  std::string text_;
  bool filtered_;
};

}  // namespace

// --- TRefreshColumnTitlesController ---

TRefreshColumnTitlesController::TRefreshColumnTitlesController(TCoolGrid& grid) : gridHandle_(grid.ObjectHandle()) {}

void TRefreshColumnTitlesController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Слой"});
  // The grid is held by handle and not by pointer, because the layer keeps this controller and may
  // fire the event after the grid is gone. The handle then resolves to null and the call ends
  // quietly.
  auto* grid = ResolveHandleAs<TCoolGrid>(gridHandle_);
  ComPtr<ILayer> layer = params->Get_Value("Слой").AsInterface<ILayer>();
  if (!grid || !layer || !layer->GetData()) return;
  auto context = MakeCom<TVariablesObject>(layer->GetExtendedContext());
  TCoolGridColumns& columns = grid->GetActiveColumns();
  bool changed = false;
  for (int32_t i = 0; i < columns.Count(); ++i) {
    TGridColumn& column = columns.Column(i).description;
    TField* field = column.fieldName.empty() ? nullptr : layer->GetData()->FindField(column.fieldName);
    if (!field) continue;
    // Expansion starts from the field's label each time, not from the column's present caption, so
    // macros are still there to expand when the data is opened again with another context.
    std::string caption = field->DisplayLabel();
    if (!ExpandContextMacros(caption, static_cast<IParamValues*>(context.Get()))) continue;
    column.caption = caption;
    changed = true;
  }
  // The grid is told once after the loop, and only if a caption was set.
  if (changed) columns.Changed();
}

// --- TfLayerView ---

TfLayerView::TfLayerView(TWinControl* parent) : TPanel(parent), pmExportData(), pmImportData(), pumReg() {
  SetName("fLayerView");
  SetBevelOuter(TBevelCut::bvNone);
  SetBounds(0, 0, 656, 326);
  // A hidden parking place: ArrangeOptionalButtons moves toolbar buttons here instead of
  // destroying them, so the pointers to them stay valid.
  offBar_ = new TPanel(this);
  offBar_->SetVisible(false);
  BuildToolBar();
  sbLayer = new TStatusBar(this);
  sbLayer->SetName("sbLayer");
  sbLayer->SetAlign(TAlign::alBottom);
  // Captions and values alternate: the panels at index 1 and 3 hold the numbers that UpdateStatus
  // writes, matching kRecordCountPanel and kMarkedPanel. Adding a panel in front means changing
  // those constants.
  const std::pair<const char*, int> panels[] = {{"Число записей", 87}, {"---", 60}, {"Выделено", 70}, {"---", 60}, {"", 50}};
  for (const auto& [text, width] : panels) {
    sbLayer->AddPanel();
    sbLayer->SetPanelText(sbLayer->PanelCount() - 1, QString::fromUtf8(text));
    sbLayer->SetPanelWidth(sbLayer->PanelCount() - 1, width);
  }
  cgLayerView = new TCoolGrid(this);
  cgLayerView->SetName(kGridName);
  cgLayerView->SetAlign(TAlign::alClient);
  cgLayerView->SetTitleSize(40);
  cgLayerView->SetRowHeight(16);
  cgLayerView->SetIndicatorSize(47);
  link_ = std::make_unique<TLayerGridLink>(*cgLayerView, DBNavigator);
  for (TGridToolButton* tool : {gtbApply, gtbBookMarks, gtbRotation, gtbColumns, gtbEditing}) tool->SetGrid(cgLayerView);
  cgLayerView->OnNotify = [this](TCoolGrid&, int code) {
    if (code == GridNotify::SelectionChanged) UpdateStatus();
  };
  cgLayerView->OnSortByColumns = [this](TCoolGrid&, const std::string& names) { SortByColumns(names); };
  cgLayerView->OnGetImageIndex = [this](TCoolGrid&, const TCoolGrid::ImageSetter& setter) { SetRecordImage(setter); };
  link_->Source().OnStateChange = [this](TDataSource&) { UpdateStatus(); };
  miSaveReg = pumReg.addAction(QString::fromUtf8("Сохранить настройки текущей страницы"));
  pumReg.addSeparator();
  miDelReg = pumReg.addAction(QString::fromUtf8("Удалить настройки текущей страницы"));
  QObject::connect(miSaveReg, &QAction::triggered, this, [this] { SaveSettingsClick(); });
  QObject::connect(miDelReg, &QAction::triggered, this, [this] { DeleteSettingsClick(); });
  ArrangeOptionalButtons(0);
  UpdateStatus();
}

TfLayerView::~TfLayerView() {
  // The layer can outlive the view, so the controller is taken off it here.
  if (layer_ && titlesController_) layer_->DisconnectController(kAfterOpenEvent, titlesController_.Get());
}

void TfLayerView::BuildToolBar() {
  tbLayerView = new TToolBar(this);
  tbLayerView->SetName("tbLayerView");
  tbLayerView->SetAlign(TAlign::alTop);
  tbLayerView->SetEdgeBorders(0);
  tbLayerView->SetAutoSize(true);
  tbLayerView->SetImages(CreateObjectAs<IImageList>("Представления.Ресурсы.Картинки.Кнопки"));
  gtbApply = GridTool(tbLayerView, "gtbApply", TGridToolKind::Updates, "");
  gtbApply->SetVisible(false);
  tbDivider0 = Button(tbLayerView, "tbDivider0", TToolBarButtonStyle::tbsDivider);
  tbDivider0->SetVisible(false);
  gtbBookMarks = GridTool(tbLayerView, "gtbBookMarks", TGridToolKind::Bookmarks, "Закладки");
  gtbRotation = GridTool(tbLayerView, "gtbRotation", TGridToolKind::Rotation, "Вид");
  gtbColumns = GridTool(tbLayerView, "gtbColumns", TGridToolKind::Columns, "Столбцы");
  gtbEditing = GridTool(tbLayerView, "gtbEditing", TGridToolKind::Editing, "");
  tbDivider1 = Button(tbLayerView, "tbDivider1", TToolBarButtonStyle::tbsDivider);
  DBNavigator = new TDBNavigatorEx(tbLayerView);
  DBNavigator->SetName("DBNavigator");
  DBNavigator->SetBounds(0, 0, DBNavigator->Width(), 22);
  tbDivider2 = Button(tbLayerView, "tbDivider2", TToolBarButtonStyle::tbsDivider);
  btnCalc = Button(tbLayerView, "btnCalc", TToolBarButtonStyle::tbsButton, 0, "Вычислить сумму по записям");
  btnCheckLayer = Button(tbLayerView, "btnCheckLayer", TToolBarButtonStyle::tbsButton, 1,
                         "Проверить данные по контрольным соотношениям");
  tbDivider3 = Button(tbLayerView, "tbDivider3", TToolBarButtonStyle::tbsSeparator);
  btnExportData = Button(tbLayerView, "btnExportData", TToolBarButtonStyle::tbsDropDown, 2, "Экспорт данных");
  btnImportData = Button(tbLayerView, "btnImportData", TToolBarButtonStyle::tbsDropDown, 3, "Импорт данных");
  tbDivider4 = Button(tbLayerView, "tbDivider4", TToolBarButtonStyle::tbsSeparator);
  btnLayerRemoteReg = Button(tbLayerView, "btnLayerRemoteReg", TToolBarButtonStyle::tbsDropDown, 4,
                             "Сохранить настройки интерфейса");
  btnCalc->OnClick = [this](TControl&) { CalcClick(); };
  btnCheckLayer->OnClick = [this](TControl&) { CheckLayerClick(); };
  btnExportData->OnClick = [this](TControl& button) { pmExportData.popup(button.Widget()->mapToGlobal(QPoint(0, button.Height()))); };
  btnImportData->OnClick = [this](TControl& button) { pmImportData.popup(button.Widget()->mapToGlobal(QPoint(0, button.Height()))); };
  btnLayerRemoteReg->OnClick = [this](TControl&) { SaveSettingsClick(); };
  // The handlers read layer_ at the moment of the click, so they need no rewiring when SetLayer
  // binds another layer. The layer is committed before the grid tool applies its updates, and
  // rolled back before the tool cancels them.
  gtbApply->BeforeApply = [this](TControl&) {
    if (layer_) CommitLayerWithProgress(*layer_);
  };
  gtbApply->AfterApply = [this](TControl&) { UpdateStatus(); };
  gtbApply->BeforeCancel = [this](TControl&) {
    if (layer_) layer_->Rollback(false);
  };
}

TDataSource& TfLayerView::Source() { return link_->Source(); }

void TfLayerView::PlaceOn(TWinControl* parent) {
  SetParent(parent);
  SetAlign(TAlign::alClient);
}

// Binds a layer, or unbinds the current one when given null. Options are bits of LayerViewOption
// that choose the optional columns, buttons and menus. The order matters: the old layer is let go
// before layer_ is overwritten, and the steps after link_ work on the new columns.
void TfLayerView::SetLayer(ComPtr<ILayer> layer, uint8_t options) {
  // Binding changes the grid's columns, titles and sort order many times over: its rows are
  // rebuilt and its columns fitted to the values once, at the end.
  TCoolGridLayout layout(*cgLayerView);
  cgLayerView->SetPlaneView(false);
  cgLayerView->SetSingleRecordView(false);
  gtbRotation->SyncWithGrid();
  cgLayerView->OnModifyStatus = nullptr;
  if (layer_ && titlesController_) layer_->DisconnectController(kAfterOpenEvent, titlesController_.Get());
  layer_ = std::move(layer);
  link_->SetLayer(layer_);
  if (layer_) {
    HideOptionalColumns(options);
    ConnectTitlesController();
    RequeryGridPermissions();
  }
  // The menus are filled before ArrangeOptionalButtons, which shows the exchange buttons according
  // to whether the menus have entries.
  if (options & LayerViewOption::Import)
    FillMenuForExchange(layer_.Get(), pmImportData, kImportConfigLayer);
  else
    pmImportData.clear();
  if (options & LayerViewOption::Export)
    FillMenuForExchange(layer_.Get(), pmExportData, kExportConfigLayer);
  else
    pmExportData.clear();
  ArrangeOptionalButtons(options);
  UpdateStatus();
  // Stored settings come last so that they act on the finished columns and are not overwritten by
  // the steps above.
  if (layer_) TLayerRemoteReg(layer_, kGridName).LoadViewSettings(*cgLayerView);
}

void TfLayerView::HideOptionalColumns(uint8_t options) {
  const std::pair<const char*, uint8_t> optional[] = {{"ControlMessage", LayerViewOption::ControlMessage},
                                                       {"Author", LayerViewOption::Author},
                                                       {"LayerVersion", LayerViewOption::LayerVersion}};
  // Columns the layer does not have are skipped. This loop only adds the Hidden flag and never
  // clears it: options 0 hides all three columns, while a set bit leaves its column as it was
  // bound.
  for (const auto& [field, bit] : optional)
    if (TCoolGridColumn* column = cgLayerView->ColumnByFieldName(field); column && !(options & bit))
      IncludeOrdinal(column->description.options, ColumnOption::Hidden);
  cgLayerView->GetActiveColumns().Changed();
}

void TfLayerView::ConnectTitlesController() {
  // One controller serves every layer bound to this view, since it works on the same grid and gets
  // the layer as a parameter.
  if (!titlesController_) titlesController_ = MakeCom<TRefreshColumnTitlesController>(*cgLayerView);
  layer_->ConnectController(kAfterOpenEvent, titlesController_);
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Слой", Variant(ComPtr<IUnknown>(layer_)));
  // Run once by hand, because data that is already open would otherwise keep its raw titles until
  // the next opening.
  titlesController_->Execute(params.Get());
}

void TfLayerView::RequeryGridPermissions() {
  if (cgLayerView->OnModifyStatus)
    for (int code : {0, 1, 2}) {
      int status = 0;
      cgLayerView->OnModifyStatus(*cgLayerView, code, status);
    }
  UpdateStatus();
}

void TfLayerView::ArrangeOptionalButtons(uint8_t options) {
  TToolBarButton* optional[] = {tbDivider2, btnCalc, btnCheckLayer, tbDivider3, btnExportData, btnImportData, tbDivider4,
                                btnLayerRemoteReg};
  // Everything is parked first and then put back in array order, so the result does not depend on
  // what the previous layer showed.
  for (TToolBarButton* button : optional) button->SetParent(offBar_);
  const bool money = layer_ && HasMoneyField(*layer_);
  const bool rules = layer_ && layer_->HasControlRules();
  const bool exports = !pmExportData.actions().isEmpty(), imports = !pmImportData.actions().isEmpty();
  const bool settings = options & LayerViewOption::Settings;
  // The entries match optional[] by index, so both arrays must be changed together. With only the
  // Settings bit and both menus empty, just the last entry is true: the settings button appears
  // without a divider.
  const bool shown[] = {static_cast<bool>(options & (LayerViewOption::Calc | LayerViewOption::Check)),
                        (options & LayerViewOption::Calc) && money,
                        (options & LayerViewOption::Check) && rules,
                        exports || imports,
                        exports,
                        imports,
                        settings && (exports || imports),
                        settings};
  for (size_t i = 0; i < std::size(optional); ++i)
    if (shown[i]) optional[i]->SetParent(tbLayerView);
}

// Called after binding, selection changes, data state changes and applied updates. Dashes stand
// for no open data, and in the marked panel also for no selection.
void TfLayerView::UpdateStatus() {
  TStaticSet* data = layer_ ? layer_->GetData() : nullptr;
  const bool active = data && data->Active();
  btnCalc->SetEnabled(active && data->RecordCount() > 0);
  sbLayer->SetPanelText(kRecordCountPanel, active ? QString::number(data->RecordCount()) : QString("---"));
  sbLayer->SetPanelText(kMarkedPanel, active && cgLayerView->HasSelection() ? QString::number(cgLayerView->SelectionCount())
                                                                           : QString("---"));
}

// A true flag means nothing is committed and the answer is false. Otherwise the answer is true,
// even with no layer bound; a failed commit that raises passes through to the caller.
bool TfLayerView::CommitOnRequest(bool flag) {
  if (flag) return false;
  if (layer_) CommitLayerWithProgress(*layer_);
  return true;
}

void TfLayerView::FillMenuForExchange(ILayer* layer, QMenu& menu, const std::string& configName) {
  // Clearing also deletes the old actions, which the menu owns, and their connections go with
  // them.
  menu.clear();
  if (!layer) return;
  ComPtr<ILayer> config;
  // Only a failure to create the configuration layer is swallowed. A missing data set or a failed
  // opening still raises.
  try {
    config = CreateObjectAs<ILayer>(configName);
  } catch (const std::exception&) {
    return;  // a project without exchange configurations offers no menu
  }
  if (!config) return;
  TStaticSet* data = config->GetData();
  if (!data) throw EBaseException(kSender, "TfLayerView.FillMenuForExchange: в Config.Data требуется TStaticSet", "FillMenuForExchange");
  ComPtr<IVariables> context = CoVariables::Create();
  // These variables narrow the configurations to those for this layer; they must be set before
  // Open, which receives the context.
  context->Set("$Layer.СлойДанных", Variant(AliasListText(*layer)));
  context->Set("$Layer.СлойДанных.Ограничение", Variant("in"));
  context->Set("$Layer.Разрешить", Variant("1"));
  config->Open(context.Get(), true);
  data->SetIndexFieldNames("Код");
  for (data->First(); !data->Eof(); data->Next()) {
    QAction* item = menu.addAction(QString::fromStdString(data->FieldByName("Наименование").AsString()));
    // The code travels with the menu item, and ExchangeClick reads it back to name the
    // configuration.
    item->setData(static_cast<qlonglong>(data->FieldByName("Код").AsInteger()));
    QObject::connect(item, &QAction::triggered, this, [this, item] { ExchangeClick(item); });
  }
}

void TfLayerView::ExchangeClick(QAction* item) {
  if (!item || !layer_) return;
  const int code = item->data().toInt();
  // Both menus share this handler, so the direction follows from which menu holds the item. Only
  // import requires edit mode 1; export works in any mode.
  if (pmExportData.actions().contains(item)) return ExportWithSelection(code);
  if (!pmImportData.actions().contains(item)) return;
  if (layer_->GetCustomizer()->GetEditMode() != 1) throw EBaseException(kSender, "Вставка запрещена", "ExchangeClick");
  layer_->ImportData(std::to_string(code));
}

std::string TfLayerView::MarkedIDs() {
  std::string ids;
  // Joins the marked records' IDs with commas, such as 3,7,12. Without a selection the callback
  // adds nothing and the text is empty.
  cgLayerView->ForSelection(false, [&](TStaticSet& set) {
    if (!ids.empty()) ids += ',';
    ids += set.FieldByName("ID").AsString();
  });
  return ids;
}

void TfLayerView::ExportWithSelection(int code) {
  TStaticSet& data = *layer_->GetData();
  // Records 3 and 7 marked give "ID in [3,7]". Without a selection the condition holds for each
  // record, so it replaces the user's own filter and the export is not narrowed by it. The IDs are
  // gathered before the filter changes, while the selection is still seen under the old one.
  const std::string filter = cgLayerView->HasSelection() ? "ID in [" + MarkedIDs() + "]" : "(1=1)";
  TFilterGuard restore(data);
  data.SetFilter(filter);
  data.SetFiltered(true);
  layer_->ExportData(std::to_string(code));
}

void TfLayerView::CalcClick() {
  TStaticSet* data = layer_ ? layer_->GetData() : nullptr;
  if (!data || !data->Active() || data->IsEmpty()) return;
  TLayerCalculator calculator(layer_);
  std::string ids;
  {
    // Collecting the IDs may move the current record. The inner block ends the guard early, so the
    // position is back before the calculation and the modal window start.
    TPositionGuard position(*data, true);
    ids = MarkedIDs();
  }
  calculator.CalcSumLayer(ids);
  calculator.ShowModal("Суммы");
}

void TfLayerView::CheckLayerClick() {
  if (layer_) layer_->CheckData();
}

void TfLayerView::SaveSettingsClick() { SaveViewSettings(true); }

void TfLayerView::DeleteSettingsClick() { DeleteViewSettings(true); }

void TfLayerView::SaveViewSettings(bool confirm) {
  if (!layer_) return;
  TLayerRemoteReg settings(layer_, kGridName);
  // The menu and button handlers pass true to get a message; a caller passing false saves
  // silently.
  settings.showMessages = confirm;
  settings.SaveViewSettings(*cgLayerView);
}

void TfLayerView::DeleteViewSettings(bool confirm) {
  if (!layer_) return;
  TLayerRemoteReg settings(layer_, kGridName);
  settings.showMessages = confirm;
  settings.DeleteViewSettings();
}

void TfLayerView::SortByColumns(const std::string& indexFieldNames) {
  if (!layer_) return;
  TStaticSet* data = layer_->GetData();
  if (!data) throw EBaseException(kSender, "TfLayerView.cgLayerViewSortByColumns: в fLayer.Data требуется TStaticSet", "cgLayerViewSortByColumns");
  data->SetIndexFieldNames(indexFieldNames);
}

void TfLayerView::SetRecordImage(const TCoolGrid::ImageSetter& setter) {
  TStaticSet* data = layer_ ? layer_->GetData() : nullptr;
  TField* result = data ? data->FindField("ControlResult") : nullptr;
  if (!result || result->IsNull()) return;
  // Results 1, 2 and 3 select images 0, 1 and 2. A missing field, a null or another value leaves
  // the record without an image.
  switch (result->AsInteger()) {
    case 1: return setter({0}, "Запись успешно прошла контроль");
    case 2: return setter({1}, "Запись не прошла предупреждающий контроль");
    case 3: return setter({2}, "Запись не прошла контроль");
    default: return;
  }
}

}  // namespace mv
