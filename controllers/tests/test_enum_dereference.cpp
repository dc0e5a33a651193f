// The enumeration dereference controller on a throw-away database: marks (a multi-enumeration
// over A, B and C) and kinds (an enumeration) of the layer "Тест.Отметки", and the budget lines
// of uBudgetLinesFixture.h, which have no enumerations.

#include "controllers/tests/uBudgetLinesFixture.h"
#include "controllers/uLayerHelpersControllers.h"
#include "platform/tarvel5/uDataSetAdapter.h"

using namespace mv;
using mv::testing::BudgetLinesTest;

namespace {

const char* const kMarksFixture[] = {
    "create table MARKS (ID integer not null primary key, MARKS integer, KIND integer, LayerRef integer,"
    " NaturalKey varchar(255), ControlResult integer, ControlMessage varchar(255))",
    "insert into MARKS (ID, MARKS, KIND) values (1, 5, 2)",
    "insert into MARKS (ID, MARKS, KIND) values (2, 0, 7)",
    "insert into Enums (ID, Name) values (6, 'Отметки')",
    "insert into EnumValues (ID, EnumRef, Val, Name) values (61, 6, 10, 'A')",
    "insert into EnumValues (ID, EnumRef, Val, Name) values (62, 6, 20, 'B')",
    "insert into EnumValues (ID, EnumRef, Val, Name) values (63, 6, 30, 'C')",
    "insert into Enums (ID, Name) values (7, 'Виды')",
    "insert into EnumValues (ID, EnumRef, Val, Name) values (71, 7, 2, 'Второй')",
    "insert into Layers (ID, Name, TableName, Alias) values (740, 'Отметки', 'MARKS', 'Тест.Отметки')",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition)"
    " values (741, 740, 'ID', 'ID', 1, 0, 1)",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, EnumRef)"
    " values (742, 740, 'Отметки', 'MARKS', 18, 2, 2, 6)",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, EnumRef)"
    " values (743, 740, 'Вид', 'KIND', 8, 2, 3, 7)",
};

class EnumDereference : public BudgetLinesTest {
 protected:
  void SetUp() override {
    BudgetLinesTest::SetUp();
    for (const char* sql : kMarksFixture) Execute(sql);
    manager_->RefreshCache();
  }
  static ComPtr<IUnknown> Dereferenced(ComPtr<ILayer> layer) {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Слой", layer);
    Run("Платформа.Слои.ФормированиеДанных.РазыменоватьПеречисленияВДанныхСлоя", params.Get());
    return params->Get_AsItf("Результат");
  }
};

TEST_F(EnumDereference, EnumerationsReadAsNamesInACopyOfTheRows) {
  ComPtr<ILayer> marks = OpenLayer("Тест.Отметки");
  ComPtr<IUnknown> adapter = Dereferenced(marks);
  TStaticSet* named = DataSetOfAdapter(adapter.Get());
  ASSERT_TRUE(named);
  EXPECT_NE(named, marks->GetData());
  ASSERT_TRUE(named->Locate("ID", Variant(1)));
  EXPECT_EQ(named->FieldByName("Отметки").AsString(), "A; C") << "bits 0 and 2 of 5";
  EXPECT_EQ(named->FieldByName("Вид").AsString(), "Второй");
  ASSERT_TRUE(named->Locate("ID", Variant(2)));
  EXPECT_EQ(named->FieldByName("Отметки").AsString(), "");
  EXPECT_EQ(named->FieldByName("Вид").AsString(), "7") << "a value the enumeration lacks stays as it was";
  EXPECT_EQ(marks->GetData()->FieldByName("Отметки").DataType(), FieldType::Integer) << "the layer keeps its codes";
}

TEST_F(EnumDereference, ALayerWithoutEnumerationsIsAnsweredWithItsOwnDataWhichOutlivesTheAdapter) {
  ComPtr<IUnknown> adapter = Dereferenced(lines_);
  EXPECT_EQ(DataSetOfAdapter(adapter.Get()), lines_->GetData());
  adapter.Reset();
  ASSERT_TRUE(Lines().Active());
  EXPECT_EQ(Lines().RecordCount(), 5) << "releasing the adapter freed nothing of the layer";
  EXPECT_THAT(FailureOf([&] { Dereferenced(nullptr); }), ::testing::HasSubstr("Слой"));
}

}  // namespace
