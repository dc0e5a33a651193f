#include "demo/uDemoWindow.h"

#include <QApplication>
#include <QHeaderView>
#include <QLocale>
#include <QTreeWidget>
#include <algorithm>
#include <functional>
#include <map>

#include "demo/uDemoLayerGrids.h"
#include "demo/uDemoWorkplace.h"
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
#include "ui/framework/uSplitPane.h"
#include "ui/framework/uSplitPaneLayout.h"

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
  ComPtr<IUserInterface> ui;
  ComPtr<ICompositeView> workplace;
  TWinControl* panel = nullptr;
  // The window's own parts, by name.
  std::map<std::string, QPointer<TControl>> controls;
  ComPtr<TLayoutControl> content;
  std::unique_ptr<TDemoLayerGrids> grids;
  ComPtr<TLayoutContainer> split;
};

// Splits the navigator from the content by a split pane whose button collapses the navigator.
void TDemoWindow::AddSplit() {
  auto* pane = new TSplitPane();
  pane->Splitter().SetName("Разделитель");
  pane->SetBounds(0, 0, form_->Width(), form_->Height());
  parts_->split = MakeCom<TLayoutContainer>(pane, false);
  parts_->split->Set_LayoutManager(MakeCom<TSplitPaneLayout>());
  auto navigator = parts_->workplace->GetView("Навигатор").As<ILayoutControl>();
  for (auto [part, constraint] :
       {std::pair<ILayoutControl*, const char*>{navigator.Get(), "LEFT"}, {parts_->content.Get(), "RIGHT_MAIN"}}) {
    parts_->split->AddLayoutControl(part);
    parts_->split->Get_LayoutManager()->AddLayoutControl(part, constraint);
  }
  pane->SetAlign(TAlign::alClient);
  pane->SetParent(parts_->panel);
  parts_->split->DoLayout();
  parts_->controls["Разделитель"] = &pane->Splitter();
}

TDemoWindow::TDemoWindow(ILayersManager& manager, const std::string& login, const std::string& database)
    : form_(new TForm()), parts_(std::make_unique<TParts>()) {
  window_.reset(form_->Widget());
  form_->SetCaption("Marvesta — рабочее место «Бюджет»");
  form_->SetPosition(TPosition::poScreenCenter);
  form_->SetBounds(0, 0, 1280, 800);
  parts_->facts = ReadFacts(manager);

  // The declared interface builds the view and puts its tool bars' buttons on them.
  parts_->ui = CreateObjectAs<IUserInterface>(kWorkplaceInterface);
  if (parts_->ui) parts_->workplace = QueryAs<ICompositeView>(parts_->ui->GetView());
  if (!parts_->workplace)
    throw EBaseException("TDemoWindow", std::string("Нет интерфейса ") + kWorkplaceInterface, "Create");
  parts_->panel = dynamic_cast<TWinControl*>(parts_->workplace.As<IViewControl>()->GetControl());
  parts_->panel->SetAlign(TAlign::alClient);
  parts_->panel->SetParent(form_);
  FillComponents(login, database);
  parts_->workplace.As<ILayoutContainer>()->DoLayout();

  PlaceLayerGrids(manager);
  ConnectMenu();
}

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

  AddSplit();
}

// The menu's items run the window's controllers.
void TDemoWindow::ConnectMenu() {
  auto items = parts_->workplace->GetView("ГлавноеМеню").As<IObjectPropsAccessor>()->GetPropValue("Элемент");
  auto map = QueryAs<IInterfaceMap>(items.AsUnknown().Get());
  if (!map) throw EBaseException("TDemoWindow", "Главное меню не построено", "Create");
  const std::pair<const char*, std::function<void()>> runs[] = {
      {"Файл.Сохранить", [this] { parts_->grids->SaveButton().Click(); }},
      {"Файл.Выход", [this] { form_->Widget()->close(); }},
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
  if (parts_->ui) parts_->ui->Finalize();
  parts_.reset();
  window_.reset();
}

ICompositeView& TDemoWindow::Workplace() { return *parts_->workplace; }

QRect TDemoWindow::BoundsOf(const std::string& name) const {
  TControl* control = nullptr;
  if (auto view = parts_->workplace->GetView(name).As<IViewControl>()) control = view->GetControl();
  auto found = parts_->controls.find(name);
  if (!control && found != parts_->controls.end()) control = found->second;
  if (!control) return {};
  QWidget* widget = control->Widget();
  return QRect(widget->mapTo(window_.get(), QPoint(0, 0)), widget->size());
}

bool TDemoWindow::SaveScreenshot(const QString& file) {
  form_->Show();
  QApplication::processEvents();
  return window_->grab().save(file, "PNG");
}

}  // namespace mv
