// Values, captions, positions, pick lists, states and restriction checks carried from a
// parameter to its row, and the results the choice rows give.

#include "params/older/qt/tests/uOlderPanelTestSupport.h"
#include "params/older/qt/uParamRowControllers.h"
#include "params/older/qt/uParamRowResults.h"
#include "params/older/qt/uParamRowSetters.h"

using namespace mv;
using namespace mv::testing;

namespace {

// Every test starts with one string parameter and the row its controller made. Controllers get the
// row as the interface row_, and the outcome is read from the inspector's own property, so the
// tests cover the whole way from a call to the screen row.
class PanelValues : public OlderPanelTest {
 protected:
  void SetUp() override {
    OlderPanelTest::SetUp();
    model_ = Model("Тест.Отбор");
    param_ = model_->FindParam("$Layer.КБК");
    auto call = Run(*MakeCom<TAdditionStringParamController>(),
                    {{"Представление", ViewParam()}, {"МодельПараметра", Itf(param_.Get())}});
    row_ = QueryAs<IParamsPropertyItf>(call->Get_AsItf("Результат"));
    ASSERT_TRUE(row_);
  }
  void TearDown() override {
    // Row, parameter and model are released before the base fixture takes its panel down.
    row_.Reset();
    param_.Reset();
    model_.Reset();
    OlderPanelTest::TearDown();
  }
  // Looked up again at each call, and usable only while the row is in the inspector.
  TParamsProperty& Property() { return *Inspector().FindRow("$Layer.КБК"); }
  Variant RowParam() { return Itf(row_.Get()); }

  ComPtr<IParamsConstraint> model_;
  ComPtr<IParamBase> param_;
  ComPtr<IParamsPropertyItf> row_;
};

TEST_F(PanelValues, ParameterChangesReachTheRow) {
  Run(*MakeCom<TSetValueParamViewController>(), {{"Представление", RowParam()}, {"Текст", Variant("0102")}});
  Run(*MakeCom<TSetCaptionParamViewController>(), {{"Представление", RowParam()}, {"Текст", Variant("Код")}});
  // The list is comma-separated text in which quotes hold an item with a space together, so this
  // gives two items, "a=1" and "b c=2". An empty text clears the list.
  Run(*MakeCom<TSetPickListParamController>(), {{"Параметр", RowParam()}, {"СписокЗначений", Variant("a=1,\"b c=2\"")}});
  EXPECT_EQ(Property().Value(), "0102");
  EXPECT_EQ(Property().Name(), "Код");
  EXPECT_EQ(Property().PickList().Texts().join("|").toStdString(), "a=1|b c=2");
  Run(*MakeCom<TSetPickListParamController>(), {{"Параметр", RowParam()}, {"СписокЗначений", Variant("")}});
  EXPECT_EQ(Property().PickList().Count(), 0);

  // A second row makes index 1 a real place to move to.
  Inspector().AddRow().SetTab("второй");
  Run(*MakeCom<TSetPositionParamViewController>(), {{"Позиция", Variant(1)}, {"Параметр", RowParam()}});
  EXPECT_EQ(Property().Index(), 1);
  EXPECT_NE(PanelFailureOf([&] {
              Run(*MakeCom<TSetPositionParamViewController>(), {{"Позиция", Variant("где-то")}, {"Параметр", RowParam()}});
            }),
            "-");
  EXPECT_NE(PanelFailureOf([&] {
              Run(*MakeCom<TSetCaptionParamViewController>(), {{"Представление", Itf(param_.Get())}, {"Текст", Variant("")}});
            }),
            "-")
      << "a parameter is no row";
}

TEST_F(PanelValues, TheRestrictionCodeChecksTheRow) {
  struct Case {
    const char* code;
    bool checkedBefore;
    bool checked;
    int state;
  };
  // An empty code and "between" untick the row, while "=" and "in" tick it. The code ">" leaves
  // the tick as it was, which is why it is tried from both values. Only "in" changes the check
  // state to 4.
  const Case cases[] = {{"", true, false, 1},  {"between", true, false, 1}, {"=", false, true, 1},
                        {">", true, true, 1},  {">", false, false, 1},      {"in", false, true, 4}};
  auto controller = MakeCom<TSetConditionTypeParamViewController>();
  for (const Case& c : cases) {
    // Both settings are put back for each case, since the case before has left its own result in
    // the row.
    Property().SetChecked(c.checkedBefore);
    Property().SetCheckState(mcsChecked);
    Run(*controller, {{"Представление", RowParam()}, {"ТипОграничения", Variant(c.code)}});
    EXPECT_EQ(Property().Checked(), c.checked) << c.code;
    EXPECT_EQ(Property().CheckState(), c.state) << c.code;
  }
}

TEST_F(PanelValues, EnablingARowPutsTheFocusHandlerBackAlsoAfterAFailure) {
  int focused = 0;
  Inspector().OnPropertyFocus = [&](TParamsObjectInspector&, TParamsProperty&) { ++focused; };
  auto enable = MakeCom<TSetEnableParamViewController>();
  Run(*enable, {{"Параметр", RowParam()}, {"Значение", Variant(false)}});
  EXPECT_FALSE(Property().Enabled());
  Inspector().FocusProperty(Property());
  // A count of one shows that the handler is in place again and that enabling the row did not
  // itself count as a focus.
  EXPECT_EQ(focused, 1);

  // row_ still refers to the row after the inspector has deleted it, which is what makes the next
  // change fail.
  TParamsProperty* gone = &Property();
  Inspector().DeleteRow(gone);
  EXPECT_NE(PanelFailureOf([&] { Run(*enable, {{"Параметр", RowParam()}, {"Значение", Variant(true)}}); }), "-");
  ASSERT_TRUE(Inspector().OnPropertyFocus) << "the handler is back after the failed change";
  Inspector().FocusProperty(Inspector().AddRow());
  EXPECT_EQ(focused, 2);

  // The last argument, the control view, is null here, so the change has nothing to act on and the
  // row stays enabled without an error.
  ComPtr<IParamsPropertyItf> loose;
  View().AddParam(Inspector().AddRow(), param_.Get(), loose, nullptr);
  Run(*enable, {{"Параметр", Itf(loose.Get())}, {"Значение", Variant(false)}});
  EXPECT_TRUE(Inspector().Row(Inspector().RowCount() - 1).Enabled()) << "a row without a control view is left alone";
}

TEST_F(PanelValues, ChoiceRowsAnswerTheirResults) {
  auto flag = MakeCom<TGetResultFlagFromView>();
  // The result starts as "прежний", so a controller that left it untouched would be noticed. The
  // row's name is passed in because the flag controller reads it from "Параметр" and the other two
  // from "Представление".
  auto result = [&](IController& controller, const char* rowName) {
    return Run(controller, {{rowName, RowParam()}, {"Результат", Variant("прежний")}})->Get_Value("Результат");
  };
  Property().SetChecked(true);
  EXPECT_EQ(result(*flag, "Параметр"), Variant(1));
  Property().SetChecked(false);
  EXPECT_TRUE(result(*flag, "Параметр").IsNull()) << "an unticked flag adds no restriction";

  auto flagEx = MakeCom<TGetResultFlagExFromView>();
  // Letter case does not matter. An unknown text counts as no and gives 0, while "не ограничивать"
  // gives Null, meaning no restriction.
  const std::pair<const char*, Variant> shown[] = {
      {"да", Variant(1)}, {"ДА", Variant(1)}, {"Нет", Variant(0)}, {"что-то", Variant(0)}, {"не ограничивать", Variant::Null()}};
  for (const auto& [text, expected] : shown) {
    Property().SetValue(text);
    EXPECT_EQ(result(*flagEx, "Представление"), expected) << text;
  }

  auto pick = MakeCom<TGetResultPicklistFromViewEx>();
  // The shown name is looked up without regard to case and answered with the text after its equals
  // sign: "первый" gives "1". A name not in the list, or an item without a value, gives an empty
  // text and not Null.
  Property().PickList().Assign({"Первый=1", "Второй=2", "Без значения"});
  const std::pair<const char*, const char*> picked[] = {{"Второй", "2"}, {"первый", "1"}, {"Третий", ""}, {"Без значения", ""}};
  for (const auto& [text, expected] : picked) {
    Property().SetValue(text);
    EXPECT_EQ(result(*pick, "Представление"), Variant(expected)) << text;
  }
}

}  // namespace
