// The screens of a handbook shown in its history mode: the grid colours changed cells and shows
// the stored value in the hint; the request choice returns the ticked requests; the older panel
// gives its history parameters.

#include <gmock/gmock.h>

#include "params/older/uParamBaseDefImpl.h"
#include "params/older/uParamsConstraint.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/controls/uForm.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "platform/zelmar5/qt/uDataSource.h"
#include "platform/orvanta/uObjectsBind.h"
#include "platform/zelmar5/qt/uParamsObjectInspector.h"
#include "refdata/history/tests/uHistoryFixture.h"
#include "refdata/qt/uHistoryGridStyle.h"
#include "refdata/qt/uHistoryRequestChoice.h"
#include "refdata/uRequestModel.h"
#include "refdata/uRequestRecordStyle.h"
#include "ui/layer/forms/uLayerHandbookForm.h"

using namespace mv;
using namespace mv::requests;

namespace {

// Runs the controllers behind the history screens by name against a test database and checks what
// they leave on the grid, the form or the parameter set. The grid tests open a history level, bind
// it, let the colouring controller install its hooks and call those hooks for one located record
// at a time. The choice tests put a function in place of the modal loop, which ticks rows and
// presses buttons, and then read the value written back to an inspector row. The remaining tests
// pass parameters by name and check the result, the error text or the identity of the controller
// objects.
class HistoryGrid : public mv::testing::HistoryDatabase {
 protected:
  void TearDown() override {
    grid_.SetDataSource(nullptr);
    HistoryDatabase::TearDown();
  }
  // The order matters to the tests: the history opens with the given parameters, the grid gets its
  // data and columns, and the colouring controller runs last on the finished pair.
  void Show(std::initializer_list<std::pair<const char*, Variant>> params) {
    OpenHistory(params);
    source_.SetDataSet(history_->GetData());
    grid_.SetDataSource(&source_);
    for (const char* field : {"Шифр", "Наименование"}) grid_.GetActiveColumns().Add().fieldName = field;
    grid_.GetActiveColumns().Changed();
    auto hook = MakeCom<TParamValues>();
    hook->Set_Value("Грид", Variant(grid_.ObjectHandle()));
    hook->Set_Value("Слой", Variant(history_));
    CreateController("НСИ.История.ОпределитьЦветаЗаписей")->Execute(hook.Get());
  }
  // Row colour, and the name cell's colour and hint, of the record with the key.
  struct Painted {
    int32_t row;
    int32_t nameCell;
    std::string nameHint;
    // The code column serves as the control: the tests use it to show that a changed name does not
    // colour the other cells of the row.
    int32_t codeCell;
  };
  // The row hook is given no record and the cell hooks take the data set, so all of them speak of
  // the current record. Locate must come first, and a key that is not found is reported by name.
  Painted Paint(const char* key) {
    TStaticSet& data = *history_->GetData();
    EXPECT_TRUE(data.Locate("NaturalKey", Variant(key))) << key;
    Painted painted{};
    TRowDrawInfo row;
    grid_.OnDrawRow(grid_, row);
    painted.row = row.color;
    // Both start from their defaults, so a cell the hook does not colour keeps the default
    // background and fails to match the changed colour.
    TCellColors name, code;
    grid_.OnGetCellColors(*grid_.ColumnByFieldName("Наименование"), data, name);
    grid_.OnGetCellColors(*grid_.ColumnByFieldName("Шифр"), data, code);
    painted.nameCell = name.background;
    painted.codeCell = code.background;
    painted.nameHint = grid_.OnCellHint(*grid_.ColumnByFieldName("Наименование"), data);
    return painted;
  }

  TDataSource source_;
  TCoolGrid grid_;
};

TEST_F(HistoryGrid, ChangedCellsShowTheStoredValueAndRowsTheirStatus) {
  Show({{kHistoryView, Variant("01.01.2020")}});
  // Paint calls the three hooks directly, so the test stops here if one of them was not installed.
  ASSERT_TRUE(grid_.OnDrawRow && grid_.OnGetCellColors && grid_.OnCellHint);
  const Painted renamed = Paint("A");
  EXPECT_EQ(renamed.row, static_cast<int32_t>(kModifiedColor));
  EXPECT_EQ(renamed.nameCell, static_cast<int32_t>(kChangedCellColor));
  // The hint is a caption, a line break and the value the handbook holds now, "Альфа2"; the
  // history view itself shows the name as of the date.
  EXPECT_EQ(renamed.nameHint, "Текущее значение: \r\nАльфа2");
  EXPECT_NE(renamed.codeCell, static_cast<int32_t>(kChangedCellColor)) << "the code equals the stored one";
  const Painted unchanged = Paint("B");
  // A record equal to the stored one still gets a row colour, the button face, and not an unset
  // value.
  EXPECT_EQ(unchanged.row, static_cast<int32_t>(kButtonFaceColor));
  EXPECT_NE(unchanged.nameCell, static_cast<int32_t>(kChangedCellColor));
  EXPECT_EQ(unchanged.nameHint, "");
  const Painted deleted = Paint("D");
  EXPECT_EQ(deleted.row, static_cast<int32_t>(kDeletedColor));
  EXPECT_EQ(deleted.nameHint, "") << "a deleted record's cells are not compared";
}

TEST_F(HistoryGrid, AMissingRecordIsRedAndAGridOutsideTheHistoryModeIsLeftAlone) {
  // A request is written as account and number: two quotes for no account, then a comma and the
  // number 5.
  Show({{kHistoryRequests, Variant("'',5")}});
  const Painted missing = Paint("X");
  EXPECT_EQ(missing.row, static_cast<int32_t>(kSourceNotFoundColor));
  EXPECT_EQ(missing.nameHint, "") << "a record not in the handbook has no stored value";
  grid_.SetDataSource(nullptr);
  TCoolGrid plain;
  // This was the only history parameter Show had set, so the same level now counts as one outside
  // the history mode. A second grid is used because the first already has its hooks.
  history_->GetContextParams()->Remove(kHistoryRequests);
  auto hook = MakeCom<TParamValues>();
  hook->Set_Value("Грид", Variant(plain.ObjectHandle()));
  hook->Set_Value("Слой", Variant(history_));
  CreateController("НСИ.История.ОпределитьЦветаЗаписей")->Execute(hook.Get());
  EXPECT_FALSE(plain.OnDrawRow || plain.OnGetCellColors || plain.OnCellHint);
}

class RequestChoice : public mv::testing::RequestsDatabase {
 protected:
  void SetUp() override {
    RequestsDatabase::SetUp();
    // Requests 5 (no account) and 7 (account 3) are open, request 1 is accepted.
    AddRequest(1, 1, "Тест.БезКонтекста", Variant::Null());
    AddRequest(5, 5, "Тест.БезКонтекста", Variant::Null());
    AddRequest(7, 7, "Тест.БезКонтекста", Variant::Null());
    // An accept date is what closes a request for the choice: 1 drops out of the list, while 5 and
    // 7 stay.
    Execute("update NSI_REQUESTS set AcceptDate = '2020-01-10' where ID = 1");
    // With an account set, request 7 is written "3,7", where request 5 without one is "'',5".
    Execute("update NSI_REQUESTS set FacialAccCls = 3 where ID = 7");
    manager_->GetLayerID(kHeaderLayer, true);
    form_ = MakeCom<TfLayerHandbookForm>();
    // The controller finds its form under this name, so the form it shows is the one the tests
    // hold in form_ and can drive.
    ObjectFactory()->RegisterObject(kHandbookFormName, ComPtr<IHandbookForm>(form_));
  }
  void TearDown() override {
    // The last runner refers to the argument of a Choose call that has already returned, so it is
    // dropped before anything else is released.
    SetModalRunner(nullptr);
    form_.Reset();
    RequestsDatabase::TearDown();
  }
  // Runs the choice with `answer` driving the form; the value and the row's check state.
  std::pair<std::string, int> Choose(std::function<void(TfLayerHandbookForm&)> answer) {
    // Stands in for the modal loop: the controller's call to show the form runs the answer and
    // comes back when it returns. The runner is valid only while this Choose call lasts.
    SetModalRunner([&](TForm&) { answer(*form_); });
    TParamsObjectInspector inspector;
    TParamsProperty& row = inspector.AddRow();
    // A starting mark that no test expects back, so a row the controller did not touch would be
    // noticed.
    row.SetCheckState(mcsBullet);
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Объект", Variant(row.ObjectHandle()));
    CreateController("НСИ.История.ПоказатьСправочник")->Execute(params.Get());
    // The choice is handed out twice, in the inspector row and in the parameter "Значение", and
    // the two must agree.
    EXPECT_EQ(row.Value(), params->Get_AsString("Значение"));
    return {params->Get_AsString("Значение"), row.CheckState()};
  }

  ComPtr<TfLayerHandbookForm> form_;
};

TEST_F(RequestChoice, TheTickedOpenRequestsMakeTheRequestList) {
  std::vector<std::string> listed;
  const auto both = Choose([&](TfLayerHandbookForm& form) {
    TStaticSet& shown = *form.ShownData();
    // The keys are gathered before any tick is set, and the loop leaves the data at its end, so
    // each request is located afresh below.
    for (shown.First(); !shown.Eof(); shown.Next()) listed.push_back(RequestKeyOf(shown));
    for (const char* number : {"5", "7"}) {
      ASSERT_TRUE(shown.Locate("НомерЗаявки", Variant(number)));
      // Ticks the current record, so each number is located just before it. A failed ASSERT would
      // leave the lambda without pressing OK.
      form.ToggleSelection(false);
    }
    form.tbOK->Click();
  });
  EXPECT_THAT(listed, ::testing::UnorderedElementsAre("'',5", "3,7")) << "only requests not yet accepted";
  // The requests are joined with a semicolon; their order is not promised, so both are accepted.
  EXPECT_THAT(both.first, ::testing::AnyOf("'',5;3,7", "3,7;'',5"));
  // The mark follows the number chosen: horizontal for these two requests, checked for the single
  // one below.
  EXPECT_EQ(both.second, mcsHorizontal);

  const auto current = Choose([](TfLayerHandbookForm& form) {
    ASSERT_TRUE(form.ShownData()->Locate("НомерЗаявки", Variant(7)));
    form.tbOK->Click();
  });
  EXPECT_EQ(current, std::make_pair(std::string("3,7"), int(mcsChecked))) << "nothing ticked: the current request";

  // Choose makes a new row and a new parameter set each time, so the empty value comes from this
  // cancel and not from clearing an earlier choice.
  const auto cancelled = Choose([](TfLayerHandbookForm& form) { form.tbCancel->Click(); });
  EXPECT_EQ(cancelled, std::make_pair(std::string(), int(mcsUnchecked)));
}

// The controllers are registered by the layers manager's start.
using HistoryControllers = mv::testing::RequestsDatabase;

TEST_F(HistoryControllers, OnlyTheViewParametersAreTakenFromTheOlderPanel) {
  auto panel = MakeCom<TParamsConstraint>();
  // The third parameter is put on the panel although it must not come through; without it the test
  // could not tell a filter from a plain copy.
  for (const auto& [name, value] : {std::pair{kHistoryView, "01.01.2020"}, std::pair{kHistoryRequests, "'',5"},
                                    std::pair{kHistoryShowDeleted, "0"}}) {
    auto definition = MakeCom<TParamBaseDefImpl>();
    definition->SetName(name);
    panel->AddParam(definition.Get())->SetValue(Variant(value));
  }
  auto params = MakeCom<TParamValues>();
  params->Set_Value("ПараметрыОграничений", Variant(ComPtr<IParamsConstraint>(panel)));
  CreateController("НСИ.История.ПолучитьПараметрыСоСтаройПанелиОграничений")->Execute(params.Get());
  panel->Finalize();  // as its form does: its parameters hold it
  // The result is read after the panel has been finalized, so it has to be a set of variables of
  // its own.
  ComPtr<IVariables> result = params->Get_Value("Результат").AsInterface<IVariables>();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->Get(kHistoryView), Variant("01.01.2020"));
  EXPECT_EQ(result->Get(kHistoryRequests), Variant("'',5"));
  EXPECT_FALSE(result->Has(kHistoryShowDeleted)) << "not a parameter the older panel passes";
  // This one was never on the panel: a view parameter that is missing there must not turn up in
  // the result, not even as an empty entry.
  EXPECT_FALSE(result->Has(kHistoryDateTo));
}

TEST_F(HistoryControllers, TheDetailRefreshRefusesABindPathHoldingSomethingElse) {
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Связь", Variant("не связь"));
  // With Null for the panel the controller ends before it looks at the bind, so the text in
  // "Связь" does no harm yet.
  params->Set_Value("Параметры", Variant::Null());
  ComPtr<IController> refresh = CreateController("НСИ.История.ОбновитьТекущуюДеталь");
  EXPECT_NO_THROW(refresh->Execute(params.Get())) << "no panel: nothing to refresh";
  auto panel = MakeCom<TParamsConstraint>();
  // Only the panel changes between the two runs, so the exception can come from nothing but the
  // text that stands where a bind is expected.
  params->Set_Value("Параметры", Variant(ComPtr<IParamsConstraint>(panel)));
  // Caught by hand because the message is compared too. An exception of another type is not caught
  // here and fails the test.
  try {
    refresh->Execute(params.Get());
    ADD_FAILURE() << "a text is no bind";
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "Не могу получить объект связи для детализации");
  }
}

// The history names of the change requests' catalogue: one shared object per instance name, a new
// one per lookup for the grid colours, and the platform-wide names distinct from the requests'.
TEST_F(HistoryControllers, TheHistoryNamesResolveAsInstancesOrClasses) {
  const char* instances[] = {
      "НСИ.История.ИнициализацияДетали",        "НСИ.История.ОткрытиеДанныхДетали",
      "НСИ.История.БлокироватьСохранениеДанных", "НСИ.История.БлокировкаИзмененияВИстории",
      "НСИ.История.ДобавитьБлокировкуИстории",   "НСИ.История.ОбновитьТекущуюДеталь",
      "НСИ.История.ПоказатьСправочник",          "НСИ.История.ПередатьПараметры",
      "НСИ.История.ПолучитьПараметрыСоСтаройПанелиОграничений", "НСИ.ОбновитьНатуральныеКлючиПоДаннымСлоя"};
  // Two lookups of one name must give the same address, so state kept in such a controller is
  // shared by all who ask for it.
  for (const char* name : instances) EXPECT_EQ(CreateController(name).Get(), CreateController(name).Get()) << name;
  // Both temporaries live until the comparison is done, so different addresses do mean two objects
  // and not one freed and allocated again.
  EXPECT_NE(CreateController("НСИ.История.ОпределитьЦветаЗаписей").Get(),
            CreateController("НСИ.История.ОпределитьЦветаЗаписей").Get());
  for (const auto& [own, platform] : {std::pair{"НСИ.Заявки.ПередатьОграничениеПоВерсии", "Платформа.ПередатьОграничениеПоВерсии"},
                                      std::pair{"НСИ.Заявки.ПередатьОграничениеПоПравам", "Платформа.ПередатьОграничениеПоПравам"}}) {
    // Both references are held in variables, so the two objects exist side by side when their
    // addresses are compared.
    ComPtr<IController> a = CreateController(own), b = CreateController(platform);
    EXPECT_NE(a.Get(), b.Get()) << platform;
    // The typeid of the dereferenced pointers gives the class behind the interface: one class,
    // registered under two names with an instance for each.
    EXPECT_EQ(typeid(*a.Get()), typeid(*b.Get())) << platform;
  }
}

}  // namespace
