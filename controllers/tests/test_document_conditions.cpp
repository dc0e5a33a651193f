// The conditions of documents by state, state codes, open dates and the caller's own condition,
// and the budget restriction texts: what each request gives, as condition text.

#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "controllers/uBudgetConditions.h"
#include "controllers/uDocumentStateConditions.h"
#include "controllers/uLayerHelpers.h"
#include "controllers/uUserConditionController.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uProperties.h"
#include "platform/com/uDateTime.h"
#include "platform/orvanta/docconditions/uConditionConstructor.h"
#include "platform/zelmar5/uParsers.h"

using namespace mv;

namespace {

using Values = std::vector<std::pair<std::string, Variant>>;

class DocumentConditions : public ::testing::Test {
 protected:
  void SetUp() override { RegisterConditionConstructor(); }
  void TearDown() override {
    SystemProperties().Clear();
    FreeGlobalVars();
  }

  // The condition's text, empty for none; the message of what it raised.
  static std::string Answer(TConditionController& controller, const Values& values, bool forQuery = true) {
    auto vars = CoVariables::Create();
    for (const auto& [name, value] : values) vars->Set(name, value);
    auto event = MakeCom<TConditionEvent>(ComPtr<IUnknown>(), ComPtr<IUnknown>(vars), forQuery ? 1 : 0);
    try {
      ComPtr<IDocCondition> condition = controller.GetCondition(event.Get());
      return condition ? condition->Text() : "";
    } catch (const std::exception& e) {
      return std::string("error: ") + e.what();
    }
  }
};

TEST_F(DocumentConditions, StateAndDatesOfDocuments) {
  const struct {
    Values values;
    const char* text;
  } cases[] = {
      {{}, ""},
      {{{"$Layer.Сотояние", Variant("1")}}, "(DocStateRef is null) or (AcceptDate is not null)"},
      {{{"$Layer.Сотояние", Variant("2")}}, "(DocStateRef is null) or (RejectDate is null)"},
      {{{"$Layer.Сотояние", Variant("3")}, {"НачальнаяДата", Variant("01.02.2024")}},
       "(DocStateRef is null) or ((AcceptDate >= 20240201) and ((RejectDate is null) and (AcceptDate is null)))"},
      {{{"$Layer.Сотояние", Variant("4")}}, "(DocStateRef is null) or (RejectDate is not null)"},
      {{{"$Layer.Сотояние", Variant("9")}}, ""},
      {{{"Задачи.ВыбиратьОтклоненные", Variant("0")}}, "(DocStateRef is null) or (RejectDate is null)"},
      {{{"Задачи.ВыбиратьОтклоненные", Variant("1")}}, ""},
      {{{"КонечнаяДата", Variant("31.12.2024")}}, "(DocStateRef is null) or (AcceptDate <= 20241231)"},
      {{{"ТипДатыУнивер", Variant("-4")}, {"НачальнаяДата", Variant("01.02.2024")}, {"КонечнаяДата", Variant("31.12.2024")}},
       "(DocStateRef is null) or (RejectDate between 20240201 and 20241231)"},
      {{{"ТипДатыУнивер", Variant("0")}, {"НачальнаяДата", Variant("01.02.2024")}}, ""},
      {{{"$Layer.Сотояние", Variant("a")}},
       "error: uLayerHelpers.GetIntParam: $Layer.Сотояние = \"a\" . Параметр должен быть целым числом"},
  };
  for (const auto& c : cases) {
    auto controller = MakeCom<TStateConditionController>();
    EXPECT_EQ(Answer(*controller, c.values), c.text);
  }
}

TEST_F(DocumentConditions, StateCodesSkipWhatIsNoCode) {
  auto controller = MakeCom<TStatesGetTaskCondition>();
  EXPECT_EQ(Answer(*controller, {{"КодыСостояний", Variant("10,x,20")}}), "(DOCSTATEREF = 10) or (DOCSTATEREF = 20)");
  EXPECT_EQ(Answer(*controller, {{"КодыСостояний", Variant(" 7 ")}}), "DOCSTATEREF = 7");
  EXPECT_EQ(Answer(*controller, {{"КодыСостояний", Variant("x,y")}}), "");
  EXPECT_EQ(Answer(*controller, {}), "");
}

TEST_F(DocumentConditions, RowsOpenTodayOnlyForTheQuery) {
  auto controller = MakeCom<TDateOpenConditionController>();
  const std::string today = std::to_string(DateEx(Today()));
  EXPECT_EQ(Answer(*controller, {{"$Layer.ВыбратьНезакрытые", Variant("1")}}),
            "((DateOpen <= " + today + ") or (DateOpen is null)) and ((DateClose > " + today +
                ") or (DateClose is null))");
  EXPECT_EQ(Answer(*controller, {{"$Layer.ВыбратьНезакрытые", Variant("1")}}, false), "");
  EXPECT_EQ(Answer(*controller, {{"$Layer.ВыбратьНезакрытые", Variant("0")}}), "");
}

TEST_F(DocumentConditions, TheCallersOwnCondition) {
  auto controller = MakeCom<TUserConditionController>();
  EXPECT_EQ(Answer(*controller, {{"Condition", Variant("A = 1")}}), "A = 1");
  EXPECT_EQ(Answer(*controller, {{"Condition", Variant("  ")}}), "");
  EXPECT_EQ(Answer(*controller, {{"Condition", Variant::Null()}}), "");
  EXPECT_EQ(Answer(*controller, {{"Condition", Variant(ConditionConstructor()->ParseCondition("B <> 'x'"))}}),
            "B <> 'x'");
  EXPECT_EQ(Answer(*controller, {{"Condition", Variant(ComPtr<IUnknown>(CoVariables::Create()))}}),
            "error: TBaseConditionController.GetCondition: pnCondition <> IDocCondition");
  EXPECT_EQ(Answer(*controller, {{"Condition", Variant(int32_t{5})}}),
            "error: TBaseConditionController.GetCondition: pnCondition - неизвестный тип");
  EXPECT_THAT(Answer(*controller, {{"Condition", Variant("A = (")}}), ::testing::StartsWith("error: "));
}

TEST_F(DocumentConditions, BudgetRestrictionTexts) {
  SystemProperties().Set("Платформа.ТекущийБюджетВнешнийИД", "5");
  const struct {
    Variant budget;
    const char* text;
  } cases[] = {
      {Variant(int32_t{7}), "(BudgetRef=7) or (BudgetRef=0)"},
      {Variant(int32_t{5}), "(BudgetRef is NULL) or (BudgetRef in (0,5))"},
      {Variant(int32_t{0}), "(BudgetRef is NULL) or (BudgetRef in (0,5))"},
      {Variant::Null(), "(BudgetRef is NULL) or (BudgetRef in (0,5))"},
      {Variant(int32_t{-1}), ""},
      {Variant("8"), "(BudgetRef=8) or (BudgetRef=0)"},
  };
  for (const auto& c : cases) EXPECT_EQ(BudgetRefCondition(c.budget), c.text) << c.budget.AsString();
  EXPECT_ANY_THROW(BudgetRefCondition(Variant("1) or (1=1"))) << "only numbers reach the SQL text";
  SystemProperties().Set("Платформа.ТекущийБюджетВнешнийИД", "");
  EXPECT_EQ(BudgetRefCondition(Variant(int32_t{0})), "(BudgetRef is NULL) or (BudgetRef in (0,-1))");
}

TEST_F(DocumentConditions, TheCurrentBudgetComesFromThePropertyFirst) {
  SystemProperties().Set("Платформа.ТекущийБюджет", "12");
  EXPECT_EQ(GetCurrentBudgetID(), 12);
  SystemProperties().Set("Платформа.ТекущийБюджет", "");
  EXPECT_EQ(GetCurrentBudgetID(), -1) << "no project, no setting";
}

}  // namespace
