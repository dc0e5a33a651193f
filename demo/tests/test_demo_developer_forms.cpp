// The journeys through «Сервис» to the developers' inspectors: the structure of the workplace's
// interface and the properties of the expense lines' grid, each opened from the menu, looked at
// and closed with Esc.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

#include "demo/tests/uDemoJourneyTest.h"
#include "devtools/qt/fControlsList.h"
#include "platform/controls/uControlView.h"
#include "platform/zelmar5/qt/uCoolGrid.h"

using namespace mv;

namespace {

// Looks the tree up by its Qt object name through all nested children. The result is null while no
// such tree exists, so callers test it before use.
QTreeWidget* TreeOf(QWidget& dialog, const char* name) { return dialog.findChild<QTreeWidget*>(name); }

// Takes the text of every label at any depth of the dialog, so a caller searches the whole list
// and does not rely on a label's position.
QStringList StatusLabels(QWidget& dialog) {
  QStringList texts;
  for (QLabel* label : dialog.findChildren<QLabel*>()) texts << label->text();
  return texts;
}

// The cast is to a reference, so a control that is not a TPanel throws std::bad_cast instead of
// giving an empty caption.
QString StatusCaption(TDemoWindow& window) {
  return dynamic_cast<TPanel&>(*window.Workplace().GetView("СтрокаСостояния").As<IViewControl>()->GetControl())
      .Caption();
}

void PressEscape(QWidget& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); }

}  // namespace

TEST_F(DemoJourney, TheInterfacesStructureOpensFromTheServiceMenu) {
  TDemoWindow window(*session_.manager, "tester", options_.database);
  Show(window);
  QAction* item = MenuItem(window.Window(), "С&ервис", "Структура интерфейса…");
  ASSERT_TRUE(item);
  // The expectations inside the handler count for nothing if no dialog appears; this flag, checked
  // after the trigger, makes that case fail.
  bool seen = false;
  // The handler is set before the menu item is triggered, since it has to be waiting when the
  // dialog opens. It captures the test's locals by reference.
  OnNextModal([&](QWidget& dialog) {
    seen = true;
    EXPECT_EQ(dialog.windowTitle(), "Структура интерфейса");
    auto& form = dynamic_cast<devtools::TfControlsListForm&>(dialog);
    TStaticSet& shown = form.Shown();
    ASSERT_EQ(form.Grid().GetActiveDataSet(), &shown) << "the structure layer's rows in the layer view";
    ASSERT_GT(shown.RecordCount(), 1) << "the workplace's objects under the root";
    // The checks depend on row order: the root comes first, marked by parent -1, and the row after
    // it must be its child.
    shown.First();
    EXPECT_EQ(shown.FieldByName("Значение").AsString(), "Список объектов интерфейса");
    EXPECT_EQ(shown.FieldByName("ParentID").AsInteger(), -1);
    shown.Next();
    // The parent's number is one less than the row's own: a row with ID_ 1 must have ParentID 0.
    EXPECT_EQ(shown.FieldByName("ParentID").AsInteger(), shown.FieldByName("ID_").AsInteger() - 1)
        << "an object of the workplace under the root";
    form.ExpandAllButton().trigger();
    // The labels are joined with a separator so that the text sought cannot be pieced together
    // from two neighbouring labels.
    EXPECT_THAT(StatusLabels(dialog).join("|").toStdString(), ::testing::HasSubstr("Точек подключения: "));
    SaveWithDialog(window.Window(), dialog, Png("journey_interface_structure.png"));
    PressEscape(dialog);
  });
  item->trigger();
  EXPECT_TRUE(seen);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(StatusCaption(window), "Структура интерфейса просмотрена");
}

TEST_F(DemoJourney, TheExpenseGridsPropertiesOpenFromTheServiceMenu) {
  TDemoWindow window(*session_.manager, "tester", options_.database);
  Show(window);
  QAction* item = MenuItem(window.Window(), "С&ервис", "Свойства сетки расходов…");
  ASSERT_TRUE(item);
  bool seen = false;
  OnNextModal([&](QWidget& dialog) {
    seen = true;
    EXPECT_EQ(dialog.windowTitle(), "Свойства объекта") << "loaded";
    QTreeWidget* tree = TreeOf(dialog, "PropTree");
    ASSERT_TRUE(tree);
    // The readiness condition passed below requires exactly one top-level item, so item 0 exists
    // here.
    QTreeWidgetItem* top = tree->topLevelItem(0);
    EXPECT_TRUE(top->text(0).startsWith("Корневой объект")) << top->text(0).toStdString();
    EXPECT_GT(top->childCount(), 0) << "the grid's properties";
    // Making a property current is what should put its full path into the edit read next; the path
    // begins at the root, hence the «Объект.» prefix.
    tree->setCurrentItem(top->child(0));
    auto* fullName = dialog.findChild<QLineEdit*>("edtSelFullName");
    ASSERT_TRUE(fullName);
    EXPECT_TRUE(fullName->text().startsWith("Объект.")) << fullName->text().toStdString();
    SaveWithDialog(window.Window(), dialog, Png("journey_grid_properties.png"));
    PressEscape(dialog);
  }, nullptr, [](QWidget& dialog) {  // the grid's properties load while the window pumps events
    QTreeWidget* tree = TreeOf(dialog, "PropTree");
    // The null test comes first because the tree may not be there yet; the title is compared as
    // well, so a filled tree alone is not enough.
    return tree && tree->topLevelItemCount() == 1 && dialog.windowTitle() == "Свойства объекта";
  });
  item->trigger();
  EXPECT_TRUE(seen);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(StatusCaption(window), "Свойства сетки расходов просмотрены");
}
