#include "demo/uDemoWindow.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeySequence>
#include <QLayout>
#include <QLocale>
#include <QTreeWidget>
#include <algorithm>
#include <functional>
#include <string_view>

#include "com/qt/uViewWaferForm.h"
#include "demo/uDemoAmendmentsTable.h"
#include "demo/uDemoBalancingTable.h"
#include "demo/uDemoCodesHistory.h"
#include "demo/uDemoCodesInRequest.h"
#include "demo/uDemoRequestComparison.h"
#include "demo/uDemoController.h"
#include "demo/uDemoHostFrame.h"
#include "demo/uDemoLimitsPanel.h"
#include "demo/uDemoOlderPanel.h"
#include "demo/uDemoRequests.h"
#include "demo/uDemoSplitGrid.h"
#include "demo/uDemoStateButtons.h"
#include "demo/uDemoWorkplace.h"
#include "engine/components/uObjectsBindDef.h"
#include "engine/components/uProjectUtils.h"
#include "engine/components/uStdObjectsBind.h"
#include "engine/layer/uLockItf.h"
#include "engine/manager/uObjectCache.h"
#include "params/newer/uConstraintParamsItf.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uProperties.h"
#include "platform/orvanta/uControllersDefImpl.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uControllerItf.h"
#include "platform/tarvel5/uVariables.h"
#include "platform/orvanta/uEventedObject.h"
#include "platform/orvanta/uInterfaceCollections.h"
#include "platform/orvanta/uUserInterfaceItf.h"
#include "platform/tarvel5/uCoolTree.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "sync/qt/uMatchAndPasteController.h"
#include "ui/framework/uMenuView.h"
#include "ui/framework/wizards/uMasterDlgItf.h"
#include "ui/layer/forms/uLayerResultForm.h"
#include "ui/layer/forms/uLayerViewForm.h"
#include "ui/layer/grouping/uGroupingManagerItf.h"
#include "workflow/locks/uDetailLockAspect.h"
#include "workflow/locks/uLockFactories.h"
#include "platform/zelmar5/qt/uGridToolButton.h"
#include "platform/controls/uControlView.h"
#include "platform/controls/uPanel.h"
#include "platform/controls/uStdControls.h"
#include "platform/controls/uTreeView.h"

namespace mv {

namespace {

constexpr const char* kLinesEditor = "РедакторТаблицы";
constexpr const char* kClosedYearsSchema = "Бюджет.ЗакрытыеГоды";
// The document's pipeline that sums the lines into the totals row of their grid (db/demo.sql).
constexpr const char* kRecalcTotals = "Бюджет.Документ.ОбновитьИтоги";
// The layers' own question whether to save a layer's changes.
constexpr const char* kSaveQuestion = "Платформа.Слои.ЗапросНаСохранениеИзменений";
// What the menus "Вид" and "Сервис" reach (db/demo.sql).
constexpr const char* kGroupByYearItem = "Вид.ГруппироватьПоГоду";
constexpr const char* kCreateGrouping = "Платформа.Представления.Грид.Группировка.СоздатьМенеджерГруппировок";
constexpr const char* kFreeGrouping = "Платформа.Представления.Грид.Группировка.УдалитьМенеджерГруппировок";
constexpr const char* kSummaryAlias = "Бюджет.ИтогиПоКодам";
constexpr const char* kTourWizard = "Бюджет.МастерЗнакомства";
// The balancing screen of the summary form "Бюджет.СводРасходов" and the layers it is given
// (db/demo.sql).
constexpr const char* kBalancingInterface = "Бюджет.ИнтерфейсБалансировкиСвода";
constexpr const char* kSummarySources[] = {"Бюджет.Расходы", "Бюджет.ДопРасходы"};
constexpr const char* kSummarySourcesLayer = "Платформа.СводныеФормы.ОписаниеФормирования";
constexpr const char* kPlanYearProperty = "Планирование.ПлановыйГод";
constexpr const char* kPlanYear = "2026";
// The developers' inspectors that "Сервис" opens.
constexpr const char* kShowStructure = "Платформа.Интерфейсы.ПоказатьСтруктуруИнтерфейса";
constexpr const char* kShowProperties = "Платформа.Интерфейсы.ПоказатьСвойстваОбъекта";

// Runs the controller that shows a developer form on `object`, given as `parameter`.
void ShowDeveloperForm(const char* controller, const char* parameter, ComPtr<IUnknown> object) {
  if (!object) throw EBaseException("TDemoWindow", "Нечего показать", "ShowDeveloperForm");
  auto call = MakeCom<TParamValues>();
  call->Set_Value(parameter, Variant(std::move(object)));
  CreateController(controller)->Execute(call.Get());
}

QString Text(const std::string& text) { return QString::fromStdString(text); }

// What the window shows, read through the engine before it is built.
struct TWorkplaceFacts {
  std::vector<std::pair<std::string, std::string>> layers;  // alias, name
  std::vector<std::pair<int64_t, double>> totalsByYear;
};

TWorkplaceFacts ReadFacts(ILayersManager& manager) {
  TWorkplaceFacts facts;
  for (const std::string& alias : manager.GetLayerAliases())
    if (!StartsText("Платформа.", alias))
      facts.layers.emplace_back(alias, manager.GetPrototype(Variant(alias))->GetDescription()->Get_Name());
  std::sort(facts.layers.begin(), facts.layers.end());
  ComPtr<ILayer> totals = OpenExpenseTotalsByYear(manager);
  TStaticSet& data = *totals->GetData();
  for (data.First(); !data.Eof(); data.Next())
    facts.totalsByYear.emplace_back(data.FieldByName("Год").AsInteger(), data.FieldByName("Сумма").AsFloat());
  return facts;
}

// The text of a band: its caption at the left, in the band's text colour and size.
void SetBandText(TControl& band, const QString& caption, const QColor& text, int pointSize) {
  auto& panel = dynamic_cast<TPanel&>(band);
  panel.SetBevelOuter(TBevelCut::bvNone);
  panel.SetCaption(caption);
  panel.SetCaptionAlignment(Qt::AlignLeft);
  QPalette palette = panel.Widget()->palette();
  palette.setColor(QPalette::WindowText, text);
  panel.Widget()->setPalette(palette);
  QFont font = panel.Widget()->font();
  font.setPointSize(pointSize);
  panel.Widget()->setFont(font);
}

void FillLayersList(TControl& control, const TWorkplaceFacts& facts) {
  QTreeWidget* tree = dynamic_cast<TTreeView&>(control).Tree();
  tree->setColumnCount(2);
  tree->setHeaderLabels({"Слой", "Наименование"});
  tree->setHeaderHidden(false);
  tree->setRootIsDecorated(false);
  for (const auto& [alias, name] : facts.layers) tree->addTopLevelItem(new QTreeWidgetItem({Text(alias), Text(name)}));
  tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
}

// Every parameter of the newer panel's model and, below each, its children.
std::vector<ComPtr<IParamDescription>> PanelParams(IConstraintParams& panel) {
  std::vector<ComPtr<IParamDescription>> params;
  auto cache = QueryAs<IObjectCache>(panel.GetPropValue("Кэш").IfUnknown());
  if (!cache) return params;
  ComPtr<IParamValues> entries = cache->GetValues();
  for (const std::string& name : entries->Names())
    if (auto param = QueryAs<IParamDescription>(entries->Get_Value(name).IfUnknown())) params.push_back(param);
  for (size_t i = 0; i < params.size(); ++i) {  // grows while walked: children join the end
    ComPtr<IList> children = params[i]->GetChildren();
    for (int32_t c = 0; children && c < children->Size(); ++c)
      if (auto child = QueryAs<IParamDescription>(children->Get(c))) params.push_back(child);
  }
  return params;
}

// The control of a component of a composite view, as the class it must be.
template <class Control>
Control& ComponentControl(ICompositeView& owner, const std::string& name) {
  auto view = owner.GetView(name).As<IViewControl>();
  auto* control = view ? dynamic_cast<Control*>(view->GetControl()) : nullptr;
  if (!control) throw EBaseException("TDemoWindow", "Нет компонента " + name, "ComponentControl");
  return *control;
}

// A table editor of the workplace, by its component name.
ICompositeView& Editor(ICompositeView& workplace, const std::string& editor) {
  auto view = QueryAs<ICompositeView>(workplace.GetView(editor).Get());
  if (!view) throw EBaseException("TDemoWindow", "Нет редактора " + editor, "Editor");
  return *view;
}

}  // namespace

struct TDemoWindow::TParts {
  ILayersManager* manager = nullptr;
  TWorkplaceFacts facts;
  int countListener = 0;
  int64_t shownCount = -1;
  ComPtr<ICompositeView> workplace;
  ComPtr<IUserInterface> workplaceInterface;
  std::unique_ptr<TDemoOlderPanel> olderPanel;
  std::unique_ptr<TDemoLimitsPanel> limits;
  ComPtr<IObjectsBind> lockAspect;
  // While the lines are grouped: the grid and its grouping manager, as the grouping controllers
  // take them.
  ComPtr<IParamValues> grouping;
};

TDemoWindow::TDemoWindow(ILayersManager& manager, const std::string& login, const std::string& database)
    : frame_(MakeCom<TDemoHostFrame>(GetProjectServer())),
      wafer_(MakeViewWafer()),
      parts_(std::make_unique<TParts>()) {
  Window().setWindowTitle("Marvesta — рабочее место «Бюджет»");
  Window().resize(1280, 800);
  QWidget* waferWindow = Wafer().Form().Widget();
  waferWindow->setParent(&frame_->Client());
  waferWindow->setWindowFlags(Qt::Widget);
  frame_->Client().layout()->addWidget(waferWindow);
  parts_->manager = &manager;
  parts_->facts = ReadFacts(manager);

  ShowWorkplaceInterface();
  FillComponents(login, database);
  parts_->workplace.As<ILayoutContainer>()->DoLayout();
  PlaceOlderPanel(manager);
  ConnectMenu();
  ConnectPanels();
  LockClosedYears();
  ShowExpenseStates(*parts_->workplace, Editor(Workplace(), kLinesEditor), Lines());
  ShowRecordCount();
  parts_->countListener = Lines().GetData()->AddNotifyListener([this](TStaticSet& data, int) {
    if (data.RecordCount() != parts_->shownCount) ShowRecordCount();
  });
  frame_->OnCloseQuery = [this] { return MayLeave(); };
}

// The lines' pending changes before the window goes: the edit of the current line posted (a new
// line nothing was typed into is dropped), then the layers' own question when changes remain.
bool TDemoWindow::MayLeave() {
  ILayer& lines = Lines();
  auto refused = [this](const std::string& message) {
    GetDialogService()->Ask({Window().windowTitle().toStdString(), message, TDialogIcon::Error, dbOK});
    return false;
  };
  try {
    lines.GetData()->CheckBrowseMode();
    Variant closing;
    wafer_->ExecAction(kMayCloseAction, Variant(), closing);
    if (!lines.GetUpdatesPending() && closing.AsString().empty()) return true;
    auto question = MakeCom<TParamValues>();
    question->Set_Value("Слой", Variant(ComPtr<IUnknown>(QueryAs<IUnknown>(&lines))));
    question->Set_AsBoolean("ЕстьИзменения", true);
    CreateController(kSaveQuestion)->Execute(question.Get());
    if (question->Get_Value("Отмена").AsBoolOr(false)) return false;
    if (lines.GetUpdatesPending()) lines.Rollback(false);  // "Нет": the changes go with the window
    return true;
  } catch (const std::exception& e) {
    return refused(e.what());
  }
}

// The lines under the lock schema of closed years that db/demo.sql declares, through the lock
// aspect: the schema made by name, the aspect bound to the lines as their own main layer, the
// lines prepared for the schema's checks and read again.
void TDemoWindow::LockClosedYears() {
  ILayer& lines = Lines();
  ComPtr<ILockSchema> schema =
      ObjectFactory()->GetFactory(kLockSchemasFactoryName)->GetChild(kClosedYearsSchema)->CreateObject(kClosedYearsSchema).As<ILockSchema>();
  ComPtr<IObjectsBindDef> definition = FindBindDef(kLockAspectBindName);
  if (!schema || !definition)
    throw EBaseException("TDemoWindow", std::string("Нет схемы блокировок ") + kClosedYearsSchema + " или её аспекта", "Create");
  ComPtr<IObjectsBind> aspect = TStdObjectsBind::Create(definition.Get());
  aspect->Set_Obj("Объект", QueryAs<IObject>(&lines));
  aspect->Set_Obj("Модель", schema.As<IObject>());
  aspect->Set_Obj("ГлавныйСлой", QueryAs<IObject>(&lines));
  auto call = MakeCom<TParamValues>();
  call->Set_Value("Связь", Variant(ComPtr<IUnknown>(QueryAs<IUnknown>(aspect))));
  CreateController("Платформа.Блокировки.СоздатьПутьДляСвязи")->Execute(call.Get());
  call = MakeCom<TParamValues>();
  call->Set_Value("Слой", Variant(ComPtr<IUnknown>(QueryAs<IUnknown>(&lines))));
  call->Set_Value("Модель", Variant(ComPtr<IUnknown>(QueryAs<IUnknown>(schema))));
  call->Set_Value("Кэш", Variant(ComPtr<IUnknown>(QueryAs<IUnknown>(aspect))));
  // The lock states live in hidden fields of the records: the rows are read again with them.
  lines.GetData()->Close();
  CreateController("Платформа.Блокировки.ПодготовкаСлоя")->Execute(call.Get());
  aspect->Connect();
  parts_->lockAspect = aspect;
  lines.Open(nullptr, true);
}

// The wafer, bound to the frame as its project, shows the declared interface and merges its menu
// and buttons into the frame.
void TDemoWindow::ShowWorkplaceInterface() {
  TaxViewWafer& wafer = *wafer_;
  CheckHResult(wafer.Set_Project(static_cast<IHostItem*>(frame_.Get())));
  Variant result;
  CheckHResult(wafer.ExecAction(kInterfaceNameAction, Variant(kWorkplaceInterface), result));
  CheckHResult(wafer.ExecAction(haInit, Variant(), result));
  ComPtr<IUserInterface> shown = wafer.CurrentInterface();
  parts_->workplaceInterface = shown;
  parts_->workplace = shown ? QueryAs<ICompositeView>(shown->GetView().Get()) : ComPtr<ICompositeView>();
  if (!parts_->workplace)
    throw EBaseException("TDemoWindow",
                         std::string("Нет интерфейса ") + kWorkplaceInterface +
                             (wafer.InitError().empty() ? std::string() : ". " + wafer.InitError()),
                         "Create");
  // One menu bar and one status line, the interface's: the wafer's menus and panels join them
  // when it activates.
  auto* menus = qobject_cast<QMenuBar*>(ComponentControl<TControl>(*parts_->workplace, "ГлавноеМеню").Widget());
  if (!menus) throw EBaseException("TDemoWindow", "Главное меню не построено", "Create");
  frame_->SetBars(*menus, ComponentControl<TPanel>(*parts_->workplace, "СтрокаСостояния"));
  frame_->AddMetadataEditorsMenu();
  CheckHResult(wafer.ExecAction(haActivate, Variant(), result));
}

// The expense layer's record count in the status line, as the wafer's panel: the lines, a
// grouping's group rows left out and the lines of its collapsed groups counted.
void TDemoWindow::ShowRecordCount() {
  auto panels = std::make_shared<TStatusBarWrapper>();
  TStatusPanel count;
  TStaticSet& data = *Lines().GetData();
  parts_->shownCount = data.RecordCount();
  int64_t lines = parts_->shownCount;
  if (TField* node = parts_->grouping ? data.FindField(kGroupNodeField) : nullptr) {
    lines = 0;
    for (RecBuf record : data.RecordBuffers())  // every record, shown or in a collapsed group
      if (!FictiveNode(node->Sector().AsVariant(record))) ++lines;
  }
  count.text = "Записей: " + std::to_string(lines);
  count.width = 160;
  panels->panels.push_back(count);
  wafer_->SetStatusBarWrapper(panels);
}

QWidget& TDemoWindow::Window() { return frame_->Window(); }

void TDemoWindow::FillComponents(const std::string& login, const std::string& database) {
  const TWorkplaceFacts& facts = parts_->facts;
  QString years;
  if (!facts.totalsByYear.empty())
    years = QString::number(facts.totalsByYear.front().first) + "–" + QString::number(facts.totalsByYear.back().first);
  auto control = [this](const char* name) -> TControl& {
    auto view = parts_->workplace->GetView(name).As<IViewControl>();
    if (!view) throw EBaseException("TDemoWindow", std::string("Нет компонента ") + name, "Create");
    return *view->GetControl();
  };
  SetBandText(control("Заголовок"),
              "Рабочее место «Бюджет»   ·   пользователь: " + Text(login) + "   ·   бюджетные годы: " + years,
              Qt::white, 15);
  SetBandText(control("СтрокаСостояния"),
              "База данных: " + Text(database) + "   ·   слоёв: " + QString::number(facts.layers.size()), Qt::black, 9);
  dynamic_cast<TPanel&>(control("Навигатор")).SetBevelOuter(TBevelCut::bvLowered);
  FillLayersList(control("СписокСлоев"), facts);
}

void TDemoWindow::PlaceOlderPanel(ILayersManager& manager) {
  auto navigator = parts_->workplace->GetView("Навигатор").As<IViewControl>();
  auto& holder = dynamic_cast<TWinControl&>(*navigator->GetControl());
  parts_->olderPanel = std::make_unique<TDemoOlderPanel>(manager, holder);
  parts_->limits = std::make_unique<TDemoLimitsPanel>(manager, holder, [this](const std::string& text) { ShowStatus(text); });
}

TDemoOlderPanel& TDemoWindow::OlderPanel() { return *parts_->olderPanel; }

TDemoLimitsPanel& TDemoWindow::LimitsPanel() { return *parts_->limits; }

// The menu's items run the window's controllers.
void TDemoWindow::ConnectMenu() {
  auto items = parts_->workplace->GetView("ГлавноеМеню").As<IObjectPropsAccessor>()->GetPropValue("Элемент");
  auto map = QueryAs<IInterfaceMap>(items.AsUnknown().Get());
  if (!map) throw EBaseException("TDemoWindow", "Главное меню не построено", "Create");
  struct TRun {
    const char* path;
    QKeySequence keys;
    std::function<void(IParamValues&)> run;
  };
  const TRun runs[] = {
      {"Файл.Сохранить", QKeySequence::Save, [this](IParamValues&) { EditorSaveButton(kLinesEditor).Click(); }},
      {"Файл.ЭкспортСправочника", QKeySequence(),
       [this](IParamValues&) { RunReported("Справочник кодов выгружен", [this] { ExportCodeComponents(*parts_->manager); }); }},
      {"Файл.ИмпортИзПапки", QKeySequence(), [this](IParamValues&) { RunReported("Папка загружена", &ImportComponentsFolder); }},
      {"Файл.КопироватьСправочникВБуфер", QKeySequence(),
       [this](IParamValues&) { RunReported("Справочник кодов скопирован в буфер", [this] { CopyCodesToClipboard(*parts_->manager); }); }},
      {"Файл.ВставитьДокументыИзБуфера", QKeySequence(), [this](IParamValues&) {
         RunReported("Документы вставлены из буфера", [this] { PasteDocumentsFromClipboard(*parts_->manager); });
       }},
      {"Файл.ВставитьССопоставлением", QKeySequence(),
       [this](IParamValues&) { RunReported("Строки вставлены с сопоставлением", [this] { PasteLinesWithMatching(); }); }},
      {"Файл.Выход", QKeySequence(Qt::CTRL | Qt::Key_Q), [this](IParamValues&) { Window().close(); }},
      {"Справка.ОПрограмме", QKeySequence(Qt::Key_F1),
       [this](IParamValues&) { ShowStatus("Marvesta: слои бюджета, их расчёт и экраны из метаданных"); }},
      {kGroupByYearItem, QKeySequence(), [this](IParamValues&) { GroupLinesByYear(); }},
      {"Вид.ИтогиПоКодам", QKeySequence(), [this](IParamValues&) { ShowSummary(); }},
      {"Вид.БалансировкаСвода", QKeySequence(),
       [this](IParamValues&) { RunReported("Балансировка свода расходов закрыта", [this] { BalanceSummaryForm(); }); }},
      {"Сервис.МастерЗнакомства", QKeySequence(), [this](IParamValues&) { RunTourWizard(); }},
      {"Сервис.СтруктураИнтерфейса", QKeySequence(),
       [this](IParamValues&) {
         RunReported("Структура интерфейса просмотрена", [this] { ShowDeveloperForm(kShowStructure, "Интерфейс", parts_->workplaceInterface); });
       }},
      {"Сервис.СвойстваСеткиРасходов", QKeySequence(),
       [this](IParamValues&) {
         RunReported("Свойства сетки расходов просмотрены", [this] {
           ShowDeveloperForm(kShowProperties, "Объект", Editor(Workplace(), kLinesEditor).GetView("Грид"));
         });
       }},
      {"Сервис.СвязиСлоя", QKeySequence(), [this](IParamValues&) { RunReported("Связи слоя просмотрены", [this] { ShowExpenseLinks(); }); }},
      {"Сервис.ТаблицаПоправок", QKeySequence(),
       [this](IParamValues&) { RunReported("Таблица поправок закрыта", [this] { ShowAmendmentsTable(*parts_->manager); }); }},
      {"Сервис.РасщеплениеПоКварталам", QKeySequence(),
       [this](IParamValues&) { RunReported("Расщепление по кварталам закрыто", [this] { ShowSplitGrid(*parts_->manager); }); }},
      {"Справочники.КодыВЗаявке", QKeySequence(),
       [this](IParamValues&) { RunReported("Коды в заявке закрыты", [this] { ShowCodesInRequest(*parts_->manager); }); }},
      {"Справочники.СравнитьЗаявки", QKeySequence(),
       [this](IParamValues&) { RunReported("Сравнение заявок закрыто", [this] { ShowRequestComparison(*parts_->manager); }); }},
      {"Справочники.ИсторияКодов", QKeySequence(),
       [this](IParamValues&) { RunReported("История кодов закрыта", [this] { ShowCodesHistory(*parts_->manager); }); }},
      {"Поправки.ТаблицаБалансировки", QKeySequence(),
       [this](IParamValues&) { RunReported("Таблица балансировки закрыта", [this] { ShowBalancingTable(*parts_->manager); }); }},
      {"Справочники.ПринятьЗаявку", QKeySequence(),
       [this](IParamValues&) {
         RunReported("Заявка № " + std::to_string(kDemoRequestNumber) + " принята: справочник кодов изменён",
                     [this] { AcceptRequest(*parts_->manager, kDemoRequestNumber); });
       }},
  };
  for (const auto& [path, keys, run] : runs) {
    auto item = QueryAs<IEventedObject>(map->Get(path).Get());
    if (!item) continue;
    item->ConnectController("Клик", MakeCom<TDemoController>(run));
    if (auto* points = dynamic_cast<TMenuItemConnectionPoints*>(item.Get()); points && points->Item()) {
      points->Item()->setShortcut(keys);
      points->Item()->setCheckable(path == std::string_view(kGroupByYearItem));  // checked while grouped
    }
  }
}

// The lines grouped by year under the grouping manager of their grid, or, grouped, back to plain
// lines. A group row shows its year, its number of lines and the sum of their amounts; pending
// changes of the lines stay pending either way.
void TDemoWindow::GroupLinesByYear() {
  if (!parts_->grouping) {
    auto call = MakeCom<TParamValues>();
    call->Set_Value("Грид", Variant(ComPtr<IUnknown>(QueryAs<IUnknown>(Editor(Workplace(), kLinesEditor).GetView("Грид")))));
    CreateController(kCreateGrouping)->Execute(call.Get());
    parts_->grouping = call;
    call->Get_Value("МенеджерГруппировки").AsInterface<IGroupingManager>()->SetGroupingColumns("Год");
  } else {
    ComPtr<IParamValues> call = std::move(parts_->grouping);
    call->Get_Value("МенеджерГруппировки").AsInterface<IGroupingManager>()->SetGroupingColumns("");
    CreateController(kFreeGrouping)->Execute(call.Get());
  }
  auto map = QueryAs<IInterfaceMap>(
      parts_->workplace->GetView("ГлавноеМеню").As<IObjectPropsAccessor>()->GetPropValue("Элемент").AsUnknown().Get());
  if (auto* points = dynamic_cast<TMenuItemConnectionPoints*>(map->Get(kGroupByYearItem).Get()); points && points->Item())
    points->Item()->setChecked(static_cast<bool>(parts_->grouping));
  ShowRecordCount();
}

// Lines copied from the grid or a spreadsheet pasted over the expense lines' grid: a line that
// names the code, year and kind of an existing line updates it, any other is added. A value the
// lines refuse is reported by their grid and ends the paste.
void TDemoWindow::PasteLinesWithMatching() {
  auto call = MakeCom<TParamValues>();
  call->Set_Value("Слой", Variant(ComPtr<IUnknown>(QueryAs<IUnknown>(&Lines()))));
  call->Set_Value("Грид", Variant(EditorGrid(kLinesEditor).ObjectHandle()));
  CreateController(kMatchAndPasteControllerName)->Execute(call.Get());
}

// The summary layer, calculated from the saved lines, in the layer view window with its sums
// (the totals of its money fields) and its control (the results and messages of its rules).
void TDemoWindow::ShowSummary() {
  ComPtr<ILayer> summary = parts_->manager->CreateLayer(Variant(kSummaryAlias));
  summary->Open(nullptr, true);
  MakeCom<TLayerResultForm>()->ShowLayer(summary->GetDescription()->Get_Name(), summary.Get(),
                                         LayerViewOption::Calc | LayerViewOption::Check | LayerViewOption::ControlMessage);
}

// The balancing table of the summary form of the expenses in a modal window: the declared
// interface, given the form's two sources opened afresh (the workplace's own lines keep their
// filter and pending changes) and the form's sources layer. The new columns' captions name the
// plan year, the workplace's budget year. The interface goes with the window.
void TDemoWindow::BalanceSummaryForm() {
  ILayersManager& manager = *parts_->manager;
  auto forms = MakeCom<TStringKeyMap>();
  for (const char* alias : kSummarySources) {
    ComPtr<ILayer> source = manager.CreateLayer(Variant(alias));
    source->Open(nullptr, true);
    forms->Put(source->GetDescription()->Get_Alias(), source);
  }
  ComPtr<ILayer> sources = manager.CreateLayer(Variant(kSummarySourcesLayer));
  sources->Open(nullptr, false);
  auto settings = MakeCom<TAbstractEntity>();
  settings->Set_AttributeValue("Источники", Variant(sources));
  auto given = MakeCom<TParamValues>();
  given->Set_AsItf("СписокФорм", forms);
  given->Set_AsItf("НастройкиСвФорм", ComPtr<IEntity>(settings));
  ContextualProperties().Set(kPlanYearProperty, kPlanYear);
  auto balancing = CreateObjectAs<IUserInterface>(kBalancingInterface, given.Get());
  if (!balancing) throw EBaseException("TDemoWindow", std::string("Нет интерфейса ") + kBalancingInterface, "BalanceSummaryForm");
  try {
    balancing->ShowModal("Балансировка свода расходов");
  } catch (...) {
    balancing->Finalize();
    throw;
  }
  balancing->Finalize();
}

// The workplace's introductory wizard, made by name from its metadata and shown modally; the
// status line says when the user went through it to «Ок».
void TDemoWindow::RunTourWizard() {
  auto call = MakeCom<TParamValues>();
  call->Set_AsString("ИмяМастера", kTourWizard);
  CreateController("Платформа.Мастера.СоздатьМастерПоИмени")->Execute(call.Get());
  CreateController("Платформа.Мастера.ПоказатьМастер")->Execute(call.Get());
  auto wizard = QueryAs<IMasterDlg>(call->Get_Value("Мастер").IfUnknown());
  if (wizard && call->Get_Value("МодальныйРезультат").AsInt32() == 1)
    ShowStatus("Мастер «" + wizard->Get_Title() + "» пройден");
}

// The links editor over the field descriptions of the expense layer; what it wrote on OK is saved
// with the descriptions (Cancel leaves nothing to save).
void TDemoWindow::ShowExpenseLinks() {
  ILayersManager& manager = *parts_->manager;
  ComPtr<ILayer> fields = manager.CreateLayer(Variant("Платформа.Слои.ОписанияПолей"));
  ComPtr<IVariables> context = CoVariables::Create();
  context->Set("$Layer.СлойИД", Variant(manager.GetLayerID(kExpensesAlias, false)));
  fields->Open(context.Get(), false);
  auto call = MakeCom<TParamValues>();
  call->Set_Value("ОписаниеПолей", Variant(fields));
  CreateController("Платформа.Слои.Интерфейс.РедакторСсылок")->Execute(call.Get());
  if (fields->GetData()->UpdatesPending()) fields->CommitUpdates(false);
}

void TDemoWindow::RunReported(const std::string& done, const std::function<void()>& work) {
  try {
    work();
    ShowStatus(done);
  } catch (const std::exception& e) {
    ShowStatus(e.what());
  }
}

void TDemoWindow::ShowStatus(const std::string& text) {
  dynamic_cast<TPanel&>(*parts_->workplace->GetView("СтрокаСостояния").As<IViewControl>()->GetControl())
      .SetCaption(Text(text));
}

IConstraintParams& TDemoWindow::NewerPanel() {
  auto panel = QueryAs<IConstraintParams>(wafer_->CurrentInterface()->GetProperty("МодельПараметров").IfUnknown());
  if (!panel) throw EBaseException("TDemoWindow", "Интерфейс не построил панель параметров", "NewerPanel");
  return *panel;  // the interface holds it
}

// A value the user gives a parameter of either panel restricts the lines by that panel. A line
// of the newer panel asks its parameter to take the text ("УстановитьЗначение"): the window's
// handler stores it as the parameter's pick-list request would and answers that it did, then
// applies the panel; the older panel's parameters report a stored value or restriction type.
void TDemoWindow::ConnectPanels() {
  auto applyNewer = MakeCom<TDemoController>([this](IParamValues& request) {
    if (StoreParamText(request)) RestrictLines(NewerPanel().GetResult().Get());
  });
  for (const auto& param : PanelParams(NewerPanel()))
    QueryAs<IEventedObject>(param)->ConnectController("УстановитьЗначение", applyNewer);
  parts_->olderPanel->OnChange(
      MakeCom<TDemoController>([this](IParamValues&) { RestrictLines(parts_->olderPanel->Restriction().Get()); }));
}

// The lines opened again with a panel's restriction, their totals and count with them. Lines
// with changes not saved stay as they are: a restriction must not drop what the user typed.
void TDemoWindow::RestrictLines(IVariables* restriction) {
  ILayer& lines = Lines();
  if (lines.GetUpdatesPending()) {
    ShowStatus("Отбор не применён: сначала сохраните изменения строк");
    return;
  }
  try {
    lines.Open(restriction, true);
  } catch (const std::exception& e) {  // a value the database refuses (longer than its column)
    ShowStatus(std::string("Отбор не применён: ") + e.what());
    return;
  }
  auto totals = MakeCom<TParamValues>();
  ComPtr<IUserInterface> shown = wafer_->CurrentInterface();
  totals->Set_Value("Модель", shown->GetProperty("Модель"));
  totals->Set_Value("Итоги", shown->GetProperty("Итоги"));
  totals->Set_Value("Грид", Variant(ComPtr<IUnknown>(QueryAs<IUnknown>(
                                Editor(Workplace(), kLinesEditor).GetView("Грид")))));
  CreateController(kRecalcTotals)->Execute(totals.Get());
  ShowRecordCount();
}

TDemoWindow::~TDemoWindow() {
  frame_->OnCloseQuery = nullptr;
  if (parts_->countListener) Lines().GetData()->RemoveNotifyListener(parts_->countListener);
  if (parts_->grouping) CreateController(kFreeGrouping)->Execute(parts_->grouping.Get());  // the grid goes with the view
  if (parts_->lockAspect) {
    parts_->lockAspect->Disconnect();
    parts_->lockAspect->Finalize();
  }
  parts_->limits.reset();
  parts_->olderPanel.reset();
  Variant result;
  wafer_->ExecAction(haDeactivate, Variant(), result);
  wafer_->ExecAction(haDone, Variant(), result);
  parts_.reset();
  wafer_.Reset();
}

TViewWaferForm& TDemoWindow::Wafer() { return ViewWaferFormOf(*wafer_); }

ILayer& TDemoWindow::Lines() {
  ComPtr<ILayer> lines = QueryAs<ILayer>(wafer_->CurrentInterface()->GetProperty("Модель").AsUnknown().Get());
  if (!lines) throw EBaseException("TDemoWindow", "Интерфейс не открыл слой расходов", "Lines");
  return *lines;  // the interface holds it
}

TCoolGrid& TDemoWindow::EditorGrid(const std::string& editor) {
  return ComponentControl<TCoolGrid>(Editor(Workplace(), editor), "Грид");
}

TGridToolButton& TDemoWindow::EditorSaveButton(const std::string& editor) {
  return ComponentControl<TGridToolButton>(Editor(Workplace(), editor), "КнопкаСохранения");
}

TTabControl& TDemoWindow::DetailTabs() { return ComponentControl<TTabControl>(Workplace(), "СелекторДетализации"); }

ICompositeView& TDemoWindow::Workplace() { return *parts_->workplace; }

QRect TDemoWindow::BoundsOf(const std::string& name) const {
  TControl* control = nullptr;
  if (auto view = parts_->workplace->GetView(name).As<IViewControl>()) control = view->GetControl();
  if (!control) return {};
  QWidget* widget = control->Widget();
  return QRect(widget->mapTo(&frame_->Window(), QPoint(0, 0)), widget->size());
}

bool TDemoWindow::SaveScreenshot(const QString& file) {
  Window().show();
  QApplication::processEvents();
  return Window().grab().save(file, "PNG");
}

}  // namespace mv
