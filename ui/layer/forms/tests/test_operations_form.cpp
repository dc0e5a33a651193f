// The operations list over operations_fixture.sql: the grid bound to the layer through the
// connection from metadata, moves that swap order numbers and keep statuses (and a failed move
// that puts back only its own numbers), showing and hiding with their events, the visible
// columns, the record pictures and the name hint; and the form refused without its connection.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "engine/components/tests/uControllerTestUtils.h"
#include "engine/components/tests/uMetadataFixture.h"
#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "com/uMarvestaStartup.h"
#include "ui/layer/forms/uTruncTableOperationForm.h"
#include "ui/layer/forms/uTruncTableOperationFormView.h"
#include "ui/layer/paint/tests/uTestPictures.h"

using namespace mv;
using namespace mv::testing;

namespace {

// The scripts both fixtures below load; only the first one adds the operations script to them.
constexpr const char* kComponentsFixtures[] = {"engine/components/tests/controllers_fixture.sql",
                                               "engine/components/tests/binds_fixture.sql"};

// Binds a real form, its view and a layer made from metadata. The layer is opened but not yet
// given to the view, so each test chooses when to bind it and what to set before that.
class OperationsForm : public MetadataTest {
 protected:
  OperationsForm()
      : MetadataTest({kComponentsFixtures[0], kComponentsFixtures[1], "ui/layer/forms/tests/operations_fixture.sql"}) {}
  void SetUp() override {
    StartMarvesta();
    StartAs("tester");
    // Registered before the form is created. A picture's place in this vector is its index, so
    // "синяя" is 2, which the picture test relies on.
    ObjectFactory()->RegisterObject(
        kOperationPicturesName,
        ComPtr<IUnknown>(MakeCom<TNamedTestPictures>(
            std::vector<std::string>{"красная", "зелёная", "синяя"}, 12, 16)));
    form = TTruncTableOperationForm::Create();
    // The window takes ownership of the form's widget; the form itself stays a plain pointer that
    // is not deleted here.
    window.reset(form->Widget());
    view = MakeCom<TTruncTableOperationFormView>(form, false);
    // Collects edit errors, so tests can check both the text of a failure and that a quiet action
    // reported nothing.
    form->cgOperations->OnEditError = [this](TCoolGrid&, const std::string& message) { reported.push_back(message); };
    layer = Manager().CreateLayer(Variant("Тест.Операции"));
    layer->Open(nullptr, false);
  }
  void TearDown() override {
    // The view is finalized and released while the form's window still exists; the window goes
    // next and the layer it displayed after it. The pictures are unregistered before the base
    // fixture shuts down.
    view->Finalize();
    view.Reset();
    window.reset();
    layer.Reset();
    ObjectFactory()->UnregisterObject(kOperationPicturesName);
    MetadataTest::TearDown();
  }

  // Hands the layer to the view; its next opening reaches the grid through the connection.
  void Show() {
    view->SetPropValue("СписокОпераций", Variant(layer));
    layer->Open(nullptr, false);
  }
  TStaticSet& Data() { return *layer->GetData(); }
  // ASSERT_TRUE returns from this helper only. After a missing record the test is marked as
  // failed, but the caller goes on with the cursor wherever Locate left it.
  void GoTo(int id) { ASSERT_TRUE(Data().Locate("Ид", Variant(id))); }
  // "Ид:НомерОперации:Показать_Скрыть" of every operation in the grid's order.
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    TStaticSet& set = *form->cgOperations->GetActiveDataSet();
    // Reading the rows moves the cursor of the live data set, so it is put back for the checks
    // that follow.
    TPositionGuard keep(set);
    for (set.First(); !set.Eof(); set.Next())
      rows.push_back(set.FieldByName("Ид").AsString() + ":" + set.FieldByName("НомерОперации").AsString() + ":" +
                     set.FieldByName("Показать_Скрыть").AsString());
    return rows;
  }
  UpdateStatus StatusOf(int id) {
    // The status belongs to the current record, so the helper goes to the asked one and the guard
    // returns afterwards.
    TPositionGuard keep(Data());
    GoTo(id);
    return Data().GetUpdateStatus();
  }
  // Counts the firings of each of the view's events.
  void Listen() {
    for (std::string_view event : kOperationListEvents)
      view->ConnectController(event, MakeController([this, name = std::string(event)](IParamValues* params) {
        ++heard[name];
        EXPECT_EQ(params->Get_AsItf("СписокОпераций").Get(), ComPtr<IUnknown>(layer).Get());
      }));
  }
  void AllowNameEdits() {
    // Answers the layer's question with yes. Nothing disconnects the controller, so the permission
    // lasts for the rest of the test.
    layer.As<IConnectionPoints>()->ConnectController(
        "МожноРедактироватьПоле", MakeController([](IParamValues* params) { params->Set_AsBoolean("Результат", true); }));
  }

  TTruncTableOperationForm* form = nullptr;
  std::unique_ptr<QWidget> window;
  ComPtr<TTruncTableOperationFormView> view;
  ComPtr<ILayer> layer;
  std::vector<std::string> reported;
  // Reading an event that has not fired adds it with a count of zero, so tests can compare it with
  // 0 directly.
  std::map<std::string, int> heard;
};

TEST_F(OperationsForm, TheLayerReachesTheGridThroughItsConnectionAndIsCopiedThroughTheMapping) {
  Show();
  // The grid works on the layer's own data set, so edits made through either are the same edits.
  EXPECT_EQ(form->cgOperations->GetActiveDataSet(), layer->GetData());
  EXPECT_EQ(Rows(), (std::vector<std::string>{"1:10:1", "2:20:0", "3:30:1"}));
  EXPECT_EQ(view->GetPropValue("СписокОпераций").AsInterface<ILayer>().Get(), layer.Get());

  // The form also fills a data set of its own, whose column names differ from the layer's and are
  // matched through the mapping.
  TStaticSet& copy = form->ssOperations;
  ASSERT_EQ(copy.RecordCount(), 3);
  copy.First();
  EXPECT_EQ(copy.FieldByName("ID").AsInteger(), 1);
  EXPECT_EQ(copy.FieldByName("Name").AsString(), "к первой") << "Name=Комментарий";
  EXPECT_EQ(copy.FieldByName("Show").AsInteger(), 1);
  EXPECT_EQ(copy.FieldByName("Type").AsInteger(), 1);
  EXPECT_EQ(copy.FieldByName("OrderNumber").AsInteger(), 101) << "OrderNumber=Номер";
  EXPECT_FALSE(copy.UpdatesPending()) << "the copy is applied at once";
}

TEST_F(OperationsForm, MovesSwapTwoNumbersKeepStatusesAndAskBeforeGoingUp) {
  Show();
  struct Case {
    const char* what;
    int from;
    bool up;
    bool allowed;
    std::vector<std::string> rows;
    int currentAfter;
  };
  const std::vector<std::string> unchanged = {"1:10:1", "2:20:0", "3:30:1"};
  // Once a case allows editing the name, the later ones do too.
  const Case cases[] = {
      {"down swaps with the next record, unasked", 1, false, false, {"2:10:0", "1:20:1", "3:30:1"}, 1},
      {"up without a listener's answer changes nothing", 2, true, false, unchanged, 1},
      {"up at the first record does nothing", 1, true, true, unchanged, 1},
      {"down at the last record does nothing", 3, false, true, unchanged, 3},
      {"up allowed swaps with the previous record", 3, true, true, {"1:10:1", "3:20:1", "2:30:0"}, 3},
  };
  bool allowing = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Connected at the first case that needs it and only once, so the cases before it run without
    // an answer to the question.
    if (c.allowed && !allowing) AllowNameEdits();
    allowing = allowing || c.allowed;
    GoTo(c.from);
    c.up ? form->MoveUp() : form->MoveDown();
    EXPECT_EQ(Rows(), c.rows);
    EXPECT_EQ(Data().FieldByName("Ид").AsInteger(), c.currentAfter);
    // A move writes to two records, yet neither may look edited by the user.
    for (int id : {1, 2, 3}) EXPECT_EQ(StatusOf(id), UpdateStatus::Unmodified) << "a move alone marks nothing changed";
    EXPECT_FALSE(Data().UpdatesPending());
    // Opening the layer again brings back the numbers 10, 20 and 30, so each case starts from the
    // same rows.
    layer->Open(nullptr, false);
  }
  EXPECT_TRUE(reported.empty());
}

TEST_F(OperationsForm, AFailedMovePutsBackOnlyItsOwnNumbersAndShowsWhy) {
  Show();
  // Leaves a posted but unsaved edit on a record outside the move, to show that undoing the move
  // does not touch it.
  GoTo(3);
  Data().Edit();
  Data().FieldByName("Комментарий").SetAsString("правка пользователя");
  Data().Post();
  // The second half of the move (the moved record taking its new number) is refused.
  layer.As<IConnectionPoints>()->ConnectController("ДоПринятияИзменений", MakeController([this](IParamValues*) {
    // Throws only while record 1 is current. Record 2 has then already taken 10, and the refusal
    // comes when record 1 is to take 20, so there is a finished half to put back.
    if (Data().FieldByName("Ид").AsInteger() == 1) throw EBaseException("Тест", "Номер занят", "Post");
  }));
  GoTo(1);
  form->MoveDown();

  EXPECT_EQ(Rows(), (std::vector<std::string>{"1:10:1", "2:20:0", "3:30:1"})) << "both numbers as before";
  EXPECT_EQ(StatusOf(2), UpdateStatus::Unmodified);
  EXPECT_EQ(StatusOf(1), UpdateStatus::Unmodified);
  EXPECT_EQ(StatusOf(3), UpdateStatus::Modified) << "the user's other edit stays pending";
  GoTo(3);
  EXPECT_EQ(Data().FieldByName("Комментарий").AsString(), "правка пользователя");
  // The exception does not leave MoveDown; its text arrives through the grid's error handler.
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_THAT(reported.front(), ::testing::HasSubstr("Номер занят"));
  // The refused edit must not leave the data set in the middle of editing.
  EXPECT_EQ(Data().State(), DataSetState::Browse);
}

TEST_F(OperationsForm, ShowAndHideSetTheFlagsAndTellTheirListeners) {
  Show();
  Listen();
  // Marks the second operation, then shows: only it stays shown.
  form->cgOperations->SelectRow(1, true);
  // Rows count from zero, so row 1 is the second operation. At the start 1 and 3 are shown and 2
  // is hidden, so all three flags flip: two are hidden in the bulk pass and the marked one is
  // shown.
  form->btnShowOpers->Click();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"1:10:0", "2:20:1", "3:30:0"}));
  EXPECT_EQ(heard["ПоказатьОперации"], 2) << "the bulk pass hid the first and the third";
  EXPECT_EQ(heard["ДвойнойКлик"], 1) << "the marked one was shown";

  // Counts start again for each step, so the numbers below belong to that step alone.
  heard.clear();
  form->cgOperations->SelectRow(1, false);
  // With nothing marked, the hiding covers the whole list. Only the second operation was still
  // shown, so one event is fired and not three.
  form->btnHideOpers->Click();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"1:10:0", "2:20:0", "3:30:0"}));
  EXPECT_EQ(heard["ПоказатьОперации"], 1) << "fired once for each operation that was shown";
  EXPECT_EQ(heard["ДвойнойКлик"], 0);
  EXPECT_EQ(heard["СкрытьОперации"], 0) << "offered, never fired";

  heard.clear();
  GoTo(2);
  // Calls the grid's handler directly. It flips the flag of the current record, here from 0 to 1.
  form->cgOperations->OnDblClick(*form->cgOperations);
  EXPECT_EQ(Data().FieldByName("Показать_Скрыть").AsInteger(), 1);
  EXPECT_EQ(heard["ДвойнойКлик"], 1);
  form->btnRecalcOper->Click();
  EXPECT_EQ(heard["ПересчитатьОперацию"], 1);
  // Deletes the current record, so three operations become two.
  form->btnDelOper->Click();
  EXPECT_EQ(Data().RecordCount(), 2);
  EXPECT_EQ(heard["УдалитьОперации"], 0) << "deleting fires nothing";
}

TEST_F(OperationsForm, ADoubleClickOnAnEmptyListDoesNothing) {
  Show();
  Listen();
  while (Data().RecordCount() > 0) Data().Delete();
  // There is no current record to flip, so the handler must return without firing an event or
  // reporting an error.
  form->cgOperations->OnDblClick(*form->cgOperations);
  EXPECT_EQ(heard["ДвойнойКлик"], 0);
  EXPECT_TRUE(reported.empty());
}

TEST_F(OperationsForm, OnlyTheListedColumnsStayVisibleWhenTheListCameBeforeTheLayer) {
  // The grid already shows the layer when the form binds it, as a connection that shows its
  // model at once leaves it.
  CreateController("Платформа.Слои.Грид.СвязатьСлойСГридом")
      ->Execute(Params({{"Грид", Variant(ComPtr<IView>(form->operationsView))}, {"Слой", Variant(layer)}}).Get());
  // The odd letter case is deliberate input: the name must still match the column "ИмяОперации".
  view->SetPropValue("СписокВидимыхПолей", Variant("иМяОперации,НомерОперации"));
  view->SetPropValue("СписокОпераций", Variant(layer));
  // Reads the columns from the grid on each call, so the same check serves before and after the
  // second list.
  auto visible = [this] {
    std::vector<std::string> fields;
    TCoolGridColumns& columns = form->cgOperations->GetActiveColumns();
    for (int32_t i = 0; i < columns.Count(); ++i)
      if (columns.Column(i).Visible()) fields.push_back(columns.Column(i).FieldName());
    return fields;
  };
  EXPECT_THAT(visible(), ::testing::UnorderedElementsAre("ИмяОперации", "НомерОперации"));

  // The list is applied at the first binding. Setting another one and the same layer again must
  // not hide the columns already chosen.
  view->SetPropValue("СписокВидимыхПолей", Variant("Ид"));
  view->SetPropValue("СписокОпераций", Variant(layer));
  EXPECT_THAT(visible(), ::testing::UnorderedElementsAre("ИмяОперации", "НомерОперации")) << "a later list changes nothing";
}

TEST_F(OperationsForm, RowsShowTheirSubtypePictureAndFlagAndTheNameHintTheirHistory) {
  Show();
  // Pictures from the list are shifted by the form's own two, so index 2 becomes 4.
  const int own = 2;  // the form's hidden and shown pictures come first
  struct Case {
    int id;
    // The first number is the subtype's picture, or -1 when none is found; the second is 1 for a
    // shown operation and 0 for a hidden one.
    std::vector<int> images;
    bool lastChange;
  };
  const Case cases[] = {
      {1, {own + 2, 1}, false},  // subtype 7: "синяя", picture 2 of the list; updated when created
      {2, {-1, 0}, true},        // subtype 8: a picture name the list lacks
      {3, {-1, 1}, false},       // subtype 9: no handbook record; no update date
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    GoTo(c.id);
    EXPECT_EQ(form->RecordImages(), c.images);
    const std::string hint = form->NameHint();
    EXPECT_THAT(hint, ::testing::StartsWith("Имя операции: " + Data().FieldByName("ИмяОперации").AsString() + "\r\n"));
    EXPECT_THAT(hint, ::testing::HasSubstr("Автор операции: "));
    // The line with the date of the last change appears only for record 2. An update date equal to
    // the creation date, or a missing one, leaves it out.
    EXPECT_EQ(hint.find("Дата последнего изменения: ") != std::string::npos, c.lastChange);
  }
  GoTo(2);
  EXPECT_THAT(form->NameHint(), ::testing::HasSubstr("Автор последнего изменения: сидоров\r\nДата последнего изменения: 05.02.2026\r\n"));
}

// Loads the shared scripts without the operations script, so the metadata has no connection
// between the grid and the layer.
class OperationsFormWithoutConnection : public MetadataTest {
 protected:
  OperationsFormWithoutConnection() : MetadataTest({kComponentsFixtures[0], kComponentsFixtures[1]}) {}
};

TEST_F(OperationsFormWithoutConnection, TheFormIsRefused) {
  StartMarvesta();
  StartAs("tester");
  try {
    // The failure comes out of the form's creation itself, before there is a form to bind or
    // release.
    TTruncTableOperationForm::Create();
    // FAIL returns from the test and does not throw, so the handler below cannot mistake it for
    // the expected refusal.
    FAIL() << "created without its connection";
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "Не удалось найти связь Платформа.Представления.Грид.СвязьСоСлоем");
    EXPECT_EQ(e.MethodName(), "FormCreate");
  }
}

}  // namespace
