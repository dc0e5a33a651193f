// Element types of document texts and their subordination (screendefs_fixture.sql): the shared
// interface ID, empty types for null and dangling references whether required or not, names
// read through kept types, and a deleted type found again once its row exists.

#include "ui/framework/tests/uScreenDefsTestSupport.h"
#include "ui/framework/uDocItemTypeDefs.h"

using namespace mv;
using namespace mv::testing;

namespace {

class DocItemTypeDefs : public ScreenDefsTest {
 protected:
  ComPtr<IDocItemTypeRelationDef> Relation(int id) { return Row<IDocItemTypeRelationDef>(kDocItemTypeRelationDefsLayer, id); }
};

}  // namespace

TEST_F(DocItemTypeDefs, ASubordinationAnswersTheTypesItRefersToUnderTheTypesInterfaceID) {
  Start();
  EXPECT_EQ(IDocItemTypeRelationDef::IID, IDocItemTypeDef::IID);
  ComPtr<IUnknown> relation = Row<IUnknown>(kDocItemTypeRelationDefsLayer, 1);
  EXPECT_FALSE(QueryAs<IDocItemTypeDef>(relation)) << "a subordination is no element type";
  EXPECT_FALSE(Row<IDocItemTypeRelationDef>(kDocItemTypeDefsLayer, 1)) << "nor a type a subordination";
  ComPtr<IDocItemTypeRelationDef> whole = QueryAs<IDocItemTypeRelationDef>(relation);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->Get_ParentType()->Get_Name(), "Статья");
  EXPECT_EQ(whole->Get_ChildType()->Get_Name(), "Пункт");

  // The name is read from the type's record on every call, through every subordination keeping it.
  Row<IDocItemTypeDef>(kDocItemTypeDefsLayer, 1)->Set_Name("Глава");
  EXPECT_EQ(whole->Get_ParentType()->Get_Name(), "Глава");
  EXPECT_EQ(Relation(3)->Get_ParentType()->Get_Name(), "Глава");

  for (const auto& [call, method] : std::vector<std::pair<std::function<void()>, std::string>>{
           {[&] { whole->Set_ParentType(nullptr); }, "Set_ParentType"},
           {[&] { whole->Set_ChildType(nullptr); }, "Set_ChildType"}})
    EXPECT_EQ(MethodOf(call), method);
}

TEST_F(DocItemTypeDefs, NullAndDanglingReferencesAnswerAnEmptyTypeEvenWhenRequired) {
  Start({983});  // "ИДПодчиненногоЭлемента"
  EXPECT_FALSE(Relation(2)->Get_ChildType()) << "null";
  ComPtr<IDocItemTypeRelationDef> orphan = Relation(3);
  EXPECT_FALSE(orphan->Get_ChildType()) << "a deleted type";

  TStaticSet& types = *List(kDocItemTypeDefsLayer)->GetLayer()->GetData();
  types.Append();
  types.FieldByName("ИД").SetAsInteger(7);
  types.FieldByName("Наименование").SetAsString("Абзац");
  types.Post();
  ASSERT_TRUE(orphan->Get_ChildType()) << "found once a row with that ИД exists";
  EXPECT_EQ(orphan->Get_ChildType()->Get_Name(), "Абзац");
}
