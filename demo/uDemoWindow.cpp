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
#include "platform/belmaro/uObjectFactory.h"
#include "ui/controls/uPanel.h"
#include "ui/controls/uToolBar.h"
#include "ui/framework/uAreaLayoutConstructor.h"
#include "ui/framework/uBorderLayout.h"
#include "ui/framework/uLayoutDefs.h"
#include "ui/framework/uNamedLayoutFactory.h"
#include "ui/framework/uSplitPaneLayout.h"
#include "ui/framework/uToolBarLayout.h"
#include "ui/framework/uViewResources.h"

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

// The tool bar under the caption: its buttons (picture index in the shared button pictures,
// hint, divider before it) laid out by the tool-bar layout.
struct TToolButtonDef {
  const char* name;
  int image;
  const char* hint;
  bool dividerBefore;
};
constexpr TToolButtonDef kToolButtons[] = {
    {"Создать", 0, "Новая строка", false},   {"Открыть", 1, "Открыть слой", false},
    {"Сохранить", 2, "Сохранить изменения", false}, {"Обновить", 4, "Перечитать слой", true},
    {"Фильтр", 5, "Отбор строк", false},     {"Печать", 6, "Печать", true},
};
constexpr int kToolBarHeight = 30;

}  // namespace

struct TDemoWindow::TParts {
  TWorkplaceFacts facts;
  ComPtr<TWorkplaceControlSource> source;
  ComPtr<TLayoutContainer> container;
  ComPtr<TLayoutControl> content;
  std::unique_ptr<TDemoLayerGrids> grids;
  ComPtr<TLayoutContainer> toolBar, split;
  std::vector<ComPtr<TLayoutControl>> barParts;
};

// Puts a tool bar under the caption and splits the navigator from the content by a split pane
// whose button collapses the navigator.
void TDemoWindow::AddToolBarAndSplit() {
  auto* bar = new TToolBar();
  bar->SetName("ПанельИнструментов");
  bar->SetImages(CreateObjectAs<IImageList>(kToolbarImagesName));
  bar->SetBounds(0, BoundsOf("Заголовок").bottom() + 1, form_->Width(), kToolBarHeight);
  bar->SetAlign(TAlign::alTop);
  bar->SetParent(form_);
  parts_->toolBar = MakeCom<TLayoutContainer>(bar, false);
  parts_->toolBar->Set_LayoutManager(MakeCom<TToolBarLayout>());
  double order = 0;
  for (const TToolButtonDef& def : kToolButtons) {
    auto* button = new TToolBarButton();
    button->SetName(def.name);
    button->SetImageIndex(def.image);
    button->SetHint(Text(def.hint));
    auto wrapper = MakeCom<TLayoutControl>(button, false);
    wrapper->Set_AlignmentX(++order);
    parts_->toolBar->AddLayoutControl(wrapper.Get());
    parts_->toolBar->Get_LayoutManager()->AddLayoutControl(wrapper.Get(), def.dividerBefore ? "DIVIDER_BEFORE" : "");
    parts_->barParts.push_back(wrapper);
  }
  parts_->toolBar->DoLayout();
  parts_->source->controls["ПанельИнструментов"] = bar;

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
