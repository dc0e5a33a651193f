// The event sinks' calling form and the conversions of what the user types into the host
// parameters of the panel object.

#include <gtest/gtest.h>

#include "params/com/uDispEventHandler.h"
#include "params/com/uParamEvents.h"

using namespace mv;

namespace {

// The sink is built with this IID and EventsFace asks QueryInterface for the same one, so both
// uses must share the constant.
constexpr GUID kEventsIID = GuidLiteral("{0B7E1C44-2D8A-4F3B-9E61-7A5C3D2B1F08}");

// Records the arguments of the last event and changes the by-reference ones as told.
class TRecordingSink : public ComImplements<TDispEventHandler> {
 public:
  TRecordingSink() : ComImplements(kEventsIID) {}
  std::vector<Variant> seen;
  // Entries go by declaration position. An empty Variant leaves its argument as it came, and a
  // list shorter than the arguments leaves the rest alone.
  std::vector<Variant> answer;
  HRESULT result = S_OK;

 protected:
  // The arguments are copied into `seen` before the answers are written over them, so `seen` holds
  // what the caller sent and not what the sink replied.
  HRESULT Dispatch(int32_t, std::span<Variant> args) override {
    seen.assign(args.begin(), args.end());
    for (size_t i = 0; i < answer.size() && i < args.size(); ++i)
      if (!answer[i].IsEmpty()) args[i] = answer[i];
    return result;
  }
};

ComPtr<IDispatchParams> EventsFace(IUnknown& sink) {
  void* out = nullptr;
  EXPECT_EQ(sink.QueryInterface(kEventsIID, &out), S_OK);
  // QueryInterface hands out a reference that is already counted, so Attach takes it over. Adding
  // another here would leak the sink.
  return ComPtr<IDispatchParams>::Attach(static_cast<IDispatchParams*>(out));
}

TEST(DispEventHandler, ArgumentsArriveInDeclarationOrderAndByReferenceOnesComeBackInTheirType) {
  auto sink = MakeCom<TRecordingSink>();
  ComPtr<IDispatchParams> events = EventsFace(*sink);
  // By declaration position: the first argument is left alone, the second is answered with the
  // text "42", the third with 1 and the fourth with 7.
  sink->answer = {Variant(), Variant("42"), Variant(int32_t{1}), Variant(int32_t{7})};
  // Sent last first: declaration order is "a", 2, 3.5, 0.
  TDispParams params;
  // With four arguments, declared position i sits at args[3 - i]. The 3.5 is typed Boolean on
  // purpose: it must reach the sink unconverted, because the declared type is applied to the
  // answer on its way back.
  params.args = {{Variant(int32_t{0}), true, TDispArgType::Int16},
                 {Variant(3.5), true, TDispArgType::Boolean},
                 {Variant(int32_t{2}), true, TDispArgType::WideString},
                 {Variant("a"), false, TDispArgType::WideString}};
  ASSERT_EQ(events->InvokeParams(5, params), S_OK);
  ASSERT_EQ(sink->seen.size(), 4u);
  EXPECT_EQ(sink->seen[0].AsString(), "a");
  EXPECT_EQ(sink->seen[1].AsInt32(), 2);
  EXPECT_EQ(sink->seen[2].AsDouble(), 3.5);
  EXPECT_EQ(params.args[2].value.Type(), VarType::String);
  EXPECT_EQ(params.args[2].value.AsString(), "42");
  EXPECT_EQ(params.args[1].value.Type(), VarType::Boolean);
  EXPECT_TRUE(params.args[1].value.AsBool());
  // Int16 limits the range of the answer but is not the type of the Variant that holds it: 7 comes
  // back as a 32-bit integer.
  EXPECT_EQ(params.args[0].value.Type(), VarType::Int32);
  EXPECT_EQ(params.args[0].value.AsInt32(), 7);
  EXPECT_EQ(params.args[3].value.AsString(), "a") << "a by-value argument is left alone";
}

TEST(DispEventHandler, RefusesNamedArgumentsAndReportsValuesThatDoNotFit) {
  auto sink = MakeCom<TRecordingSink>();
  ComPtr<IDispatchParams> events = EventsFace(*sink);
  TDispParams named;
  named.args = {{Variant(int32_t{1}), false, TDispArgType::Int32}};
  named.namedArgs = {0};
  EXPECT_EQ(events->InvokeParams(1, named), DISP_E_NONAMEDARGS);
  EXPECT_TRUE(sink->seen.empty()) << "nothing ran";

  // The sink itself succeeds here. The error arises afterwards, when 70000 has to go back into an
  // Int16, which ends at 32767.
  sink->answer = {Variant(int32_t{70000})};
  TDispParams narrow;
  narrow.args = {{Variant(int32_t{1}), true, TDispArgType::Int16}};
  EXPECT_EQ(events->InvokeParams(1, narrow), DISP_E_OVERFLOW);

  // A failed answer writes nothing back.
  sink->result = E_FAIL;
  // 9 would fit an Int32, so the failed result is the one reason for the argument to stay 1.
  sink->answer = {Variant(int32_t{9})};
  TDispParams failed;
  failed.args = {{Variant(int32_t{1}), true, TDispArgType::Int32}};
  EXPECT_EQ(events->InvokeParams(1, failed), E_FAIL);
  EXPECT_EQ(failed.args[0].value.AsInt32(), 1);
}

TEST(DispEventHandler, ConvertsToEveryIntegerWidthWithItsRange) {
  // The value is 64 bits wide so that a row can lie just outside a 32-bit type, such as 2147483648
  // for Int32, without being cut before the conversion sees it.
  struct Case {
    TDispArgType type;
    int64_t value;
    bool fits;
  };
  const Case cases[] = {
      {TDispArgType::UInt8, 255, true},         {TDispArgType::UInt8, 256, false},
      {TDispArgType::UInt8, -1, false},         {TDispArgType::Int16, -32768, true},
      {TDispArgType::UInt16, 65535, true},      {TDispArgType::UInt32, 4294967295LL, true},
      {TDispArgType::UInt32, -1, false},        {TDispArgType::Int32, 2147483648LL, false},
      {TDispArgType::Int, -2147483648LL, true},
  };
  for (const Case& c : cases) {
    if (c.fits)
      EXPECT_EQ(ConvertToDispArgType(Variant(c.value), c.type).AsInt64(), c.value) << c.value;
    else
      EXPECT_THROW(ConvertToDispArgType(Variant(c.value), c.type), EComError) << c.value;
  }
}

TEST(ParamEventsTexts, IntegerFieldsKeepWholeNumbersAndListsOfThem) {
  // One bad item empties the whole text: "1,abc" gives "" and not "1". The comma separates list
  // items, so neither "1.5" nor "1.2" is taken as a fraction or as a list.
  const std::pair<std::string, std::string> cases[] = {
      {"12", "12"}, {"-3", "-3"},   {"1,2", "1,2"}, {"2025,2026,2027", "2025,2026,2027"},
      {"1,abc", ""}, {"1.5", ""},   {"1.2", ""},    {"abc", ""},
      {"", ""},      {",", ""},     {"1,", ""},
      // Every value of 32 bits, ten digits too; nothing beyond, and no "+".
      {"2147483647", "2147483647"}, {"-2147483648", "-2147483648"}, {"1,2000000000", "1,2000000000"},
      {"2147483648", ""}, {"1,9999999999", ""}, {"+7", ""}, {"-", ""},
  };
  for (const auto& [typed, kept] : cases) EXPECT_EQ(IntegerParamText(typed), kept) << typed;
}

TEST(ParamEventsTexts, FractionalFieldsTakeEitherSeparatorAndStoreTheSystemOne) {
  // The expected text is built from the process's own separator, so the test holds whether that is
  // a point or a comma.
  const char separator = ProcessNumberFormat().decimalSeparator;
  const std::string half = std::string("12") + separator + "5";
  const std::pair<std::string, std::string> cases[] = {
      {"12.5", half}, {"12,5", half}, {" 12,5 ", half}, {"7", "7"}, {"abc", ""}, {"", ""}, {"1,2,3", ""},
  };
  for (const auto& [typed, kept] : cases) EXPECT_EQ(FloatParamText(typed), kept) << typed;
}

TEST(ParamEventsTexts, FlagsGiveOneZeroOrNoRestriction) {
  EXPECT_EQ(FlagParamResult("да").AsInt32(), 1);
  EXPECT_EQ(FlagParamResult("Да").AsInt32(), 1);
  EXPECT_EQ(FlagParamResult("Нет").AsInt32(), 0);
  // An unknown word counts as "no" and gives 0, so it still restricts. Lifting the restriction
  // takes its own phrase, which gives an empty text.
  EXPECT_EQ(FlagParamResult("что-то").AsInt32(), 0);
  EXPECT_EQ(FlagParamResult("не ограничивать").AsString(), "");
}

}  // namespace
