#include "demo/uDemoWindow.h"

#include <QApplication>
#include <QHeaderView>
#include <QLayout>
#include <QLocale>
#include <QTreeWidget>
#include <algorithm>
#include <functional>
#include <map>

#include "com/qt/uViewWaferForm.h"
#include "demo/uDemoHostFrame.h"
#include "demo/uDemoLayerGrids.h"
#include "demo/uDemoOlderPanel.h"
#include "demo/uDemoWorkplace.h"
#include "engine/components/uProjectUtils.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uControllerItf.h"
#include "platform/orvanta/uEventedObject.h"
#include "platform/orvanta/uInterfaceCollections.h"
#include "platform/orvanta/uUserInterfaceItf.h"
#include "ui/controls/uControlView.h"
#include "ui/controls/uPanel.h"
#include "ui/controls/uTreeView.h"

namespace mv {

namespace {

constexpr const char* kContentArea = "Содержимое";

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

// A controller of the window: what a menu item runs.
class TWindowController : public ComImplements<TBaseObject, IController> {
 public:
  explicit TWindowController(std::function<void()> run) : run_(std::move(run)) {}
  void Execute(IParamValues*) override { run_(); }

 private:
  std::function<void()> run_;
};

}  // namespace

struct TDemoWindow::TParts {
  TWorkplaceFacts facts;
  ComPtr<ICompositeView> workplace;
  // The window's own parts, by name.
  std::map<std::string, QPointer<TControl>> controls;
  ComPtr<TLayoutControl> content;
  std::unique_ptr<TDemoLayerGrids> grids;
  std::unique_ptr<TDemoOlderPanel> olderPanel;
};

TDemoWindow::TDemoWindow(ILayersManager& manager, const std::string& login, const std::string& database)
    : frame_(MakeCom<TDemoHostFrame>(GetProjectServer())),
      wafer_(std::make_unique<TViewWaferForm>()),
      parts_(std::make_unique<TParts>()) {
  Window().setWindowTitle("Marvesta — рабочее место «Бюджет»");
  Window().resize(1280, 800);
  QWidget* waferWindow = wafer_->Form().Widget();
  waferWindow->setParent(&frame_->Client());
  waferWindow->setWindowFlags(Qt::Widget);
  frame_->Client().layout()->addWidget(waferWindow);
  parts_->facts = ReadFacts(manager);

  ShowWorkplaceInterface();
  FillComponents(login, database);
  parts_->workplace.As<ILayoutContainer>()->DoLayout();
  PlaceLayerGrids(manager);
  PlaceOlderPanel(manager);
  ConnectMenu();
  ShowRecordCount();
}

// The wafer, bound to the frame as its project, shows the declared interface and merges its menu
// and buttons into the frame.
void TDemoWindow::ShowWorkplaceInterface() {
  TaxViewWafer& wafer = wafer_->Wafer();
  CheckHResult(wafer.Set_Project(static_cast<IHostItem*>(frame_.Get())));
  Variant result;
  CheckHResult(wafer.ExecAction(kInterfaceNameAction, Variant(kWorkplaceInterface), result));
  CheckHResult(wafer.ExecAction(haInit, Variant(), result));
  CheckHResult(wafer.ExecAction(haActivate, Variant(), result));
  ComPtr<IUserInterface> shown = wafer.CurrentInterface();
  parts_->workplace = shown ? QueryAs<ICompositeView>(shown->GetView().Get()) : ComPtr<ICompositeView>();
  if (!parts_->workplace)
    throw EBaseException("TDemoWindow", std::string("Нет интерфейса ") + kWorkplaceInterface, "Create");
}

// The expense layer's record count in the frame's status bar, as the wafer's panel.
void TDemoWindow::ShowRecordCount() {
  auto panels = std::make_shared<TStatusBarWrapper>();
  TStatusPanel count;
  count.text = "Записей: " + std::to_string(parts_->grids->LinesLayer().GetData()->RecordCount());
  count.width = 160;
  panels->panels.push_back(count);
  wafer_->Wafer().SetStatusBarWrapper(panels);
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

void TDemoWindow::PlaceLayerGrids(ILayersManager& manager) {
  parts_->grids = std::make_unique<TDemoLayerGrids>(manager);
  TWinControl* content = parts_->grids->Content();
  content->SetName("Содержание");
  parts_->controls["Содержание"] = content;
  parts_->content = MakeCom<TLayoutControl>(content, false);
  parts_->workplace.As<ILayoutContainer>()->Get_LayoutManager()->AddLayoutControl(parts_->content.Get(), kContentArea);

}

void TDemoWindow::PlaceOlderPanel(ILayersManager& manager) {
  auto navigator = parts_->workplace->GetView("Навигатор").As<IViewControl>();
  parts_->olderPanel = std::make_unique<TDemoOlderPanel>(manager, dynamic_cast<TWinControl&>(*navigator->GetControl()));
}

TDemoOlderPanel& TDemoWindow::OlderPanel() { return *parts_->olderPanel; }

// The menu's items run the window's controllers.
void TDemoWindow::ConnectMenu() {
  auto items = parts_->workplace->GetView("ГлавноеМеню").As<IObjectPropsAccessor>()->GetPropValue("Элемент");
  auto map = QueryAs<IInterfaceMap>(items.AsUnknown().Get());
  if (!map) throw EBaseException("TDemoWindow", "Главное меню не построено", "Create");
  const std::pair<const char*, std::function<void()>> runs[] = {
      {"Файл.Сохранить", [this] { parts_->grids->SaveButton().Click(); }},
      {"Файл.Выход", [this] { Window().close(); }},
      {"Справка.ОПрограмме",
       [this] {
         dynamic_cast<TPanel&>(*parts_->workplace->GetView("СтрокаСостояния").As<IViewControl>()->GetControl())
             .SetCaption("Marvesta: слои бюджета, их расчёт и экраны из метаданных");
       }},
  };
  for (const auto& [path, run] : runs)
    if (auto item = QueryAs<IEventedObject>(map->Get(path).Get()))
      item->ConnectController("Клик", MakeCom<TWindowController>(run));
}

TDemoLayerGrids& TDemoWindow::Grids() { return *parts_->grids; }

TDemoWindow::~TDemoWindow() {
  parts_->olderPanel.reset();
  parts_->grids.reset();
  Variant result;
  wafer_->Wafer().ExecAction(haDeactivate, Variant(), result);
  wafer_->Wafer().ExecAction(haDone, Variant(), result);
  parts_.reset();
  wafer_.reset();
}

ICompositeView& TDemoWindow::Workplace() { return *parts_->workplace; }

QRect TDemoWindow::BoundsOf(const std::string& name) const {
  TControl* control = nullptr;
  if (auto view = parts_->workplace->GetView(name).As<IViewControl>()) control = view->GetControl();
  auto found = parts_->controls.find(name);
  if (!control && found != parts_->controls.end()) control = found->second;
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
