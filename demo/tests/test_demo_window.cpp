// The workplace window over a demo database made for the test (db/schema.sql and db/demo.sql),
// offscreen at 1280x800: the host frame merging the wafer's menu "Слои" into the interface's main
// menu and the record count into its status line (one menu bar, one status line), the wafer showing the declared workplace interface (its main menu and caption band
// across the top, the tool bar and the components panel from metadata under them, the navigator at
// the left of the expense document, the status line at the bottom); the menus' items reach the
// wafer and the window's controllers; the document from metadata shows the lines and the current
// line's quarters and saves what is typed into either; and its screenshot is a picture, not a
// blank.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QImage>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <tuple>

#include "com/qt/uViewWaferForm.h"
#include "demo/uDemoHostFrame.h"
#include "demo/uDemoLimitsPanel.h"
#include "demo/uDemoOlderPanel.h"
#include "demo/uDemoController.h"
#include "demo/uDemoWindow.h"
#include "demo/tests/uDemoSessionTest.h"
#include "demo/uDemoWorkplace.h"
#include "params/newer/qt/uConstraintParamsScreen.h"
#include "params/newer/uConstraintParamsItf.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "sync/uSynchronizationManager.h"
#include "platform/zelmar5/qt/uParamsObjectInspector.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "platform/zelmar5/qt/uGridToolButton.h"
#include "platform/controls/uControlView.h"
#include "platform/controls/uPanel.h"
#include "platform/controls/uStdControls.h"
#include "platform/controls/uToolBar.h"
#include "engine/components/uObjectPaths.h"
#include "engine/components/uProjectUtils.h"
#include "ui/framework/uUserInterface.h"
#include "com/uMarvestaStartup.h"
#include "ui/framework/wizards/uMasterDlg.h"
#include "ui/layer/adapters/uParamsObjectInspectorEx.h"
#include "ui/layer/forms/uLayerHandbookForm.h"

using namespace mv;

namespace {

// The body is empty: session_, options_ and folder_ come from DemoSessionTest, and the subclass
// gives the tests below a suite name of their own. Tests that edit data roll it back or read the
// stored value on a second connection, so a new test that leaves pending changes should end the
// same way.
class DemoWindow : public DemoSessionTest {};

// The menu of the window's menu bar captioned `caption`.
QMenu* TopMenu(TDemoWindow& window, const QString& caption) {
  // The caption is compared as stored, mnemonic ampersand included, so callers pass "&Файл" and
  // not "Файл". The result points into the live menu bar, so look it up again after anything that
  // merges the menus anew.
  for (QAction* action : window.Frame().MenuBar().actions())
    if (action->text() == caption) return action->menu();
  return nullptr;
}

// Reads the captions from the frame's own status panels, in their order. Tests that look at
// messages such as "Отбор не применён" read the caption of the interface's "СтрокаСостояния" view
// instead; the two are different panels.
QStringList StatusTexts(TDemoWindow& window) {
  QStringList status;
  for (TPanel* panel : window.Frame().StatusPanels()) status << panel->Caption();
  return status;
}

}  // namespace

TEST_F(DemoWindow, TheHostFrameShowsTheWaferWithTheLayersMenuAndTheRecordCount) {
  TDemoWindow window(*session_.manager, "tester", options_.database);
  window.Window().show();
  // The geometry compared below is settled by the show, resize and layout events, so they have to
  // be delivered before the first BoundsOf.
  QApplication::processEvents();
  EXPECT_EQ(window.Window().size(), QSize(1280, 800));
  QWidget* wafer = window.Wafer().Form().Widget();
  EXPECT_EQ(wafer->objectName(), QString("axViewWafer"));
  EXPECT_TRUE(window.Frame().Client().isAncestorOf(wafer));

  QStringList menus;
  for (QAction* action : window.Frame().MenuBar().actions()) menus << action->text();
  // Compared as a whole list, so the order counts too: the interface's six menus first and the
  // wafer's "Слои" seventh. A menu merged twice would fail here as well.
  EXPECT_EQ(menus, (QStringList{"&Файл", "&Вид", "Сп&равочники", "С&ервис", "&Поправки", "&Справка", "Слои"}))
      << "the wafer's menu merged into the interface's main menu";
  int menuBars = 0;
  // Counts visible bars, each true adding 1. A bar that exists but is hidden, as may be left by a
  // merge, does not count against the window.
  for (QMenuBar* bar : window.Window().findChildren<QMenuBar*>()) menuBars += bar->isVisible();
  EXPECT_EQ(menuBars, 1);
  EXPECT_TRUE(window.Window().findChildren<QStatusBar*>().isEmpty()) << "the status line is the interface's";
  // The expected text is built from the model's own count, so the test keeps working when the demo
  // data gains or loses lines.
  const int records = static_cast<int>(window.Lines().GetData()->RecordCount());
  EXPECT_GT(records, 0);
  EXPECT_EQ(StatusTexts(window), QStringList{"Записей: " + QString::number(records)});
  ASSERT_EQ(window.Frame().StatusPanels().size(), 1u);
  const QWidget* count = window.Frame().StatusPanels().front()->Widget();
  // The panel's corner is mapped to the window's coordinates because its own geometry is relative
  // to its parent, while BoundsOf is compared in window coordinates throughout this test.
  EXPECT_TRUE(window.BoundsOf("СтрокаСостояния").contains(QRect(count->mapTo(&window.Window(), QPoint(0, 0)), count->size())))
      << "the record count sits in the status line";

  const QRect menu = window.BoundsOf("ГлавноеМеню"), caption = window.BoundsOf("Заголовок");
  const QRect navigator = window.BoundsOf("Навигатор"), content = window.BoundsOf("РедакторТаблицы");
  const QRect line = window.BoundsOf("СтрокаСостояния");
  // QRect::bottom() is top + height - 1, the last row inside the rectangle, hence the + 1 for
  // bands that touch. A menu at top 0 with height 24 has bottom 23, and the caption band must
  // start at 24.
  EXPECT_EQ(caption.top(), menu.bottom() + 1) << "the caption band under the interface's own menu";
  const QRect tools = window.BoundsOf("ПанельИнструментов"), panel = window.BoundsOf("ПанельКомпонентов");
  EXPECT_EQ(tools.top(), caption.bottom() + 1) << "the tool bar under the caption band";
  EXPECT_EQ(panel.top(), tools.bottom() + 1) << "the components panel under the tool bar";
  EXPECT_LE(panel.bottom(), navigator.top());
  EXPECT_LT(navigator.right(), content.left()) << "the navigator left of the content";
  EXPECT_GT(line.top(), content.bottom()) << "the status line at the bottom";
  EXPECT_TRUE(wafer->geometry().contains(wafer->mapFromGlobal(window.Window().mapToGlobal(content.center()))));
  auto* band = dynamic_cast<TPanel*>(window.Workplace().GetView("Заголовок").As<IViewControl>()->GetControl());
  ASSERT_TRUE(band);
  EXPECT_EQ(band->Widget()->palette().color(QPalette::Window), QColor(0x1f, 0x3a, 0x5f)) << "from the style sheet";
}

// A workplace interface the wafer cannot build stops the window with the wafer's own message
// after the missing interface, not the bare "Нет интерфейса ...".
TEST_F(DemoWindow, AnInterfaceTheWaferCannotBuildStopsTheWindowWithTheWafersMessage) {
  ComPtr<IQueryManager> queries = session_.manager->GetQueryManager();
  // The row is changed before the window is made because the interface is read while the
  // TDemoWindow constructor runs. No view has the ID 77, and the expected message quotes that
  // number back.
  queries->Execute("update DEMO_INTERFACES set VIEW_ID = 77 where ITEM_ID = 9701", {});
  // The starting text stands for "nothing was thrown": if the constructor succeeds, the comparison
  // at the end fails and shows "no error" instead of passing unnoticed.
  std::string message = "no error";
  try {
    TDemoWindow window(*session_.manager, "tester", options_.database);
  } catch (const EBaseException& e) {
    message = e.what();
  }
  // The declaration is put back before the message is compared, so a wrong message leaves the
  // interface's row whole all the same.
  queries->Execute("update DEMO_INTERFACES set VIEW_ID = 9501 where ITEM_ID = 9701", {});
  EXPECT_EQ(message,
            "Нет интерфейса Бюджет.ИнтерфейсРабочегоМеста. Ошибка инициализации интерфейса: Представление с ИД 77 "
            "интерфейса \"Бюджет.ИнтерфейсРабочегоМеста\" не найдено");
}

TEST_F(DemoWindow, AClickOnTheMergedMenuReachesTheWafer) {
  TDemoWindow window(*session_.manager, "tester", options_.database);
  QMenu* layers = TopMenu(window, "Слои");
  ASSERT_TRUE(layers);
  // The action is searched by caption, not by position, so other items of the wafer's menu can be
  // added or moved without touching this test.
  QAction* hide = nullptr;
  for (QAction* action : layers->actions())
    if (action->text() == "Скрыть прогресс сохранения") hide = action;
  ASSERT_TRUE(hide);
  EXPECT_FALSE(hide->isChecked());
  // trigger() runs the connected handlers at once, without opening the menu. The click has to
  // travel from the frame's action to the wafer's own item, whose checked flag is read next.
  hide->trigger();
  EXPECT_TRUE(window.Wafer().Wafer().LayersMenuItem("Скрыть прогресс сохранения")->checked);
  // The click makes the frame merge the menu again, so the menu and its action are fetched afresh;
  // the pointers taken before the click may no longer belong to what the bar shows.
  QMenu* remerged = TopMenu(window, "Слои");
  ASSERT_TRUE(remerged);
  QAction* again = nullptr;
  for (QAction* action : remerged->actions())
    if (action->text() == "Скрыть прогресс сохранения") again = action;
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->isChecked()) << "the menu merged again";
  // Merging a second time must replace the wafer's menu and not append another one: 6 + 1 stays 7.
  EXPECT_EQ(window.Frame().MenuBar().actions().size(), 7) << "the interface's six menus and the wafer's one";
  window.Wafer().Wafer().LayersMenuItem("Скрыть прогресс сохранения")->onClick();  // the user's setting back
}

// The captions of the buttons on a tool bar of the workplace, in the order they stand, and
// whether each shows a picture of the bar's list.
std::vector<std::pair<std::string, bool>> BarButtons(TDemoWindow& window, const char* bar) {
  std::vector<std::pair<std::string, bool>> buttons;
  // A view whose control is not a TToolBar gives an empty list, so the caller's comparison fails
  // with a readable difference.
  auto* control = dynamic_cast<TToolBar*>(window.Workplace().GetView(bar).As<IViewControl>()->GetControl());
  if (!control) return buttons;
  // Children that are not tool bar buttons are skipped. A button counts as having a picture when
  // the bar has an image list and the index lies within it: with 12 images, index 11 gives true,
  // while 12 and -1 give false.
  for (TControl* child : control->Controls())
    if (auto* button = dynamic_cast<TToolBarButton*>(child))
      buttons.emplace_back(button->Caption().toStdString(),
                           control->Images() && button->ImageIndex() >= 0 && button->ImageIndex() < control->Images()->Count());
  return buttons;
}

TEST_F(DemoWindow, TheInterfacePutsTheToolBarAndTheComponentsPanelFromMetadataOnTheWindow) {
  TDemoWindow window(*session_.manager, "tester", options_.database);
  using Buttons = std::vector<std::pair<std::string, bool>>;
  // Caption and picture flag are compared pair by pair in order, so a button that moves, loses its
  // picture or disappears fails the whole list. Adding an item to the metadata of this bar means
  // adding a pair here.
  EXPECT_EQ(BarButtons(window, "ПанельИнструментов"),
            (Buttons{{"Создать", true}, {"Открыть", true}, {"Сохранить", true}, {"Обновить", true}, {"Фильтр", true},
                     {"Печать", true}, {"", false}, {"", false}, {"", false}, {"", true}, {"", true}}))
      << "the buttons of \"Бюджет.Главная\" in \"Индекс\" order, with the shared button pictures; then the lines' "
         "workflow: the history group (its picture is not in the demo's lists) and the two actions with theirs";
  EXPECT_EQ(BarButtons(window, "ПанельКомпонентов"),
            (Buttons{{"Копировать", true}, {"Вставить", true}, {"", false}, {"Итоги", true}, {"Контроль", true}, {"", false}}))
      << "the group \"Бюджет.Инструменты\": two panels, each closed by a separator";
}

TEST_F(DemoWindow, TheMainMenuComesFromMetadataAndItsItemsRunTheWindowsControllers) {
  TDemoWindow window(*session_.manager, "tester", options_.database);
  auto* bar = qobject_cast<QMenuBar*>(window.Workplace().GetView("ГлавноеМеню").As<IViewControl>()->GetControl()->Widget());
  ASSERT_TRUE(bar);
  QStringList captions;
  for (QAction* action : bar->actions()) captions << action->text();
  // mid(0, 6) leaves out whatever stands after the interface's own menus, which is where the
  // wafer's "Слои" is merged.
  EXPECT_EQ(captions.mid(0, 6), (QStringList{"&Файл", "&Вид", "Сп&равочники", "С&ервис", "&Поправки", "&Справка"}));
  // The window has to be visible for the last check to mean anything: a window that was not shown
  // would be invisible whether or not "Выход" worked.
  window.Window().show();
  QMenu* help = TopMenu(window, "&Справка");
  ASSERT_TRUE(help);
  // The first item of the help menu writes to the status line. Reading that caption shows that the
  // item from metadata reached a controller of the window.
  help->actions().at(0)->trigger();
  EXPECT_TRUE(dynamic_cast<TPanel*>(window.Workplace().GetView("СтрокаСостояния").As<IViewControl>()->GetControl())
                  ->Caption()
                  .startsWith("Marvesta"));
  QStringList fileItems;
  for (QAction* action : TopMenu(window, "&Файл")->actions()) fileItems << action->text();
  EXPECT_EQ(fileItems, (QStringList{"Сохранить изменения", "Экспорт справочника…", "Импорт из папки…",
                                    "Копировать справочник в буфер", "Вставить документы из буфера",
                                    "Вставить с сопоставлением", "Выход"}));
  // Index 6 is the seventh and last item. The list compared just above fixes that position, so a
  // new item in this menu changes both places.
  TopMenu(window, "&Файл")->actions().at(6)->trigger();  // "Выход"
  EXPECT_FALSE(window.Window().isVisible());
}

// «Файл → Копировать справочник в буфер» puts the codes handbook on the clipboard as a document
// set; «Вставить документы из буфера» reads it into the handbook opened for it, saving nothing:
// the stored handbook is the same after the round trip.
TEST_F(DemoWindow, TheHandbookGoesToTheClipboardAndIsPastedBackUnchanged) {
  // Each call opens a layer of its own, so it reports what is stored and not what the window's
  // handbook holds in memory. The rows become "code name" strings and are sorted, which makes the
  // comparison independent of the order in which records arrive.
  auto storedCodes = [&] {
    std::vector<std::string> rows;
    ComPtr<ILayer> codes = session_.manager->CreateLayer(Variant("Справочник.КБК"));
    codes->Open(nullptr, false);
    TStaticSet& data = *codes->GetData();
    for (data.First(); !data.Eof(); data.Next())
      rows.push_back(data.FieldByName("Код").AsString() + " " + data.FieldByName("Наименование").AsString());
    std::sort(rows.begin(), rows.end());
    return rows;
  };
  const std::vector<std::string> before = storedCodes();
  ASSERT_FALSE(before.empty());
  TDemoWindow window(*session_.manager, "tester", options_.database);
  window.Window().show();
  QApplication::processEvents();
  // Emptied first so that the text examined below can only have come from the copy item, not from
  // something an earlier test left on the clipboard.
  QApplication::clipboard()->clear();
  // Looks the item up on each call. The null result is cast to QAction* because both return
  // statements of a lambda without a declared type must deduce the same type.
  auto item = [&](const QString& caption) {
    for (QAction* action : TopMenu(window, "&Файл")->actions())
      if (action->text() == caption) return action;
    return static_cast<QAction*>(nullptr);
  };
  ASSERT_TRUE(item("Копировать справочник в буфер"));
  item("Копировать справочник в буфер")->trigger();
  auto* status = dynamic_cast<TPanel*>(window.Workplace().GetView("СтрокаСостояния").As<IViewControl>()->GetControl());
  EXPECT_EQ(status->Caption(), "Справочник кодов скопирован в буфер");
  const QString copied = QApplication::clipboard()->text();
  EXPECT_TRUE(copied.contains("<Документы>")) << copied.left(200).toStdString();
  // Cuts the name out of the first "code name" row by taking what follows the first space: "0102
  // Имя" gives "Имя". A code containing a space would break this.
  EXPECT_TRUE(copied.contains(QString::fromStdString(before.front().substr(before.front().find(' ') + 1))));

  item("Вставить документы из буфера")->trigger();
  EXPECT_EQ(status->Caption(), "Документы вставлены из буфера");
  // A fresh read of the storage after the paste. It would differ if the paste had saved a changed
  // record, or an extra one.
  EXPECT_EQ(storedCodes(), before);
}

// The FTP exchange's names resolve in the demo; without a settings row (the server is site data)
// the upload and the download return quietly and the save says what is missing.
TEST_F(DemoWindow, TheFtpExchangeWithoutSettingsIsQuietButTheSaveSaysWhy) {
  // Creating each controller by name proves the registration alone; nothing is executed in this
  // loop.
  for (const char* name : {"Платформа.Синхронизация.ЭкспортИмпорт.СохранитьДокументНаСерверЧерезFTP",
                           "Платформа.Синхронизация.ЭкспортИмпорт.ЗакачатьФайлНаСерверЧерезFTP",
                           "Платформа.Синхронизация.ЭкспортИмпорт.СкачатьФайлFTPСервера",
                           "Платформа.Интерфейсы.РедакторДокументов.ПолучитьИменаФайловДляИмпортаFTP"})
    EXPECT_TRUE(CreateController(name)) << name;
  // One set of parameters, empty at first, serves all three runs. After the upload and the
  // download it must still hold neither "Результат" nor "Статус", which is how a quiet return is
  // told from a reported outcome.
  auto params = MakeCom<TParamValues>();
  EXPECT_NO_THROW(CreateController("Платформа.Синхронизация.ЭкспортИмпорт.ЗакачатьФайлНаСерверЧерезFTP")->Execute(params.Get()));
  EXPECT_NO_THROW(CreateController("Платформа.Синхронизация.ЭкспортИмпорт.СкачатьФайлFTPСервера")->Execute(params.Get()));
  EXPECT_FALSE(params->HasValue("Результат"));
  EXPECT_FALSE(params->HasValue("Статус"));
  // The save gets a small parsed document as its input, so that the exception expected below
  // concerns the settings and not an absent "ХМЛДокумент".
  auto document = MakeCom<TExchangeDocument>();
  document->Document() = TXmlDocument::LoadFromText("<Коллекция Класс=\"Справочник.КБК\"/>", "тест");
  params->Set_Value("ХМЛДокумент", Variant(ComPtr<IExchangeDocument>(document)));
  try {
    // If Execute returns, the next line records a failure; ADD_FAILURE does not throw by default,
    // so the catch below does not take it for the expected error.
    CreateController("Платформа.Синхронизация.ЭкспортИмпорт.СохранитьДокументНаСерверЧерезFTP")->Execute(params.Get());
    ADD_FAILURE() << "the save went through without settings";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Не заданы настройки FTP-сервера ZoruduzeDIV");
  }
}

TEST_F(DemoWindow, TheOlderPanelUnderTheNavigatorOpensTheExpenseLayerFiltered) {
  TDemoWindow window(*session_.manager, "tester", options_.database);
  window.Window().show();
  QApplication::processEvents();
  TDemoOlderPanel& panel = window.OlderPanel();
  auto* inspector = dynamic_cast<TParamsObjectInspector*>(QueryAs<IViewControl>(&panel.View())->GetControl());
  ASSERT_TRUE(inspector);
  std::vector<std::string> tabs;
  for (int i = 0; i < inspector->RowCount(); ++i) tabs.push_back(inspector->Row(i).Tab());
  // RowCount and Row(i) give the lines in display order, so this fixes both the set of parameters
  // and the place of each comparison child right after its parameter.
  EXPECT_EQ(tabs, (std::vector<std::string>{"$Layer.Год", "$Layer.Год.Ограничение", "$Layer.КБК",
                                            "$Layer.КБК.Ограничение"}));
  EXPECT_TRUE(window.BoundsOf("Навигатор").contains(
      QRect(inspector->Widget()->mapTo(&window.Window(), QPoint(0, 0)), inspector->Widget()->size())))
      << "the panel sits in the navigator";

  // The unfiltered layer gives the upper bound. The filtered one must have more than 0 rows, or
  // the loop over the years would pass without checking anything, and fewer than all, or the
  // filter would have removed nothing.
  ComPtr<ILayer> all = session_.manager->CreateLayer(Variant(kExpensesAlias));
  all->Open(nullptr, true);
  ComPtr<ILayer> filtered = panel.OpenExpenses();
  TStaticSet& rows = *filtered->GetData();
  EXPECT_GT(rows.RecordCount(), 0);
  EXPECT_LT(rows.RecordCount(), all->GetData()->RecordCount());
  for (rows.First(); !rows.Eof(); rows.Next()) EXPECT_EQ(rows.FieldByName("Год").AsInteger(), 2026);
}

TEST_F(DemoWindow, TheOlderPanelPaintsTheYearItsModelHolds) {
  TDemoWindow window(*session_.manager, "tester", options_.database);
  window.Window().show();
  QApplication::processEvents();
  auto* inspector =
      dynamic_cast<TParamsObjectInspector*>(QueryAs<IViewControl>(&window.OlderPanel().View())->GetControl());
  ASSERT_TRUE(inspector);
  // Lines are addressed by the parameter's path, the same text that Tab() returns, so the lookup
  // does not depend on the line's position.
  TParamsProperty* year = inspector->FindRow("$Layer.Год");
  ASSERT_TRUE(year);
  // The text the value column's delegate paints.
  QTreeWidget* tree = inspector->Tree();
  // Column 1 of the tree holds the value. The model's data is passed through the delegate's
  // displayText, which is what gets painted, so a year that is right in the model but formatted
  // wrongly is still caught.
  const QModelIndex shown = tree->indexFromItem(year->Item(), 1);
  auto* delegate = qobject_cast<QStyledItemDelegate*>(tree->itemDelegateForIndex(shown));
  ASSERT_TRUE(delegate);
  EXPECT_EQ(delegate->displayText(shown.data(Qt::DisplayRole), QLocale()).toStdString(), "2026");
}

TEST_F(DemoWindow, TheScreenshotIsA1280By800Picture) {
  TDemoWindow window(*session_.manager, "tester", options_.database);
  const QString file = QString::fromStdString((folder_ / "window.png").string());
  ASSERT_TRUE(window.SaveScreenshot(file));
  QImage image(file);
  // An image that failed to load has size 0 by 0, so this also covers an unreadable file. It is an
  // ASSERT because the pixel reads below need coordinates inside the picture.
  ASSERT_EQ(image.size(), QSize(1280, 800));
  std::set<QRgb> colours;
  // Every eighth pixel in both directions is enough to tell a drawn window from a blank one: 160 ×
  // 100 = 16 000 samples instead of about a million.
  for (int y = 0; y < image.height(); y += 8)
    for (int x = 0; x < image.width(); x += 8) colours.insert(image.pixel(x, y));
  EXPECT_GT(colours.size(), 4u) << "caption, navigator, content and text are drawn";
  EXPECT_NE(image.pixel(10, 10), image.pixel(640, 400)) << "the caption band differs from the content";
}

namespace {

QStringList Titles(TCoolGrid& grid) {
  QStringList titles;
  QAbstractItemModel* model = grid.View()->model();
  for (int section = 0; section < model->columnCount(); ++section)
    titles << model->headerData(section, Qt::Horizontal).toString();
  return titles;
}

// Maps a field name to its present section, or -1 when the grid has no such column; tests use the
// -1 to prove that a field is hidden. Going through the name keeps the tests independent of the
// column order.
int SectionOf(TCoolGrid& grid, const std::string& fieldName) {
  QAbstractItemModel* model = grid.View()->model();
  for (int section = 0; section < model->columnCount(); ++section)
    if (grid.ColumnAtSection(section)->FieldName() == fieldName) return section;
  return -1;
}

// Types `text` into the cell of `grid`'s current row under the field, and ends the edit with Enter.
void TypeInto(TCoolGrid& grid, const std::string& fieldName, const QString& text) {
  QTableView* view = grid.View();
  // The edit goes into the row that is current when the helper is called, or into row 0 when there
  // is none. To type into a particular line, set the current index first, as the callers that need
  // an open year do.
  const QModelIndex cell = view->model()->index(view->currentIndex().isValid() ? view->currentIndex().row() : 0,
                                                SectionOf(grid, fieldName));
  view->setFocus();
  view->setCurrentIndex(cell);
  view->edit(cell);
  QWidget* editor = view->indexWidget(cell);
  // A failed ASSERT leaves this helper but not the test that called it, so the caller goes on to
  // its own checks with nothing typed. A locked cell would end up here, since no editor opens for
  // it.
  ASSERT_NE(editor, nullptr) << "an in-place editor is open";
  // The old text is selected so that typing replaces it; without this the new digits would be
  // added to the amount already in the editor.
  QTest::keySequence(editor, QKeySequence::SelectAll);
  QTest::keyClicks(editor, text);
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();  // the view commits the editor's text after the key
}

// The amount the totals row under the lines' grid shows, and the sum of the lines' amounts.
double ShownTotal(TCoolGrid& lines) {
  const std::vector<TFixedRow>& rows = lines.ColumnByFieldName("Сумма")->fixedRows;
  // The lines' grid is expected to have exactly one totals row. Any other number gives -1, which
  // fails the comparison with the sum instead of reading a row that is not there.
  if (rows.size() != 1) return -1;
  QString text = QString::fromStdString(rows[0].text);
  text.remove(QRegularExpression("[\\s\\x{00A0}]")).replace(',', '.');
  return text.toDouble();
}

double SumOfAmounts(ILayer& lines) {
  TStaticSet& data = *lines.GetData();
  double sum = 0;
  // Each record's buffer is read directly through the field's sector, without First and Next, so
  // summing does not move the current record that the grid and the detail follow.
  for (RecBuf row : data.RecordBuffers()) sum += data.FieldByName("Сумма").Sector().AsFloat(row);
  return sum;
}

// The row of the lines' grid showing the first line of `year`; -1 when none does.
int RowOfYear(TCoolGrid& grid, int year) {
  QAbstractItemModel* model = grid.View()->model();
  // Returns a row of the view, not a record number, so it suits model()->index directly. The first
  // match wins, and the result holds until the rows are filtered, pasted into or reordered.
  for (int row = 0; row < model->rowCount(); ++row)
    if (model->data(model->index(row, SectionOf(grid, "Год"))).toInt() == year) return row;
  return -1;
}

QString MayClose(TDemoWindow& window) {
  Variant answer;
  // Asks the wafer the question it is asked before closing. The reply comes back in the last
  // argument, and its text is returned for the test to compare.
  window.Wafer().Wafer().ExecAction(kMayCloseAction, Variant(), answer);
  return QString::fromStdString(answer.AsString());
}

}  // namespace

TEST_F(DemoWindow, TheDocumentFromMetadataShowsTheLinesAndTheCurrentLinesQuartersUnderTheDetailTab) {
  TDemoWindow window(*session_.manager, "tester", options_.database);
  TCoolGrid& lines = window.EditorGrid("РедакторТаблицы");
  const QStringList titles = Titles(lines);
  // A title may carry the "⚷ " mark in front of it, so each caption is accepted with or without
  // the mark.
  for (const char* title : {"Код БК", "Наименование", "Год", "Вид расходов", "Сумма, руб."})
    EXPECT_TRUE(titles.contains(QString::fromUtf8(title)) || titles.contains("⚷ " + QString::fromUtf8(title)))
        << title << " in " << titles.join("|").toStdString();
  EXPECT_EQ(SectionOf(lines, "ID"), -1) << "the description hides it, in " << titles.join("|").toStdString();
  QAbstractItemModel* rows = lines.View()->model();
  ASSERT_GT(rows->rowCount(), 0);
  // The same data set object, not an equal copy: this is why later tests can edit in the grid and
  // read the result from window.Lines().
  EXPECT_EQ(lines.GetActiveDataSet(), window.Lines().GetData()) << "the grid shows the interface's model";
  EXPECT_FALSE(rows->data(rows->index(0, SectionOf(lines, "НаименованиеКБК"))).toString().isEmpty())
      << "the code's name read from the handbook";
  EXPECT_EQ(window.DetailTabs().TabTexts(), QStringList{"Кварталы"});
  TCoolGrid& quarters = window.EditorGrid("РедакторДетали");
  // Two rows are tried because the first could be right merely from the initial load. Moving to
  // the second proves that the detail follows the current line, and the data set is fetched again
  // on each pass because the detail's may change with the line.
  for (int row : {0, 1}) {
    lines.View()->setCurrentIndex(rows->index(row, 0));
    QApplication::processEvents();
    ASSERT_NE(quarters.GetActiveDataSet(), nullptr) << "row " << row;
    EXPECT_EQ(quarters.View()->model()->rowCount(), 4) << "the line's four quarters";
    // The quarter's "Расход" refers to its line by ID, so equality shows that these are the
    // quarters of the current line and not just some four rows.
    EXPECT_EQ(quarters.GetActiveDataSet()->FieldByName("Расход").AsInteger(),
              window.Lines().GetData()->FieldByName("ID").AsInteger());
  }
  EXPECT_TRUE(window.DetailTabs().Widget()->isAncestorOf(quarters.Widget())) << "the detail's editor lies on its tab";
  for (const char* hidden : {"ID", "Расход"})
    EXPECT_EQ(SectionOf(quarters, hidden), -1) << hidden << ": in " << Titles(quarters).join("|").toStdString();
}

// A block of lines pasted into the lines' grid goes in as one batch: every line a new record with
// the values of its line, the lines' totals summed once at the end.
TEST_F(DemoWindow, TenThousandPastedLinesComeInWithOneTotalsUpdate) {
  TDemoWindow window(*session_.manager, "tester", options_.database);
  window.Window().show();
  TCoolGrid& lines = window.EditorGrid("РедакторТаблицы");
  TStaticSet& data = *window.Lines().GetData();
  int totalsRuns = 0;
  // Connected before the paste, the controller counts how often the model announces accepted
  // changes. Announcing each record separately would make 10 000 runs instead of 1.
  window.Lines().ConnectController("ПослеПринятияИзменений", MakeCom<TDemoController>([&](IParamValues&) { ++totalsRuns; }));
  // A line of an open year, copied as the user copies it; its amount column is numbered per line.
  lines.View()->setCurrentIndex(lines.View()->model()->index(RowOfYear(lines, 2026), 0));
  lines.CopyRecords();
  const QStringList copied = QGuiApplication::clipboard()->text().split('\t');
  const std::vector<TCoolGridColumn*> columns = lines.CopiedColumns();
  // The copied text has one tab-separated value per copied column, so the column's position in
  // CopiedColumns is also the index of its value in the split line.
  const auto amount = std::find_if(columns.begin(), columns.end(), [](TCoolGridColumn* c) { return c->FieldName() == "Сумма"; });
  ASSERT_NE(amount, columns.end());
  const std::string code = data.FieldByName("КБК").AsString();
  constexpr int kLines = 10'000;
  QStringList block;
  for (int i = 1; i <= kLines; ++i) {
    // Every pasted line is the copied one with its amount replaced by its number, 1 to 10 000, so
    // that a lost, repeated or mixed-up line shows in the sum below.
    QStringList line = copied;
    line[amount - columns.begin()] = QString::number(i);
    block << line.join('\t');
  }
  QGuiApplication::clipboard()->setText(block.join('\n'));
  const int before = data.RecordCount();
  std::vector<std::string> refused;
  // With a handler set, refusals are collected here. Without one the grid shows them in a message
  // box, as the closed-year test demonstrates.
  lines.OnEditError = [&](TCoolGrid&, const std::string& message) { refused.push_back(message); };
  lines.PasteRecords();
  // front() is evaluated only when the expectation fails, because gtest streams the message on the
  // failure branch; an empty list is therefore not read.
  EXPECT_TRUE(refused.empty()) << refused.front();
  ASSERT_EQ(data.RecordCount(), before + kLines);
  EXPECT_EQ(lines.View()->model()->rowCount(), before + kLines);
  EXPECT_EQ(totalsRuns, 1) << "the posts are told once: the totals are summed once";
  EXPECT_NEAR(ShownTotal(lines), SumOfAmounts(window.Lines()), 0.005);
  std::set<int64_t> ids;
  int wrong = 0;
  double pasted = 0;
  const TSector idOf = data.SectorByName("ID"), codeOf = data.SectorByName("КБК"), yearOf = data.SectorByName("Год"),
                amountOf = data.SectorByName("Сумма");
  for (RecBuf row : data.RecordBuffers()) {
    // The status separates the pasted records from those loaded with the window, so the checks on
    // code, year and amount look at the new lines alone.
    if (data.Relation().StatusOf(row) != UpdateStatus::Inserted) continue;
    ids.insert(idOf.AsInteger(row));
    if (codeOf.AsString(row) != code || yearOf.AsInteger(row) != 2026) ++wrong;
    pasted += amountOf.AsFloat(row);
  }
  EXPECT_EQ(ids.size(), static_cast<size_t>(kLines)) << "every new line has an ID of its own";
  EXPECT_EQ(wrong, 0);
  // The sum of 1 to 10 000 is 10 000 × 10 001 / 2 = 50 005 000. The product before the division is
  // 100 010 000, which still fits an int; a much larger kLines would need a wider type.
  EXPECT_DOUBLE_EQ(pasted, kLines * (kLines + 1) / 2.0) << "each line's own amount";
  window.Lines().Rollback(false);
}

// «Файл → Вставить с сопоставлением» over the expense lines, with three lines made from one the
// user copied with Ctrl+C: the copy with another amount updates that line, the copy for a year
// not planned yet is added, and the copy whose amount is not a number is reported by the grid;
// no other line changes.
TEST_F(DemoWindow, LinesPastedWithMatchingUpdateTheirLineAndAddTheNewOne) {
  TDemoWindow window(*session_.manager, "tester", options_.database);
  window.Window().show();
  QApplication::processEvents();
  TCoolGrid& lines = window.EditorGrid("РедакторТаблицы");
  TStaticSet& data = *window.Lines().GetData();
  const TSector idOf = data.SectorByName("ID"), codeOf = data.SectorByName("КБК"), yearOf = data.SectorByName("Год"),
                kindOf = data.SectorByName("Вид"), amountOf = data.SectorByName("Сумма");
  using TLine = std::tuple<std::string, int64_t, int64_t, double>;
  // A snapshot keyed by ID, so that lines can be compared before and after the paste whatever
  // order they stand in. The values kept are code, year, kind and amount.
  auto linesByID = [&] {
    std::map<int64_t, TLine> rows;
    for (RecBuf row : data.VisibleRecords())
      rows[idOf.AsInteger(row)] = {codeOf.AsString(row), yearOf.AsInteger(row), kindOf.AsInteger(row), amountOf.AsFloat(row)};
    return rows;
  };
  lines.View()->setFocus();
  lines.View()->setCurrentIndex(lines.View()->model()->index(RowOfYear(lines, 2026), 0));
  // Setting the grid's current index has moved the data set to the same line, so its ID is the ID
  // of the line about to be copied.
  const int64_t copiedID = data.FieldByName("ID").AsInteger();
  QTest::keyClick(lines.View(), Qt::Key_C, Qt::ControlModifier);
  const QStringList copied = QGuiApplication::clipboard()->text().split('\t');
  const std::vector<TCoolGridColumn*> columns = lines.CopiedColumns();
  // Returns -1 for a field that is not among the copied columns. The two assertions below rule
  // that out before variant uses the result as an index.
  auto at = [&](const char* field) {
    const auto column = std::find_if(columns.begin(), columns.end(), [&](TCoolGridColumn* c) { return c->FieldName() == field; });
    return column == columns.end() ? -1 : static_cast<int>(column - columns.begin());
  };
  ASSERT_GE(at("Сумма"), 0);
  ASSERT_GE(at("Год"), 0);
  auto variant = [&](const char* field, const QString& text) {
    QStringList line = copied;
    line[at(field)] = text;
    return line.join('\t');
  };
  const std::map<int64_t, TLine> before = linesByID();
  // Three lines from one copy: the first differs in amount only and must find its original; the
  // second has the year 2029 and so matches no line; the third has "много" where a number belongs
  // and must be refused without stopping the other two.
  QGuiApplication::clipboard()->setText(
      QStringList{variant("Сумма", "777"), variant("Год", "2029"), variant("Сумма", "много")}.join('\n'));

  QAction* paste = nullptr;
  for (QAction* action : TopMenu(window, "&Файл")->actions())
    if (action->text() == "Вставить с сопоставлением") paste = action;
  ASSERT_TRUE(paste);
  paste->trigger();
  QApplication::processEvents();

  QMessageBox* refused = nullptr;
  // The report is its own top-level window, so it is looked for among those of the application and
  // not among the children of the demo window.
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) refused = box;
  ASSERT_TRUE(refused) << "the grid reports the amount it cannot take";
  EXPECT_TRUE(refused->text().contains("много")) << refused->text().toStdString();
  refused->close();
  std::map<int64_t, TLine> after = linesByID();
  // Of the three pasted lines one updates, one is added and one is refused, so the number of lines
  // grows by exactly 1.
  ASSERT_EQ(after.size(), before.size() + 1) << "one line added";
  EXPECT_DOUBLE_EQ(std::get<3>(after.at(copiedID)), 777);
  int added = 0;
  for (const auto& [id, line] : after) {
    if (!before.contains(id)) {
      ++added;
      // The added line keeps the amount that was copied, not the 777 that the first pasted line
      // has meanwhile put into the original; each line is taken from its own text.
      EXPECT_EQ(line, (TLine{std::get<0>(before.at(copiedID)), 2029, std::get<2>(before.at(copiedID)),
                             std::get<3>(before.at(copiedID))}));
    } else if (id != copiedID) {
      EXPECT_EQ(line, before.at(id)) << id;
    }
  }
  EXPECT_EQ(added, 1);
  window.Lines().Rollback(false);
}

// The table editor's save road from metadata: the save button's "ДоСохраненияДанных" commits the
// interface's model, the open detail with it, the line still being typed included.
TEST_F(DemoWindow, ADetailLineEditedInItsEditorIsSavedThroughTheMetadataBoundSave) {
  // Declared outside the block so that the ID outlives the window: the stored value is checked
  // after the window has been destroyed.
  int64_t quarter = 0;
  {
    TDemoWindow window(*session_.manager, "tester", options_.database);
    window.Window().show();
    QApplication::processEvents();
    EXPECT_EQ(MayClose(window), "");
    TCoolGrid& quarters = window.EditorGrid("РедакторДетали");
    std::string refused;
    quarters.OnEditError = [&](TCoolGrid&, const std::string& message) { refused = message; };
    quarters.View()->setCurrentIndex(quarters.View()->model()->index(0, 0));
    // The amount is typed with a decimal comma, as shown to the user, and must arrive in the data
    // set as 1234.5. That number is exact in binary, so plain equality is enough here and after
    // the save.
    TypeInto(quarters, "Сумма", "1234,5");
    EXPECT_EQ(refused, "");
    TStaticSet& detail = *quarters.GetActiveDataSet();
    quarter = detail.FieldByName("ID").AsInteger();
    EXPECT_EQ(detail.FieldByName("Сумма").AsFloat(), 1234.5);
    window.EditorSaveButton("РедакторДетали").Click();  // the line is still being edited
    EXPECT_FALSE(window.Lines().GetUpdatesPending());
    EXPECT_EQ(MayClose(window), "");
  }
  // A second connection reads what has been committed, so a value held only in the window's model,
  // or in a transaction still open, would not be found.
  FbConnection other = FbConnection::AttachDatabase({options_.database, "", ""});
  EXPECT_EQ(QueryValue(other, "select MONEYFIELD00 from LayerData where ID = " + std::to_string(quarter)).AsDouble(),
            1234.5);
}

TEST_F(DemoWindow, AnAmountTypedIntoTheLinesIsSavedByTheMenusSave) {
  int64_t line = 0;
  {
    TDemoWindow window(*session_.manager, "tester", options_.database);
    window.Window().show();
    TCoolGrid& lines = window.EditorGrid("РедакторТаблицы");
    // Checked once before the edit, so that a difference found after it can be blamed on the edit
    // and not on a total that was wrong from the start.
    EXPECT_NEAR(ShownTotal(lines), SumOfAmounts(window.Lines()), 0.005) << "the totals row sums the amounts";
    // A line of an open year: those of the closed year are locked.
    lines.View()->setCurrentIndex(lines.View()->model()->index(RowOfYear(lines, 2026), 0));
    TypeInto(lines, "Сумма", "4321,5");
    line = window.Lines().GetData()->FieldByName("ID").AsInteger();
    EXPECT_EQ(window.Lines().GetData()->FieldByName("Сумма").AsFloat(), 4321.5);
    EXPECT_NEAR(ShownTotal(lines), SumOfAmounts(window.Lines()), 0.005) << "a posted line sums them again";
    auto* bar = qobject_cast<QMenuBar*>(window.Workplace().GetView("ГлавноеМеню").As<IViewControl>()->GetControl()->Widget());
    ASSERT_TRUE(bar);
    // The first item of the first menu, taken from the interface's own menu bar. It must save the
    // lines just as the editor's button saves the detail in the test above.
    bar->actions().at(0)->menu()->actions().at(0)->trigger();  // "Сохранить изменения"
    EXPECT_FALSE(window.Lines().GetUpdatesPending());
  }
  FbConnection other = FbConnection::AttachDatabase({options_.database, "", ""});
  EXPECT_EQ(QueryValue(other, "select AMOUNT from DEMO_EXPENSES where ID = " + std::to_string(line)).AsDouble(), 4321.5);
}

TEST_F(DemoWindow, AWizardRunsInTheDialogDeclaredInMetadata) {
  auto dlg = MakeCom<TMasterDlg>();
  dlg->Set_Title("Мастер");
  dlg->Set_Width(400);
  dlg->Set_Height(300);
  auto* page = new TPanel();
  auto pageView = MakeCom<TControlCompositeView>(page, true);
  auto step = MakeCom<TMasterDlgStep>();
  step->Set_Name("Первый");
  step->Set_Number(1);
  step->Set_Help("Помощь первого шага");
  // A step takes its content as a user interface, so the bare panel is wrapped first in a
  // composite view and then in a standard interface.
  step->AdoptUserItf(TStdUserInterface::Create(ComPtr<IUnknown>(static_cast<ICompositeView*>(pageView.Get())), true, nullptr));
  dlg->Get_Steps()->Put("Первый", ComPtr<IUnknown>(static_cast<IMasterDlgStep*>(step.Get())));
  dlg->AddSystemButtons();
  bool pageInForm = false, panelInForm = false;
  std::string help;
  // The runner takes the place of the modal loop: ShowMasterModal calls it with the finished form,
  // so it must be set beforehand. The form is inspected inside it, while it is on show, and the
  // findings go into locals that are checked afterwards.
  SetModalRunner([&](TForm& form) {
    pageInForm = form.Widget()->isAncestorOf(page->Widget());
    auto panel = QueryAs<IViewControl>(dlg->Get_BtnsContainer().Get());
    panelInForm = panel && form.Widget()->isAncestorOf(panel->GetControl()->Widget());
    help = GetValueByPath(Variant(dlg->Get_UserItf()), "Фрейм.Элемент[Справка].Текст").AsString();
    // Ends the dialog as its finish button would; the 1 returned by ShowMasterModal is the result
    // of this call. A runner that did not finish would leave another result.
    dlg->Finish();
  });
  EXPECT_EQ(dlg->ShowMasterModal(), 1);
  // The runner holds references to locals of this test, so it is taken out before they go away and
  // before another test opens a dialog.
  SetModalRunner(nullptr);
  EXPECT_TRUE(pageInForm) << "the step is laid out in the frame on the form";
  EXPECT_TRUE(panelInForm) << "the control panel sits on the form";
  EXPECT_EQ(help, "Помощь первого шага");
}

// The edit button of a new line's code cell opens the handbook form; two codes marked there fill
// the line and one more line copied from it.
TEST_F(DemoWindow, TheEditButtonOfACodeCellFillsTwoLinesFromTwoMarks) {
  // The form is made by the test and registered under the handbook form's name, so the edit button
  // opens this very instance and the runner can mark codes in it through the pointer kept here.
  auto handbook = MakeCom<TfLayerHandbookForm>();
  ObjectFactory()->RegisterObject(kHandbookFormName, ComPtr<IHandbookForm>(handbook));
  TDemoWindow window(*session_.manager, "tester", options_.database);
  window.Window().show();
  TCoolGrid& lines = window.EditorGrid("РедакторТаблицы");
  TStaticSet& data = *window.Lines().GetData();
  const int64_t before = data.RecordCount();
  // The new line is filled but not posted, so the handbook is opened over a record still being
  // inserted. The code is the one field left for the handbook to fill.
  data.Append();
  data.FieldByName("Год").SetAsInteger(2031);
  data.FieldByName("Вид").SetAsInteger(1);
  data.FieldByName("Сумма").SetAsFloat(100);
  SetModalRunner([&](TForm&) {
    TStaticSet& shown = *handbook->ShownData();
    for (const char* code : {"0104", "0801"}) {
      // Moves the form's data to the code, so that the toggle after it marks that record. Marks
      // accumulate over the loop, which leaves two of them when OK is pressed.
      ASSERT_TRUE(shown.Locate("Код", Variant(code))) << code;
      handbook->ToggleSelection(false);
    }
    handbook->tbOK->Click();
  });
  EXPECT_TRUE(lines.EditButtonClick(*lines.ColumnByFieldName("КБК")));
  SetModalRunner(nullptr);
  // The line may still be in insert or edit state after the button's work. It is posted so that
  // the count and the description below include it.
  if (data.State() != DataSetState::Browse) data.Post();
  // Two codes give two new records: the line appended above takes one of them, and a copy of it
  // takes the other.
  EXPECT_EQ(data.RecordCount(), before + 2);
  std::vector<std::string> added = DescribeLinesOfYear(data, 2031);
  EXPECT_EQ(added, (std::vector<std::string>{"0104 1 100 с именем", "0801 1 100 с именем"}));
  window.Lines().Rollback(false);
}

// The interface declares the newer panel of restriction parameters north of the document: a line
// per parameter of its model and per comparison child, above the lines' grid, and visible.
TEST_F(DemoWindow, TheNewerParametersPanelShowsItsLinesAboveTheExpenseGrid) {
  TDemoWindow window(*session_.manager, "tester", options_.database);
  window.Window().show();
  QApplication::processEvents();
  auto* inspector = dynamic_cast<TParamsObjectInspectorEx*>(
      window.Workplace().GetView("ПанельПараметров").As<IViewControl>()->GetControl());
  ASSERT_TRUE(inspector);
  std::vector<std::string> rows;
  // Each line becomes "path:level:value", for example "$Layer.Год:0:2026". Level 0 is a parameter
  // and level 1 its comparison child, so one list checks nesting, order and values together.
  for (int i = 0; i < inspector->RowCount(); ++i)
    rows.push_back(inspector->Row(i).Tab() + ":" + std::to_string(inspector->Row(i).Level()) + ":" +
                   inspector->Row(i).Value());
  EXPECT_EQ(rows, (std::vector<std::string>{"$Layer.Год:0:2026", "$Layer.Год.Ограничение:1:=", "$Layer.КБК:0:",
                                            "$Layer.КБК.Ограничение:1:containing"}))
      << "each parameter with its value, above its comparison child";
  const QRect panel = window.BoundsOf("ПанельПараметров"), lines = window.BoundsOf("РедакторТаблицы");
  EXPECT_GT(panel.height(), 0);
  EXPECT_LE(panel.bottom(), lines.top()) << "the panel is above the lines";
  EXPECT_TRUE(inspector->Widget()->isVisible());
}

namespace {

// Types `text` into the value of the inspector's line `tab` and ends the edit with Enter, as a
// user would.
void TypeIntoLine(TParamsObjectInspector& inspector, const std::string& tab, const QString& text) {
  TParamsProperty* line = inspector.FindRow(tab);
  ASSERT_TRUE(line) << tab;
  QTreeWidget* tree = inspector.Tree();
  // Column 1 is the value column; column 0 would address the parameter's name.
  const QModelIndex value = tree->indexFromItem(line->Item(), 1);
  tree->setFocus();
  tree->setCurrentIndex(value);
  tree->edit(value);
  QWidget* editor = tree->indexWidget(value);
  ASSERT_NE(editor, nullptr) << "an in-place editor is open on " << tab;
  // Some lines open a compound editor with the text field named "value" inside it, and the keys
  // must go to that field. When there is none, the editor itself is the field.
  QWidget* typed = editor->findChild<QLineEdit*>("value");
  if (!typed) typed = editor;
  QTest::keySequence(typed, QKeySequence::SelectAll);
  QTest::keyClicks(typed, text);
  QTest::keyClick(typed, Qt::Key_Return);
  QApplication::processEvents();
}

// The years of the lines the grid shows, and how many lines the layer holds for a year.
std::set<int64_t> ShownYears(TCoolGrid& grid) {
  std::set<int64_t> years;
  QAbstractItemModel* model = grid.View()->model();
  for (int row = 0; row < model->rowCount(); ++row)
    years.insert(model->data(model->index(row, SectionOf(grid, "Год"))).toLongLong());
  return years;
}

int64_t LinesOfYear(ILayersManager& manager, int year) {
  // Opens a layer of its own, so the count is that of the stored lines and is not affected by the
  // restriction the window's panels have put on theirs. That makes it a fair expected value for
  // the number of rows in the grid.
  ComPtr<ILayer> all = manager.CreateLayer(Variant(kExpensesAlias));
  all->Open(nullptr, false);
  int64_t count = 0;
  TStaticSet& data = *all->GetData();
  for (data.First(); !data.Eof(); data.Next()) count += data.FieldByName("Год").AsInteger() == year;
  return count;
}

}  // namespace

// A year typed into either panel reaches its model and restricts the document's lines: the
// grid, its totals row and the record count in the status line follow.
TEST_F(DemoWindow, AYearTypedIntoEitherPanelRestrictsTheExpenseGrid) {
  TDemoWindow window(*session_.manager, "tester", options_.database);
  window.Window().show();
  QApplication::processEvents();
  TCoolGrid& lines = window.EditorGrid("РедакторТаблицы");
  // With a single year on show at the start, restricting to a year would prove nothing, so the
  // test stops here if the window does not open on several.
  ASSERT_GT(ShownYears(lines).size(), 1u) << "the window opens on every year";

  auto* newer = dynamic_cast<TParamsObjectInspectorEx*>(
      window.Workplace().GetView("ПанельПараметров").As<IViewControl>()->GetControl());
  ASSERT_TRUE(newer);
  TypeIntoLine(*newer, "$Layer.Год", "2027");
  // Reads the parameter back from the panel's model and not from the inspector's line, so text
  // that stayed in the editor would be noticed.
  EXPECT_EQ(QueryAs<IParamDescription>(window.NewerPanel().GetPropValue("$Layer.Год").IfUnknown())->GetValue().AsString(),
            "2027")
      << "the line's text reached its parameter";
  EXPECT_EQ(ShownYears(lines), std::set<int64_t>{2027});
  EXPECT_EQ(lines.View()->model()->rowCount(), LinesOfYear(*session_.manager, 2027));
  EXPECT_NEAR(ShownTotal(lines), SumOfAmounts(window.Lines()), 0.005) << "the totals row sums the shown lines";
  EXPECT_TRUE(StatusTexts(window).contains("Записей: " + QString::number(LinesOfYear(*session_.manager, 2027))))
      << StatusTexts(window).join("|").toStdString();

  auto* older = dynamic_cast<TParamsObjectInspector*>(QueryAs<IViewControl>(&window.OlderPanel().View())->GetControl());
  ASSERT_TRUE(older);
  TypeIntoLine(*older, "$Layer.Год", "2025");
  // The year 2027 is still typed in the other panel. Seeing only 2025 shows that the last entry
  // replaces the earlier restriction; combining the two would leave no lines at all.
  EXPECT_EQ(ShownYears(lines), std::set<int64_t>{2025});
  EXPECT_EQ(lines.View()->model()->rowCount(), LinesOfYear(*session_.manager, 2025));

  const QString file = QString::fromStdString((std::filesystem::path(MV_DEMO_SCREENSHOT_DIR) / "demo_panel_year.png").string());
  TypeIntoLine(*newer, "$Layer.Год", "2026");
  EXPECT_EQ(ShownYears(lines), std::set<int64_t>{2026});
  EXPECT_TRUE(window.SaveScreenshot(file));
}

// A restriction asked for while the lines hold changes not saved leaves them, and says so.
TEST_F(DemoWindow, APanelDoesNotDropLinesTypedButNotSaved) {
  TDemoWindow window(*session_.manager, "tester", options_.database);
  window.Window().show();
  QApplication::processEvents();
  TCoolGrid& lines = window.EditorGrid("РедакторТаблицы");
  const int shown = lines.View()->model()->rowCount();
  // The last row is used for the edit, so shown - 1 needs at least one line in the grid.
  lines.View()->setCurrentIndex(lines.View()->model()->index(shown - 1, 0));
  TypeInto(lines, "Сумма", "777");
  // The precondition of the whole test: without pending changes the panel would be free to apply
  // the year, and the checks below would fail for another reason.
  ASSERT_TRUE(window.Lines().GetUpdatesPending());
  auto* newer = dynamic_cast<TParamsObjectInspectorEx*>(
      window.Workplace().GetView("ПанельПараметров").As<IViewControl>()->GetControl());
  TypeIntoLine(*newer, "$Layer.Год", "2027");
  // The row count is unchanged although 2027 was typed, and the pending flag below shows that the
  // typed amount was neither saved nor dropped.
  EXPECT_EQ(lines.View()->model()->rowCount(), shown);
  EXPECT_TRUE(window.Lines().GetUpdatesPending());
  EXPECT_TRUE(dynamic_cast<TPanel*>(window.Workplace().GetView("СтрокаСостояния").As<IViewControl>()->GetControl())
                  ->Caption()
                  .startsWith("Отбор не применён"));
  window.Lines().Rollback(false);
}

// The versioned limits layer under the navigator's list: its data-version line shows the
// current version and its grid that version's rows; choosing the draft on the line, as a user
// does with the keys, shows the draft's rows. A number the layer does not declare as a version
// changes no row and says so.
TEST_F(DemoWindow, TheLimitsLayerSwitchesItsRowsWithTheVersionChosenOnItsLine) {
  TDemoWindow window(*session_.manager, "tester", options_.database);
  window.Window().show();
  QApplication::processEvents();
  TDemoLimitsPanel& limits = window.LimitsPanel();
  auto* line = dynamic_cast<TParamsObjectInspectorEx*>(QueryAs<IViewControl>(&limits.VersionView())->GetControl());
  auto* grid = dynamic_cast<TCoolGrid*>(QueryAs<IViewControl>(&limits.GridView())->GetControl());
  ASSERT_TRUE(line && grid);
  TParamsProperty* version = line->FindRow("$Version.ВерсияДанных");
  ASSERT_TRUE(version);
  EXPECT_EQ(version->Value(), "2");
  // Walks the whole data set and so leaves it past the last record. A set of versions with a
  // single element means that no row of another version is mixed in.
  auto versions = [&] {
    std::set<int64_t> shown;
    TStaticSet& data = *limits.Limits().GetData();
    for (data.First(); !data.Eof(); data.Next()) shown.insert(data.FieldByName("LayerVersion").AsInteger());
    return shown;
  };
  EXPECT_EQ(grid->View()->model()->rowCount(), 3);
  EXPECT_EQ(versions(), std::set<int64_t>{2});
  const QRect block = QRect(line->Widget()->mapTo(&window.Window(), QPoint(0, 0)), line->Widget()->size());
  EXPECT_GT(block.height(), 0);
  EXPECT_GT(grid->Widget()->height(), 0);
  EXPECT_TRUE(window.BoundsOf("Навигатор").contains(block)) << "the block sits in the navigator";

  // The draft chosen in the line's list with the keys.
  QTreeWidget* tree = line->Tree();
  const QModelIndex value = tree->indexFromItem(version->Item(), 1);
  tree->setFocus();
  tree->setCurrentIndex(value);
  tree->edit(value);
  auto* list = qobject_cast<QComboBox*>(tree->indexWidget(value));
  ASSERT_TRUE(list) << "the version line offers its versions in a list";
  const int draft = list->findText("Проект", Qt::MatchStartsWith);
  // Must hold before the keys are pressed: findText gives -1 when nothing matches, and the loop
  // pressing Up could not reach -1 from the first entry, so it would not end.
  ASSERT_GE(draft, 0) << list->count();
  while (list->currentIndex() > draft) QTest::keyClick(list, Qt::Key_Up);
  while (list->currentIndex() < draft) QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(versions(), std::set<int64_t>{1});
  EXPECT_EQ(grid->View()->model()->rowCount(), 2);
  EXPECT_TRUE(window.SaveScreenshot(
      QString::fromStdString((std::filesystem::path(MV_DEMO_SCREENSHOT_DIR) / "demo_limits_version.png").string())));

  // A version the layer has not, given on the line.
  version->UserSetValue("99");
  QApplication::processEvents();
  // The layer declares no version 99, so the draft chosen before stays in force: its 2 rows
  // remain, and the context parameter checked below is still "1" and not the text the user gave.
  EXPECT_EQ(versions(), std::set<int64_t>{1}) << "no row changed";
  EXPECT_EQ(grid->View()->model()->rowCount(), 2);
  EXPECT_EQ(limits.Limits().GetContextParams()->Get("$Version.ВерсияДанных").AsString(), "1");
  const QString said =
      dynamic_cast<TPanel*>(window.Workplace().GetView("СтрокаСостояния").As<IViewControl>()->GetControl())->Caption();
  EXPECT_TRUE(said.contains("нет версии данных «99»")) << said.toStdString();
}

// The demo database's second user has personal-account rights: the workplace opened as him
// shows only the limits of his account's range; the first user sees every limit.
TEST_F(DemoWindow, TheSecondUserSeesOnlyTheRowsOfHisPersonalAccounts) {
  FbConnection db = FbConnection::AttachDatabase({options_.database, "", ""});
  const std::string current = "select count(*) from LayerData where LayerRef = 5 and LayerVersion = 2";
  const int64_t all = QueryValue(db, current).AsInt64();
  // The expected count is taken straight from the table with the condition written out: rows
  // without an account, or with one from 1010000 to 1019999, both ends included. It is worked out
  // independently of the layer's own filtering.
  const int64_t his =
      QueryValue(db, current + " and (FacialAccCls is null or FacialAccCls between 1010000 and 1019999)").AsInt64();
  // The two bounds give the test its point: the second user must lose some rows, but not all of
  // them.
  ASSERT_LT(his, all);
  ASSERT_GT(his, 0);
  {
    // The window lives in a block of its own so that it is gone before the session it refers to is
    // released below.
    TDemoWindow window(*session_.manager, session_.project->GetCurrentLogin(), options_.database);
    EXPECT_EQ(window.LimitsPanel().Limits().GetData()->RecordCount(), all) << "the first user sees every row";
  }
  // Changing the user means starting again, and the order matters: release the user while the
  // manager still exists, drop the session, free the global objects, then start up and register
  // the controllers anew. Only after that is the workplace opened with the other login.
  session_.manager->ReleaseUser();
  session_ = {};
  FreeGlobalVars();
  StartMarvesta();
  InstallConstraintParamsScreenControllers();
  options_.login = kDemoEconomist;
  session_ = OpenDemoWorkplace(options_);
  EXPECT_EQ(session_.project->GetCurrentLogin(), kDemoEconomist);
  TDemoWindow window(*session_.manager, session_.project->GetCurrentLogin(), options_.database);
  TDemoLimitsPanel& limits = window.LimitsPanel();
  // The count is taken when the grid's control exists; -1, which no count can equal, makes a
  // missing grid fail here.
  EXPECT_EQ(QueryAs<IViewControl>(&limits.GridView())->GetControl() ? limits.Limits().GetData()->RecordCount() : -1, his);
  TStaticSet& data = *limits.Limits().GetData();
  for (data.First(); !data.Eof(); data.Next()) EXPECT_TRUE(StartsText("01", data.FieldByName("КБК").AsString()));
}

// The lines are under the lock schema of closed years: a key typed on an amount of a 2024 line
// opens no editor and is refused with the lock's explanation, which the cell's hint shows too;
// a line of an open year takes the amount.
TEST_F(DemoWindow, ALineOfAClosedYearRefusesAnEditWithTheLocksExplanation) {
  constexpr const char* kExplanation = "БЛОКИРОВКА: 2024 год закрыт: его строки расходов не меняются";
  TDemoWindow window(*session_.manager, "tester", options_.database);
  window.Window().show();
  QApplication::processEvents();
  TCoolGrid& lines = window.EditorGrid("РедакторТаблицы");
  TStaticSet& data = *window.Lines().GetData();
  const int closed = RowOfYear(lines, 2024);
  ASSERT_GE(closed, 0);
  const QModelIndex amount = lines.View()->model()->index(closed, SectionOf(lines, "Сумма"));
  lines.View()->setFocus();
  lines.View()->setCurrentIndex(amount);
  QApplication::processEvents();
  // Read after the current cell has been set, so it is the closed line's amount; comparing it
  // later shows that the refused key left no trace in the data.
  const double before = data.FieldByName("Сумма").AsFloat();
  std::string refused;
  lines.OnEditError = [&](TCoolGrid&, const std::string& message) { refused = message; };
  // The key goes to the grid itself, as when a user starts typing over a cell. This is the path on
  // which an editor would normally open, so TypeInto, which requires an editor, cannot be used.
  QTest::keyClicks(lines.View(), "5");
  QApplication::processEvents();
  EXPECT_EQ(refused, kExplanation);
  EXPECT_EQ(lines.View()->indexWidget(amount), nullptr) << "no editor opened";
  EXPECT_EQ(data.FieldByName("Год").AsInteger(), 2024);
  EXPECT_EQ(data.FieldByName("Сумма").AsFloat(), before);
  EXPECT_FALSE(window.Lines().GetUpdatesPending());

  // Hints about locks depend on this user setting. It is switched on for the one call and off
  // again before the result is checked, so a failed expectation does not leave it on.
  SetUserBoolSetting("ПодсказкиБлокировок", true);
  ASSERT_TRUE(lines.OnCellHint);
  const std::string hint = lines.OnCellHint(*lines.ColumnByFieldName("Сумма"), data);
  SetUserBoolSetting("ПодсказкиБлокировок", false);
  EXPECT_NE(hint.find(kExplanation), std::string::npos) << hint;

  // What the user sees: the refusal in its message box over the window.
  lines.OnEditError = nullptr;
  // The same key again, now with no handler set, so the grid has to show the refusal itself.
  QTest::keyClicks(lines.View(), "5");
  QApplication::processEvents();
  QMessageBox* box = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* shown = qobject_cast<QMessageBox*>(top); shown && shown->isVisible()) box = shown;
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text().toStdString(), kExplanation);
  // Grabbing the window does not include the message box, which is a separate top-level window.
  // The box is therefore grabbed on its own and painted over the picture.
  QImage picture = window.Window().grab().toImage();
  {
    QPainter painter(&picture);
    const QRect grid(lines.Widget()->mapTo(&window.Window(), QPoint(0, 0)), lines.Widget()->size());
    const QPixmap shown = box->grab();
    // Subtracting half the box's size from the grid's centre puts the middle of the box there: a
    // box 300 wide starts 150 to the left of it.
    painter.drawPixmap(grid.center() - QPoint(shown.width() / 2, shown.height() / 2), shown);
  }
  EXPECT_TRUE(picture.save(QString::fromStdString((std::filesystem::path(MV_DEMO_SCREENSHOT_DIR) / "demo_lock_refused.png").string())));
  box->close();

  // The counterpart of the refusal: the same kind of edit on a line of 2026 must go through, which
  // shows that the lock follows the line's year and does not cover the whole grid.
  const int open = RowOfYear(lines, 2026);
  ASSERT_GE(open, 0);
  lines.View()->setCurrentIndex(lines.View()->model()->index(open, 0));
  refused.clear();
  // The handler is set again because it was removed for the message box; a refusal now ends up in
  // the text compared below.
  lines.OnEditError = [&](TCoolGrid&, const std::string& message) { refused = message; };
  TypeInto(lines, "Сумма", "4321,5");
  EXPECT_EQ(refused, "");
  EXPECT_EQ(data.FieldByName("Сумма").AsFloat(), 4321.5);
  window.Lines().Rollback(false);
}
