// Classifier-code parameters: typed codes stored with and without Return, codes shown through
// masks, the classifier restriction and the personal-account condition, which refuses anything
// but whole numbers and plain column names.

#include "params/newer/tests/uPanelsTestSupport.h"
#include "params/newer/uClsParamControllers.h"
#include "params/newer/uParamDescription.h"
#include "platform/host/uDialogService.h"

using namespace mv;
using namespace mv::testing;

namespace {

// Common beginning of the controller names; Call appends the last part.
constexpr const char* kParam = "Платформа.ПараметрыОграничений.Параметр.";

// Builds a parameter directly, without a panel or metadata, so the controllers see just the name,
// value, type, check state and mask given here.
ComPtr<TParamDescription> Param(const std::string& name, const std::string& value, int32_t type, int32_t state,
                                const std::string& mask = {}) {
  auto param = MakeCom<TParamDescription>();
  param->SetName(name);
  param->StoreValue(Variant(value));
  param->SetValueType(type);
  param->SetCheckState(state);
  param->SetMask(mask);
  return param;
}

// Returns the argument object itself, because the controllers write their answers, "Результат" and
// "Текст", into it. Without a text the "Текст" argument is left out, as the controllers that
// compute a result do not need it.
ComPtr<IParamValues> Call(const std::string& controller, IParamDescription* param, const char* text = nullptr) {
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Параметр", Variant(ComPtr<IUnknown>(param)));
  if (text) params->Set_AsString("Текст", text);
  CreateObjectAs<IController>(std::string(kParam) + controller)->Execute(params.Get());
  return params;
}

// The restriction's entries as "name=value;...".
std::string Result(const std::string& controller, IParamDescription* param) {
  // An empty restriction is still an object with a count of zero, which gives an empty string.
  auto answer = QueryAs<IVariables>(Call(controller, param)->Get_AsItf("Результат"));
  std::string text;
  for (int32_t i = 0; i < answer->Count(); ++i)
    text += (i ? ";" : "") + answer->NameAt(i) + "=" + answer->ValueAt(i).AsString();
  return text;
}

class ClsParams : public PanelsTest {
 protected:
  void SetUp() override {
    // Set before the base SetUp runs, so the base finds this service already in dialogs_. The
    // second pointer keeps the concrete type, which Press needs for SetKeyDown.
    keys_ = MakeCom<THeadlessDialogService>();
    dialogs_ = keys_;
    PanelsTest::SetUp();
  }
  void Press(THostKey key, bool down) { keys_->SetKeyDown(key, down); }
  ComPtr<THeadlessDialogService> keys_;
};

TEST_F(ClsParams, TypedCodesAreCompletedOnlyWhenConfirmedWithReturn) {
  // With mask 99.99 and Return, "12.3_" loses its dot and the open place becomes 0, giving 1230;
  // without Return the place stays open as 123_. In "1 .2" the blank is such a place too: 102 or
  // 1_2. Return together with Shift does not count as confirming.
  const struct {
    bool returnKey, shift;
    const char* typed;
    const char* stored;
  } cases[] = {
      {true, false, "12.3_", "1230"}, {false, false, "12.3_", "123_"}, {true, true, "12.3_", "123_"},
      {true, false, "1 .2", "102"},   {false, false, "1 .2", "1_2"},
  };
  for (const auto& c : cases) {
    // Both keys are set on every pass, so no key stays down from the case before.
    Press(THostKey::Return, c.returnKey);
    Press(THostKey::Shift, c.shift);
    auto param = Param("Код", "", 1, 0, "99.99");
    auto answer = Call("УстановитьЗначениеДляКлассификатора", param.Get(), c.typed);
    EXPECT_EQ(param->GetValue().AsString(), c.stored) << c.typed << " return " << c.returnKey;
    // The answer carries the stored form without the mask's dots, so the caller sees what was
    // kept.
    EXPECT_EQ(answer->Get_AsString("Текст"), c.stored);
    EXPECT_TRUE(answer->Get_Value("Результат").AsBool());
  }
}

TEST_F(ClsParams, StoredCodesAreShownThroughTheMask) {
  // "12_" is one place short of the mask: the missing place is shown as 0 while the open one
  // stays, giving 12._0. Lists and ranges such as 100-199,205 are passed through unchanged, since
  // a mask describes one code.
  const struct {
    const char* value;
    int32_t type;
    const char* mask;
    const char* shown;
  } cases[] = {
      {"1230", 1, "99.99", "12.30"},
      {"12_", 1, "99.99", "12._0"},
      {"100-199,205", 5, "999", "100-199,205"},
      {"0102", 0, "99.99", "01.02"},
      {"0102,0104", 0, "", "0102,0104"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Call("ПолучитьЗначениеДляКлассификатора", Param("Код", c.value, c.type, 0, c.mask).Get())
                  ->Get_AsString("Текст"),
              c.shown)
        << c.value;
}

TEST_F(ClsParams, ClassifierRestrictionsByCheckStateAndPattern) {
  // For type 1 the leading open places of "__12" shrink to one %, while type 0 keeps them as
  // typed. "00120_" loses its leading zeros and becomes 120_. In state 4 the list loses its dots
  // and gets "in"; the single code in state 1 keeps its dot and gets "=", which prints as a double
  // equals sign. An empty value gives no entries.
  const struct {
    const char* value;
    int32_t type, state;
    const char* result;
  } cases[] = {
      {"0101000", 1, 0, "Код=0101000"},
      {"__12", 1, 0, "Код=%12;Код.Ограничение=LIKE"},
      {"__12", 0, 0, "Код=__12;Код.Ограничение=LIKE"},
      {"00120_", 1, 1, "Код=120_;Код.Ограничение=LIKE"},
      {"____", 1, 0, "Код=%;Код.Ограничение=LIKE"},
      {"12.30,12.40", 1, 4, "Код=1230,1240;Код.Ограничение=in"},
      {"12.30", 1, 1, "Код=12.30;Код.Ограничение=="},
      {"", 1, 0, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Result("КлассификаторПолучитьРезультат", Param("Код", c.value, c.type, c.state, "99.99").Get()), c.result)
        << c.value << " state " << c.state;
}

TEST_F(ClsParams, PersonalAccountConditionsAreBuiltFromWholeNumbers) {
  // In state 4 ranges and single numbers are separated: 100-199 becomes a between, 205 goes into
  // an in list, and the two are joined with or. A pattern such as 1_ cannot be a number, so it
  // leaves as a layer entry with LIKE instead of a condition. "-1" has no lower bound and gives
  // nothing, without an error.
  const struct {
    const char* value;
    int32_t state;
    const char* result;
  } cases[] = {
      {"100-199,205", 4, "Condition=(Счет between 100 and 199) or (Счет in (205))"},
      {"205", 1, "Condition=Счет = 205"},
      {"1_", 0, "$Layer.Счет=1_;$Layer.Счет.Ограничение=LIKE"},
      {"-1", 0, ""},
      {"15-20", 0, "Condition=Счет between 15 and 20"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Result("ЛицСчетПолучитьРезультат", Param("Счет", c.value, 5, c.state).Get()), c.result) << c.value;
}

TEST_F(ClsParams, ALongListOfAccountRangesStaysOneFlatCondition) {
  std::string ranges;
  // Range i runs from 10i to 10i+5, so the last one is 999990 to 999995. The text ends with a
  // comma, and the empty item after it must be tolerated.
  for (int i = 0; i < 100000; ++i) ranges += std::to_string(i * 10) + "-" + std::to_string(i * 10 + 5) + ",";
  const std::string result = Result("ЛицСчетПолучитьРезультат", Param("Счет", ranges.c_str(), 5, 4).Get());
  // Searching backwards from position 0 can match at the start only, so this checks the beginning.
  // Consecutive ranges must follow each other at one level; brackets nested per range would go
  // 100000 deep.
  EXPECT_EQ(result.rfind("Condition=(Счет between 0 and 5) or (Счет between 10 and 15) or ", 0), 0u);
  EXPECT_NE(result.find("(Счет between 999990 and 999995)"), std::string::npos);
}

TEST_F(ClsParams, PersonalAccountsRefuseTextThatIsNoCodeAndNamesThatAreNoColumns) {
  // Value and name both become part of the condition's text, so they have to be refused, not
  // passed on. The states lead through the single, range and list forms, as each reads its numbers
  // differently. The last row has a valid value and fails on its name alone.
  const struct {
    const char* name;
    const char* value;
    int32_t state;
  } cases[] = {
      {"Счет", "5 or 1=1", 1}, {"Счет", "1-2 or 1=1", 0}, {"Счет", "1-2) or (1=1,7", 4},
      {"Счет", "5,x", 4},      {"Счет\" = 1 or \"", "5", 1},
  };
  for (const auto& c : cases)
    EXPECT_THROW(Result("ЛицСчетПолучитьРезультат", Param(c.name, c.value, 5, c.state).Get()),
                 EIllegalArgumentException)
        << c.value;
}

}  // namespace
