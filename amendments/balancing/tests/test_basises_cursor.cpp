// The bases cursor over the cursor layer of balancing_fixture.sql: the bases of a basis type in
// level order, moving through them, the mappings of the current one, and its factory's failure.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "amendments/balancing/tests/uBalancingFixture.h"
#include "platform/belmaro/uBaseExceptions.h"

using namespace mv;
using namespace mv::testing;
using ::testing::HasSubstr;

namespace {

using BasesCursor = BalancingDatabase;

// What the cursor shows: current, next and previous aliases and the two flags.
std::string State(IBasisesCursor& cursor) {
  // A null layer prints as "-", so State also works on a cursor without bases or standing at an
  // end.
  auto alias = [](const ComPtr<ILayer>& layer) {
    return layer ? layer->GetDescription()->Get_Alias() : std::string("-");
  };
  // The operands of + may be evaluated in any order, so this line relies on none of these calls
  // moving the cursor. Next(false) only looks at the following basis, whereas Next(true) asks for
  // a move.
  return alias(cursor.Current()) + " next " + alias(cursor.Next(false)) + " " + (cursor.HasNext() ? "+" : "-") +
         (cursor.HasPrevious() ? "+" : "-");
}

TEST_F(BasesCursor, WalksTheBasesOfItsTypeInLevelOrder) {
  ComPtr<IBasisesCursor> cursor = Cursor(0);
  ASSERT_TRUE(cursor);
  auto props = QueryAs<IObjectPropsAccessor>(cursor.Get());
  EXPECT_EQ(State(*cursor), "Тест.Базис1 next Тест.Базис2 +-") << "level 1 comes first though stored second";
  EXPECT_EQ(props->GetPropValue("МаппингКлючей").AsString(), "КБК=КБК,FacialAccCls=FacialAccCls");
  EXPECT_EQ(props->GetPropValue("МаппингСумм").AsString(), "Сумма=Сумма,Сумма1=Сумма1");

  // Reading this property is a move: it returns the next basis and makes it current. The state
  // after it therefore shows Тест.Базис2 as current, with nothing next and a previous one.
  EXPECT_EQ(AliasOf(props->GetPropValue("СледующийБазис")), "Тест.Базис2");
  EXPECT_EQ(State(*cursor), "Тест.Базис2 next - -+");
  EXPECT_EQ(props->GetPropValue("МаппингСумм").AsString(), "Сумма=Сумма");
  EXPECT_TRUE(props->GetPropValue("СледующийБазис").IsNull()) << "the last basis has no next one";
  EXPECT_EQ(State(*cursor), "Тест.Базис2 next - -+") << "and reading it does not move";

  // Listing the properties on the last basis reports its neighbours and leaves the cursor there.
  ComPtr<IList> listed = props->EnumPropsList();
  std::string names;
  // The previous basis must be reported as Тест.Базис1 without stepping back to it, unlike a read
  // through GetPropValue. The State check after the loop would show a cursor left elsewhere.
  for (int32_t i = 0; i < listed->Size(); ++i) {
    auto entry = listed->Get(i).As<IParamValues>();
    const std::string name = entry->Get_AsString(AccPropParams::Name);
    names += name + "=" + entry->Get_AsString(AccPropParams::Kind) + " ";
    if (name == "ПредыдущийБазис") EXPECT_EQ(AliasOf(entry->Get_Value(AccPropParams::Value)), "Тест.Базис1");
    if (name == "СледующийБазис") EXPECT_TRUE(entry->Get_Value(AccPropParams::Value).IsNull());
  }
  // Names are gathered in list order, so both the order of the properties and the kind of each are
  // fixed by this text.
  EXPECT_EQ(names,
            "ТекущийБазис=5 СледующийБазис=5 ПредыдущийБазис=5 ЕстьСледующий=5 ЕстьПредыдущий=5 МаппингКлючей=3 "
            "МаппингСумм=3 СкрытыеКлючи=3 ");
  EXPECT_EQ(State(*cursor), "Тест.Базис2 next - -+");

  // The previous property moves as well: the first read steps back from Тест.Базис2 to
  // Тест.Базис1, and the second finds nothing before it, returns null and stays.
  EXPECT_EQ(AliasOf(props->GetPropValue("ПредыдущийБазис")), "Тест.Базис1");
  EXPECT_TRUE(props->GetPropValue("ПредыдущийБазис").IsNull()) << "the first basis has no previous one";
  EXPECT_EQ(State(*cursor), "Тест.Базис1 next Тест.Базис2 +-");
}

TEST_F(BasesCursor, OneBasisAndNoBasesStayWhereTheyAre) {
  ComPtr<IBasisesCursor> one = Cursor(1);
  EXPECT_EQ(State(*one), "Тест.Базис1 next - --");
  // A move with no basis to go to returns a null layer and keeps the current one, which the equal
  // states before and after these two calls show.
  EXPECT_FALSE(one->Next(true));
  EXPECT_FALSE(one->Previous());
  EXPECT_EQ(State(*one), "Тест.Базис1 next - --");

  ComPtr<IBasisesCursor> none = Cursor(9);
  EXPECT_EQ(State(*none), "- next - --") << "without bases nothing precedes or follows";
  EXPECT_FALSE(none->Previous());
  EXPECT_FALSE(none->Next(true));
  auto props = QueryAs<IObjectPropsAccessor>(none.Get());
  // With no current basis the mapping reads as an empty string and the flag as false; neither read
  // raises an error.
  EXPECT_EQ(props->GetPropValue("МаппингКлючей").AsString(), "");
  EXPECT_FALSE(props->GetPropValue("ЕстьПредыдущий").AsBool());
}

TEST_F(BasesCursor, FactoryWithoutTheCursorLayerSaysWhich) {
  // The field rows go first and the layer row with the same number after them, so no field is left
  // without its layer.
  Execute("DELETE FROM LayerFields WHERE RecordIndex = 3103");
  Execute("DELETE FROM Layers WHERE ID = 3103");
  try {
    Cursor(0);
    // FAIL records the failure and returns without throwing, so the handler below cannot mistake
    // it for the expected error.
    FAIL() << "no cursor without its layer";
  } catch (const EBaseException& e) {
    EXPECT_THAT(e.Message(), HasSubstr("Не удалось получить слой РеестрПоправок.ТаблицаБалансировкиПоправок.КурсорПоБазисам"));
    EXPECT_EQ(e.MethodName(), "CreateObjectGetItf");
  }
}

}  // namespace
