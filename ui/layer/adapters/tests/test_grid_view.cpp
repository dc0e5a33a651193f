/*
 * Tests the grid's view from both sides: properties and datasets going into the grid, and the
 * grid's notifications and callbacks coming out as named events. The first fixture builds a set of
 * three records, a one-column grid and the view over it, and its Record helper logs events in the
 * order they arrive. The second places that grid inside a host with tabs and follows key presses
 * as messages posted to the host. The view hooks into the grid when it is made, so it has to be
 * finalized before the grid's widget is deleted.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTableView>
#include <QTest>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uLog.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/controls/uFictiveForm.h"
#include "platform/controls/uStdControls.h"
#include "ui/layer/adapters/uCoolGridView.h"
#include "ui/layer/adapters/uViewControllers.h"
#include "ui/layer/adapters/uViewSysKeyEvent.h"

namespace mv {
namespace {

using testing::MakeController;

// The set is filled but not attached to the grid; a test that needs data assigns the "Dataset"
// property itself.
class GridViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set.AddField("Код", FieldType::String, 10);
    set.Open();
    for (const char* code : {"а", "б", "в"}) {
      set.Append();
      set.FieldByName("Код").SetAsString(code);
      set.Post();
    }
    view = MakeCom<TCoolGridView>(grid, false);
    TGridColumn& column = grid->ColumnsInterface()->Add();
    column.fieldName = column.name = column.caption = "Код";
  }
  // The order matters: the view lets go of the grid first, then the reference is dropped, and only
  // then is the widget deleted. The set is a member and outlives all three.
  void TearDown() override {
    view->Finalize();
    view = {};
    delete grid->Widget();
  }
  // The reference is good only while the fixture still holds the view, so it must not be kept past
  // TearDown.
  IObjectPropsAccessor& Props() { return *view.As<IObjectPropsAccessor>(); }
  // Connects a controller that records `label` and what it saw under `name`.
  void Record(const char* event, const std::string& label, const char* name = nullptr) {
    // The label and the name are captured by value because the controller runs long after Record
    // has returned. A parameter that is absent leaves the bare label in the log.
    view->ConnectController(event, MakeController([this, label, name](IParamValues* p) {
      calls.push_back(label + (name && p->HasValue(name) ? "=" + p->Get_Value(name).AsString() : ""));
    }));
  }

  TStaticSet set;
  // Created with new and freed through its widget in TearDown, so no smart pointer may own it as
  // well.
  TCoolGrid* grid = new TCoolGrid();
  ComPtr<TCoolGridView> view;
  std::vector<std::string> calls;
};

TEST_F(GridViewTest, PropertiesByRussianAndEnglishNamesFallingBackToTheGridsPublishedOnes) {
  // Written under the Russian path and read under the English one, which shows that the dotted
  // names lead to a single setting.
  Props().SetPropValue("Размеры.ВысотаСтрок", Variant(31));
  EXPECT_EQ(Props().GetPropValue("Dimensions.RowHeight").AsInt64(), 31);
  Props().SetPropValue("ТолькоЧтение", Variant(true));
  EXPECT_TRUE(grid->GetReadOnly());
  Props().SetPropValue("Размеры.ВысотаЗаголовков", Variant(40));
  EXPECT_EQ(grid->GetTitleSize(), 40);
  EXPECT_THROW(Props().GetPropValue("НетТакого"), EBaseException);
  // Nothing selected: no column name and no current column.
  EXPECT_EQ(Props().GetPropValue("ИмяВыделеннойКолонки").AsString(), "");
  auto columns = Props().GetPropValue("Колонки").AsInterface<IObjectPropsAccessor>();
  ASSERT_TRUE(columns);
  EXPECT_TRUE(columns->GetPropValue("Текущая").IsNull());
  // The layer is kept but never listed.
  Props().SetPropValue("Слой", Variant(ComPtr<IUnknown>(MakeCom<TParamValues>())));
  EXPECT_FALSE(Props().GetPropValue("Layer").IsNull());
  ComPtr<IList> listed = Props().EnumPropsList();
  // The row for the layer must be present but empty, though the property itself has just answered
  // a value. The flag makes the test fail if the row is missing, when the check inside the loop
  // would never run.
  bool layerListed = false;
  for (int32_t i = 0; i < listed->Size(); ++i) {
    auto row = QueryAs<IParamValues>(listed->Get(i).Get());
    if (row && row->Get_AsString(AccPropParams::Name) == "Слой") {
      layerListed = true;
      EXPECT_TRUE(row->Get_Value(AccPropParams::Value).IsNull());
    }
  }
  EXPECT_TRUE(layerListed);
}

TEST_F(GridViewTest, DatasetIsAHandleAndAStaleOneRaises) {
  // The set is moved to its last record first, so that the jump to record 1 on attaching can be
  // seen.
  set.SetRecNo(3);
  Props().SetPropValue("Dataset", Variant(set.ObjectHandle()));
  EXPECT_EQ(grid->GetActiveDataSet(), &set);
  EXPECT_EQ(set.RecNo(), 1) << "a browsing set starts at its first record";
  EXPECT_EQ(Props().GetPropValue("Dataset").AsInt64(), set.ObjectHandle());
  set.SetRecNo(2);
  // Attaching must not move a set in edit mode, as moving off a record would end the edit. Record
  // 2 is therefore kept through detaching with 0 and attaching again.
  set.Edit();
  Props().SetPropValue("Dataset", Variant(0));
  Props().SetPropValue("Dataset", Variant(set.ObjectHandle()));
  EXPECT_EQ(set.RecNo(), 2) << "a set being edited is attached where it is";
  set.Cancel();
  int32_t stale = 0;
  {
    // The set dies at the end of this block, which leaves its handle naming nothing.
    TStaticSet gone;
    stale = gone.ObjectHandle();
  }
  EXPECT_THROW(Props().SetPropValue("Dataset", Variant(stale)), EBaseException);
  // This object is alive but is no dataset, so its handle must be refused just as the stale one
  // is.
  TTextList notASet;
  EXPECT_THROW(Props().SetPropValue("Dataset", Variant(notASet.ObjectHandle())), EBaseException);
}

TEST_F(GridViewTest, GridNotificationsReachTheirEventsInOrder) {
  Record("ВыборКолонки", "выбор");
  Record("ИзменениеНастроекКолонок", "настройки", "ВидИзменения");
  // Notification 1 fires two events, the column choice first and then the settings change, which
  // carries the number as its kind. Number 11 below reaches the settings event alone.
  grid->Notify(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"выбор", "настройки=1"}));
  calls.clear();
  grid->Notify(11);
  EXPECT_EQ(calls, (std::vector<std::string>{"настройки=11"}));
  calls.clear();
  grid->Notify(32);
  EXPECT_TRUE(calls.empty()) << "no filter event is connected";
  Record("ФильтроватьДанныеПоКолонкам", "фильтр", "Фильтр");
  // Setting a filter on the column calls the listener with a finished condition: the field name,
  // an equals sign and the value in single quotes.
  grid->SetColumnFilter(grid->GetActiveColumns().Column(0), "б");
  EXPECT_EQ(calls, (std::vector<std::string>{"фильтр=Код = 'б'"}));
}

TEST_F(GridViewTest, ImageIndexesOfEveryListenerAndTheirHintsJoined) {
  view->ConnectController("ПолучениеИндексаКартинки", MakeController([](IParamValues* p) {
    // The first listener's answers must not leak into the second, which finds the index back at
    // -1. Both answers are then collected: indexes 3 and 5, and the hints joined as "a;b".
    p->Set_AsInteger("Индекс", 3);
    p->Set_AsString("Хинт", "a");
  }));
  view->ConnectController("ПолучениеИндексаКартинки", MakeController([](IParamValues* p) {
    EXPECT_EQ(p->Get_AsInteger("Индекс"), -1) << "each listener starts afresh";
    p->Set_AsInteger("Индекс", 5);
    p->Set_AsString("Хинт", "b");
  }));
  std::vector<int> indexes;
  std::string hint;
  // The grid hands over a callback and takes the result through it, so the indexes and the hint
  // arrive together in one call.
  grid->OnGetImageIndex(*grid, [&](const std::vector<int>& i, const std::string& h) {
    indexes = i;
    hint = h;
  });
  EXPECT_EQ(indexes, (std::vector<int>{3, 5}));
  EXPECT_EQ(hint, "a;b");
}

TEST_F(GridViewTest, PastedRecordsRunTheEventsBeforeAndAfterInsertingWithTheView) {
  view->ConnectController("ДоВставкиЗаписей", MakeController([this](IParamValues* p) {
    // The event carries the view, not the grid control, and it must be the same object as the one
    // the fixture holds.
    EXPECT_EQ(p->Get_Value("Объект").AsInterface<IView>().Get(), static_cast<IView*>(view.Get()));
    calls.push_back("до:" + std::to_string(set.RecordCount()));
  }));
  view->ConnectController("ПослеВставкиЗаписей", MakeController([this](IParamValues*) {
    calls.push_back("после:" + std::to_string(set.RecordCount()));
  }));
  Props().SetPropValue("Dataset", Variant(set.ObjectHandle()));
  // Two lines on the clipboard make two records. The count is 3 when the first event runs and 5 at
  // the second, so neither event may fire between the two inserts.
  QGuiApplication::clipboard()->setText("г\nд");
  grid->PasteRecords();
  EXPECT_EQ(calls, (std::vector<std::string>{"до:3", "после:5"}));
}

TEST_F(GridViewTest, ImageIndexListenersAreToldNotToLogBelowTheDebugLevel) {
  std::vector<bool> disabled;
  view->ConnectController("ПолучениеИндексаКартинки", MakeController([&](IParamValues* p) {
    // A missing flag counts as logging allowed; the presence test in front keeps an absent
    // parameter from being read.
    disabled.push_back(p->HasValue("$Платформа.DisableLog") && p->Get_AsBoolean("$Платформа.DisableLog"));
  }));
  const LogLevel before = Log::Level();
  // The levels lie on both sides of the limit: 0 and 3 ask the listeners not to log, 4 and 5 do
  // not.
  for (int level : {0, 3, 4, 5}) {
    Log::SetLevel(level);
    grid->OnGetImageIndex(*grid, [](const std::vector<int>&, const std::string&) {});
  }
  // The log level is shared by the whole process, so it is put back for the tests that run after
  // this one.
  Log::SetLevel(static_cast<int>(before));
  EXPECT_EQ(disabled, (std::vector<bool>{true, true, false, false}));
}

TEST_F(GridViewTest, ADetachedGridWithoutAFormSitsOnTheFictiveFormMeanwhile) {
  RegisterFictiveForm();
  ASSERT_NE(FictiveForm(), nullptr);
  Props().SetPropValue("Dataset", Variant(set.ObjectHandle()));
  TWinControl* parentWhileDetaching = nullptr;
  // The final parent is null again, so the stay on the fictive form can only be seen from inside.
  // The subscriber notes the parent whenever the data source notifies, and the last note comes
  // from the detaching.
  const int watch = view->DataSource().Subscribe([&](int) { parentWhileDetaching = grid->Parent(); });
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Грид", Variant(ComPtr<IUnknown>(static_cast<IView*>(view.Get()))));
  MakeCom<TDisconnectGridFromData>()->Execute(params.Get());
  EXPECT_EQ(parentWhileDetaching, FictiveForm());
  EXPECT_EQ(grid->Parent(), nullptr) << "taken off again";
  EXPECT_EQ(grid->GetActiveColumns().Count(), 0);

  // A grid on a form of its own stays there. The form lives as long as its widget.
  TForm& form = *new TForm();
  // With a parent of its own the grid must not be moved, neither during the detaching nor after
  // it.
  grid->SetParent(&form);
  Props().SetPropValue("Dataset", Variant(set.ObjectHandle()));
  MakeCom<TDisconnectGridFromData>()->Execute(params.Get());
  EXPECT_EQ(parentWhileDetaching, &form);
  EXPECT_EQ(grid->Parent(), &form);
  // The subscriber refers to local variables, so it is removed before they go out of scope; the
  // view lives on until TearDown.
  view->DataSource().Unsubscribe(watch);
  // Taken off the form before the form's widget is deleted, because Qt deletes child widgets with
  // their parent and TearDown still deletes the grid.
  grid->SetParent(nullptr);
  delete form.Widget();
  FreeGlobalVars();
}

TEST_F(GridViewTest, SortIndexIsRefinedBeforeTheSortingControllersAndActionsAreHandledByAny) {
  view->ConnectController("УточнитьИндексДляСортировки",
                          MakeController([](IParamValues* p) { p->Set_AsString("Индекс", "-" + p->Get_AsString("Индекс")); }));
  Record("СортировкаПоКолонкам", "сортировка", "Индекс");
  // The refining controller turns "Код" into "-Код", and the sorting event must already receive
  // the changed text.
  grid->OnSortByColumns(*grid, "Код");
  EXPECT_EQ(calls, (std::vector<std::string>{"сортировка=-Код"}));

  std::vector<bool> seen;
  view->ConnectController("ДействиеГрида", MakeController([&](IParamValues* p) { p->Set_AsBoolean("Обработано", true); }));
  view->ConnectController("ДействиеГрида", MakeController([&](IParamValues* p) {
    seen.push_back(p->Get_AsBoolean("Обработано"));
    // The second listener sees the first one's true and then clears it. The action still counts as
    // handled, so one listener's yes cannot be undone by a later one.
    p->Set_AsBoolean("Обработано", false);
  }));
  EXPECT_TRUE(grid->OnGridAction(*grid, 4));
  EXPECT_EQ(seen, (std::vector<bool>{true}));
}

// A host "axViewWafer" holding detail tabs; a grid in a table editor on the tab control, and the
// host answering its messages as a host does.
class HostKeysTest : public GridViewTest {
 protected:
  // Stands in for the host's own message handling. It notes each host message before answering it,
  // so messages that lead to no tab change are recorded too.
  class THostFilter : public QObject {
   public:
    std::vector<int> messages;
    bool eventFilter(QObject*, QEvent* event) override {
      // Other events go on to the widget untouched.
      if (event->type() != THostMessage::kType) return false;
      messages.push_back(static_cast<THostMessage*>(event)->message);
      return AnswerHostMessage(event);
    }
  };
  void SetUp() override {
    GridViewTest::SetUp();
    // The grid's view looks for its host by name, as the last test shows by changing it.
    host->SetName("axViewWafer");
    host->Widget()->installEventFilter(&filter);
    tabs = new TTabControl(host);
    tabs->SetName("syelyektordyetalizacii");
    for (const char* tab : {"Первая", "Вторая", "Третья"}) tabs->Tabs()->addTab(tab);
    // Builds the nesting of host, tabs, page, editor and grid, so the search for the host has to
    // climb several parents.
    auto* page = new TPanel(tabs);
    auto* editor = new TPanel(page);
    editor->SetName("ryedaktortablicy");
    grid->SetName("grid");
    grid->SetParent(editor);
    grid->View()->setFocus();
  }
  // Replaces the base version without calling it. The grid's widget now sits inside the host's and
  // is deleted with it, so deleting it separately would free it twice.
  void TearDown() override {
    view->Finalize();
    view = {};
    delete host->Widget();
  }
  TPanel* host = new TPanel();
  TTabControl* tabs;
  THostFilter filter;
};

TEST_F(HostKeysTest, TabKeysPostToTheHostAndOtherKeysGoToThePreviousHandler) {
  std::vector<int> passed;
  // The handler the grid had before its view keeps what the view does not take.
  view->Finalize();
  view = {};
  grid->OnKeyDown = [&](TCoolGrid&, int& key, Qt::KeyboardModifiers) {
    if (key < 16 || key > 18) passed.push_back(key);  // the modifier keys' own presses pass too
  };
  view = MakeCom<TCoolGridView>(grid, false);

  QTest::keyClick(grid->View(), Qt::Key_BracketRight, Qt::ControlModifier);
  // Messages are posted, not sent, so the tab changes only once the event loop has run.
  QApplication::processEvents();
  EXPECT_EQ(tabs->TabIndex(), 1);
  // Two steps back from tab 1: the first reaches tab 0 and the second has nowhere to go.
  QTest::keyClick(grid->View(), Qt::Key_BracketLeft, Qt::ControlModifier);
  QTest::keyClick(grid->View(), Qt::Key_BracketLeft, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_EQ(tabs->TabIndex(), 0) << "no step before the first tab";
  tabs->OnChanging = [](TTabControl&, bool& allow) { allow = false; };
  QTest::keyClick(grid->View(), Qt::Key_BracketRight, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_EQ(tabs->TabIndex(), 0) << "a refused change keeps the tab";

  QTest::keyClick(grid->View(), Qt::Key_P, Qt::ControlModifier | Qt::AltModifier);
  QTest::keyClick(grid->View(), Qt::Key_P, Qt::ControlModifier);
  QApplication::processEvents();
  // Four tab keys were pressed: one forward, two back and one refused. Each posted its message,
  // since the host and not the grid decides whether the tab changes. Ctrl+Alt+P adds the different
  // last one.
  EXPECT_EQ(filter.messages, (std::vector<int>{1025, 1025, 1025, 1025, 1026}));
  // 80 is the code of the letter P. The bracket keys and Ctrl+Alt+P are missing here because the
  // view took them itself.
  EXPECT_EQ(passed, (std::vector<int>{80})) << "Ctrl+P without Alt reaches the previous handler";
}

TEST_F(HostKeysTest, WithoutAHostTabKeysDoNothing) {
  // The filter is still installed on the same widget, so an empty message list shows that nothing
  // was posted, not merely that nobody listened.
  host->SetName("другое");
  QTest::keyClick(grid->View(), Qt::Key_BracketRight, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_TRUE(filter.messages.empty());
  EXPECT_EQ(tabs->TabIndex(), 0);
}

}  // namespace
}  // namespace mv
