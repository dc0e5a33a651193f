// Formula expressions over named formulas and the formula controllers, with the layers manager
// started over the definitions of controllers_fixture.sql and the formulas below.

#include <gmock/gmock.h>

#include "engine/components/tests/uControllerTestUtils.h"
#include "engine/components/tests/uMetadataFixture.h"

#include "engine/components/uControllerFactory.h"
#include "engine/components/uFormulaExpression.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/host/uDialogService.h"
#include "platform/orvanta/uController.h"

using namespace mv;
using mv::testing::FailureOf;
using mv::testing::Params;
using ::testing::HasSubstr;

namespace {

// "ПоПути" reads the formula text as a path of the object; "Выражение" makes the formula an
// expression over other formulas. "Ф.Цикл1" and "Ф.Цикл2" refer to each other.
constexpr const char* kFormulas = R"(
insert into CALC_METHODS values (3, 'Выражение', 'Платформа.ФормулыВычислений.ВычислитьВыражение', null);
insert into CALC_METHODS values (4, 'ПоПути', 'Платформа.ПолучитьОбъект', null);
insert into FORMULAS values (10, 10, 'Ф.Доход', 'ПоПути', 'Доход');
insert into FORMULAS values (11, 11, 'Ф.Расход', 'ПоПути', 'Расход');
insert into FORMULAS values (12, 12, 'Ф.Сальдо', 'Выражение', 'Ф.Доход - Ф.Расход');
insert into FORMULAS values (13, 13, 'Ф.Пусто', 'ПоПути', 'НетТакогоЗначения');
insert into FORMULAS values (14, 14, 'Ф.Цикл1', 'Выражение', 'Ф.Цикл2 + 1');
insert into FORMULAS values (15, 15, 'Ф.Цикл2', 'Выражение', 'Ф.Сальдо + Ф.Цикл1');
)";

// Gives the expressions a document to read from: formulas that use a path find "Доход" and
// "Расход" in document_, which a test may change between calculations.
class FormulaExpressionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dialogs_ = MakeCom<THeadlessDialogService>();
    // The dialog service has to exist before the project, which receives it; the test keeps its
    // own pointer to read the messages shown later.
    project_ = mv::testing::TestHostProject(db_, "tester", dialogs_);
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
    // With 100 and 30, "Ф.Сальдо" is 70, the number that most expected values below are built on.
    document_->Set_Value("Доход", 100);
    document_->Set_Value("Расход", 30);
  }
  void TearDown() override {
    manager_.Reset();
    FreeGlobalVars();
  }
  // Runs the text through the expression controller with document_ as the source object.
  // Exceptions are passed on to the caller, which the tests of refused expressions rely on.
  Variant Expression(const std::string& text) {
    auto params = MakeCom<TParamValues>();
    params->Set_AsString("Значение", text);
    params->Set_Value("ИсходныйОбъект", Variant(ComPtr<IObject>(document_)));
    CreateController("Платформа.ФормулыВычислений.ВычислитьВыражение")->Execute(params.Get());
    return params->Get_Value("Результат");
  }
  // Prepares parameters for the two formula controllers without running them. They take the
  // formula text and the name of a calculation method separately, where Expression passes the text
  // alone.
  ComPtr<IParamValues> FormulaParams(const std::string& formula, const std::string& method) {
    auto params = MakeCom<TParamValues>();
    params->Set_AsString("Формула", formula);
    params->Set_AsString("ИмяВычислителя", method);
    params->Set_Value("ИсходныйОбъект", Variant(ComPtr<IObject>(document_)));
    return params;
  }

  // The formulas are added after the fixture, whose script has to create the tables first.
  // kFormulas begins with a line break, so its first insert can't run into the fixture's last
  // line.
  TestDatabase db_{mv::testing::ReadComponentsFixture("controllers_fixture.sql") + kFormulas};
  ComPtr<THeadlessDialogService> dialogs_;
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
  ComPtr<TParamValues> document_ = MakeCom<TParamValues>();
};

TEST_F(FormulaExpressionTest, ExpressionsCombineNamedFormulasCalculatedForTheObject) {
  struct Case {
    const char* text;
    double expected;
  };
  // Names are found regardless of case, and "is null" answers 1 or 0. A formula without a value
  // counts as zero in a sum: "Ф.Пусто + 5" gives 5.
  for (const auto& c : {Case{"Ф.Доход - Ф.Расход", 70}, Case{"Ф.Сальдо * 2", 140}, Case{"ф.доход / 4", 25},
                        Case{"Ф.Пусто is null", 1}, Case{"Ф.Доход is null", 0}, Case{"Ф.Пусто + 5", 5}}) {
    const Variant value = Expression(c.text);
    // The type is checked first because comparisons, too, must answer as a Double and not as a
    // boolean.
    ASSERT_EQ(value.Type(), VarType::Double) << c.text;
    EXPECT_DOUBLE_EQ(value.AsDouble(), c.expected) << c.text;
  }
  // A quoted text and a bare null are whole expressions as well, and they keep their own type
  // instead of becoming a number.
  EXPECT_EQ(Expression("'итог'").AsString(), "итог");
  EXPECT_TRUE(Expression("null").IsNull());

  // The changed document must be read again: 250 - 30 = 220, not the 70 of the earlier
  // calculations. This call goes through the named formula itself, without the controller.
  document_->Set_Value("Доход", 250);
  EXPECT_DOUBLE_EQ(CreateObjectAs<INamedFormula>("Ф.Сальдо", nullptr, ObjectFactory()->GetFactory(kNamedFormulaFactoryName).Get())->Calculate(document_.Get()).AsDouble(), 220)
      << "a named formula over the expression method is itself an expression";
}

TEST_F(FormulaExpressionTest, UnknownFormulasBadSyntaxAndCyclesAreRefused) {
  EXPECT_EQ(FailureOf([&] { Expression("Ф.Доход + Ф.НетТакой"); }),
            "TFormulaExpressionCalculator: не могу создать формулу: Ф.НетТакой");
  // Just the fact of a failure is checked here, not its wording.
  EXPECT_NE(FailureOf([&] { Expression("Ф.Доход +"); }), "no failure");
  // "Ф.Цикл2" first calculates "Ф.Сальдо", which finishes and leaves the chain again. That is why
  // it does not appear in the message.
  EXPECT_EQ(FailureOf([&] { Expression("Ф.Цикл1"); }),
            "Формула \"Ф.Цикл1\" вычисляется через саму себя: Ф.Цикл1 -> Ф.Цикл2 -> Ф.Цикл1");
  // Using a formula twice side by side is no cycle: 70 + 70 = 140. A check that remembered
  // finished formulas would refuse this.
  EXPECT_DOUBLE_EQ(Expression("Ф.Сальдо + Ф.Сальдо").AsDouble(), 140) << "the chain is left clean after a failure";

  std::string deep(10000, '(');
  deep += "Ф.Доход" + std::string(10000, ')');
  // Neither an answer nor a refusal is prescribed; the point is that 10000 nested brackets must
  // not exhaust the stack.
  EXPECT_NE(FailureOf([&] { Expression(deep); }), "") << "deep nesting answers without crashing";
}

TEST_F(FormulaExpressionTest, FormulaControllersComputeAndShowThroughACalculationMethod) {
  // With the method "ПоПути" the formula text is itself a path, so "Расход" is read straight from
  // the document.
  auto params = FormulaParams("Расход", "ПоПути");
  CreateController("Платформа.ФормулыВычислений.ВычислитьФормулу")->Execute(params.Get());
  EXPECT_EQ(params->Get_AsInteger("Результат"), 30);

  // The testing controller shows its result in a dialog: 70 / 7 appears as "10", without a decimal
  // part.
  params = FormulaParams("Ф.Сальдо / 7", "Выражение");
  CreateController("Платформа.ФормулыВычислений.ПротестироватьФормулу")->Execute(params.Get());
  ASSERT_EQ(dialogs_->ShownMessages().size(), 1u);
  EXPECT_EQ(dialogs_->ShownMessages()[0].text, "10");

  // Leaving out the formula or the method is accepted quietly. The message count must stay at the
  // one from the previous step.
  for (const auto& [formula, method] : {std::pair{"", "ПоПути"}, std::pair{"Доход", ""}}) {
    EXPECT_NO_THROW(CreateController("Платформа.ФормулыВычислений.ПротестироватьФормулу")
                        ->Execute(FormulaParams(formula, method).Get()));
  }
  EXPECT_EQ(dialogs_->ShownMessages().size(), 1u) << "an empty formula or method shows nothing";

  // A method that is named but not described is an error, in contrast to the empty method name
  // above.
  EXPECT_EQ(FailureOf([&] {
              CreateController("Платформа.ФормулыВычислений.ВычислитьФормулу")
                  ->Execute(FormulaParams("Доход", "НетМетода").Get());
            }),
            "TCalcFormulaWithCalculator: не найдено описание вычислителя формул: НетМетода");
}

}  // namespace
