#include "demo/uDemoAmendmentsTable.h"

#include <QKeySequence>
#include <QShortcut>
#include <memory>

#include "amendments/uAmendmentsRegister.h"
#include "amendments/uTruncTableModel.h"
#include "controllers/uLayerHelpers.h"
#include "demo/uDemoController.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uProperties.h"
#include "platform/controls/uControlView.h"
#include "platform/controls/uForm.h"
#include "platform/controls/uPanel.h"
#include "platform/controls/uToolBar.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uEventedObject.h"
#include "platform/tarvel5/uVariables.h"
#include "ui/framework/uAreaLayoutManager.h"

namespace mv {

namespace {

constexpr const char* kTruncTable = "РеестрПоправок.ТаблицаПоправок.";
constexpr const char* kBindingsAlias = "Платформа.Поправки.Операции.ПривязкаКСлоям";
// The amendment the demo's register holds, and the sum field its operations change.
constexpr int32_t kAmendment = 1;
constexpr const char* kSums = "Сумма";

Variant Object(IUnknown* object) { return Variant(ComPtr<IUnknown>(object)); }
Variant LayerValue(const ComPtr<ILayer>& layer) { return Variant(ComPtr<IUnknown>(layer)); }

ComPtr<IView> ViewOf(const Variant& value) { return QueryAs<IView>(value.IfUnknown()); }

// The window and what it shows; the widgets go before the layers they show.
class TAmendmentsTableWindow {
 public:
  explicit TAmendmentsTableWindow(ILayersManager& manager);
  ~TAmendmentsTableWindow();
  void ShowModal() { form_->ShowModal(); }

 private:
  void OpenLayers(ILayersManager& manager);
  void PrepareTable();
  void BuildWindow();
  void AddLimitsPanel();
  void BindGrid(const ComPtr<IView>& grid, const ComPtr<ILayer>& layer);
  ComPtr<TParamValues> TableParams() const;
  void Save();
  bool MayClose();
  void ShowStatus(const QString& text) { status_->SetCaption(text); }

  ComPtr<ILayer> requests_, bindings_, table_, limits_;
  int32_t planYear_ = 0;
  std::unique_ptr<TForm> form_;
  TToolBar* toolBar_ = nullptr;
  TPanel* limitsArea_ = nullptr;
  TPanel* status_ = nullptr;
  ComPtr<TControlCompositeView> view_, toolBarView_, limitsView_;
  ComPtr<IView> grid_;
  ComPtr<IParamValues> limitsPanel_;
};

TAmendmentsTableWindow::TAmendmentsTableWindow(ILayersManager& manager) {
  OpenLayers(manager);
  PrepareTable();
  BuildWindow();
  AddLimitsPanel();
}

// The requests of the amendment with their operations (whose rows this window writes), the
// bindings of operation types to layers, the lines of the first plan year and the general limits.
void TAmendmentsTableWindow::OpenLayers(ILayersManager& manager) {
  auto ofAmendment = CoVariables::Create();
  ofAmendment->Set("$Layer.Поправка_ИД", Variant(kAmendment));
  requests_ = OpenAmendmentRequests(ofAmendment.Get());
  TStaticSet& listed = *requests_->GetData();
  for (listed.First(); !listed.Eof(); listed.Next()) {
    ComPtr<ILayer> operations = requests_->GetDetail("Операции", false, false);
    operations->GetCustomizer()->SetEditMode(1);
    TStaticSet& ops = *operations->GetData();
    for (ops.First(); !ops.Eof(); ops.Next())
      operations->GetDetail("ОписаниеОперации", false, false)->GetCustomizer()->SetEditMode(1);
  }
  bindings_ = manager.CreateLayer(Variant(kBindingsAlias));
  bindings_->Open(nullptr, false);
  table_ = manager.CreateLayer(Variant("Бюджет.Расходы"));
  const std::string planYear = ContextualProperties().Get("Планирование.ПлановыйГод", table_.Get(), "");
  int32_t year = 0;
  if (!TryTextToInteger(planYear, year))
    throw EBaseException("TAmendmentsTableWindow", "Плановый год «" + planYear + "» не задан в настройках бюджета", "Create");
  // Every line is read, so that an operation's rows of the other plan years meet their lines
  // instead of being added as new ones; the window shows the lines of the first plan year.
  table_->Open(nullptr, true);
  planYear_ = year;
  limits_ = manager.CreateLayer(Variant(kAmendmentsLimitsAlias));
  limits_->Open(nullptr, true);
}

ComPtr<TParamValues> TAmendmentsTableWindow::TableParams() const {
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Поправки", LayerValue(requests_));
  params->Set_Value("Таблица", LayerValue(table_));
  params->Set_Value("ОписанияОпераций", LayerValue(bindings_));
  params->Set_Value("ПолеСуммы", Variant(kSums));
  params->Set_Value("ПоляСумм", Variant(kSums));
  params->Set_Value("СкрытыеПоля", Variant(""));
  return params;
}

// The blocks of the requests added to the lines, the operations' rows merged in, and the save
// road of the lines turned to the operations' rows.
void TAmendmentsTableWindow::PrepareTable() {
  ComPtr<TParamValues> params = TableParams();
  CreateController(std::string(kTruncTable) + "ПодготовитьСлой")->Execute(params.Get());
  CreateController(std::string(kTruncTable) + "ПрименитьПоправки")->Execute(params.Get());
  // The save road of the lines writes each operation's amounts into that operation's rows.
  auto saveQueries = MakeCom<TDemoController>([this](IParamValues& request) {
    request.Set_Value("Поправки", LayerValue(requests_));
    request.Set_Value("ОписанияОпераций", LayerValue(bindings_));
    request.Set_Value("ПолеСуммы", Variant(kSums));
    CreateController(std::string(kTruncTable) + "СформироватьЗапросНаСохранениеОпераций")->Execute(&request);
  });
  for (const char* event : {"ФормированиеЗапросовНаИзменение", "ФормированиеЗапросовНаВставку"})
    table_->ConnectController(event, saveQueries);
  // The general limits add up the lines shown: those of the plan year.
  TStaticSet& lines = *table_->GetData();
  lines.SetIndexFieldNames("КБК;Вид");
  lines.SetFilter("Год=" + std::to_string(planYear_));
  lines.SetFiltered(true);
}

void TAmendmentsTableWindow::BuildWindow() {
  form_ = std::make_unique<TForm>();
  form_->SetName(kAmendmentsTableFormName);
  form_->SetCaption("Таблица поправок — расходы " + QString::number(planYear_) + " года");
  form_->SetPosition(TPosition::poScreenCenter);
  form_->SetBounds(0, 0, 1180, 640);

  status_ = new TPanel(form_.get());
  status_->SetName(kAmendmentsTableStatusName);
  status_->SetBevelOuter(TBevelCut::bvLowered);
  status_->SetCaptionAlignment(Qt::AlignLeft);
  status_->SetBounds(0, 0, form_->Width(), 22);
  status_->SetAlign(TAlign::alBottom);

  toolBar_ = new TToolBar(form_.get());
  toolBar_->SetShowCaptions(true);
  toolBar_->SetList(true);
  toolBar_->SetFlat(true);
  toolBar_->SetAlign(TAlign::alTop);
  auto* save = new TToolBarButton(toolBar_);
  save->SetName(kAmendmentsTableSaveName);
  save->SetCaption("Сохранить");
  save->SetHint("Сохранить суммы операций (Ctrl+S)");
  save->OnClick = [this](TControl&) { Save(); };
  auto* shortcut = new QShortcut(QKeySequence::Save, form_->Widget());
  QObject::connect(shortcut, &QShortcut::activated, [save] { save->Click(); });

  limitsArea_ = new TPanel(form_.get());
  limitsArea_->SetBevelOuter(TBevelCut::bvNone);
  limitsArea_->SetBounds(0, 0, form_->Width(), 0);
  limitsArea_->SetAlign(TAlign::alTop);

  grid_ = CreateObjectAs<IView>("Платформа.Представления.Грид");
  if (!grid_) throw EBaseException("TAmendmentsTableWindow", "Грид таблицы поправок не построен", "Create");
  TControl* grid = QueryAs<IViewControl>(grid_)->GetControl();
  grid->SetName(kAmendmentsTableGridName);
  grid->SetParent(form_.get());
  grid->SetAlign(TAlign::alClient);
  BindGrid(grid_, table_);
  ComPtr<TParamValues> columns = TableParams();
  columns->Set_Value("Грид", Object(grid_.Get()));
  CreateController(std::string(kTruncTable) + "ПодготовитьГрид")->Execute(columns.Get());

  form_->OnCloseQuery = [this](TForm&, bool& canClose) { canClose = MayClose(); };
}

// The panel's buttons join the tool bar and its grid the area above the lines, through the named
// areas of the window's view.
void TAmendmentsTableWindow::AddLimitsPanel() {
  view_ = MakeCom<TControlCompositeView>(form_.get(), false);
  toolBarView_ = MakeCom<TControlCompositeView>(toolBar_, false);
  limitsView_ = MakeCom<TControlCompositeView>(limitsArea_, false);
  auto areas = MakeCom<TAreaLayoutManager>();
  areas->AddArea("ОбластьКнопок", true, "", toolBarView_.Get(), 0, 0);
  areas->AddArea("ОстаткиОбласть", false, "", limitsView_.Get(), 0, 0);
  view_->Set_LayoutManager(ComPtr<ILayoutManager>(areas));

  auto params = MakeCom<TParamValues>();
  params->Set_Value("Представление", Object(static_cast<IView*>(view_.Get())));
  params->Set_Value("Поправки", LayerValue(requests_));
  params->Set_Value("Таблица", LayerValue(table_));
  params->Set_Value("ОбщиеОстатки", LayerValue(limits_));
  params->Set_Value("Операции", LayerValue(bindings_));
  CreateController(std::string(kTruncTable) + "ДобавитьГрилПоОстаткам")->Execute(params.Get());
  limitsPanel_ = params;
  ComPtr<IView> limitsGrid = ViewOf(params->Get_Value("ОстаткиГрид"));
  BindGrid(limitsGrid, limits_);
  TControl* grid = QueryAs<IViewControl>(limitsGrid)->GetControl();
  grid->SetBounds(0, 0, grid->Width(), limitsArea_->Height());
  grid->SetAlign(TAlign::alLeft);
  // The tool bar has no pictures: the buttons say what they do.
  const std::pair<const char*, const char*> captions[] = {{"buttonLimits", "Остатки"}, {"buttonRefresh", "Обновить остатки"}};
  for (const auto& [name, caption] : captions)
    if (auto button = QueryAs<IViewControl>(view_->GetView(name)))
      if (auto* control = dynamic_cast<TToolBarButton*>(button->GetControl())) control->SetCaption(caption);
}

void TAmendmentsTableWindow::BindGrid(const ComPtr<IView>& grid, const ComPtr<ILayer>& layer) {
  auto call = MakeCom<TParamValues>();
  call->Set_Value("Грид", Object(grid.Get()));
  call->Set_Value("Слой", LayerValue(layer));
  CreateController("Платформа.Слои.Грид.СвязатьСлойСГридом")->Execute(call.Get());
}

// The lines' typed amounts into the operations' rows, then those rows stored by their owner. A
// refused save leaves the amounts pending: saving again retries them.
void TAmendmentsTableWindow::Save() {
  try {
    table_->GetData()->CheckBrowseMode();
    table_->CommitUpdates(false);
    for (const auto& operation : TableOperations(table_, bindings_, requests_))
      operation->GetOperation()->GetDetail("ОписаниеОперации", false, false)->CommitUpdates(false);
    ShowStatus("Суммы операций сохранены");
  } catch (const std::exception& e) {
    ShowStatus(QString("Не сохранено: ") + e.what());
  }
}

// The table's own question when amounts are not saved; its cancellation keeps the window.
bool TAmendmentsTableWindow::MayClose() {
  try {
    table_->GetData()->CheckBrowseMode();
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Таблица", LayerValue(table_));
    CreateController(std::string(kTruncTable) + "ЗапроситьПодтверждениеДействийПользователей")->Execute(params.Get());
    return true;
  } catch (const std::exception& e) {
    ShowStatus(e.what());
    return false;
  }
}

TAmendmentsTableWindow::~TAmendmentsTableWindow() {
  if (limitsPanel_ && view_) {
    auto reference = MakeCom<TParamValues>();
    reference->Set_Value("ОстаткиГрид", limitsPanel_->Get_Value("ОстаткиГрид"));
    auto remove = MakeCom<TParamValues>();
    remove->Set_Value("Представление", Object(static_cast<IView*>(view_.Get())));
    remove->Set_Value("СсылкаНаИнтерфейс", Object(reference.Get()));
    try {
      CreateController(std::string(kTruncTable) + "УдалитьОбщиеОстатки")->Execute(remove.Get());
    } catch (const std::exception&) {
      // The window goes anyway; its controls go with it.
    }
  }
  if (grid_) grid_->Finalize();
  view_.Reset();
  toolBarView_.Reset();
  limitsView_.Reset();
  form_.reset();
}

}  // namespace

void ShowAmendmentsTable(ILayersManager& manager) { TAmendmentsTableWindow(manager).ShowModal(); }

}  // namespace mv
