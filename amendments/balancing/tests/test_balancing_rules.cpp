// The grouping rules of the balancing table, built from basis mappings.

#include <gtest/gtest.h>

#include <string>

#include "amendments/balancing/uBalancingRules.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/zelmar5/uStaticSet.h"

using namespace mv;

namespace {

TEST(BalancingRules, EndColumnsRuleChainsTheChangeColumnsStageByStage) {
  EXPECT_EQ(BuildEndColumnsRule("FacialAccCls=FacialAccCls", "Сумма=Сумма,Сумма1=Сумма1", false),
            "insert=false;default=false;keys=FacialAccCls;FacialAccCls=FacialAccCls;"
            "СуммаEndBefore=Sum(Сумма+СуммаUpdBefore);Сумма1EndBefore=Sum(Сумма1+Сумма1UpdBefore);"
            "СуммаEnd=Sum(Сумма+СуммаUpdBefore+СуммаUpd);Сумма1End=Sum(Сумма1+Сумма1UpdBefore+Сумма1Upd);"
            "СуммаEndAfter=Sum(Сумма+СуммаUpdBefore+СуммаUpd+СуммаUpdAfter);"
            "Сумма1EndAfter=Sum(Сумма1+Сумма1UpdBefore+Сумма1Upd+Сумма1UpdAfter)");
  // A lower basis adds the undistributed part; ";" in a sums mapping counts as ",".
  EXPECT_EQ(BuildEndColumnsRule("КБК=Код,Год=Год", "Сумма=Объём", true),
            "insert=false;default=false;keys=КБК,Год;КБК=Код;Год=Год;"
            "СуммаEndBefore=Sum(Сумма+СуммаUpdBefore);СуммаEnd=Sum(Сумма+СуммаUpdBefore+СуммаUpd);"
            "СуммаEndAfter=Sum(Сумма+СуммаUpdBefore+СуммаUpd+СуммаUpdAfter);"
            "СуммаNotDist=Sum(Сумма+СуммаUpdBefore+СуммаUpd+СуммаUpdAfter-СуммаDist)");
  EXPECT_EQ(BuildEndColumnsRule("К=К", "A=A;B=B", false), BuildEndColumnsRule("К=К", "A=A,B=B", false));
}

TEST(BalancingRules, KeyAndSumRulesFollowTheMappings) {
  const struct {
    std::string built, expected;
  } cases[] = {
      {MergeHiddenKeys("A=B,C=D", "C=X"), "A;A=B;C=X"},
      {MergeHiddenKeys("A=B,C=D", ""), "A,C;A=B;C=D"},
      {MergeHiddenKeys("", "C=X"), ""},
      {BuildBasisKeysRule("A=B,C=D", ""), "B,D"},
      {BuildBasisKeysRule("A=B", "E=F,G=H"), "B;E=F;G=H"},
      {BuildBasisSumsRule("T=F;U=G"), "T=Sum(F);U=Sum(G)"},
      {BuildBasisSumsRule(""), ""},
      {BuildChangeSumsRule("Сумма=Объём,Сумма1=Объём1", BasisColumn::UpdBefore),
       "СуммаUpdBefore=Sum(Объём);Сумма1UpdBefore=Sum(Объём1)"},
      {BuildChangeSumsRule("Сумма=Сумма", BasisColumn::UpdAfter), "СуммаUpdAfter=Sum(Сумма)"},
      {BuildUpdSumRule("Сумма=Сумма,Сумма1=Сумма1"), "СуммаUpd=Sum(Сумма);Сумма1Upd=Sum(Сумма1)"},
      {BuildUpdSumRule("Сумма=Сумма;Сумма2=Сумма2"), "СуммаUpd=Sum(Сумма);Сумма2Upd=Sum(Сумма2)"},
      // Only a source of the same name is summed; another source is taken as it is.
      {BuildUpdSumRule("Сумма=Объём"), "СуммаUpd=Объём"},
      {BuildUpdSumRule(""), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.built, c.expected);
}

// A name that is no plain identifier would change what a rule does; it never reaches one.
TEST(BalancingRules, NamesThatAreNoIdentifiersAreRefused) {
  for (const char* keys : {"КБК=a;b", "a;b=КБК", "К=Sum(X)", "К=X);Y=(Z", "К='x'"}) {
    SCOPED_TRACE(keys);
    EXPECT_THROW(BuildEndColumnsRule(keys, "Сумма=Сумма", false), EIllegalArgumentException);
    EXPECT_THROW(MergeHiddenKeys(keys, ""), EIllegalArgumentException);
  }
  EXPECT_THROW(BuildBasisSumsRule("Сумма=Сумма+1"), EIllegalArgumentException);
  EXPECT_THROW(BuildBasisKeysRule("К=К", "Скрытый=1 or 1"), EIllegalArgumentException);
}


// The table writes its read-only columns itself; they are read-only again however the work ends.
TEST(BalancingRules, FieldsAreWritableWithinTheWorkAndReadOnlyAgainAfterIt) {
  TStaticSet rows;
  rows.AddField("СуммаDist", FieldType::Float).SetReadOnly(true);
  rows.AddField("Примечание", FieldType::String, 20);
  rows.Open();
  rows.Append();
  TField& dist = rows.FieldByName("СуммаDist");
  WithFieldsWritable(rows, [&] { dist.SetAsFloat(5); });
  EXPECT_EQ(dist.AsFloat(), 5);
  EXPECT_TRUE(dist.ReadOnly());
  EXPECT_THROW(WithFieldsWritable(rows, [&] {
                 dist.SetAsFloat(6);
                 throw EBaseException("test", "отказ");
               }),
               EBaseException);
  EXPECT_TRUE(dist.ReadOnly());
  EXPECT_FALSE(rows.FieldByName("Примечание").ReadOnly());
  EXPECT_THROW(dist.SetAsFloat(7), EStaticSetError);
}

}  // namespace
