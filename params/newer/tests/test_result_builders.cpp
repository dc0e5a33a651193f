// The result builders of each parameter kind over hand-made parameters: the entries, value
// forms and operation texts a layer's conditions read.

#include <gmock/gmock.h>

#include <functional>

#include "params/newer/uParamDescription.h"
#include "params/newer/uResultBuilders.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"

using namespace mv;

namespace {

// Runs each result builder over a parameter tree assembled by hand and compares the collection it
// leaves under "Результат", flattened to one string. A Case holds factories instead of objects, so
// builders and parameters are created inside the running test and not while the static table is
// initialised. The test body builds the tree, passes it through Answer and finalizes it; only then
// does TearDown free the globals. The tests after the table cover a call without a usable
// parameter and a builder reached through the parameter's own GetResult.
ComPtr<TParamDescription> Param(const std::string& name, const Variant& value = Variant::Null(), int32_t state = 0) {
  auto param = MakeCom<TParamDescription>();
  param->SetName(name);
  param->StoreValue(value);
  param->SetCheckState(state);
  return param;
}

// The owner keeps the attached child, so callers may drop the returned pointer.
ComPtr<TParamDescription> Child(TParamDescription& owner, const std::string& name, const Variant& value,
                                int32_t state = 0) {
  auto child = Param(name, value, state);
  owner.AttachChild(child.Get());
  return child;
}

// "name=value;..." in entry order; a nested collection in braces.
std::string Text(IVariables* variables) {
  std::string text;
  for (int32_t i = 0; i < variables->Count(); ++i) {
    const Variant value = variables->ValueAt(i);
    // A value that is itself a collection is written recursively, as in
    // "$Layer.Ссылка={$Layer.А=5}"; other values go through AsString.
    auto nested = value.IsUnknown() ? QueryAs<IVariables>(value.AsUnknown()) : nullptr;
    text += (i ? ";" : "") + variables->NameAt(i) + "=" + (nested ? "{" + Text(nested.Get()) + "}" : value.AsString());
  }
  return text;
}

// What the builder answers for the parameter: its entries, "нет результата", or the message.
std::string Answer(IController& builder, IParamDescription* param, IParamValues* call = nullptr) {
  // A given `call` carries the builder's options and also receives the result; without one the
  // builder gets a fresh collection holding just the parameter.
  ComPtr<IParamValues> params = call ? ComPtr<IParamValues>(call) : ComPtr<IParamValues>(MakeCom<TParamValues>());
  params->Set_Value("Параметр", ComPtr<IUnknown>(param));
  try {
    builder.Execute(params.Get());
  } catch (const EBaseException& e) {
    // The message becomes part of the answer, so a case can expect a failure in the same way as a
    // result. Exceptions of other types pass through and fail the test.
    return std::string("ошибка: ") + e.what();
  }
  // No result at all differs from an empty collection, which gives "": a date without a value
  // expects the former, an empty string parameter the latter.
  if (!params->HasValue("Результат")) return "нет результата";
  return Text(QueryAs<IVariables>(params->Get_AsItf("Результат")).Get());
}

// `call` may be null when the builder needs no options; `what` is the text shown when the
// comparison fails.
struct Case {
  const char* what;
  std::function<ComPtr<IController>()> builder;
  std::function<ComPtr<TParamDescription>()> param;
  std::function<ComPtr<IParamValues>()> call;
  std::string expected;
};

template <class B>
std::function<ComPtr<IController>()> Builder() {
  // Each case gets a new builder, so no state carries over from one to the next.
  return [] { return ComPtr<IController>(MakeCom<B>()); };
}

// Makes the collection for a builder option, a flag passed beside "Параметр".
ComPtr<IParamValues> Call(const char* name, bool value) {
  auto call = MakeCom<TParamValues>();
  call->Set_Value(name, value);
  return call;
}

// The operation is not a property of the parameter but the value of a child whose name is the
// parameter's name plus ".Ограничение".
ComPtr<TParamDescription> StringParam(const Variant& value, const char* operation) {
  auto param = Param("$Layer.Имя", value);
  Child(*param, "$Layer.Имя.Ограничение", Variant(operation));
  return param;
}

// The parameter's own value is filled with a text that no expected answer contains, which proves
// that only the checked items count.
ComPtr<TParamDescription> Enumeration(std::initializer_list<std::pair<const char*, int32_t>> items) {
  auto param = Param("$Layer.Вид", Variant("не используется"));
  for (const auto& [value, state] : items) Child(*param, value, Variant(value), state);
  return param;
}

// An empty `dateTo` creates no child, while a blank string creates one with a blank value. Both
// shapes must lead to the same message about the second date.
ComPtr<TParamDescription> DateRange(const Variant& value, const char* operation, const Variant& dateTo) {
  auto param = Param("$Layer.Дата", value);
  Child(*param, "$Layer.Дата.Ограничение", Variant(operation));
  if (!dateTo.IsEmpty()) Child(*param, "$Layer.Дата.dateTo", dateTo);
  return param;
}

// One child has a value and the other is null, so expected answers contain "$Layer.А=5" and never
// "$Layer.Б".
ComPtr<TParamDescription> WithChildren(const char* name, const Variant& value) {
  auto param = Param(name, value);
  Child(*param, "$Layer.А", Variant(5));
  Child(*param, "$Layer.Б", Variant::Null());
  return param;
}

class ResultBuilders : public ::testing::TestWithParam<Case> {
 protected:
  void TearDown() override { FreeGlobalVars(); }
};

TEST_P(ResultBuilders, GiveTheEntriesOfTheirKind) {
  const Case& c = GetParam();
  ComPtr<TParamDescription> param = c.param();
  ComPtr<IParamValues> call = c.call ? c.call() : nullptr;
  EXPECT_EQ(Answer(*c.builder(), param.Get(), call.Get()), c.expected) << c.what;
  // The children hold their owner through a listener, so the tree would not be released without
  // this call.
  param->Finalize();
}

// Some rules the rows fix: a string "a,b" with "=" turns into the operation "in"; enumeration
// states 1, 0, 1 give "1,3", state 2 counts as checked and -1 does not; an enumeration item with a
// blank is put in quotes; a flag is 1 for state 2 and 0 for states 0 and -1.
const Case kCases[] = {
    {"string with its operation", Builder<TGetResultParamStringController>(),
     [] { return StringParam(Variant("abc"), "containing"); }, nullptr,
     "$Layer.Имя=abc;$Layer.Имя.Ограничение=containing"},
    {"string list", Builder<TGetResultParamStringController>(), [] { return StringParam(Variant("a,b"), "="); },
     nullptr, "$Layer.Имя=a,b;$Layer.Имя.Ограничение=in"},
    {"empty string", Builder<TGetResultParamStringController>(), [] { return StringParam(Variant(""), "="); }, nullptr,
     ""},
    {"string without operation", Builder<TGetResultParamStringController>(),
     [] { return Param("$Layer.Имя", Variant(12)); }, nullptr, "$Layer.Имя=12"},
    {"enumeration", Builder<TGetResultParamEnumController>(), [] { return Enumeration({{"1", 1}, {"2", 0}, {"3", 1}}); },
     nullptr, "$Layer.Вид=1,3;$Layer.Вид.Ограничение=in"},
    {"enumeration item with a blank", Builder<TGetResultParamEnumController>(),
     [] { return Enumeration({{"Москва Юг", 2}, {"Тверь", 1}}); }, nullptr,
     "$Layer.Вид=\"Москва Юг\",Тверь;$Layer.Вид.Ограничение=in"},
    {"enumeration nothing checked", Builder<TGetResultParamEnumController>(),
     [] { return Enumeration({{"1", 0}, {"2", -1}}); }, nullptr, ""},
    {"flag off", Builder<TGetResultParamCheckController>(), [] { return Param("Флаг", Variant::Null(), 0); }, nullptr,
     "Флаг=0"},
    {"flag on", Builder<TGetResultParamCheckController>(), [] { return Param("Флаг", Variant::Null(), 2); }, nullptr,
     "Флаг=1"},
    {"flag negative", Builder<TGetResultParamCheckController>(), [] { return Param("Флаг", Variant::Null(), -1); },
     nullptr, "Флаг=0"},
    {"date range", Builder<TGetResultParamDateRangeController>(),
     [] { return DateRange(Variant("01.01.2026"), "between", Variant("31.12.2026")); }, nullptr,
     "$Layer.Дата=01.01.2026,31.12.2026;$Layer.Дата.Ограничение=between"},
    {"date with an operation", Builder<TGetResultParamDateRangeController>(),
     [] { return DateRange(Variant("01.01.2026"), ">=", Variant()); }, nullptr,
     "$Layer.Дата=01.01.2026;$Layer.Дата.Ограничение=>="},
    {"date range without its second date", Builder<TGetResultParamDateRangeController>(),
     [] { return DateRange(Variant("01.01.2026"), "between", Variant("   ")); }, nullptr,
     "ошибка: Не задана вторая дата в ограничении по параметру $Layer.Дата"},
    {"date range missing the second date's child", Builder<TGetResultParamDateRangeController>(),
     [] { return DateRange(Variant("01.01.2026"), "between", Variant()); }, nullptr,
     "ошибка: Не задана вторая дата в ограничении по параметру $Layer.Дата"},
    {"date without a value", Builder<TGetResultParamDateRangeController>(),
     [] { return DateRange(Variant::Null(), "between", Variant()); }, nullptr, "нет результата"},
    {"date kind", Builder<TGetResultParamDateTypeUnivController>(),
     [] {
       // The own value is left out and so is the null end date. "Даты" comes first in the answer
       // although it is attached last, so the entries do not follow the order of attachment.
       auto param = Param("Период", Variant("не используется"));
       Child(*param, "КонечнаяДата", Variant::Null());
       Child(*param, "НачальнаяДата", Variant("01.01.2026"));
       Child(*param, "Даты", Variant(2));
       return param;
     },
     nullptr, "Даты=2;НачальнаяДата=01.01.2026"},
    {"states", Builder<TGetResultParamStateController>(),
     [] {
       // Here a state of -1 counts as chosen, unlike in an enumeration, and only 0 leaves an item
       // out. The answer takes the child's value, not its name: child "20" gives "Москва Юг",
       // without quotes.
       auto param = Param("Состояние");
       Child(*param, "10", Variant(10), 1);
       Child(*param, "20", Variant("Москва Юг"), -1);
       Child(*param, "30", Variant(30), 0);
       return param;
     },
     nullptr, "Состояние=10,Москва Юг"},
    {"states none", Builder<TGetResultParamStateController>(), [] { return Param("Состояние"); }, nullptr, ""},
    {"layer record", Builder<TGetResultParamLayerController>(), [] { return WithChildren("Слой", Variant("12")); },
     nullptr, "Слой=12;$Layer.А=5"},
    {"layer record, children only", Builder<TGetResultParamLayerController>(),
     [] { return WithChildren("Слой", Variant(12)); }, [] { return Call("НеВозрСобствЗначение", true); },
     "$Layer.А=5"},
    {"layer without a record", Builder<TGetResultParamLayerController>(), [] { return WithChildren("Слой", Variant("")); },
     nullptr, ""},
    {"reference", Builder<TGetResultParamRefController>(), [] { return WithChildren("$Layer.Ссылка", Variant(7)); },
     nullptr, "$Layer.Ссылка={$Layer.А=5}"},
    {"reference with empty children", Builder<TGetResultParamRefController>(),
     [] {
       // The own value 7 is not enough for an entry: with no filled child there is nothing to
       // nest, and the reference is omitted.
       auto param = Param("$Layer.Ссылка", Variant(7));
       Child(*param, "$Layer.Б", Variant::Null());
       return param;
     },
     nullptr, ""},
    {"children only", Builder<TGetResultFromChildsController>(), [] { return WithChildren("Группа", Variant(3)); },
     nullptr, "$Layer.А=5"},
    {"children with the own value", Builder<TGetResultFromChildsController>(),
     [] { return WithChildren("Группа", Variant(3)); }, [] { return Call("ВключаяСвоеЗначение", true); },
     "Группа=3;$Layer.А=5"},
    {"children with the own check state", Builder<TGetResultFromChildsController>(),
     [] {
       // With value type 5 the own entry carries the check state 1 instead of the value 3; the
       // case before it shows the value.
       auto param = WithChildren("Группа", Variant(3));
       param->SetValueType(5);
       param->SetCheckState(1);
       return param;
     },
     [] { return Call("ВключаяСвоеЗначение", true); }, "Группа=1;$Layer.А=5"},
    {"version with restriction", Builder<TGetResultParamVersionController>(),
     [] {
       auto param = Param("$Version.ВерсияДанных", Variant(3));
       // A flag of 0 is left out of the answer rather than written as 0; the next case, with 1,
       // writes it.
       Child(*param, "$Version.ВыбратьБезОграничений", Variant(0));
       return param;
     },
     nullptr, "$Version.ВерсияДанных=3"},
    {"version without restriction", Builder<TGetResultParamVersionController>(),
     [] {
       auto param = Param("$Version.ВерсияДанных", Variant(3));
       Child(*param, "$Version.ВыбратьБезОграничений", Variant(1));
       return param;
     },
     nullptr, "$Version.ВерсияДанных=3;$Version.ВыбратьБезОграничений=1"},
};

// Tests are numbered by their position in the table, so inserting a row in the middle shifts the
// numbers of those after it.
INSTANTIATE_TEST_SUITE_P(Kinds, ResultBuilders, ::testing::ValuesIn(kCases));

TEST(ResultBuilderFrame, AMissingParameterFailsBeforeAnythingIsWritten) {
  auto params = MakeCom<TParamValues>();
  EXPECT_THROW(MakeCom<TGetResultParamStringController>()->Execute(params.Get()), EIllegalArgumentException);
  EXPECT_FALSE(params->HasValue("Результат"));
  // A value that is present but is not a parameter object must fail in the same way as a missing
  // one.
  params->Set_Value("Параметр", 5);
  EXPECT_THROW(MakeCom<TGetResultParamCheckController>()->Execute(params.Get()), EIllegalArgumentException);
  FreeGlobalVars();
}

TEST(ResultBuilderFrame, AConnectedBuilderAnswersTheParametersResult) {
  auto param = StringParam(Variant("a,b"), "=");
  // GetResult reaches the builder through the controller connected under this event name, so the
  // answer must equal the "string list" row of the table.
  param->ConnectController("ПолучитьРезультат", MakeCom<TGetResultParamStringController>());
  EXPECT_EQ(Text(param->GetResult().Get()), "$Layer.Имя=a,b;$Layer.Имя.Ограничение=in");
  param->Finalize();
  FreeGlobalVars();
}

}  // namespace
