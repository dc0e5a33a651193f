// The journey through «Сервис» → «Связи слоя»: the links editor opens over the field descriptions
// of the expense layer, lists its links (the code's free link to the handbook of codes and the
// quarters' detail) with the fields of the current one, and leaves a PNG; «Отмена» closes it
// and nothing is written.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "demo/tests/uDemoJourneyTest.h"
#include "devtools/qt/fLayersLinkEditor.h"

using namespace mv;

TEST_F(DemoJourney, TheServiceMenuShowsTheLinksOfTheExpenseLayer) {
  TDemoWindow window(*session_.manager, "tester", options_.database);
  Show(window);
  const int64_t fieldsBefore = QueryValue(FbConnection::AttachDatabase({options_.database, "", ""}),
                                          "select count(*) from LayerFields where RecordIndex = 2").AsInt64();
  bool shown = false;
  OnNextModal([&](QWidget& dialog) {
    auto* editor = dynamic_cast<devtools::TfrmLayersLinkEditor*>(&dialog);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), "Редактор ссылок");
    const QStringList links = ColumnTexts(editor->cgLinks(), "LinkName");
    EXPECT_TRUE(links.contains("КБК")) << links.join(", ").toStdString();
    EXPECT_TRUE(links.contains("Кварталы")) << links.join(", ").toStdString();
    const QStringList kinds = ColumnTexts(editor->cgLinks(), "LinkType");
    EXPECT_TRUE(kinds.contains("Свободная ссылка")) << kinds.join(", ").toStdString();
    EXPECT_TRUE(kinds.contains("Детализация [элемент]")) << kinds.join(", ").toStdString();
    EXPECT_FALSE(ColumnTexts(editor->cgFields(), "TargetField").isEmpty()) << "the first link's fields";
    SaveWithDialog(window.Window(), dialog, Png("journey_layer_links.png"));
    shown = true;
    QAbstractButton* cancel = nullptr;
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
      if (button->text() == "Отмена") cancel = button;
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
  });
  QAction* item = MenuItem(window.Window(), "С&ервис", "Связи слоя…");
  ASSERT_TRUE(item);
  item->trigger();
  EXPECT_TRUE(shown);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the editor closed";
  EXPECT_EQ(QueryValue(FbConnection::AttachDatabase({options_.database, "", ""}),
                       "select count(*) from LayerFields where RecordIndex = 2").AsInt64(),
            fieldsBefore);
}
