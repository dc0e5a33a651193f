#include "demo/uDemoAmendmentsTable.h"

#include <QItemSelectionModel>
#include <QKeySequence>
#include <QShortcut>
#include <memory>

#include "amendments/uAmendmentsRegister.h"
#include "amendments/uTruncTableModel.h"
#include "amendments/uTruncTableUnlocks.h"
#include "controllers/uLayerHelpers.h"
#include "demo/uDemoAmendmentCommands.h"
#include "demo/uDemoController.h"
#include "demo/uDemoToolWindow.h"
#include "engine/components/uObjectsBindDef.h"
#include "engine/components/uStdObjectsBind.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/layer/uLayerItf.h"
#include "engine/layer/uLockItf.h"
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
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "refdata/uHandbookBeforeOpen.h"
#include "refdata/uRequestLocks.h"
#include "ui/framework/uAreaLayoutManager.h"

namespace mv {

namespace {

constexpr const char* kTruncTable = "РеестрПоправок.ТаблицаПоправок.";
constexpr const char* kBindingsAlias = "Платформа.Поправки.Операции.ПривязкаКСлоям";
// The amendment the demo's register holds, and the sum field its operations change.
constexpr int32_t kAmendment = 1;
constexpr const char* kSums = "Сумма";
// The lines' lock aspect of db/demo.sql, and the edit mode the prepared table keeps outside
// insertion mode (lines edited, none inserted or deleted).
constexpr const char* kTableLockAspect = "Бюджет.ТаблицаПоправок.АспектБлокировок";
constexpr int32_t kEditOnlyMode = 2;

Variant Object(IUnknown* object) { return Variant(ComPtr<IUnknown>(object)); }
Variant LayerValue(const ComPtr<ILayer>& layer) { return Variant(ComPtr<IUnknown>(layer)); }

ComPtr<IView> ViewOf(const Variant& value) { return QueryAs<IView>(value.IfUnknown()); }

// The window and what it shows; the widgets go before the layers they show. The frame (tool bar,
// status line, limits area) stays while the content (layers, lines grid, limits panel) is loaded
// again after a command changed the requests or operations.
class TAmendmentsTableWindow : public IAmendmentCommandsHost {
 public:
  explicit TAmendmentsTableWindow(ILayersManager& manager);
  ~TAmendmentsTableWindow() override;
  void ShowModal() { form_->ShowModal(); }
  // Insertion mode on or off through the table's controllers; a refusal is said in the status
  // line and leaves the mode as it was.
  void SwitchInsertionMode(bool on);

  ComPtr<TParamValues> TableParams() const override;
  std::string FocusedField() const override;
  bool Reload(const std::string& field) override;
  void ShowStatus(const QString& text) override { status_->SetCaption(text); }
  ComPtr<IView> GridView() const override { return grid_; }
  void SaveAmounts() override;
  void Save();

 private:
  void BuildFrame();
  void Load();
  void Unload();
  void OpenLayers();
  void LockLines();
  // The aspect's handlers leave the lines, which then hold nothing of the window.
  void ReleaseLockAspect();
  void PrepareTable();
  ComPtr<TParamValues> LockParams() const;
  void AddGrid();
  void AddLimitsPanel();
  void RemoveLimitsPanel();
  void BindGrid(const ComPtr<IView>& grid, const ComPtr<ILayer>& layer);
  TCoolGrid* Grid() const;
  bool MayClose();

  ILayersManager& manager_;
  ComPtr<ILayer> requests_, bindings_, table_, limits_;
  ComPtr<ILockSchema> schema_;
  ComPtr<IObjectsBind> lockAspect_;
  int32_t planYear_ = 0;
  TOwnedForm<> form_;
  TToolBar* toolBar_ = nullptr;
  TPanel* limitsArea_ = nullptr;
  TPanel* status_ = nullptr;
  TToolBarButton* insertionMode_ = nullptr;
  std::unique_ptr<TAmendmentCommandButtons> commands_;
  ComPtr<TControlCompositeView> view_, toolBarView_, limitsView_;
  ComPtr<IView> grid_;
  QMetaObject::Connection columnWatch_;
  ComPtr<IParamValues> limitsPanel_;
};

TAmendmentsTableWindow::TAmendmentsTableWindow(ILayersManager& manager) : manager_(manager) {
  BuildFrame();
  Load();
}

void TAmendmentsTableWindow::Load() {
  OpenLayers();
  PrepareTable();
  form_->SetCaption("Таблица поправок — расходы " + QString::number(planYear_) + " года");
  AddGrid();
  AddLimitsPanel();
  commands_->Refresh();
  insertionMode_->SetDown(false);  // a table loaded anew starts outside insertion mode
}

// The content goes, widgets before the layers they show; the frame stays.
void TAmendmentsTableWindow::Unload() {
  RemoveLimitsPanel();
  QObject::disconnect(columnWatch_);  // the buttons ask the grid no more
  if (grid_) {
    grid_->Finalize();
    delete QueryAs<IViewControl>(grid_)->GetControl()->Widget();
  }
  grid_.Reset();
  view_.Reset();
  toolBarView_.Reset();
  limitsView_.Reset();
  ReleaseLockAspect();
  schema_.Reset();
  requests_.Reset();
  bindings_.Reset();
  table_.Reset();
  limits_.Reset();
}

bool TAmendmentsTableWindow::Reload(const std::string& field) {
  Unload();
  try {
    Load();
  } catch (const std::exception& e) {
    ShowStatus(QString("Таблица поправок не открыта: ") + e.what());
    return false;
  }
  if (TCoolGrid* grid = Grid())
    if (TCoolGridColumn* column = grid->ColumnByFieldName(field)) grid->SetSelectedColumn(column);
  commands_->Refresh();
  return true;
}

TCoolGrid* TAmendmentsTableWindow::Grid() const {
  return grid_ ? dynamic_cast<TCoolGrid*>(QueryAs<IViewControl>(grid_)->GetControl()) : nullptr;
}

std::string TAmendmentsTableWindow::FocusedField() const {
  TCoolGrid* grid = Grid();
  TCoolGridColumn* column = grid ? grid->GetSelectedColumn() : nullptr;
  return column ? column->description.fieldName : std::string();
}

// The requests of the amendment with their operations (whose rows this window writes), the
// bindings of operation types to layers, the lines of the first plan year and the general limits.
void TAmendmentsTableWindow::OpenLayers() {
  ILayersManager& manager = manager_;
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
  LockLines();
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

// The lines under a lock schema of their own, through the aspect db/demo.sql declares: the schema
// alone decides which of their fields open and whether lines may be inserted or deleted. The
// aspect prepares the lines' lock fields whenever the lines are customized, the table's
// preparation included; the first time is now, before the lines are read.
void TAmendmentsTableWindow::LockLines() {
  schema_ = requests::DescribedLockSchema(kEmptyLockSchemaName);
  ComPtr<IObjectsBindDef> definition = FindBindDef(kTableLockAspect);
  if (!schema_ || !definition)
    throw EBaseException("TAmendmentsTableWindow", std::string("Нет схемы блокировок ") + kEmptyLockSchemaName + " или аспекта " +
                                                       kTableLockAspect, "Create");
  lockAspect_ = TStdObjectsBind::Create(definition.Get());
  lockAspect_->Set_Obj("Объект", QueryAs<IObject>(table_.Get()));
  lockAspect_->Set_Obj("Модель", schema_.As<IObject>());
  lockAspect_->Set_Obj("ГлавныйСлой", QueryAs<IObject>(table_.Get()));
  auto call = MakeCom<TParamValues>();
  call->Set_Value("Связь", Variant(ComPtr<IUnknown>(QueryAs<IUnknown>(lockAspect_))));
  CreateController("Платформа.Блокировки.СоздатьПутьДляСвязи")->Execute(call.Get());
  lockAspect_->Connect();
  table_->Customize(table_->GetLayerOptions());
}

void TAmendmentsTableWindow::ReleaseLockAspect() {
  if (!lockAspect_) return;
  lockAspect_->Disconnect();
  lockAspect_->Finalize();
  lockAspect_.Reset();
}

ComPtr<TParamValues> TAmendmentsTableWindow::LockParams() const {
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Слой", LayerValue(table_));
  params->Set_Value("СхемаБлокировок", Variant(ComPtr<IUnknown>(schema_)));
  return params;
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
  // The operation columns a request still takes open to typing.
  CreateController(std::string(kTruncTable) + "РазблокироватьПоляПоправок")->Execute(LockParams().Get());
  // The general limits add up the lines shown: those of the plan year.
  TStaticSet& lines = *table_->GetData();
  lines.SetIndexFieldNames("КБК;Вид");
  lines.SetFilter("Год=" + std::to_string(planYear_));
  lines.SetFiltered(true);
}

void TAmendmentsTableWindow::BuildFrame() {
  form_ = MakeToolWindowForm(kAmendmentsTableFormName, QString(), 1180, 640);
  status_ = AddStatusLine(*form_, kAmendmentsTableStatusName);
  toolBar_ = AddCaptionedToolBar(*form_);
  auto* save = new TToolBarButton(toolBar_);
  save->SetName(kAmendmentsTableSaveName);
  save->SetCaption("Сохранить");
  save->SetHint("Сохранить суммы операций (Ctrl+S)");
  save->OnClick = [this](TControl&) { Save(); };
  auto* shortcut = new QShortcut(QKeySequence::Save, form_->Widget());
  QObject::connect(shortcut, &QShortcut::activated, [save] { save->Click(); });
  insertionMode_ = new TToolBarButton(toolBar_);
  insertionMode_->SetName(kAmendmentsTableInsertionModeName);
  insertionMode_->SetStyle(TToolBarButtonStyle::tbsCheck);
  insertionMode_->SetCaption("Режим вставки");
  insertionMode_->SetHint("Новые строки: ввод ключей и сумм операций в добавленной строке (Insert)");
  insertionMode_->OnClick = [this](TControl&) { SwitchInsertionMode(insertionMode_->Down()); };
  commands_ = std::make_unique<TAmendmentCommandButtons>(*toolBar_, *this);

  limitsArea_ = new TPanel(form_.get());
  limitsArea_->SetBevelOuter(TBevelCut::bvNone);
  limitsArea_->SetBounds(0, 0, form_->Width(), 0);
  limitsArea_->SetAlign(TAlign::alTop);

  form_->OnCloseQuery = [this](TForm&, bool& canClose) { canClose = MayClose(); };
}

// The lines, their generated columns titled; the command buttons follow the focused column.
void TAmendmentsTableWindow::AddGrid() {
  grid_ = CreateObjectAs<IView>("Платформа.Представления.Грид");
  if (!grid_) throw EBaseException("TAmendmentsTableWindow", "Грид таблицы поправок не построен", "Create");
  auto* grid = dynamic_cast<TCoolGrid*>(QueryAs<IViewControl>(grid_)->GetControl());
  grid->SetName(kAmendmentsTableGridName);
  grid->SetParent(form_.get());
  grid->SetAlign(TAlign::alClient);
  BindGrid(grid_, table_);
  ComPtr<TParamValues> columns = TableParams();
  columns->Set_Value("Грид", Object(grid_.Get()));
  CreateController(std::string(kTruncTable) + "ПодготовитьГрид")->Execute(columns.Get());
  // The grid tells of a column chosen by its program only; the user's moves come from its view.
  columnWatch_ = QObject::connect(grid->View()->selectionModel(), &QItemSelectionModel::currentChanged, grid->View(),
                   [this](const QModelIndex& current, const QModelIndex& previous) {
                     if (current.column() != previous.column()) commands_->Refresh();
                   });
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
void TAmendmentsTableWindow::SaveAmounts() {
  if (!table_ || !grid_) return;  // a failed reload left nothing to save
  table_->GetData()->CheckBrowseMode();
  // Inserted lines are checked for repeated keys and become rows of the operations they carry
  // amounts in before the lines' own save writes those rows' amounts.
  ComPtr<TParamValues> lines = TableParams();
  lines->Set_Value("Слой", LayerValue(table_));
  lines->Set_Value("Грид", Object(grid_.Get()));
  CreateController(std::string(kTruncTable) + "ПроверитьУникальностьНатуральныхКлючей")->Execute(lines.Get());
  CreateController(std::string(kTruncTable) + "ВставитьЗаписиВОперации")->Execute(lines.Get());
  table_->CommitUpdates(false);
  for (const auto& operation : TableOperations(table_, bindings_, requests_))
    operation->GetOperation()->GetDetail("ОписаниеОперации", false, false)->CommitUpdates(false);
}

void TAmendmentsTableWindow::Save() {
  try {
    SaveAmounts();
    ShowStatus("Суммы операций сохранены");
  } catch (const std::exception& e) {
    ShowStatus(QString("Не сохранено: ") + e.what());
  }
}

void TAmendmentsTableWindow::SwitchInsertionMode(bool on) {
  if (!table_) return;
  try {
    table_->GetData()->CheckBrowseMode();
    ComPtr<TParamValues> params = LockParams();
    params->Set_AsBoolean("Включить", on);
    if (on) CreateController(std::string(kTruncTable) + "ОткрытьВставкуУдаление")->Execute(params.Get());
    CreateController(std::string(kTruncTable) + "ВключитьВыключитьРежимВставки")->Execute(params.Get());
    if (!on) table_->GetCustomizer()->SetEditMode(kEditOnlyMode);
    ShowStatus(on ? "Режим вставки: новая строка добавляется клавишей Insert" : "Режим вставки выключен");
  } catch (const std::exception& e) {
    // A switch on that failed half way closes again what it opened.
    if (on) {
      RemoveLockNamed(*schema_, kInsertionUnlock);
      RemoveLockNamed(*schema_, kKeysUnlock);
      table_->GetCustomizer()->SetEditMode(kEditOnlyMode);
    }
    insertionMode_->SetDown(!on);
    ShowStatus(QString("Режим вставки не переключён: ") + e.what());
  }
}

// The table's own question when amounts are not saved; its cancellation keeps the window.
bool TAmendmentsTableWindow::MayClose() {
  if (!table_) return true;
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

void TAmendmentsTableWindow::RemoveLimitsPanel() {
  if (!limitsPanel_ || !view_) return;
  auto reference = MakeCom<TParamValues>();
  reference->Set_Value("ОстаткиГрид", limitsPanel_->Get_Value("ОстаткиГрид"));
  auto remove = MakeCom<TParamValues>();
  remove->Set_Value("Представление", Object(static_cast<IView*>(view_.Get())));
  remove->Set_Value("СсылкаНаИнтерфейс", Object(reference.Get()));
  limitsPanel_.Reset();
  try {
    CreateController(std::string(kTruncTable) + "УдалитьОбщиеОстатки")->Execute(remove.Get());
  } catch (const std::exception&) {
    // The panel's controls go with the window anyway.
  }
}

TAmendmentsTableWindow::~TAmendmentsTableWindow() {
  RemoveLimitsPanel();
  QObject::disconnect(columnWatch_);  // the buttons ask the grid no more
  if (grid_) grid_->Finalize();
  ReleaseLockAspect();
  view_.Reset();
  toolBarView_.Reset();
  limitsView_.Reset();
  commands_.reset();
  form_.reset();
}

}  // namespace

void ShowAmendmentsTable(ILayersManager& manager) { TAmendmentsTableWindow(manager).ShowModal(); }

}  // namespace mv
