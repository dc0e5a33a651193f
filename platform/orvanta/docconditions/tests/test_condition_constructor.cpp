/*
 * Checks the condition constructor as other code reaches it: created by name from the object
 * factory, then used through its typed interfaces or through late-bound Invoke calls. Each test
 * registers the constructor itself, and the fixture clears global state afterwards. Conditions are
 * built from the operands up and judged by the filter text and the SQL they write.
 */
#include <gtest/gtest.h>

#include "platform/belmaro/uObjectFactory.h"
#include "platform/orvanta/docconditions/uConditionConstructor.h"
#include "platform/orvanta/docconditions/uConditionErrors.h"

using namespace mv;

namespace {

// The factory is shared by the whole process, so a registration must not outlive its test: the
// first test expects an empty answer before it registers, and a registration left by another test
// would break that.
class ConditionConstructorRegistration : public ::testing::Test {
 protected:
  void TearDown() override { FreeGlobalVars(); }
};

TEST_F(ConditionConstructorRegistration, TheFactoryAnswersOneConstructorUnderItsName) {
  EXPECT_FALSE(CreateObjectAs<IConditionConstructor>("DocumentConditions.ConditionConstructor"));
  RegisterConditionConstructor();
  auto advanced = CreateObjectAs<IAdvancedConditionConstructor>("DocumentConditions.ConditionConstructor");
  auto plain = CreateObjectAs<IConditionConstructor>("documentconditions.conditionconstructor");
  ASSERT_TRUE(advanced);
  ASSERT_TRUE(plain);
  // Compared through IUnknown, because two interface pointers to one object may differ in address.
  EXPECT_TRUE(SameObject(UnknownOf(advanced), UnknownOf(plain))) << "one process-wide object";
}

// How the restriction handlers use the constructor: join answers with AND, widen a condition to
// the rows where the field is empty, build a date range from a text.
TEST_F(ConditionConstructorRegistration, RestrictionsComposeThroughTheInterface) {
  RegisterConditionConstructor();
  auto k = CreateObjectAs<IAdvancedConditionConstructor>("DocumentConditions.ConditionConstructor");
  ASSERT_TRUE(k);

  auto state = k->CreateCondition(coIsNull, {Variant(k->CreateFieldOperand("RejectDate"))});
  auto range = k->ParseCondition("AcceptDate between 20240101 and 20241231");
  auto joined = k->CreateCondition(coAnd, {Variant(range), Variant(state)});
  // Operands are written in the order given, each nested condition in its own parentheses, so the
  // joined pair stays a single operand of the OR.
  auto widened = k->CreateCondition(
      coOr, {Variant(k->CreateCondition(coIsNull, {Variant(k->CreateFieldOperand("DocStateRef"))})), Variant(joined)});
  EXPECT_EQ(widened->Text(),
            "(DocStateRef is null) or ((AcceptDate between 20240101 and 20241231) and (RejectDate is null))");

  auto facial =
      k->CreateCondition(coEqual, {Variant(k->CreateFieldOperand("FacialAccCls")), Variant(k->CreateValueOperand(5))});
  auto orNull = k->CreateCondition(
      coOr, {Variant(facial), Variant(k->CreateCondition(coIsNull, {Variant(k->CreateFieldOperand("FacialAccCls"))}))});
  EXPECT_EQ(orNull->Text(), "(FacialAccCls = 5) or (FacialAccCls is null)");

  // A plain text given as the list of IN is split at its commas and loses its double quotes. The
  // items stay texts, so the filter shows '0' and '5', not the numbers 0 and 5.
  auto budget = k->CreateCondition(coIn, {Variant(k->CreateFieldOperand("BUDGETREF")), "\"0\",\"5\""});
  std::vector<Variant> params;
  EXPECT_EQ(budget->SqlText(params), "\"BUDGETREF\" in (?, ?)");
  EXPECT_EQ(budget->Text(), "BUDGETREF in ('0', '5')");

  EXPECT_THROW(k->ParseCondition("AcceptDate between 20240101"), EConditionSyntaxError);
}

TEST_F(ConditionConstructorRegistration, ScriptsBuildConditionsByName) {
  RegisterConditionConstructor();
  auto k = CreateObjectAs<IDispatch>("DocumentConditions.ConditionConstructor");
  ASSERT_TRUE(k);
  auto call = [&](const char* name, std::vector<Variant> args) {
    return k->Invoke(name, DispatchKind::Method, args).AsInterface<IUnknown>();
  };
  ComPtr<IUnknown> year = call("createfieldoperand", {Variant("Год")});
  // Operands may follow the operation as separate arguments or come packed in one array; both
  // calls must give the condition that parsing the text gives.
  auto spread = QueryAs<IDocCondition>(call("CreateCondition", {Variant(int32_t{coEqual}), Variant(year), Variant(2025)}));
  auto packed = QueryAs<IDocCondition>(
      call("CreateCondition", {Variant(int32_t{coEqual}), Variant::MakeArray({Variant(year), Variant(2025)})}));
  auto parsed = QueryAs<IDocCondition>(call("ParseCondition", {Variant("Год = 2025")}));
  ASSERT_TRUE(spread && packed && parsed);
  EXPECT_EQ(spread->Text(), parsed->Text());
  EXPECT_EQ(packed->Text(), parsed->Text());
  EXPECT_TRUE(QueryAs<IConditionOperand>(call("CreateValueOperand", {Variant(5)})));
  std::vector<Variant> none;
  EXPECT_THROW(k->Invoke("CreateCondition", DispatchKind::Method, none), EComError);
}

}  // namespace
