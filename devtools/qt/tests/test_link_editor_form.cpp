// The links editor's window as the designer opens it: the registered controller, given a layer's
// alias, shows the links of that layer's field descriptions; keys typed into the window act on
// them, OK writes them and the controller commits them, Cancel writes nothing.

#include <gmock/gmock.h>

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QColor>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <functional>

#include "devtools/designer/tests/uLinksFixture.h"
#include "devtools/qt/fLayersLinkEditor.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/host/uDialogService.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/qt/uCoolGrid.h"

using namespace mv;

namespace {

// EditLinks drives the window through the registered controller, Click presses its buttons by
// object name, and Text reads the database, so the tests compare what was stored with what was
// only changed in the window's model.
class LinkEditorForm : public mv::testing::LinksWorkplaceTest {
 protected:
  // Runs the designer's controller on "Тест.Документ"; `act` works the window once it shows.
  void EditLinks(std::function<void(devtools::TfrmLayersLinkEditor&)> act) {
    bool shown = false;
    // Queued before Execute, which blocks in the modal window; the closure then runs in that
    // window's event loop and closes it if `act` left it open.
    QTimer::singleShot(10, [&] {
      auto* form = dynamic_cast<devtools::TfrmLayersLinkEditor*>(QApplication::activeModalWidget());
      ASSERT_NE(form, nullptr);
      shown = true;
      act(*form);
      if (form->isVisible()) form->reject();
    });
    auto params = MakeCom<TParamValues>();
    params->Set_AsString("АлиасСлоя", "Тест.Документ");
    CreateController("Платформа.Слои.Интерфейс.РедакторСсылок")->Execute(params.Get());
    EXPECT_TRUE(shown);
  }
  static void Click(QWidget& form, const char* name) {
    auto* button = form.findChild<QAbstractButton*>(name);
    ASSERT_NE(button, nullptr) << name;
    QTest::mouseClick(button, Qt::LeftButton);
  }
  // Queries the connection directly instead of the editor's model, so an edit that was never saved
  // does not show up here.
  std::string Text(const std::string& sql) { return QueryValue(db_.Connection(), sql).AsString(); }
};

// Deletes the key field of a link, lets the shortcut add it again, and saves.
TEST_F(LinkEditorForm, CtrlAltKAddsTheLinkedKeyAndOKSavesIt) {
  EditLinks([&](devtools::TfrmLayersLinkEditor& form) {
    EXPECT_EQ(form.windowTitle(), "Редактор ссылок");
    TLinkEditorModel& model = form.Model();
    // The link is made current before its key field is looked up and before the shortcut is sent.
    ASSERT_TRUE(model.Links().Locate("LinkName", Variant("Справочник")));
    ASSERT_TRUE(model.Fields().Locate("TargetField", Variant("СправочникКод")));
    // Without this the link would still have its key field and the shortcut nothing to add.
    model.Fields().Delete();
    QTest::keyClick(form.cgFields().View(), Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(model.Fields().Locate("TargetField", Variant("Код"))) << "the linked layer's natural key";
    // The new key field's row is marked as inserted; the filter item's row is not marked.
    QAbstractItemModel& cells = *form.cgFields().View()->model();
    QStringList backgrounds;
    for (int row = 0; row < cells.rowCount(); ++row)
      backgrounds << cells.data(cells.index(row, 1), Qt::DisplayRole).toString() + "=" +
                         cells.data(cells.index(row, 1), Qt::BackgroundRole).value<QColor>().name();
    // An invalid QColor also answers "#000000" as its name, so for "Сумма" this value means that
    // the model gives no background, not that the row is black.
    EXPECT_EQ(backgrounds.join(" ").toStdString(), "Сумма=#000000 Код=#7feb89");
    Click(form, "btOK");
    EXPECT_FALSE(form.isVisible());
  });
  // The field deleted in the window is gone from the table, which shows that OK saved deletions as
  // well as the added row.
  EXPECT_EQ(Text("select count(*) from LayerFields where ID = 504"), "0");
  // Joining both columns checks them in one query; in SQL the result is Null if either is Null, so
  // a half-filled link fails too.
  EXPECT_EQ(Text("select LinkedField || '/' || LinkedName from LayerFields where RecordIndex = 500 and FieldName = 'Код'"),
            "503/Код");
}

// Post puts the new name into the editor's model only; the row in the table must keep the old one
// once the window is cancelled.
TEST_F(LinkEditorForm, CancelWritesNothing) {
  EditLinks([&](devtools::TfrmLayersLinkEditor& form) {
    TLinkEditorModel& model = form.Model();
    ASSERT_TRUE(model.Links().Locate("LinkName", Variant("Свободная")));
    model.Links().Edit();
    model.Links().FieldByName("LinkName").SetAsString("Другая");
    model.Links().Post();
    Click(form, "btCancel");
  });
  EXPECT_EQ(Text("select FieldName from LayerFields where ID = 505"), "Свободная");
}

// The controller throws before any window opens, so no timer is set up to work one.
TEST_F(LinkEditorForm, AnUnknownAliasIsRefused) {
  auto params = MakeCom<TParamValues>();
  params->Set_AsString("АлиасСлоя", "Нет.Такого");
  try {
    CreateController("Платформа.Слои.Интерфейс.РедакторСсылок")->Execute(params.Get());
    FAIL() << "no such layer";
  } catch (const std::exception& e) {
    // Compares only a part of the text, which leaves room for whatever the exception puts around
    // the message.
    EXPECT_THAT(e.what(), ::testing::HasSubstr("TLayersLinkEditor: Не удалось найти слой с алиасом Нет.Такого"));
  }
}

}  // namespace
