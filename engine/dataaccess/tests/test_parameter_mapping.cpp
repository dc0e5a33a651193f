// Parameter mappings of web data services applied to a layer's context variables.

#include <gmock/gmock.h>

#include "engine/dataaccess/uParameterMapping.h"

using namespace mv;

namespace {

// Exercises how a text of comma-separated mappings becomes context variables: a test seeds a fresh
// context, applies mappings to it and reads the results back as text. The helper prints an absent
// variable as "<нет>", so one comparison covers both presence and content. Removals are collected
// in a set owned by the caller, and successive mappings must share that set for a removal to hold.
std::string Value(IVariables& context, const char* name) {
  return context.Has(name) ? context.Get(name).AsString() : "<нет>";
}

}  // namespace

TEST(ParameterMapping, SetsFromVariablesNumbersAndConstantsKeepingWhatIsThere) {
  auto context = CoVariables::Create();
  context->Set("Год", Variant(2025));
  context->Set("Кто", Variant("иванов"));
  TRemovedNames removed;
  ApplyParameterMapping(*context,
                        "year=Год, Кто=Год, limit=-5, page=10, title=const(a,b (c)), none=Нет, =Год, bare, "
                        "quoted='x,y'",
                        removed);
  EXPECT_EQ(Value(*context, "year"), "2025") << "from the variable named by the value";
  EXPECT_EQ(Value(*context, "Кто"), "иванов") << "a variable already there stays";
  EXPECT_EQ(Value(*context, "limit"), "-5");
  EXPECT_EQ(Value(*context, "page"), "10");
  EXPECT_EQ(Value(*context, "title"), "a,b (c)") << "commas inside parentheses do not split";
  EXPECT_EQ(Value(*context, "none"), "<нет>");
  EXPECT_EQ(Value(*context, "bare"), "<нет>");
  EXPECT_EQ(Value(*context, "quoted"), "<нет>");
  EXPECT_TRUE(removed.empty());
}

TEST(ParameterMapping, ARemovalByAnEarlierMappingHoldsForTheLaterOnes) {
  auto context = CoVariables::Create();
  context->Set("service", Variant("http://old"));
  context->Set("Год", Variant(2025));
  TRemovedNames removed;
  ApplyParameterMapping(*context, "service=<!--NULL-->, year=Год", removed);
  // The upper-case name shows that the removal recorded for "service" also covers "SERVICE", so
  // the new constant is dropped and the set keeps one entry.
  ApplyParameterMapping(*context, "SERVICE=const(http://new), year=const(1999)", removed);
  EXPECT_EQ(Value(*context, "service"), "<нет>");
  EXPECT_EQ(Value(*context, "year"), "2025") << "the earlier mapping wins";
  EXPECT_EQ(removed.size(), 1u);
}

TEST(ParameterMapping, HostileTextsEndWithoutCrashing) {
  auto context = CoVariables::Create();
  TRemovedNames removed;
  // With 10000 opening parentheses and one closing, the constant never balances; the call just has
  // to return.
  ApplyParameterMapping(*context, "a=const(" + std::string(10000, '(') + ")", removed);
  std::string chain;
  for (int i = 0; i < 100000; ++i) chain += "v" + std::to_string(i) + "=1,";
  ApplyParameterMapping(*context, chain, removed);
  // The last of the 100000 names being set proves that the whole chain was processed.
  EXPECT_EQ(Value(*context, "v99999"), "1");
  ApplyParameterMapping(*context, "", removed);
  ApplyParameterMapping(*context, "=,,,=", removed);
}
