// The lines' workflow in the window: the state buttons on the tool bar, the state column, and
// "Утвердить" pressed over two lines marked with Ctrl+click.

#include "demo/tests/uDemoJourneyTest.h"

#include "platform/controls/uToolBar.h"

namespace mv {
namespace {

// The tool bar button of the window named so, or nullptr.
TToolBarButton* StateButton(QWidget& window, const std::string& name) {
  for (QWidget* widget : window.findChildren<QWidget*>())
    if (auto* button = dynamic_cast<TToolBarButton*>(TControl::Of(widget)); button && button->Name() == name) return button;
  return nullptr;
}

TEST_F(DemoJourney, ApprovePressedOverTwoMarkedLinesMovesBoth) {
  TDemoWindow window(*session_.manager, "tester", options_.database);
  Show(window);
  TToolBarButton* approve = StateButton(window.Window(), "button1");
  ASSERT_NE(approve, nullptr) << "the first action's button is on the tool bar";
  EXPECT_EQ(approve->Hint().toStdString(), "утвердить строку");
  ASSERT_NE(StateButton(window.Window(), "buttonIncidents"), nullptr);
  ASSERT_NE(StateButton(window.Window(), "button2"), nullptr);
  TCoolGrid& lines = window.EditorGrid(kLinesEditor);
  ASSERT_GE(SectionOf(lines, "DocStateRef"), 0) << "the state column is shown";
  EXPECT_EQ(ColumnTexts(lines, "DocStateRef").value(0), "Проект");

  for (int row : {0, 1}) {
    const QModelIndex cell = lines.View()->model()->index(row, SectionOf(lines, "Сумма"));
    QTest::mouseClick(lines.View()->viewport(), Qt::LeftButton, Qt::ControlModifier, lines.View()->visualRect(cell).center());
  }
  ASSERT_EQ(lines.SelectionCount(), 2);
  QTest::mouseClick(approve->Widget(), Qt::LeftButton);
  QApplication::processEvents();
  const QStringList states = ColumnTexts(lines, "DocStateRef");
  EXPECT_EQ(states.value(0), "Утверждена");
  EXPECT_EQ(states.value(1), "Утверждена");
  EXPECT_EQ(states.value(2), "Проект") << "an unmarked line stays";
  EXPECT_TRUE(window.SaveScreenshot(Png("journey_state_buttons.png")));
}

}  // namespace
}  // namespace mv
