#include "demo/uDemoWindow.h"

#include <QApplication>
#include <QHeaderView>
#include <QLocale>
#include <QTreeWidget>
#include <algorithm>
#include <map>

#include "platform/belmaro/uText.h"

#include "demo/uDemoLayerGrids.h"
#include "demo/uDemoWorkplace.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "engine/manager/uObjectCache.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uController.h"
#include "ui/controls/uPanel.h"
#include "ui/controls/uToolBar.h"
#include "ui/framework/uAreaLayoutConstructor.h"
#include "ui/framework/uBorderLayout.h"
#include "ui/framework/uLayoutDefs.h"
#include "ui/framework/uNamedLayoutFactory.h"
#include "ui/framework/uSplitPaneLayout.h"
#include "ui/framework/uToolBarLayout.h"
#include "ui/framework/uComponentsPanelsControllers.h"
#include "ui/framework/uComponentsPanelsModel.h"
#include "ui/framework/uToolBars.h"
#include "ui/framework/uViewResources.h"
#include "ui/layer/adapters/uButtonViews.h"

namespace mv {

namespace {

constexpr const char* kSourceName = "РабочееМесто";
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

TPanel* Band(const QString& caption, const QColor& background, const QColor& text, int pointSize) {
  auto* panel = new TPanel();
  panel->SetBevelOuter(TBevelCut::bvNone);
  panel->SetCaption(caption);
  panel->SetCaptionAlignment(Qt::AlignLeft);
  QPalette palette = panel->Widget()->palette();
  palette.setColor(QPalette::Window, background);
  palette.setColor(QPalette::WindowText, text);
  panel->Widget()->setPalette(palette);
  QFont font = panel->Widget()->font();
  font.setPointSize(pointSize);
  panel->Widget()->setFont(font);
  return panel;
}

TWinControl* LayersList(const TWorkplaceFacts& facts) {
  auto* tree = new QTreeWidget();
  tree->setHeaderLabels({"Слой", "Наименование"});
  tree->setRootIsDecorated(false);
  for (const auto& [alias, name] : facts.layers) tree->addTopLevelItem(new QTreeWidgetItem({Text(alias), Text(name)}));
  tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  return new TWinControl(tree);
}

// The controls the layout names, made on request and remembered by name.
class TWorkplaceControlSource : public ComImplements<TBaseObject, ILayoutControlSource> {
 public:
  TWorkplaceControlSource(const TWorkplaceFacts& facts, QString caption, QString status)
      : facts_(facts), caption_(std::move(caption)), status_(std::move(status)) {}

  TControl* GetControl(const std::string& name, const std::string&) override {
    QPointer<TControl>& control = controls[name];
    if (!control) control = Make(name);
    if (control) control->SetName(name);
    return control;
  }
  ComPtr<ILayoutControl> GetLayoutControl(const std::string&, const std::string&) override { return {}; }

  std::map<std::string, QPointer<TControl>> controls;

 private:
  TControl* Make(const std::string& name) {
    if (name == "Заголовок") return Band(caption_, QColor(0x1f, 0x3a, 0x5f), Qt::white, 15);
    if (name == "СтрокаСостояния") return Band(status_, QColor(0xe4, 0xe7, 0xeb), Qt::black, 9);
    if (name == "Навигатор") {
      auto* panel = new TPanel();
      panel->SetBevelOuter(TBevelCut::bvLowered);
      return panel;
    }
    if (name == "СписокСлоев") return LayersList(facts_);
    return nullptr;
  }

  const TWorkplaceFacts& facts_;
  QString caption_, status_;
};

// The tool bar under the caption and the components panel under it, both from metadata.
constexpr const char* kMainToolBar = "Бюджет.Главная";
constexpr const char* kToolPanels = "Бюджет.Инструменты";
constexpr int kToolBarHeight = 30;

}  // namespace

struct TDemoWindow::TParts {
  TWorkplaceFacts facts;
  ComPtr<TWorkplaceControlSource> source;
  ComPtr<TLayoutContainer> container;
  ComPtr<TLayoutControl> content;
  std::unique_ptr<TDemoLayerGrids> grids;
  ComPtr<TToolBarView> toolBar, panelBar;
  ComPtr<TObjectCache> panelViews;
  ComPtr<TLayoutContainer> split;
  std::vector<ComPtr<TLayoutControl>> barParts;
};

// A tool bar view across the window under `top`, its buttons laid out by the tool-bar layout,
// captions beside their pictures.
ComPtr<TToolBarView> TDemoWindow::AddBar(const std::string& name, int top) {
  constexpr int kButtonWidth = 100;
  auto* bar = new TToolBar();
  bar->SetName(name);
  bar->SetButtonWidth(kButtonWidth);
  bar->SetList(true);
  bar->SetImages(CreateObjectAs<IImageList>(kToolbarImagesName));
  bar->SetBounds(0, top, form_->Width(), kToolBarHeight);
  bar->SetAlign(TAlign::alTop);
  bar->SetParent(form_);
  auto view = MakeCom<TToolBarView>(bar, false);
  view->Set_LayoutManager(MakeCom<TToolBarLayout>());
  parts_->source->controls[name] = bar;
  return view;
}

// Puts the tool bar "Бюджет.Главная" under the caption and the components panel
// "Бюджет.Инструменты" under it, and splits the navigator from the content by a split pane whose
// button collapses the navigator.
void TDemoWindow::AddToolBarAndSplit() {
  parts_->toolBar = AddBar("ПанельИнструментов", BoundsOf("Заголовок").bottom() + 1);
  auto buttons = ObjectFactory()->GetFactory(kToolBarsFactoryName)->CreateObject(kMainToolBar);
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Источник", Variant(buttons));
  params->Set_Value("Назначение", Variant(ComPtr<IView>(parts_->toolBar)));
  CreateController(kInjectToolBarControllerName)->Execute(params.Get());
  parts_->toolBar->DoLayout();

  parts_->panelBar = AddBar("ПанельКомпонентов", BoundsOf("ПанельИнструментов").bottom() + 1);
  parts_->panelViews = MakeCom<TObjectCache>();
  auto panel = MakeCom<TParamValues>();
  panel->Set_Value("Модель", Variant(CreateObjectAs<IComponentsPanels>(kToolPanels)));
  panel->Set_Value("Подложка", Variant(ComPtr<IView>(parts_->panelBar)));
  panel->Set_Value("Кэш", Variant(ComPtr<IObjectCache>(parts_->panelViews)));
  CreateController(kInjectPanelsControllerName)->Execute(panel.Get());
  parts_->panelBar->DoLayout();

  auto* pane = new TSplitPane();
  pane->Splitter().SetName("Разделитель");
  pane->SetBounds(0, 0, form_->Width(), form_->Height());
  parts_->split = MakeCom<TLayoutContainer>(pane, false);
  parts_->split->Set_LayoutManager(MakeCom<TSplitPaneLayout>());
  auto navigator = MakeCom<TLayoutControl>(parts_->source->controls["Навигатор"].data(), false);
  for (auto [part, constraint] : {std::pair{navigator.Get(), "LEFT"}, std::pair{parts_->content.Get(), "RIGHT_MAIN"}}) {
    parts_->split->AddLayoutControl(part);
    parts_->split->Get_LayoutManager()->AddLayoutControl(part, constraint);
  }
  parts_->barParts.push_back(navigator);
  pane->SetAlign(TAlign::alClient);
  pane->SetParent(form_);
  parts_->split->DoLayout();
  parts_->source->controls["Разделитель"] = &pane->Splitter();
}

TDemoWindow::TDemoWindow(ILayersManager& manager, const std::string& login, const std::string& database)
    : form_(new TForm()), parts_(std::make_unique<TParts>()) {
  window_.reset(form_->Widget());
  form_->SetCaption("Marvesta — рабочее место «Бюджет»");
  form_->SetPosition(TPosition::poScreenCenter);
  form_->SetBounds(0, 0, 1280, 800);

  TWorkplaceFacts& facts = parts_->facts;
  facts = ReadFacts(manager);
  QString years;
  if (!facts.totalsByYear.empty())
    years = QString::number(facts.totalsByYear.front().first) + "–" + QString::number(facts.totalsByYear.back().first);
  parts_->source = MakeCom<TWorkplaceControlSource>(
      facts, "Рабочее место «Бюджет»   ·   пользователь: " + Text(login) + "   ·   бюджетные годы: " + years,
      "База данных: " + Text(database) + "   ·   слоёв: " + QString::number(facts.layers.size()));

  auto description = CreateObjectAs<ILayoutDescription>(kWorkplaceLayout, nullptr,
                                                        ObjectFactory()->GetFactory(kLayoutDefFactoryName).Get());
  if (!description)
    throw EBaseException("TDemoWindow", std::string("Нет описания раскладки ") + kWorkplaceLayout, "Create");
  auto layouts = MakeCom<TNamedLayoutFactory>();
  layouts->Register(kBorderLayoutName, MakeCom<TBorderLayout>());
  auto sources = MakeCom<TLayoutControlsManager>();
  sources->RegisterSource(kSourceName, parts_->source);
  parts_->container = MakeCom<TLayoutContainer>(form_, false);
  MakeCom<TAreaLayoutConstructor>(layouts, sources)->FillContainer(parts_->container.Get(), description.Get(), true);
  parts_->container->DoLayout();

  PlaceLayerGrids(manager);
}

void TDemoWindow::PlaceLayerGrids(ILayersManager& manager) {
  parts_->grids = std::make_unique<TDemoLayerGrids>(manager);
  TWinControl* content = parts_->grids->Content();
  content->SetName("Содержание");
  parts_->source->controls["Содержание"] = content;
  parts_->content = MakeCom<TLayoutControl>(content, false);
  parts_->container->Get_LayoutManager()->AddLayoutControl(parts_->content.Get(), kContentArea);

  AddToolBarAndSplit();
}

TDemoLayerGrids& TDemoWindow::Grids() { return *parts_->grids; }

TDemoWindow::~TDemoWindow() {
  if (parts_->panelViews) parts_->panelViews->Clear();
  for (auto& bar : {parts_->toolBar, parts_->panelBar})
    if (bar) bar->Finalize();
  parts_.reset();
  window_.reset();
}

QRect TDemoWindow::BoundsOf(const std::string& name) const {
  auto found = parts_->source->controls.find(name);
  if (found == parts_->source->controls.end() || !found->second) return {};
  QWidget* widget = found->second->Widget();
  return QRect(widget->mapTo(window_.get(), QPoint(0, 0)), widget->size());
}

bool TDemoWindow::SaveScreenshot(const QString& file) {
  form_->Show();
  QApplication::processEvents();
  return window_->grab().save(file, "PNG");
}

}  // namespace mv
