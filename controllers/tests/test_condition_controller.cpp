// The condition controller base and the routines condition controllers share.

#include <gmock/gmock.h>

#include <functional>
#include <string>

#include "controllers/uConditionController.h"
#include "controllers/uLayerHelpers.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/docconditions/uConditionConstructor.h"

using namespace mv;
using ::testing::HasSubstr;

namespace {

// Lets a test supply the answer as a function, so Execute runs the base class's own handling of
// parameters, result and errors around it.
class TAnswering : public ComImplements<TConditionController> {
 public:
  explicit TAnswering(std::function<ComPtr<IDocCondition>(IConditionEvent*)> answer) : answer_(std::move(answer)) {}
  ComPtr<IDocCondition> GetCondition(IConditionEvent* event) override { return answer_(event); }

 private:
  std::function<ComPtr<IDocCondition>(IConditionEvent*)> answer_;
};

class ConditionHelpers : public ::testing::Test {
 protected:
  void SetUp() override { RegisterConditionConstructor(); }
  void TearDown() override { FreeGlobalVars(); }

  // The event receives the fixture's variables by pointer, so a test fills vars_ to shape the
  // request.
  ComPtr<IConditionEvent> Event(bool forQuery = true) {
    return MakeCom<TConditionEvent>(ComPtr<IUnknown>(), ComPtr<IUnknown>(vars_), forQuery ? 1 : 0);
  }
  // Returns the text of whatever standard exception the call throws, or an empty string when it
  // throws none, so an unexpected success shows up as a mismatch.
  static std::string Message(const std::function<void()>& call) {
    try {
      call();
    } catch (const std::exception& e) {
      return e.what();
    }
    return {};
  }

  ComPtr<IVariables> vars_ = CoVariables::Create();
};

// The request is checked before GetCondition is reached: absent, an object of another type and
// plain text are all refused. A proper event is handed on as the same object, and the condition
// comes back under "Результат".
TEST_F(ConditionHelpers, PerformAnswersTheConditionAndRefusesARequestThatIsNone) {
  auto condition = ConditionConstructor()->ParseCondition("A = 1");
  IConditionEvent* seen = nullptr;
  auto controller = MakeCom<TAnswering>([&](IConditionEvent* event) {
    seen = event;
    return condition;
  });
  auto params = MakeCom<TParamValues>();
  EXPECT_EQ(Message([&] { controller->Execute(params.Get()); }),
            "TConditionController.Perform: Params[ОписаниеОграничений] = nil");
  params->Set_Value("ОписаниеОграничений", Variant(ComPtr<IUnknown>(MakeCom<TParamValues>())));
  EXPECT_EQ(Message([&] { controller->Execute(params.Get()); }),
            "TConditionController.Perform: Params[ОписаниеОграничений] <> IConditionEvent");
  params->Set_Value("ОписаниеОграничений", Variant("текст"));
  EXPECT_THAT(Message([&] { controller->Execute(params.Get()); }), HasSubstr("<> IConditionEvent"));

  ComPtr<IConditionEvent> event = Event();
  params->Set_Value("ОписаниеОграничений", Variant(event));
  controller->Execute(params.Get());
  EXPECT_EQ(seen, event.Get());
  EXPECT_EQ(QueryAs<IDocCondition>(params->Get_AsItf("Результат").Get()).Get(), condition.Get());

  // The same params still hold the condition from the previous run, which is what makes the
  // overwriting visible.
  auto silent = MakeCom<TAnswering>([](IConditionEvent*) { return ComPtr<IDocCondition>(); });
  silent->Execute(params.Get());
  EXPECT_TRUE(params->Get_Value("Результат").IsNullOrEmpty()) << "no restriction overwrites an answer held before";

  // An error from GetCondition passes through Execute with its message unchanged.
  auto failing = MakeCom<TAnswering>([](IConditionEvent*) -> ComPtr<IDocCondition> {
    throw EBaseException("Тест", "условие не построено");
  });
  EXPECT_EQ(Message([&] { failing->Execute(params.Get()); }), "условие не построено");
}

// Zero counts as a value, while null, an unset variant and text of blanks and tabs do not. The
// last row finds "text" under the name "TEXT", so names are matched without regard to case. A
// missing collection answers false.
TEST_F(ConditionHelpers, ParamHasValueOnlyForValuesThatSaySomething) {
  vars_->Set("null", Variant::Null());
  vars_->Set("empty", Variant());
  vars_->Set("blanks", Variant("  \t "));
  vars_->Set("zero", Variant(int32_t{0}));
  vars_->Set("text", Variant(" x "));
  vars_->Set("object", Variant(ComPtr<IUnknown>(CoVariables::Create())));
  const struct {
    const char* name;
    bool has;
  } cases[] = {{"missing", false}, {"null", false}, {"empty", false}, {"blanks", false},
               {"zero", true},     {"text", true},  {"object", true}, {"TEXT", true}};
  for (const auto& c : cases) EXPECT_EQ(ParamHasValue(vars_.Get(), c.name), c.has) << c.name;
  EXPECT_FALSE(ParamHasValue(nullptr, "text"));
}

// Surrounding blanks are tolerated, so " 42 " reads as 42, and a blank text counts as absent. The
// output is written only on success: it keeps -7 through the two absent names and 42 through the
// malformed "12a", which raises an error naming the parameter and its text.
TEST_F(ConditionHelpers, GetIntParamReadsIntegersAndNamesWhatIsNone) {
  vars_->Set("Число", Variant(" 42 "));
  vars_->Set("Плохое", Variant("12a"));
  vars_->Set("Пусто", Variant(" "));
  int32_t value = -7;
  EXPECT_FALSE(GetIntParam(vars_.Get(), "Нет", value));
  EXPECT_FALSE(GetIntParam(vars_.Get(), "Пусто", value));
  EXPECT_EQ(value, -7) << "left as it was";
  EXPECT_TRUE(GetIntParam(vars_.Get(), "Число", value));
  EXPECT_EQ(value, 42);
  EXPECT_EQ(Message([&] { GetIntParam(vars_.Get(), "Плохое", value); }),
            "uLayerHelpers.GetIntParam: Плохое = \"12a\" . Параметр должен быть целым числом");
  EXPECT_EQ(value, 42);
}

// In SQL a comparison with null is not true, so rows with an empty field would drop out of the
// plain condition. The added "is null" branch keeps them.
TEST_F(ConditionHelpers, ConditionOrNullWidensTheConditionToEmptyFields) {
  auto condition = ConditionConstructor()->ParseCondition("FacialAccCls = 5");
  EXPECT_EQ(ConditionOrNull(condition.Get(), "FacialAccCls")->Text(),
            "(FacialAccCls = 5) or (FacialAccCls is null)");
}

// Both dates give a between, one date gives an open-ended comparison, and none gives no condition
// at all. A blank date counts as not given. Dates arrive as day.month.year and are written as
// year, month and day without separators: 01.02.2024 becomes 20240201.
TEST_F(ConditionHelpers, DateRangeConditionFollowsTheDatesGiven) {
  const struct {
    const char* start;
    const char* end;
    const char* text;
  } cases[] = {
      {"01.02.2024", "31.12.2024", "AcceptDate between 20240201 and 20241231"},
      {"01.02.2024", nullptr, "AcceptDate >= 20240201"},
      {nullptr, "31.12.2024", "AcceptDate <= 20241231"},
      {" ", nullptr, ""},
      {nullptr, nullptr, ""},
  };
  for (const auto& c : cases) {
    // Without clearing, an end date from an earlier row would turn the next open-ended range into
    // a between.
    vars_->Clear();
    if (c.start) vars_->Set("НачальнаяДата", Variant(c.start));
    if (c.end) vars_->Set("КонечнаяДата", Variant(c.end));
    ComPtr<IDocCondition> condition = DateRangeCondition("AcceptDate", Event().Get());
    EXPECT_EQ(condition ? condition->Text() : "", c.text) << (c.start ? c.start : "-") << " " << (c.end ? c.end : "-");
  }
}

// Freeing the globals drops the constructor registered in SetUp, and the request for it then fails
// with a message instead of returning null. The end date gives DateRangeCondition something to
// build. TearDown frees the globals a second time after this test.
TEST_F(ConditionHelpers, WithoutAConstructorNothingIsBuilt) {
  FreeGlobalVars();
  EXPECT_EQ(Message([] { ConditionConstructor(); }), "uLayerHelpers.ConditionConstructor = nil");
  vars_->Set("КонечнаяДата", Variant("31.12.2024"));
  EXPECT_EQ(Message([&] { DateRangeCondition("AcceptDate", Event().Get()); }),
            "uLayerHelpers.ConditionConstructor = nil");
}

}  // namespace
