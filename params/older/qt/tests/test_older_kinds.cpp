// Classifier and enumeration parameters of the older panel on screen: the enumeration's own row
// and its flag rows made from clones at their positions, the ticked values as its result,
// removing the flag rows; classifier rows, codes typed and shown through the mask, the check
// mark as the restriction code.

#include "engine/components/uControllersStd.h"
#include "engine/fields/uHandbookFormItf.h"
#include "params/older/qt/tests/uOlderPanelTestSupport.h"
#include "params/older/qt/uClassifierParamControllers.h"
#include "params/older/qt/uEnumParamControllers.h"
#include "params/older/qt/uParamRowControllers.h"
#include "params/older/qt/uParamsViewBuilders.h"
#include "params/older/uParamBase.h"
#include "platform/host/uHostHandBooks.h"

using namespace mv;
using namespace mv::testing;
using ::testing::ElementsAre;

namespace {

// Runs the row controllers of the older panel against one model, "Тест.Сборка". Tests add their
// own parameters to it and connect only the row controllers they need, so a kind without a
// connected controller gets no row by accident.
class OlderKinds : public OlderPanelTest {
 protected:
  void SetUp() override {
    // The script is listed before the base SetUp, which works with the extra fixtures; the model
    // is fetched after it, once the environment exists.
    extraFixtures_.push_back(std::string(MV_TEST_FIXTURE_DIR) + "/older_kinds_fixture.sql");
    OlderPanelTest::SetUp();
    model_ = Model("Тест.Сборка");
  }
  void TearDown() override {
    // The reference to the model is dropped before the base takes down the environment the model
    // came from.
    model_.Reset();
    OlderPanelTest::TearDown();
  }

  // The enumeration row and, as metadata connects them, the flag rows: the flag event carries
  // only the parameter, the view comes from the connection's container.
  void ConnectEnumRows() {
    View().ConnectController("ДобавлениеПараметраПеречисление", MakeCom<TAdditionEnumParamController>());
    // Two controllers are connected to the flag event: this recorder, which only notes what each
    // flag parameter carries, and further down the one that makes the row.
    View().ConnectController("ДобавлениеПараметраФлаг", MakeController([this](IParamValues* call) {
                               auto flag = QueryAs<IParamBase>(call->Get_AsItf("МодельПараметра"));
                               // One entry holds name, caption, value type, level, position and
                               // edit style: "Перечень.Альфа|Альфа|7|1|11|ebsCheck" is a level 1
                               // flag of type 7 at position 11.
                               seen_.push_back(flag->GetName() + "|" + flag->GetCaption() + "|" +
                                               std::to_string(flag->GetValueType()) + "|" +
                                               std::to_string(flag->GetLevel()) + "|" +
                                               std::to_string(flag->GetPosition()) + "|" +
                                               flag->GetStyle()->GetEditStyle());
                             }));
    auto view = QueryAs<IObject>(static_cast<IViewControl*>(panel_->view.Get()));
    View().ConnectController("ДобавлениеПараметраФлаг",
                             ComPtr<IController>(MakeCom<TStdControllerCaller>(
                                 view, "Представление<Контейнер:", MakeCom<TAdditionFlagParamController>())));
  }
  // The enumeration of three values at position 10, below twelve rows already there.
  ComPtr<IParamBase> ShowEnumeration() {
    // The fillers r0 to r11 make the position visible: a row put at 10 must land between r9 and
    // r10, not at the end.
    for (int i = 0; i < 12; ++i) Inspector().AddRow().SetTab("r" + std::to_string(i));
    auto param = AddParam(*model_, {.name = "Перечень", .valueType = 8, .position = 10, .valueList = "2201"});
    Run(*MakeCom<TBuildParamViewFromModel>(), {{"Модель", Itf(param.Get())}, {"Представление", ViewParam()}});
    return param;
  }
  std::string EnumResult() {
    // The view passed here is the enumeration's own row, not the panel. "Результат" starts as null
    // and is read back from the same collection after the controller has run.
    return Run(*MakeCom<TGetResultEnumFromView>(), {{"Представление", Itf(Row("Перечень").Get())},
                                                    {"Результат", Variant::Null()}})
        ->Get_AsString("Результат");
  }

  ComPtr<IParamsConstraint> model_;
  // Filled by the recorder in ConnectEnumRows, one entry for each flag event, in the order the
  // events arrive.
  std::vector<std::string> seen_;
};

// Follows one enumeration through its life: own row, flag rows, ticks, removal. The steps build on
// each other, so the order of the checks matters.
TEST_F(OlderKinds, AnEnumerationShowsOneFlagRowPerValueAfterItsOwnAndAnswersTheTickedValues) {
  ConnectEnumRows();
  auto param = ShowEnumeration();
  ASSERT_TRUE(Row("Перечень"));
  EXPECT_EQ(Row("Перечень")->GetPickList().Texts().join(",").toStdString(), "Альфа=10,Бета=20,Гамма=30");
  // Showing the enumeration makes only its own row; the flags come from this separate step. With
  // the enumeration at 10, the three values take positions 11, 12 and 13, which pushes r10 and r11
  // below them.
  Run(*MakeCom<TBuildParamsForEnum>(), {{"МодельПараметра", Itf(param.Get())}, {"Представление", ViewParam()}});
  EXPECT_THAT(seen_, ElementsAre("Перечень.Альфа|Альфа|7|1|11|ebsCheck", "Перечень.Бета|Бета|7|1|12|ebsCheck",
                                 "Перечень.Гамма|Гамма|7|1|13|ebsCheck"));
  EXPECT_THAT(Tabs(), ElementsAre("r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9", "Перечень",
                                  "Перечень.Альфа", "Перечень.Бета", "Перечень.Гамма", "r10", "r11"));
  EXPECT_EQ(param->GetPosition(), 13) << "the enumeration ends at its last flag's position";
  EXPECT_FALSE(model_->FindParam("Перечень.Бета")) << "the flags are never in the model";

  // The result follows the check marks and gives the values, not the captions: nothing ticked is
  // an empty text, Бета alone is "20", Бета and Гамма together are "20,30".
  EXPECT_EQ(EnumResult(), "");
  Row("Перечень.Бета")->SetChecked(true);
  EXPECT_EQ(EnumResult(), "20");
  Row("Перечень.Гамма")->SetChecked(true);
  EXPECT_EQ(EnumResult(), "20,30");

  // The controller is given the enumeration's row and finds the flag rows from there. The
  // enumeration's row itself stays, and r10 moves up to follow it directly.
  Run(*MakeCom<TDeleteEnumParamsController>(), {{"Параметр", Itf(Row("Перечень").Get())}});
  EXPECT_THAT(Tabs(), ElementsAre("r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9", "Перечень", "r10", "r11"));
  EXPECT_EQ(EnumResult(), "") << "an entry without its flag row is passed over";
  EXPECT_EQ(param->GetChildParams()->Size(), 0) << "the clones ended with their rows";
}

// Each failing call is checked for its message or at least for failing, and the last part shows a
// call that must change nothing.
TEST_F(OlderKinds, EnumerationFailures) {
  ConnectEnumRows();
  auto param = ShowEnumeration();
  auto bad = AddParam(*model_, {.name = "Плохой", .valueType = 8, .valueList = "два"});
  // The bare view offers no connection points, so the step stops before it can raise a flag event.
  EXPECT_EQ(PanelFailureOf([&] {
              Run(*MakeCom<TBuildParamsForEnum>(), {{"МодельПараметра", Itf(param.Get())}, {"Представление",
                                                     Itf(static_cast<IViewControl*>(MakeCom<TBareView>().Get()))}});
            }),
            "Не могу получить интерфейс IConnectionPoints | TBuildParamsForEnum.Perform");
  // Here only the fact of a failure is checked, not its text, as the message comes from converting
  // "два" to a number.
  EXPECT_NE(PanelFailureOf([&] {
              Run(*MakeCom<TBuildParamsForEnum>(), {{"МодельПараметра", Itf(bad.Get())}, {"Представление", ViewParam()}});
            }),
            "-");
  EXPECT_TRUE(seen_.empty()) << "a value list that is no integer shows no flag";
  // The row controller, called directly with the same parameter, refuses it too, but reports the
  // failure as its own.
  EXPECT_EQ(PanelFailureOf([&] {
              Run(*MakeCom<TAdditionEnumParamController>(),
                  {{"МодельПараметра", Itf(bad.Get())}, {"Представление", ViewParam()}});
            }),
            "Не могу добавить параметр на Панель | AddParam");

  // Without a flag definition among the templates there is no style to give the flag rows.
  ComPtr<IList> templates = Model("Платформа.ПанельПараметров.СистемныеШаблоныПараметров")->GetParamDefs();
  // Every template is given type 3, so the search for type 7 finds none. This comes after the
  // other failure checks, which could otherwise fail for want of the flag template instead of
  // their own reason.
  for (int32_t i = 0; i < templates->Size(); ++i) QueryAs<IParamBaseDef>(templates->Get(i))->SetValueType(3);
  EXPECT_EQ(PanelFailureOf([&] {
              Run(*MakeCom<TBuildParamsForEnum>(), {{"МодельПараметра", Itf(param.Get())}, {"Представление", ViewParam()}});
            }),
            "Нет шаблона параметра флаг (тип значения 7) в сборке Платформа.ПанельПараметров.СистемныеШаблоныПараметров"
            " | TBuildParamsForEnum.Perform");

  // An ordinary string row is handed to the removal step; the row count taken before the call must
  // still hold after it.
  auto text = AddParam(*model_, {.name = "Текст", .valueType = 3});
  View().ConnectController("ДобавлениеПараметраСтрока", MakeCom<TAdditionStringParamController>());
  Run(*MakeCom<TBuildParamViewFromModel>(), {{"Модель", Itf(text.Get())}, {"Представление", ViewParam()}});
  const int rows = Inspector().RowCount();
  Run(*MakeCom<TDeleteEnumParamsController>(), {{"Параметр", Itf(Row("Текст").Get())}});
  EXPECT_EQ(Inspector().RowCount(), rows) << "only an enumeration's flag rows are removed";
}

// Covers both directions of the mask for three value types: typed text becomes a stored code
// without dots, and stored codes are shown with them.
TEST_F(OlderKinds, ClassifierRowsCodesAndCheckMarks) {
  View().ConnectController("ДобавлениеПараметраКлассификатор", MakeCom<TAdditionCLSParamController>());
  // With mask "00.000", typed "1 .2" has its blank turned into a zero and its last group filled
  // from the left, 10 and 002, so "10002" is stored. Shown codes of types 6 and 0 are filled from
  // the left, "7" giving "00.007"; type 22 is filled from the right, "C" giving "C0.00".
  const struct {
    int32_t valueType;
    const char* mask;
    const char* typed;   // into the parameter
    const char* stored;  // the value it keeps
    const char* codes;   // shown in the row
    const char* shown;
  } cases[] = {
      {6, "00.000", "1 .2", "10002", "10002,20003", "10.002,20.003"},
      {0, "00.000", "", "", "7", "00.007"},
      {22, "AA.00", "AB.01", "AB01", "AB01,C", "AB.01,C0.00"},
  };
  for (const auto& c : cases) {
    // The type in the name keeps the rows of the cases apart; "Код6" is looked up again after the
    // loop.
    const std::string name = "Код" + std::to_string(c.valueType);
    auto param = AddParam(*model_, {.name = name, .valueType = c.valueType, .editStyle = "ebsEllipsis"});
    // The mask has to be on the parameter before its row is built, because the row's edit mask is
    // derived from it at that moment.
    param->SetMask(c.mask);
    Run(*MakeCom<TBuildParamViewFromModel>(), {{"Модель", Itf(param.Get())}, {"Представление", ViewParam()}});
    TParamsProperty* property = Inspector().FindRow(name);
    ASSERT_TRUE(property) << name;
    EXPECT_EQ(property->EditMask(), RelaxedClsMask(c.mask, false)) << name;
    EXPECT_EQ(property->EditStyle(), ebsEllipsis) << name;

    Run(*MakeCom<TSetValueCLSController>(), {{"Модель", Itf(param.Get())}, {"Текст", Variant(c.typed)}});
    EXPECT_EQ(param->GetValue().AsString(), c.stored) << name;
    // The opposite direction: a comma-separated list goes to the row, and the mask is applied to
    // each code separately, so "10002,20003" becomes "10.002,20.003".
    Run(*MakeCom<TSetValueParamClsViewController>(),
        {{"Представление", Itf(Row(name).Get())}, {"Модель", Itf(param.Get())}, {"Текст", Variant(c.codes)}});
    EXPECT_EQ(Row(name)->GetValue(), c.shown) << name;
  }
  // Zeros become nines, and the flag decides whether the letter positions are written "a" or "A";
  // dots and nines stay.
  EXPECT_EQ(RelaxedClsMask("0A9.A0", true), "9a9.a9");
  EXPECT_EQ(RelaxedClsMask("0A9.A0", false), "9A9.A9");

  auto param = model_->FindParam("Код6");
  // A marker value: if the refused text changed anything, it would no longer be "до".
  param->SetValue(Variant("до"));
  EXPECT_NE(PanelFailureOf([&] {
              Run(*MakeCom<TSetValueCLSController>(), {{"Модель", Itf(param.Get())}, {"Текст", Variant("1x.2")}});
            }),
            "-");
  EXPECT_EQ(param->GetValue().AsString(), "до") << "a text that is no code leaves the value";
  // No model is passed, so there is no mask to fill the groups by: the blanks of " 1 .2" turn into
  // zeros and the last group stays "2".
  EXPECT_EQ(Run(*MakeCom<TGetValueParamClsViewController>(), {{"Текст", Variant(" 1 .2")}})->Get_AsString("Текст"),
            "010.2");

  // States 1 and 2 give equality, 3 and 4 a list. State 0 is checked last, when the code is still
  // "in", so that it has something to clear.
  const std::pair<int32_t, const char*> checks[] = {{1, "="}, {2, "="}, {4, "in"}, {3, "in"}, {0, ""}};
  for (const auto& [state, code] : checks) {
    Run(*MakeCom<TSetCheckStateCLSController>(), {{"Модель", Itf(param.Get())}, {"Состояние", Variant(state)}});
    EXPECT_EQ(param->GetConstraintType(), code) << state;
  }
}

}  // namespace

namespace {

// The cases share one parameter, and each starts from the value and code the one before it left.
TEST_F(OlderKinds, TheEditButtonPutsTheCodesPickedInTheClassifierIntoTheParameter) {
  // Stands in for the user: each click takes the answer queued just before it, either a choice or
  // a cancel.
  auto handbooks = MakeCom<THeadlessHandBooks>(db_.Connection());
  project_->PublishInterface(IHandBookCollection::IID, static_cast<IHandBookCollection*>(handbooks.Get()));
  auto param = AddParam(*model_, {.name = "КБК", .valueType = 6, .value = Variant("до")});
  param->SetMask("00.000");
  const auto click = [&](const char* field) {
    Run(*MakeCom<TEditButtonClickCLSController>(),
        {{"Модель", Itf(param.Get())}, {"ИмяСлоя", Variant("Тест.СтрокиПоКодам")}, {"ИмяПоля", Variant(field)}});
  };
  // One record gives "between", several give "in". Cancelling and choosing nothing both keep the
  // previous value and code, which is why the second and fourth cases repeat the line above them.
  // The third goes through the name field and still yields codes.
  const struct {
    std::optional<std::vector<int64_t>> choice;  // nullopt: cancelled
    const char* field;
    const char* value;
    const char* code;
  } cases[] = {
      {std::vector<int64_t>{10002}, "Код", "10.002", "between"},
      {std::nullopt, "Код", "10.002", "between"},
      {std::vector<int64_t>{10002, 10003, 20001}, "Наименование", "10.002,10.003,20.001", "in"},
      {std::vector<int64_t>{}, "Код", "10.002,10.003,20.001", "in"},
  };
  for (const auto& c : cases) {
    if (c.choice) handbooks->ExpectChoice(*c.choice);
    else handbooks->ExpectCancel();
    click(c.field);
    // Shows that the click really asked for the choice; otherwise an unchanged value after a
    // cancel would prove nothing.
    EXPECT_EQ(handbooks->PendingChoices(), 0u) << c.value;
    EXPECT_EQ(param->GetValue().AsString(), c.value);
    EXPECT_EQ(param->GetConstraintType(), c.code);
  }
  EXPECT_THAT(handbooks->Shown(), ::testing::Each(std::string("OK_CLS")));

  click("ID");  // no handler serves it: nothing is shown, nothing changes
  EXPECT_EQ(param->GetValue().AsString(), "10.002,10.003,20.001");
  // An error raised while serving this field reaches the caller instead of being treated like a
  // cancel.
  EXPECT_EQ(PanelFailureOf([&] { click("Сломанное"); }), "Нарушение ссылочной целосности. | ");
}

}  // namespace

namespace {

// The handbook dialog as the user plays it: checks the records of these codes and answers OK.
class TCheckingHandbookForm : public ComImplements<TBaseObject, IHandbookForm> {
 public:
  // The codes are looked up in the "Код" field of the layer the form is shown with, so they must
  // exist there.
  explicit TCheckingHandbookForm(std::vector<std::string> codes) : codes_(std::move(codes)) {}
  void SetOwner(ILayer*, const std::string&) override {}
  void SetMultiCheckVisible(bool) override {}
  // Kept in a public member so that the test can read what the caller asked for.
  void SetMultiCheck(bool on) override { multi = on; }
  bool GetMultiCheck() override { return multi; }
  void SetRefresh(Refresh) override {}
  void SetState(IVariables*) override {}
  ComPtr<IVariables> GetState() override { return nullptr; }
  // Marks the records in the very layer it is given, by setting "$Selection" to 1 and posting each
  // one; the caller finds the choice there after the answer 1.
  int32_t ShowHandbook(ILayer* copy, IParamValues*) override {
    TStaticSet& data = *copy->GetData();
    for (const std::string& code : codes_) {
      EXPECT_TRUE(data.Locate("Код", Variant(code))) << code;
      data.Edit();
      data.FieldByName("$Selection").SetAsInteger(1);
      data.Post();
    }
    return 1;
  }
  bool multi = false;

 private:
  std::vector<std::string> codes_;
};

// Unlike the classifier case above, the choice is not returned as a list but read from the
// selection marks of the layer shown.
TEST_F(OlderKinds, TheEditButtonOfAHandbookFieldTakesTheRecordsCheckedInItsSelection) {
  auto form = MakeCom<TCheckingHandbookForm>(std::vector<std::string>{"0102", "0104"});
  // Registered under the form's usual name, so the controller obtains this instance; the check of
  // multi below depends on that.
  ObjectFactory()->RegisterObject(kHandbookFormName, ComPtr<IHandbookForm>(form));
  auto param = AddParam(*model_, {.name = "КБК", .valueType = 6, .value = Variant("до")});
  param->SetMask("0000");
  const auto click = [&](const char* field) {
    Run(*MakeCom<TEditButtonClickCLSController>(),
        {{"Модель", Itf(param.Get())}, {"ИмяСлоя", Variant("Бюджет.Расходы")}, {"ИмяПоля", Variant(field)}});
  };
  // Both checked records arrive, joined by a comma, and with more than one of them the restriction
  // becomes "in".
  click("КБК");
  EXPECT_TRUE(form->multi) << "no other field shares the handbook field: several records may be chosen";
  EXPECT_EQ(param->GetValue().AsString(), "0102,0104");
  EXPECT_EQ(param->GetConstraintType(), "in");

  // The name linked to the code gives the records' names, which are no codes: nothing is set.
  EXPECT_NE(PanelFailureOf([&] { click("НаименованиеКБК"); }), "-");
  // The refused names must leave the codes of the first click in place.
  EXPECT_EQ(param->GetValue().AsString(), "0102,0104");
}

}  // namespace
