/*
 * Checks how a text condition becomes a flat list of operations, and how callers use that list to
 * decide whether their controller runs. Most tests go through the fixture's caller, which takes a
 * condition, evaluates it against a shared container and counts its controller's runs. The
 * structural tests call the compiler directly and inspect the condition it fills. SetUp replaces
 * the warning controller with one that records its text, so a test can tell a condition that is
 * merely false from one that failed. An operand may name the result of an earlier operation by
 * index, so the order of operations matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controllers/uCompileControllerCondition.h"
#include "engine/components/uControllersStd.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/orvanta/uController.h"

using namespace mv;
using mv::testing::MakeController;

namespace {
class CompileConditionTest : public ::testing::Test {
 protected:
  // The warning controller is registered under the name the compiler calls, so its messages land
  // in the vector instead of being displayed. The counter controller returns a growing number and
  // thereby reveals whether an operand was really fetched. The object in the container is there
  // for comparisons that cannot be carried out against text.
  void SetUp() override {
    RegisterCompileControllerCondition();
    ControllersFactory()->Registrator()->RegisterInstance(
        "Платформа.Подсказки.ПоказатьПредупреждение",
        MakeController([this](IParamValues* p) { warnings.push_back(p->Get_AsString("Текст")); }));
    ControllersFactory()->Registrator()->RegisterInstance(
        "Тест.Счётчик", MakeController([this](IParamValues* p) { p->Set_AsInteger("Результат", ++fetched); }));
    container->Set_Value("a", 1);
    container->Set_Value("b", 2);
    container->Set_Value("Объект", Variant(MakeCom<TParamValues>()));
  }
  void TearDown() override { FreeGlobalVars(); }

  ComPtr<IControllerConditionCompiler> Compiler() {
    return CreateController(kConditionCompilerName).As<IControllerConditionCompiler>();
  }
  // The internal object name set here reappears in the evaluation warning, so tests that match
  // that warning depend on it.
  ComPtr<TStdControllerCaller> Caller(const std::string& condition) {
    auto caller = MakeCom<TStdControllerCaller>(container, "", MakeController([this](IParamValues*) { ++calls; }));
    caller->SetInternalObjectName("Тест.Вызов");
    caller->AddCondition(condition);
    return caller;
  }
  bool Holds(const std::string& condition) { return Caller(condition)->CheckCondition(MakeCom<TParamValues>().Get()); }

  ComPtr<IParamValues> container = MakeCom<TParamValues>();
  std::vector<std::string> warnings;
  int fetched = 0;
  int calls = 0;
};

// The value is compared as text whatever the kind. For cokResult it is the zero-based index of an
// earlier operation, so "0" means the result of the first one.
struct Operand {
  uint8_t kind;
  std::string value;
};
struct Op {
  uint8_t code;
  Operand left;
  Operand right;
};
}  // namespace

// Without precedence, "%a = 1 и %b = 2" gives three chained operations: a = 1 is number 0, number
// 1 joins result 0 with b, and number 2 compares result 1 with 2. Brackets change this to two
// comparisons joined by a final operation over results 0 and 1. A reference keeps the space before
// the next operator, hence "a ".
TEST_F(CompileConditionTest, OperatorsApplyLeftToRightWithoutPrecedence) {
  const Operand none{cokNull, ""};
  struct Case {
    const char* text;
    std::vector<Op> ops;
  };
  const std::vector<Case> cases = {
      {"1", {{ccoTruth, none, {cokInteger, "1"}}}},
      {"=1", {{ccoIdentity, none, {cokInteger, "1"}}}},
      {"%a = 1 и %b = 2",
       {{ccoEqual, {cokReference, "a "}, {cokInteger, "1"}},
        {ccoAnd, {cokResult, "0"}, {cokReference, "b "}},
        {ccoEqual, {cokResult, "1"}, {cokInteger, "2"}}}},
      {"(%a = 1) и (%b = 2)",
       {{ccoEqual, {cokReference, "a "}, {cokInteger, "1"}},
        {ccoEqual, {cokReference, "b "}, {cokInteger, "2"}},
        {ccoAnd, {cokResult, "0"}, {cokResult, "1"}}}},
      {"не ('x' << %Параметры:Имя)",
       {{ccoContains, {cokText, "x"}, {cokReference, "Параметры:Имя"}}, {ccoNot, none, {cokResult, "0"}}}},
      {"null ИИЛИ 1.5", {{ccoXor, {cokNull, ""}, {cokFloat, "1,5"}}}},
      // Parentheses inside a reference belong to it; the group still ends at its own ")".
      {"(%a(b) = 1) и ((%c))",
       {{ccoEqual, {cokReference, "a(b) "}, {cokInteger, "1"}},
        {ccoIdentity, none, {cokReference, "c"}},
        {ccoIdentity, none, {cokResult, "1"}},
        {ccoAnd, {cokResult, "0"}, {cokResult, "2"}}}},
  };
  for (const auto& c : cases) {
    TControllerCallerCondition condition;
    EXPECT_TRUE(Compiler()->Compile(c.text, condition));
    // A fatal check, because the loop below indexes Operations by the expected count.
    ASSERT_EQ(condition.Count, static_cast<int32_t>(c.ops.size())) << c.text;
    for (size_t i = 0; i < c.ops.size(); ++i) {
      const auto& op = condition.Operations[i];
      SCOPED_TRACE(std::string(c.text) + " #" + std::to_string(i));
      EXPECT_EQ(op.Operation, c.ops[i].code);
      EXPECT_EQ(op.LeftKind, c.ops[i].left.kind);
      EXPECT_EQ(op.RightKind, c.ops[i].right.kind);
      EXPECT_EQ(op.LeftValue.AsString(), c.ops[i].left.value);
      EXPECT_EQ(op.RightValue.AsString(), c.ops[i].right.value);
    }
  }
}

// Text comparison ignores case and follows the alphabet, and << holds when either text contains
// the other. A number equals its text form, so 1 <> '1' is false. A missing name compares as null
// instead of failing.
TEST_F(CompileConditionTest, Evaluation) {
  struct Case {
    const char* text;
    bool holds;
  };
  const std::vector<Case> cases = {
      {"1", true},
      {"0", false},
      {"%a = 1 и %b = 2", false},  // ((a = 1) и b) = 2: true = 2
      {"(%a = 1) и (%b = 2)", true},
      {"'АБВ' = 'абв'", true},
      {"'б' > 'А'", true},
      {"%a <> '1'", false},
      {"%b >= 2", true},
      {"-2 < 1.5", true},
      {"'ёж' < 'яма'", true},  // the alphabet's order, not the code points'
      {"'Ёж' < 'жук'", true},
      {"'ёж' <= 'ЁЖ'", true},
      {"'Абв' >= 'аБВ'", true},
      {"'яма' > 'Ёж'", true},
      {"'abc' << 'xabcx'", true},
      {"'xabcx' << 'abc'", true},
      {"'abd' << 'xabcx'", false},
      {"1 << 2", false},
      {"не ''", true},
      {"не 0", true},
      {"не 'x'", false},
      {"1 иили 0", true},
      {"1 ИИЛИ 1", false},
      {"0 ИЛИ 1", true},
      {"1 И 0", false},
      {"NULL = null", true},
      {"%нет = null", true},
      {"%Параметры:нет = null", true},
      {"%Объект = %Объект", true},
  };
  for (const auto& c : cases) EXPECT_EQ(Holds(c.text), c.holds) << c.text;
  // A failed evaluation also answers false, so without this check an expected false could hide an
  // error.
  EXPECT_TRUE(warnings.empty());
}

// The counter stays at 0 while the left operand already settles the answer: 0 for "и", 1 for
// "или". The third condition needs its right side and fetches it exactly once.
TEST_F(CompileConditionTest, LogicalOperatorsFetchTheRightOperandOnlyWhenNeeded) {
  EXPECT_FALSE(Holds("0 и %Контроллер:Тест.Счётчик"));
  EXPECT_TRUE(Holds("1 или %Контроллер:Тест.Счётчик"));
  EXPECT_EQ(fetched, 0);
  EXPECT_TRUE(Holds("1 и %Контроллер:Тест.Счётчик"));
  EXPECT_EQ(fetched, 1);
  // This caller has no container at all and CheckCondition gets no parameters, so the reference
  // has nowhere to be looked up.
  auto bare = MakeCom<TStdControllerCaller>(nullptr, "", MakeController([](IParamValues*) {}));
  bare->AddCondition("%a = null");
  EXPECT_TRUE(bare->CheckCondition(nullptr)) << "a source without a value compares as null";
}

TEST_F(CompileConditionTest, CompileErrorsWarnAndRaise) {
  struct Case {
    const char* text;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"", "Ошибка при разборе строки"},
      {"   ", "Ошибка при разборе строки"},
      {"= =", "Отсутствует левый аргумент операции"},
      {"1 =", "Отсутствует правый аргумент операции"},
      {"1 и не 0", "Отсутствует правый аргумент операции"},
      {"()", "Отсутствует операция"},
      {"'abc", "Незаконченная строка в выражении"},
      {"(1 = 1", "Не найдена закрывающая скобка: (1 = 1"},
      {"1.2.3", "Ошибка при загрузке числа в строке: 1.2.3"},
      {"1 = X", "Неизвестный оператор в строке: X"},
      // The messages quote the group being read, not the rest of the whole text.
      {"(1 = X) и 1", "Неизвестный оператор в строке: X"},
      {"(1.2.3 = 1) и 1", "Ошибка при загрузке числа в строке: 1.2.3 = 1"},
      {"1 и (1 = (2)", "Не найдена закрывающая скобка: 1 и (1 = (2)"},
      {"(x 'abc", "Незаконченная строка в выражении"},
      {"(1) = ')", "Незаконченная строка в выражении"},
  };
  for (const auto& c : cases) {
    TControllerCallerCondition condition;
    // A good condition with one operation is compiled first, so that the count after the failure
    // shows whether the old content survived.
    ASSERT_TRUE(Compiler()->Compile("1", condition));
    // Cleared per case because exactly one warning is expected from the failing compile.
    warnings.clear();
    try {
      Compiler()->Compile(c.text, condition);
      ADD_FAILURE() << c.text;
    } catch (const EBaseException& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    EXPECT_EQ(condition.Count, 1) << "a failed compile leaves the condition as it was";
    ASSERT_EQ(warnings.size(), 1u);
    std::string shown = Trim(c.text);
    // The warning quotes the trimmed text in lower case and without one leading "=", the mark of
    // value mode. For "= =" the quoted part is therefore " =". The exception keeps the original
    // case: "1 = X" is quoted as "1 = x" in the warning but names "X" in the message.
    if (!shown.empty() && shown.front() == '=') shown.erase(0, 1);
    EXPECT_EQ(warnings[0], "Ошибка при компиляции условия вызова контроллера: " + LowerCase(shown) + "\r\n" + c.message);
  }
}

// A leading "=" asks for the value of the last operation instead of a yes or no. In the second
// condition 'abc' starts at the second character of 'xabcx', so the position counts from one.
TEST_F(CompileConditionTest, ValueModeGivesTheLastResult) {
  auto caller = Caller("=%b");
  EXPECT_EQ(caller->ConditionValue(nullptr).AsInt32(), 2);
  caller->AddCondition("= 'abc' << 'xabcx'");
  EXPECT_EQ(caller->ConditionValue(nullptr).AsInt32(), 2) << "the position of the one text in the other";
  caller->AddCondition("= (%a = 1) и 'да'");
  EXPECT_TRUE(caller->ConditionValue(nullptr).AsBool());
}

// The first group holds, so "и" has to evaluate the second, where comparing an object with text
// fails. The failure becomes one warning and a false answer rather than an exception. In value
// mode the same failure gives null.
TEST_F(CompileConditionTest, AnEvaluationErrorWarnsAndDoesNotHold) {
  auto caller = Caller("(1 = 1) и (%Объект = 'x')");
  EXPECT_FALSE(caller->CheckCondition(nullptr)) << "a condition that could not be evaluated does not hold";
  ASSERT_EQ(warnings.size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test that
  // leaves the error details after the line break open.
  EXPECT_EQ(warnings[0].rfind("Ошибка при вычислении условия вызова контроллера Тест.Вызов: \r\n", 0), 0u)
      << warnings[0];
  caller->AddCondition("=(1 = 1) и (%Объект = 'x')");
  EXPECT_TRUE(caller->ConditionValue(nullptr).IsNull());
}

TEST_F(CompileConditionTest, CallersRunTheirControllerOnlyWhenTheConditionHolds) {
  auto caller = Caller("%Параметры:Режим = 2");
  auto params = MakeCom<TParamValues>();
  params->Set_AsInteger("Режим", 1);
  caller->Execute(params.Get());
  EXPECT_EQ(calls, 0);
  params->Set_AsInteger("Режим", 2);
  caller->Execute(params.Get());
  EXPECT_EQ(calls, 1);

  // The compiler, run as a controller, empties the condition whose handle it receives. "Режим" is
  // put back to 1 first, a value the condition refused earlier, so the second run can come only
  // from the emptied condition. A zero handle is rejected with an exception.
  auto reset = MakeCom<TParamValues>();
  params->Set_AsInteger("Режим", 1);
  reset->Set_AsInteger("Объект", caller->ConditionHandle());
  CreateController(kConditionCompilerName)->Execute(reset.Get());
  caller->Execute(params.Get());
  EXPECT_EQ(calls, 2) << "the emptied condition holds";
  reset->Set_AsInteger("Объект", 0);
  EXPECT_THROW(CreateController(kConditionCompilerName)->Execute(reset.Get()), EIllegalArgumentException);
}

// Each bracket pair adds one operation and the innermost number one more, which makes 201 for 200
// levels. The long chain has 100001 operands joined by 100000 operators. The long list of groups
// has 100001 groups and 100000 operators, 200001 operations together.
TEST_F(CompileConditionTest, NestingIsBoundedAndLongTextsCompileInOnePass) {
  const auto nested = [](int depth) { return std::string(depth, '(') + "1" + std::string(depth, ')'); };
  TControllerCallerCondition condition;
  EXPECT_TRUE(Compiler()->Compile(nested(200), condition));
  EXPECT_EQ(condition.Count, 201);
  EXPECT_TRUE(Compiler()->Evaluate(nullptr, nullptr, condition));

  const auto depthError = [&](const std::string& text) {
    try {
      Compiler()->Compile(text, condition);
    } catch (const EBaseException& e) {
      return std::string(e.what());
    }
    return std::string("compiled");
  };
  EXPECT_EQ(depthError(nested(201)), "Слишком глубокая вложенность скобок (больше 200) в позиции 201");
  // The prefix takes six characters, so the 201st bracket stands at 207. The letter ё occupies two
  // bytes in UTF-8, and a byte count would give 208.
  EXPECT_EQ(depthError("'ё' = " + nested(10000)), "Слишком глубокая вложенность скобок (больше 200) в позиции 207")
      << "the place counts characters";
  // With no closing bracket at all, the missing bracket is reported ahead of the depth, even
  // though the limit is far exceeded.
  EXPECT_EQ(depthError(std::string(100000, '(')).rfind("Не найдена закрывающая скобка: ((", 0), 0u);

  std::string chain = "1";
  std::string groups = "(1)";
  for (int i = 0; i < 100000; ++i) {
    chain += " и 1";
    groups += " или (0)";
  }
  EXPECT_TRUE(Compiler()->Compile(chain, condition));
  EXPECT_EQ(condition.Count, 100000);
  EXPECT_TRUE(Compiler()->Evaluate(nullptr, nullptr, condition));
  EXPECT_TRUE(Compiler()->Compile(groups, condition));
  EXPECT_EQ(condition.Count, 200001);
  EXPECT_TRUE(Compiler()->Evaluate(nullptr, nullptr, condition));
}
