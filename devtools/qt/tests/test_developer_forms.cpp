// The developer forms as the product starts them (the screens' start-up): the user-interface
// controllers open the interface controls inspector and the object inspector, and the class
// browser opens from its controller; each is driven through its own tree, keys and menus.

#include <gmock/gmock.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>

#include "devtools/ide/uControlsListLayer.h"
#include "devtools/qt/fControlsList.h"
#include "devtools/qt/fPropertyView.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uProperties.h"
#include "platform/com/uObjectHandles.h"
#include "platform/controls/tests/uModalTestSupport.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uEventedObject.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "ui/framework/uDeveloperFormsItf.h"
#include "ui/framework/uViewResources.h"

using namespace mv;
using namespace mv::devtools;
using ::testing::HasSubstr;
using mv::testing::OnNextModal;

namespace {

// Most of these tests build a probe object with chosen events or properties, hand it to a
// controller by name and check the window that opens. The window is modal, so its checks are
// registered with OnNextModal before the controller runs; they drive the form and end with Escape,
// which lets Execute return. A flag set inside the callback and checked afterwards proves that the
// window came up at all. The fixture gives each test its own project and layers manager, and the
// free functions turn record names and fields into the grid rows and sections that the checks
// read.
class TProbeController : public ComImplements<TBaseObject, IController> {
 public:
  explicit TProbeController(const std::string& name) { SetInternalObjectName(name); }
  void Execute(IParamValues*) override {}
};

// Connected to the events that open and close a layer's batch of changes, two of these show
// whether the batch is still open: one call against none means that it is.
class TCountingController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues*) override { ++calls; }
  int calls = 0;
};

// The type is the number of a PropKind. In the tree, 3 is shown as {String}, 5 as {Object} and 6
// as {Control}.
struct TProperty {
  std::string name;
  int32_t type;
  Variant value;
};

// An inspected object with freely chosen contents: properties come from the public vector, and
// events appear as a test connects controllers to them.
class TInspected : public ComImplements<TEventedObject> {
 public:
  explicit TInspected(const std::string& name) { SetInternalObjectName(name); }
  // The list is built anew on each call, so it reflects the vector as it stands when the inspector
  // asks, in the same order.
  ComPtr<IList> EnumProps() override {
    auto list = MakeCom<TArrayList>();
    for (const TProperty& p : properties) list->Add(MakePropDescription(p.name, static_cast<PropKind>(p.type), p.value));
    return list;
  }
  std::vector<TProperty> properties;
};

// An object whose class cannot be read.
class TUnnamable : public TInspected {
 public:
  using TInspected::TInspected;
  // The second argument is the text that what() returns; the test with a failing object compares
  // it.
  std::string GetClass() override { throw EBaseException("TUnnamable", "класс недоступен", "GetClass"); }
};

// It has nothing but a handle, which is enough to play a control: once it is deleted, its number
// names no live object.
struct TControlProbe : HandleOwner {};

// The property view fills its tree while pumping events: it is looked at once the tree is there.
bool PropertiesLoaded(QWidget& dialog) {
  // The pointer form of the cast gives null for any other dialog, which then counts as not ready.
  // A caption that still ends in the loading mark also means not ready, even if the root item is
  // already there.
  auto* form = dynamic_cast<TfPropView*>(&dialog);
  return form && form->Tree().topLevelItemCount() == 1 && !form->windowTitle().endsWith("[ЗАГРУЗКА]");
}

QString Png(const char* name) {
  return QString::fromStdString((std::filesystem::path(MV_SCREENSHOT_DIR) / name).string());
}

// The item is scrolled into view first because its rectangle is taken in viewport coordinates, and
// the events go to the viewport, where an item view receives its mouse input. Press and release
// come before the double click, as they do from a real mouse.
void DoubleClick(QTreeWidget& tree, QTreeWidgetItem& item) {
  tree.scrollToItem(&item);
  tree.setCurrentItem(&item);
  const QRect rect = tree.visualItemRect(&item);
  const QPoint at(rect.left() + 40, rect.center().y());
  QTest::mousePress(tree.viewport(), Qt::LeftButton, {}, at);
  QTest::mouseRelease(tree.viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, at);
}

// The inspector's grid: its rows as the user sees them, by their "Имя".
std::vector<std::string> VisibleRows(TCoolGrid& grid) {
  // This walks the very dataset that the grid shows, so rows under a collapsed node are absent
  // from the result. The guard has to be taken before First(), which already moves the current
  // record.
  std::vector<std::string> names;
  TStaticSet& shown = *grid.GetActiveDataSet();
  TPositionGuard position(shown, true);
  for (shown.First(); !shown.Eof(); shown.Next()) names.push_back(shown.FieldByName("Имя").AsString());
  return names;
}

// The grid row of the shown record named `name`, made current; -1 when none is.
int RowWith(TfControlsListForm& form, const std::string& name) {
  // RecNo starts at one and model rows at zero. The result is a position among the rows shown now,
  // so it must be looked up again after the tree is expanded or collapsed.
  return form.Shown().Locate("Имя", Variant(name)) ? form.Shown().RecNo() - 1 : -1;
}

// Sections are matched by field name, so the tests do not depend on the order of the columns. A
// section may have no column behind it, hence the test for null; a field that is not found gives
// -1.
int SectionOf(TCoolGrid& grid, const std::string& field) {
  for (int section = 0; section < grid.View()->model()->columnCount(); ++section)
    if (TCoolGridColumn* column = grid.ColumnAtSection(section); column && column->FieldName() == field) return section;
  return -1;
}

QVariant Cell(TCoolGrid& grid, int row, const std::string& field, int role) {
  return grid.View()->model()->index(row, SectionOf(grid, field)).data(role);
}

// The lock marker is read from the hint of the row's vertical header, not from a cell.
std::string Marker(TCoolGrid& grid, int row) {
  return grid.View()->model()->headerData(row, Qt::Vertical, Qt::ToolTipRole).toString().toStdString();
}

// The click goes to the "Значение" cell, after scrolling to it so that its rectangle lies within
// the viewport. The single click comes first, as with a real mouse.
void DoubleClickRow(TCoolGrid& grid, int row) {
  QTableView& view = *grid.View();
  const QModelIndex index = view.model()->index(row, SectionOf(grid, "Значение"));
  view.scrollTo(index);
  const QPoint at = view.visualRect(index).center();
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, at);
}

class DeveloperForms : public ::testing::Test {
 protected:
  void SetUp() override {
    project_ = mv::testing::TestHostProject(db_);
    mv::testing::RegisterTestUser(db_);  // the inspector's rows are records of a layer: they have an author
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
  }
  // Layers manager and project are released in the reverse order of SetUp, before the global
  // variables are freed. The system properties are cleared too, so values set by one test do not
  // reach the next.
  void TearDown() override {
    manager_.Reset();
    project_.Reset();
    FreeGlobalVars();
    SystemProperties().Clear();
  }
  // Execute returns after the modal window has closed, so code behind a call of Run can check what
  // the window's callback recorded.
  static void Run(const std::string& controller, const char* name, ComPtr<IUnknown> value) {
    auto params = MakeCom<TParamValues>();
    params->Set_Value(name, Variant(std::move(value)));
    CreateController(controller)->Execute(params.Get());
  }

  TestDatabase db_{""};
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
};

}  // namespace

// The names are looked up as the product's start-up leaves them; the test registers nothing
// itself.
TEST_F(DeveloperForms, TheProductRegistersTheFormsAndTheDevelopersControllers) {
  EXPECT_TRUE(CreateObjectAs<IControlsListForm>(kControlsListFormName));
  EXPECT_TRUE(CreateObjectAs<IPropViewForm>(kPropViewFormName));
  for (const char* name : {"Платформа.Контроллеры.РедактироватьАБЛКонтроллер", "Платформа.Контроллеры.РедактироватьАБЛМакрос",
                           "Платформа.Разработка.ПолучитьИменаЗарегистрированныхКлассов",
                           "Платформа.Разработка.ПоказатьДеревоЗарегистрированныхКлассов",
                           "Платформа.Компоненты.ПолучитьИнформациюОбОписанииКомпонента",
                           "Платформа.Контроллеры.ВыполнитьМакрос", "Платформа.Контроллеры.ИмпортироватьМакросыНаУРМ"})
    EXPECT_TRUE(FindController(name)) << name;

  auto params = MakeCom<TParamValues>();
  params->Set_AsString("ИмяКомпонента", "System.Controllers");
  CreateController("Платформа.Компоненты.ПолучитьИнформациюОбОписанииКомпонента")->Execute(params.Get());
  EXPECT_EQ(params->Get_AsString("АлиасСлоя"), "Платформа.Контроллеры.ОписаниеКонтроллеров");
  EXPECT_EQ(params->Get_AsString("ИмяПоляИдентификатора"), "Наименование");
  // Fresh parameters are needed here: the previous call left "АлиасСлоя" in the old ones, and the
  // check for its absence would fail on that.
  params = MakeCom<TParamValues>();
  params->Set_AsString("ИмяКомпонента", "Нет такой фабрики");
  CreateController("Платформа.Компоненты.ПолучитьИнформациюОбОписанииКомпонента")->Execute(params.Get());
  EXPECT_FALSE(params->HasValue("АлиасСлоя"));

  params = MakeCom<TParamValues>();
  CreateController("Платформа.Разработка.ПолучитьИменаЗарегистрированныхКлассов")->Execute(params.Get());
  // The map is keyed by registered name, so one known controller is enough to show that the
  // controllers' factory was listed.
  auto map = QueryAs<IStringKeyMap>(params->Get_Value("Карта").AsUnknown());
  ASSERT_TRUE(map) << "factories that cannot list their names on this database are left out";
  EXPECT_TRUE(map->ContainsKey("Платформа.Контроллеры.ВыполнитьМакрос"));
  EXPECT_TRUE(params->Get_Value("ИменаКлассов").AsUnknown()) << "the rows' script adapter";
}

TEST_F(DeveloperForms, TheStructureOfAnObjectIsALayerShownAsATreeThatLocksEventsAndFindsControllers) {
  auto object = MakeCom<TInspected>("Форма");
  // Two events with one controller each give the six rows counted below: 1 root + 1 object + 2
  // points + 2 controllers.
  object->ConnectController("Клик", MakeCom<TProbeController>("Платформа.Тест.ПоказатьОтчёт"));
  object->ConnectController("Закрытие", MakeCom<TProbeController>("Платформа.Тест.Закрыть"));
  bool seen = false;
  OnNextModal([&](QWidget& dialog) {
    seen = true;
    // The cast to a reference throws if another dialog has opened, so the checks cannot run
    // against the wrong window.
    auto& form = dynamic_cast<TfControlsListForm&>(dialog);
    std::vector<std::string> messages;
    // Messages are collected instead of being shown, as a message window would be one more modal
    // dialog to answer. Their order matters below: the refusal to lock comes first, the editor's
    // message second.
    form.ShowMessage = [&](const std::string& text) { messages.push_back(text); };
    ASSERT_TRUE(form.Layer());
    EXPECT_EQ(form.Layer()->GetDescription()->Get_Alias(), kControlsListLayerAlias);
    EXPECT_EQ(form.Layer()->GetData()->RecordCount(), 6) << "root, object, two points, two controllers";
    TCoolGrid& grid = form.Grid();
    ASSERT_EQ(grid.GetActiveDataSet(), &form.Shown()) << "the layer view shows the rows with their tree";
    EXPECT_EQ(VisibleRows(grid), (std::vector<std::string>{"Список объектов интерфейса", "Форма"}))
        << "the root stands expanded";
    EXPECT_EQ(form.StatusPanel(0), "Объектов: 1");
    EXPECT_EQ(form.StatusPanel(1), "Точек подключения: 2. Из них 0 заблокированно");
    EXPECT_EQ(form.StatusPanel(2), "Контроллеров: 2");
    form.ExpandAllButton().trigger();
    EXPECT_EQ(VisibleRows(grid).size(), 6u);
    // Three levels are expanded at 16 pixels each, plus 37: 3 * 16 + 37 = 85.
    EXPECT_EQ(form.TreeColumnWidth(), 3 * 16 + 37) << "root, object and point rows expanded";
    EXPECT_EQ(grid.FindColumn("TreeNodeColumn")->description.width, form.TreeColumnWidth());

    // Looking the row up also makes it current, and the menu commands below act on the current
    // row.
    const int point = RowWith(form, "Клик");
    ASSERT_GE(point, 0);
    EXPECT_FALSE(Cell(grid, point, "Значение", Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(Cell(grid, point, "Значение", Qt::ForegroundRole).value<QColor>(), QColor(0x80, 0, 0));
    // A double click on an event row toggles the delegate of the object itself, so the check asks
    // the object and not just the row. Font, marker and status text must follow without a reload.
    DoubleClickRow(grid, point);
    EXPECT_TRUE(object->FindDelegate("Клик")->Get_Disabled()) << "the live event is locked";
    EXPECT_TRUE(Cell(grid, point, "Значение", Qt::FontRole).value<QFont>().bold());
    EXPECT_THAT(Marker(grid, point), HasSubstr("Точка подключения заблокирована"));
    EXPECT_EQ(form.StatusPanel(1), "Точек подключения: 2. Из них 1 заблокированно");
    // The menu is never popped up here, so it is prepared by hand; that step sets the item's text
    // and visibility from the current row.
    form.PrepareRowsMenu();
    EXPECT_EQ(form.LockUnlockItem().text(), "Разблокировать событие");
    form.LockUnlockItem().trigger();
    EXPECT_FALSE(object->FindDelegate("Клик")->Get_Disabled());
    EXPECT_EQ(form.StatusPanel(1), "Точек подключения: 2. Из них 0 заблокированно");
    EXPECT_THAT(Marker(grid, point), ::testing::IsEmpty());

    // Points are drawn in dark red and controllers in dark blue, so the value's colour tells the
    // two kinds of row apart.
    const int controller = RowWith(form, "Платформа.Тест.Закрыть");
    EXPECT_EQ(Cell(grid, controller, "Значение", Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 0x80));
    EXPECT_TRUE(Cell(grid, RowWith(form, "Форма"), "Значение", Qt::FontRole).value<QFont>().bold()) << "kind 10";

    // The lookups above moved the current record. Going back to the first one puts the root under
    // the command, which is no event and must be refused.
    form.Shown().First();
    form.LockUnlockItem().trigger();
    EXPECT_THAT(messages, ::testing::ElementsAre("Блокировать можно только события"));
    form.PrepareRowsMenu();
    EXPECT_FALSE(form.LockUnlockItem().isVisible());
    // With the root collapsed just its own row is left, which also sets up the search below: it
    // has to find a row that is not shown at this moment.
    form.CollapseAllButton().trigger();
    EXPECT_EQ(VisibleRows(grid).size(), 1u);

    // The lower-case text matches "Закрытие", so the search ignores case, for Cyrillic letters as
    // well.
    form.SearchEdit().setText("закры");  // the test keyboard types ASCII only
    form.SearchButton().trigger();
    ASSERT_TRUE(form.CurrentRow());
    EXPECT_EQ(form.CurrentRow()->name, "Закрытие") << "found in the tree expanded again";
    EXPECT_EQ(VisibleRows(grid).size(), 6u);
    // The second press continues after the current row and reaches the controller below that
    // event, whose name contains the same letters further inside.
    form.SearchButton().trigger();
    ASSERT_TRUE(form.CurrentRow());
    EXPECT_EQ(form.CurrentRow()->name, "Платформа.Тест.Закрыть") << "the next press finds the next row";
    // The row just found is a controller, which is what this command works on.
    form.EditControllerButton().trigger();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_THAT(messages[1], HasSubstr("Платформа.Контроллеры.ИнициализироватьАБЛКонтроллер"))
        << "a controller's script is made by the metadata's initialiser, which this database lacks";
    dialog.grab().save(Png("developer_controls_list.png"));
    QTest::keyClick(&dialog, Qt::Key_Escape);
  });
  Run("Платформа.Интерфейсы.ПоказатьСтруктуруИнтерфейса", "Интерфейс", ComPtr<IUnknown>(static_cast<IObject*>(object.Get())));
  EXPECT_TRUE(seen);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_TRUE(manager_->FindPrototype(Variant(kControlsListLayerAlias))) << "kept until the cache is refreshed";

  // The flag is reset, or the first window's result would hide a second one that never opened.
  seen = false;
  OnNextModal([&](QWidget& dialog) {
    seen = true;
    EXPECT_EQ(dynamic_cast<TfControlsListForm&>(dialog).Layer()->GetData()->RecordCount(), 6);
    QTest::keyClick(&dialog, Qt::Key_Escape);
  });
  // The first structure layer is still registered under the same fixed alias, so this run has to
  // replace it and not fail on the duplicate.
  Run("Платформа.Интерфейсы.ПоказатьСтруктуруИнтерфейса", "Интерфейс", ComPtr<IUnknown>(static_cast<IObject*>(object.Get())));
  EXPECT_TRUE(seen) << "a second inspector replaces the first one's structure layer";
}

TEST_F(DeveloperForms, TheStructureKeepsLongNamesWhole) {
  // A name of 300 characters would not be found by its full text if the layer's field cut it
  // short.
  const std::string name(300, 'x');
  auto object = MakeCom<TInspected>(name);
  bool seen = false;
  OnNextModal([&](QWidget& dialog) {
    seen = true;
    auto& form = dynamic_cast<TfControlsListForm&>(dialog);
    ASSERT_GE(RowWith(form, name), 0);
    // RowWith has made the object's record current, so its value is read here. It is compared with
    // row 2 of the source rows, the object's own, as the root comes first.
    EXPECT_EQ(form.Shown().FieldByName("Значение").AsString(), form.Rows().FindRow(2)->value);
    QTest::keyClick(&dialog, Qt::Key_Escape);
  });
  Run("Платформа.Интерфейсы.ПоказатьСтруктуруИнтерфейса", "Интерфейс", ComPtr<IUnknown>(static_cast<IObject*>(object.Get())));
  EXPECT_TRUE(seen);
}

TEST_F(DeveloperForms, AnObjectThatFailsToDescribeItselfLeavesTheRowsBeforeItShownAndReachesTheCaller) {
  // The order matters: the good object comes first, so there are finished rows to keep when the
  // second one throws.
  auto list = MakeCom<TArrayList>();
  list->Add(ComPtr<IUnknown>(static_cast<IObject*>(MakeCom<TInspected>("Форма").Get())));
  list->Add(ComPtr<IUnknown>(static_cast<IObject*>(MakeCom<TUnnamable>("Сломанный").Get())));
  // The form is filled directly and not opened through a controller, so the exception can be
  // caught here instead of passing through a modal loop.
  TfControlsListForm form;
  try {
    form.SetObjects(list.Get());
    ADD_FAILURE() << "the failure reaches the caller";
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "класс недоступен");
  }
  // Even after the exception the grid must be attached to the rows gathered so far, with the root
  // expanded.
  EXPECT_EQ(form.Grid().GetActiveDataSet(), &form.Shown());
  EXPECT_EQ(VisibleRows(form.Grid()), (std::vector<std::string>{"Список объектов интерфейса", "Форма"}));
  EXPECT_EQ(form.StatusPanel(0), "Объектов: 2") << "the failing object was counted before it failed";
}

TEST_F(DeveloperForms, ThePropertiesOfAnObjectWithAFreedControlShowTheErrorAndTheProcessLives) {
  // The handle is read before the deletion and then given to a property of type 6, so the
  // inspector meets a number whose control is gone.
  auto* control = new TControlProbe;
  const int32_t handle = control->ObjectHandle();
  delete control;
  auto inner = MakeCom<TInspected>("Внутренний");
  inner->properties = {{"Имя", 3, Variant("внутри")}};
  auto object = MakeCom<TInspected>("Проверяемый");
  // One property of each sort: a dead control that must fail alone, an object that can be
  // expanded, and a plain number that disappears when plain properties are switched off.
  object->properties = {{"Грид", 6, Variant(handle)},
                        {"Вложенный", 5, Variant(ComPtr<IUnknown>(static_cast<IObject*>(inner.Get())))},
                        {"Число", 2, Variant(5)}};
  bool seen = false;
  // This window fills its tree after it is shown, so the callback is given a readiness test as
  // well; without it the checks could meet an empty or half-loaded tree.
  OnNextModal([&](QWidget& dialog) {
    seen = true;
    auto& form = dynamic_cast<TfPropView&>(dialog);
    QTreeWidget& tree = form.Tree();
    QTreeWidgetItem* top = tree.topLevelItem(0);
    EXPECT_EQ(top->text(0), "Корневой объект {Object} \"Проверяемый\"");
    QTreeWidgetItem* grid = top->child(0);
    EXPECT_EQ(grid->text(0), "Грид {Control} - ошибка при получении объекта!");
    EXPECT_EQ(grid->background(0).color(), QColor(255, 0, 0));
    // For a live control this double click would open the panel with its properties; for the
    // failed node the panel must stay hidden, while the selection still fills in the full name.
    DoubleClick(tree, *grid);
    EXPECT_FALSE(form.ControlMemo().isVisible()) << "a gone control shows nothing more";
    EXPECT_EQ(form.FullNameEdit().text(), "Объект.Грид");

    QTreeWidgetItem* nested = top->child(1);
    // Expanding the node is what loads it, so its child can be checked right after this call.
    nested->setExpanded(true);
    ASSERT_EQ(nested->childCount(), 1);
    EXPECT_EQ(nested->child(0)->text(0), "Имя {String}: внутри");
    tree.setCurrentItem(nested->child(0));
    EXPECT_EQ(form.FullNameEdit().text(), "Вложенный.Имя");
    form.PrepareNodeMenu(nested);
    EXPECT_TRUE(form.ShowDataItem().isVisible());
    EXPECT_TRUE(form.HandlersItem().isVisible());

    // The click switches plain properties off and starts a reload. Of the three children "Число"
    // goes, while the control and the nested object stay, which leaves two. The wait asks the tree
    // for its top item each time and does not use the one read before the reload.
    QTest::mouseClick(&form.PropertiesBox(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree.topLevelItemCount() == 1 && tree.topLevelItem(0)->childCount() == 2; }))
        << "without plain properties the number goes";
    dialog.grab().save(Png("developer_property_view.png"));
    QTest::keyClick(&dialog, Qt::Key_Escape);
  }, nullptr, PropertiesLoaded);
  Run("Платформа.Интерфейсы.ПоказатьСвойстваОбъекта", "Объект", ComPtr<IUnknown>(static_cast<IObject*>(object.Get())));
  EXPECT_TRUE(seen);
}

TEST_F(DeveloperForms, ShowingTheDataOfALayerPropertyShowsItsRowsWithinOneBatchOfChanges) {
  // The structure layer serves here as an ordinary layer: it is made from empty rows, opened
  // without data and then given two records by hand.
  ComPtr<ILayer> layer = MakeControlsListLayer(*manager_, TControlsListRows());
  layer->OpenEmpty();
  TStaticSet& rows = *layer->GetData();
  for (const char* name : {"первая", "вторая"}) {
    rows.Append();
    rows.FieldByName("Имя").SetAsString(name);
    rows.Post();
  }
  auto begun = MakeCom<TCountingController>(), ended = MakeCom<TCountingController>();
  auto evented = QueryAs<IEventedObject>(layer.Get());
  ASSERT_TRUE(evented);
  // The counters are connected after the two records have been posted, so filling the layer does
  // not count and the expected number of batches is exactly one.
  evented->ConnectController("НачалоИзменений", begun);
  evented->ConnectController("ОкончаниеИзменений", ended);
  auto object = MakeCom<TInspected>("Владелец");
  // The layer is an object property and can thus show data; its owner has no rows of its own and
  // serves for the refusal at the end.
  object->properties = {{"Слой", 5, Variant(ComPtr<IUnknown>(static_cast<IObject*>(layer.Get())))},
                        {"Число", 2, Variant(5)}};
  bool seen = false, shown = false;
  OnNextModal([&](QWidget& dialog) {
    seen = true;
    auto& form = dynamic_cast<TfPropView&>(dialog);
    std::vector<std::string> messages;
    form.ShowMessage = [&](const std::string& text) { messages.push_back(text); };
    QTreeWidgetItem* top = form.Tree().topLevelItem(0);
    QTreeWidgetItem* layerNode = top->child(0);
    ASSERT_TRUE(layerNode->text(0).startsWith("Слой {Object}")) << layerNode->text(0).toStdString();
    form.PrepareNodeMenu(layerNode);
    ASSERT_TRUE(form.ShowDataItem().isVisible());
    // The second callback is registered before the menu item is triggered, because the trigger
    // opens the layer's window and does not return until that window is closed.
    OnNextModal([&](QWidget& window) {
      shown = true;
      EXPECT_EQ(window.windowTitle().toStdString(), std::string("Данные слоя \"") + kControlsListLayerAlias + "\"");
      auto* grid = window.findChild<QTableView*>();
      ASSERT_TRUE(grid);
      EXPECT_EQ(grid->model()->rowCount(), 2) << "the layer's rows";
      // While the window is open the batch has begun but not ended; the matching end is checked
      // after the trigger returns.
      EXPECT_EQ(begun->calls, 1) << "shown within the layer's batch of changes";
      EXPECT_EQ(ended->calls, 0);
      dialog.grab().save(Png("developer_property_view_data.png"));
      window.grab().save(Png("developer_property_view_layer_rows.png"));
      QTest::keyClick(&window, Qt::Key_Escape);
    }, &dialog);
    form.ShowDataItem().trigger();
    EXPECT_TRUE(shown);
    EXPECT_EQ(ended->calls, 1) << "the batch ends with the window";
    EXPECT_TRUE(messages.empty());

    // The command is offered for the root object too. That it has nothing to show is found out
    // when it is chosen, and then reported as a message.
    form.PrepareNodeMenu(top);
    ASSERT_TRUE(form.ShowDataItem().isVisible());
    form.ShowDataItem().trigger();
    EXPECT_THAT(messages, ::testing::ElementsAre("У объекта нет данных для показа")) << "an object without rows";
    QTest::keyClick(&dialog, Qt::Key_Escape);
  }, nullptr, PropertiesLoaded);
  Run("Платформа.Интерфейсы.ПоказатьСвойстваОбъекта", "Объект", ComPtr<IUnknown>(static_cast<IObject*>(object.Get())));
  EXPECT_TRUE(seen);
  // The layer was opened by the test itself, so the test finalizes it, after the inspector that
  // showed it has closed.
  layer->Finalize();
}

TEST_F(DeveloperForms, TheClassBrowserShowsTheRegisteredNames) {
  bool seen = false;
  OnNextModal([&](QWidget& dialog) {
    seen = true;
    auto* tree = dialog.findChild<QTreeWidget*>("tree");
    auto* memo = dialog.findChild<QPlainTextEdit*>("memo");
    ASSERT_TRUE(tree && memo);
    QTreeWidgetItem* leaf = nullptr;
    // The tree is searched by the full registered name kept in the item's user data, not by the
    // text it shows. The loop ends at the first match.
    for (QTreeWidgetItemIterator it(tree); *it && !leaf; ++it)
      if ((*it)->data(0, Qt::UserRole).toString() == "Платформа.Контроллеры.ВыполнитьМакрос") leaf = *it;
    ASSERT_TRUE(leaf);
    // Making the leaf current is what fills the memo with its name and factory.
    tree->setCurrentItem(leaf);
    EXPECT_TRUE(memo->toPlainText().startsWith("Name: Платформа.Контроллеры.ВыполнитьМакрос\n\nFactory: "))
        << memo->toPlainText().toStdString();
    // Each node draws the picture of its number from the button pictures, also when selected.
    auto pictures = CreateObjectAs<IImageList>(kToolbarImagesName);
    ASSERT_TRUE(pictures);
    // Walking up from the leaf checks the groups above it as well as the name itself.
    for (QTreeWidgetItem* node = leaf; node; node = node->parent()) {
      const int image = node->data(0, Qt::UserRole + 1).toInt();
      EXPECT_THAT(image, ::testing::AnyOf(24, 25, 28, 29));
      // Qt derives a tinted picture for the selected state when none is supplied, so that mode is
      // checked separately. Both images are converted to one format because QImage compares
      // formats as well as pixels.
      for (QIcon::Mode mode : {QIcon::Normal, QIcon::Selected})
        EXPECT_EQ(node->icon(0).pixmap(16, 16, mode).toImage().convertToFormat(QImage::Format_ARGB32),
                  pictures->Picture(image).convertToFormat(QImage::Format_ARGB32))
            << node->text(0).toStdString() << " " << image;
    }
    // Without this, a list holding the same picture under every number would pass the comparisons
    // above.
    EXPECT_NE(pictures->Picture(24), pictures->Picture(28)) << "a name and a group look different";
    dialog.grab().save(Png("developer_class_browser.png"));
    QTest::keyClick(&dialog, Qt::Key_Escape);
  });
  // The temporary parameters live until the end of the whole statement, so they last for as long
  // as the window is open.
  CreateController("Платформа.Разработка.ПоказатьДеревоЗарегистрированныхКлассов")->Execute(MakeCom<TParamValues>().Get());
  EXPECT_TRUE(seen);
}
