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
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>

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
#include "ui/framework/uDeveloperFormsItf.h"

using namespace mv;
using namespace mv::devtools;
using ::testing::HasSubstr;
using mv::testing::OnNextModal;

namespace {

class TProbeController : public ComImplements<TBaseObject, IController> {
 public:
  explicit TProbeController(const std::string& name) { SetInternalObjectName(name); }
  void Execute(IParamValues*) override {}
};

struct TProperty {
  std::string name;
  int32_t type;
  Variant value;
};

class TInspected : public ComImplements<TEventedObject> {
 public:
  explicit TInspected(const std::string& name) { SetInternalObjectName(name); }
  ComPtr<IList> EnumProps() override {
    auto list = MakeCom<TArrayList>();
    for (const TProperty& p : properties) list->Add(MakePropDescription(p.name, static_cast<PropKind>(p.type), p.value));
    return list;
  }
  std::vector<TProperty> properties;
};

struct TControlProbe : HandleOwner {};

// The property view fills its tree while pumping events: it is looked at once the tree is there.
bool PropertiesLoaded(QWidget& dialog) {
  auto* form = dynamic_cast<TfPropView*>(&dialog);
  return form && form->Tree().topLevelItemCount() == 1 && !form->windowTitle().endsWith("[ЗАГРУЗКА]");
}

QString Png(const char* name) {
  return QString::fromStdString((std::filesystem::path(MV_SCREENSHOT_DIR) / name).string());
}

void DoubleClick(QTreeWidget& tree, QTreeWidgetItem& item) {
  tree.scrollToItem(&item);
  tree.setCurrentItem(&item);
  const QRect rect = tree.visualItemRect(&item);
  const QPoint at(rect.left() + 40, rect.center().y());
  QTest::mousePress(tree.viewport(), Qt::LeftButton, {}, at);
  QTest::mouseRelease(tree.viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, at);
}

QTreeWidgetItem* ItemWithText(QTreeWidget& tree, int column, const QString& text) {
  for (QTreeWidgetItemIterator it(&tree); *it; ++it)
    if ((*it)->text(column) == text) return *it;
  return nullptr;
}

class DeveloperForms : public ::testing::Test {
 protected:
  void SetUp() override {
    project_ = mv::testing::TestHostProject(db_);
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
  }
  void TearDown() override {
    manager_.Reset();
    project_.Reset();
    FreeGlobalVars();
    SystemProperties().Clear();
  }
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
  params = MakeCom<TParamValues>();
  params->Set_AsString("ИмяКомпонента", "Нет такой фабрики");
  CreateController("Платформа.Компоненты.ПолучитьИнформациюОбОписанииКомпонента")->Execute(params.Get());
  EXPECT_FALSE(params->HasValue("АлиасСлоя"));

  params = MakeCom<TParamValues>();
  CreateController("Платформа.Разработка.ПолучитьИменаЗарегистрированныхКлассов")->Execute(params.Get());
  auto map = QueryAs<IStringKeyMap>(params->Get_Value("Карта").AsUnknown());
  ASSERT_TRUE(map) << "factories that cannot list their names on this database are left out";
  EXPECT_TRUE(map->ContainsKey("Платформа.Контроллеры.ВыполнитьМакрос"));
  EXPECT_TRUE(params->Get_Value("ИменаКлассов").AsUnknown()) << "the rows' script adapter";
}

TEST_F(DeveloperForms, TheStructureOfAnObjectLocksItsEventsAndFindsItsControllers) {
  auto object = MakeCom<TInspected>("Форма");
  object->ConnectController("Клик", MakeCom<TProbeController>("Платформа.Тест.ПоказатьОтчёт"));
  object->ConnectController("Закрытие", MakeCom<TProbeController>("Платформа.Тест.Закрыть"));
  bool seen = false;
  OnNextModal([&](QWidget& dialog) {
    seen = true;
    auto& form = dynamic_cast<TfControlsListForm&>(dialog);
    std::vector<std::string> messages;
    form.ShowMessage = [&](const std::string& text) { messages.push_back(text); };
    QTreeWidget& tree = form.Tree();
    EXPECT_EQ(form.StatusPanel(0), "Объектов: 1");
    EXPECT_EQ(form.StatusPanel(1), "Точек подключения: 2. Из них 0 заблокированно");
    EXPECT_EQ(form.StatusPanel(2), "Контроллеров: 2");
    form.ExpandAllButton().trigger();
    EXPECT_EQ(form.TreeColumnWidth(), 3 * 16 + 37) << "root, object and point rows expanded";

    QTreeWidgetItem* point = ItemWithText(tree, 1, "Клик");
    ASSERT_TRUE(point);
    DoubleClick(tree, *point);
    EXPECT_TRUE(object->FindDelegate("Клик")->Get_Disabled()) << "the live event is locked";
    EXPECT_TRUE(point->font(0).bold());
    EXPECT_EQ(form.StatusPanel(1), "Точек подключения: 2. Из них 1 заблокированно");
    form.PrepareRowsMenu();
    EXPECT_EQ(form.LockUnlockItem().text(), "Разблокировать событие");
    form.LockUnlockItem().trigger();
    EXPECT_FALSE(object->FindDelegate("Клик")->Get_Disabled());
    EXPECT_EQ(form.StatusPanel(1), "Точек подключения: 2. Из них 0 заблокированно");

    tree.setCurrentItem(tree.topLevelItem(0));
    form.LockUnlockItem().trigger();
    EXPECT_THAT(messages, ::testing::ElementsAre("Блокировать можно только события"));
    form.PrepareRowsMenu();
    EXPECT_FALSE(form.LockUnlockItem().isVisible());

    form.SearchEdit().setText("закры");  // the test keyboard types ASCII only
    form.SearchButton().trigger();
    ASSERT_TRUE(tree.currentItem());
    EXPECT_EQ(tree.currentItem()->text(1), "Закрытие");
    form.SearchButton().trigger();
    ASSERT_TRUE(tree.currentItem());
    EXPECT_EQ(tree.currentItem()->text(1), "Платформа.Тест.Закрыть") << "the next press finds the next row";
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
}

TEST_F(DeveloperForms, ThePropertiesOfAnObjectWithAFreedControlShowTheErrorAndTheProcessLives) {
  auto* control = new TControlProbe;
  const int32_t handle = control->ObjectHandle();
  delete control;
  auto inner = MakeCom<TInspected>("Внутренний");
  inner->properties = {{"Имя", 3, Variant("внутри")}};
  auto object = MakeCom<TInspected>("Проверяемый");
  object->properties = {{"Грид", 6, Variant(handle)},
                        {"Вложенный", 5, Variant(ComPtr<IUnknown>(static_cast<IObject*>(inner.Get())))},
                        {"Число", 2, Variant(5)}};
  bool seen = false;
  OnNextModal([&](QWidget& dialog) {
    seen = true;
    auto& form = dynamic_cast<TfPropView&>(dialog);
    QTreeWidget& tree = form.Tree();
    QTreeWidgetItem* top = tree.topLevelItem(0);
    EXPECT_EQ(top->text(0), "Корневой объект {Object} \"Проверяемый\"");
    QTreeWidgetItem* grid = top->child(0);
    EXPECT_EQ(grid->text(0), "Грид {Control} - ошибка при получении объекта!");
    EXPECT_EQ(grid->background(0).color(), QColor(255, 0, 0));
    DoubleClick(tree, *grid);
    EXPECT_FALSE(form.ControlMemo().isVisible()) << "a gone control shows nothing more";
    EXPECT_EQ(form.FullNameEdit().text(), "Объект.Грид");

    QTreeWidgetItem* nested = top->child(1);
    nested->setExpanded(true);
    ASSERT_EQ(nested->childCount(), 1);
    EXPECT_EQ(nested->child(0)->text(0), "Имя {String}: внутри");
    tree.setCurrentItem(nested->child(0));
    EXPECT_EQ(form.FullNameEdit().text(), "Вложенный.Имя");
    form.PrepareNodeMenu(nested);
    EXPECT_TRUE(form.ShowDataItem().isVisible());
    EXPECT_TRUE(form.HandlersItem().isVisible());

    QTest::mouseClick(&form.PropertiesBox(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree.topLevelItemCount() == 1 && tree.topLevelItem(0)->childCount() == 2; }))
        << "without plain properties the number goes";
    dialog.grab().save(Png("developer_property_view.png"));
    QTest::keyClick(&dialog, Qt::Key_Escape);
  }, nullptr, PropertiesLoaded);
  Run("Платформа.Интерфейсы.ПоказатьСвойстваОбъекта", "Объект", ComPtr<IUnknown>(static_cast<IObject*>(object.Get())));
  EXPECT_TRUE(seen);
}

TEST_F(DeveloperForms, TheClassBrowserShowsTheRegisteredNames) {
  bool seen = false;
  OnNextModal([&](QWidget& dialog) {
    seen = true;
    auto* tree = dialog.findChild<QTreeWidget*>("tree");
    auto* memo = dialog.findChild<QPlainTextEdit*>("memo");
    ASSERT_TRUE(tree && memo);
    QTreeWidgetItem* leaf = nullptr;
    for (QTreeWidgetItemIterator it(tree); *it && !leaf; ++it)
      if ((*it)->data(0, Qt::UserRole).toString() == "Платформа.Контроллеры.ВыполнитьМакрос") leaf = *it;
    ASSERT_TRUE(leaf);
    tree->setCurrentItem(leaf);
    EXPECT_TRUE(memo->toPlainText().startsWith("Name: Платформа.Контроллеры.ВыполнитьМакрос\n\nFactory: "))
        << memo->toPlainText().toStdString();
    QTest::keyClick(&dialog, Qt::Key_Escape);
  });
  CreateController("Платформа.Разработка.ПоказатьДеревоЗарегистрированныхКлассов")->Execute(MakeCom<TParamValues>().Get());
  EXPECT_TRUE(seen);
}
