// The handbook controllers on a throw-away database: a classification handbook kept in LayerData
// ("Справочник.КБК": Код, Наименование), budget lines whose "КБК" refers to it (its code and
// name linked to it), and a layer reading the handbook's rows as its stored copy
// (rights_fixture.sql gives the users; ivanov is logged in and may use every code).

#include <gmock/gmock.h>

#include "controllers/uCalcHandbookController.h"
#include "controllers/uLayerControllersCatalogue.h"
#include "engine/components/tests/uMetadataFixture.h"
#include "engine/fields/tests/uHandbookRightsLayers.h"
#include "engine/layer/uLayerCustomizer.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uController.h"

using namespace mv;

namespace {

// Fills a database by SQL and runs three controllers, found by name, over layers opened from it. A
// controller gets its input in a TParamValues and answers either there or by changing the layer it
// was given. SetUp starts the session as ivanov and runs the SQL before it opens the budget lines,
// since those layers are described by the inserted rows. The handbook tests reach the handbook
// through a field of the budget lines, while the stored-copy test opens layer 720 and changes its
// rows in memory to see what the controller puts back.
const char* const kFixture[] = {
    "insert into Layers (ID, Name, TableName, Alias) values (700, 'Коды', 'LayerData', 'Справочник.КБК')",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)"
    " values (701, 700, 'Код', 'STRFIELD10', 3, 1, 1, 20)",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)"
    " values (702, 700, 'Наименование', 'STRFIELD11', 3, 2, 2, 100)",
    "insert into LayerData (ID, LayerRef, STRFIELD10, STRFIELD11, NaturalKey, DateOpen)"
    " values (7001, 700, '0701', 'Дошкольное', '0701', '2001-01-01')",
    "insert into LayerData (ID, LayerRef, STRFIELD10, STRFIELD11, NaturalKey) values (7002, 700, '0702', 'Общее', '0702')",

    "create table BUDGET_LINES (ID integer not null primary key, KBK_REF integer, KBK_CODE varchar(20),"
    " KBK_NAME varchar(100), AMOUNT integer, LayerRef integer, NaturalKey varchar(255))",
    "insert into Layers (ID, Name, TableName, Alias) values (710, 'Строки', 'BUDGET_LINES', 'Бюджет.Строки')",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)"
    " values (711, 710, 'ID', 'ID', 1, 0, 0, 0)",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize,"
    " ClsName, AggregationType) values (712, 710, 'КБК', 'KBK_REF', 13, 1, 1, 0, 'Справочник.КБК', 1)",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize,"
    " LinkedField, LinkedName) values (713, 710, 'КодКБК', 'KBK_CODE', 3, 1, 2, 20, 712, 'Код')",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize,"
    " LinkedField, LinkedName) values (714, 710, 'Наименование', 'KBK_NAME', 3, 4, 3, 100, 712, 'Наименование')",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)"
    " values (715, 710, 'Сумма', 'AMOUNT', 1, 2, 4, 0)",
    "insert into BUDGET_LINES (ID, KBK_CODE, AMOUNT) values (1, '0701', 10)",

    // The handbook's rows read as a layer of their own, keyed by the code.
    "insert into Layers (ID, Name, TableName, Alias) values (720, 'Копия кодов', '700@LayerData', 'Бюджет.КопияКодов')",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)"
    " values (721, 720, 'Код', 'STRFIELD10', 3, 1, 1, 20)",
};

// Holds the opened budget lines for the tests. The handbook layer is not opened here: the tests
// get it through SourceLayer, the way a caller of the controller would.
class HandbookControllersTest : public mv::testing::MetadataTest {
 protected:
  HandbookControllersTest() : MetadataTest("rights_fixture.sql") {}
  void SetUp() override {
    StartAs("ivanov");
    Execute("insert into DBUsers (ID, UserName) values (1, 'ivanov')");
    for (const char* sql : kFixture) Execute(sql);
    for (const char* sql : mv::testing::kHandbookRightsLayers) Execute(sql);
    Execute("insert into HB_USER_RIGHTS values (1, 'Справочник.КБК', 'ivanov', 1, '')");
    // Opened last, when the layer and field rows and the user's rights are in place, because the
    // layer is built from its alias "Бюджет.Строки" and has a field whose handbook is subject to
    // rights.
    lines_ = manager_->CreateLayerEx(Variant("Бюджет.Строки"), LayerOptions::CustomizeAsComponent);
    lines_->Open(nullptr, false);
  }
  void TearDown() override {
    // The layer is released while the manager and database of the base fixture still exist; the
    // base TearDown comes after it.
    lines_.Reset();
    MetadataTest::TearDown();
  }
  // "СлойИсточник" of the field, empty when the controller leaves it unset.
  ComPtr<ILayer> SourceLayer(const char* field) {
    // Fresh parameters for every call, so an answer left from an earlier field cannot pass for the
    // answer to this one. A value left unset comes out as an empty pointer, which the tests check
    // directly.
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Слой", Variant(lines_));
    params->Set_AsString("ИмяПоля", field);
    CreateController("Платформа.Слои.ПолучитьСлойСправочника")->Execute(params.Get());
    return params->Get_Value("СлойИсточник").AsInterface<ILayer>();
  }
  // Returns nothing: the effect shows in the handbook layer that SourceLayer gives afterwards.
  void Refresh(const char* field) {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Слой", Variant(lines_));
    params->Set_AsString("ИмяПоля", field);
    CreateController("Платформа.Слои.ОбновитьДанныеСправочника")->Execute(params.Get());
  }

  ComPtr<ILayer> lines_;
};

TEST_F(HandbookControllersTest, AFieldsHandbookIsFoundThroughItsOwnHandlerOrItsMainFields) {
  // Checks the premise of the calls below: "КБК" has an entry of its own in the customizer's list,
  // so it is the direct case and "Наименование" is the case that goes through a main field.
  ASSERT_EQ(lines_->GetCustomizer()->LinkedFieldsList()->Keys().front(), "КБК") << "the first handler of the list";
  ComPtr<ILayer> handbook = SourceLayer("КБК");
  ASSERT_TRUE(handbook);
  EXPECT_EQ(handbook->GetDescription()->Get_Alias(), "Справочник.КБК");
  // Compares pointers, so the linked field must lead to the very same layer object and not to a
  // second one opened on the same alias. Field 714 names 712, "КБК", as its LinkedField.
  EXPECT_EQ(SourceLayer("Наименование").Get(), handbook.Get()) << "a linked field reaches its main field's handbook";
  EXPECT_FALSE(SourceLayer("Сумма")) << "no handbook, nothing answered";
  EXPECT_FALSE(SourceLayer("НетТакого"));
}

TEST_F(HandbookControllersTest, RefreshingTheFirstLinkedFieldsHandbookReadsItAgain) {
  ComPtr<ILayer> before = SourceLayer("КБК");
  ASSERT_EQ(before->GetData()->RecordCount(), 2);
  // Written past the layers straight into the table, so an open handbook can learn of it only by
  // reading again. LayerRef 700 makes the row part of the handbook.
  Execute("insert into LayerData (ID, LayerRef, STRFIELD10, STRFIELD11) values (7003, 700, '0703', 'Новое')");
  EXPECT_EQ(SourceLayer("КБК")->GetData()->RecordCount(), 2) << "kept until refreshed";
  // Refreshes through the linked field although the count is read through "КБК": both lead to one
  // handbook, which now holds 7001, 7002 and 7003, so the count goes from 2 to 3.
  Refresh("КодКБК");
  EXPECT_EQ(SourceLayer("КБК")->GetData()->RecordCount(), 3);
  EXPECT_NO_THROW(Refresh("Сумма")) << "a field without a handbook is left alone";
}

TEST_F(HandbookControllersTest, AStoredHandbookFillsTheMatchingRowsAndAddsNone) {
  ComPtr<ILayer> copy = manager_->CreateLayer(Variant("Бюджет.КопияКодов"));
  copy->Open(nullptr, false);
  TStaticSet& data = *copy->GetData();
  // The copy's table name "700@LayerData" makes it read the rows of layer 700, hence the same two
  // codes as the handbook.
  ASSERT_EQ(data.RecordCount(), 2);
  ASSERT_TRUE(data.Locate("Код", Variant("0701")));
  data.Edit();
  // Empties two values of row 0701 so that a later fill can be seen. The test does not ask the
  // layer to save, so the handbook keeps its own values to fill from.
  TLayerCustomizer::SetSystemValue(data.FieldByName("NaturalKey"), Variant::Null());
  TLayerCustomizer::SetSystemValue(data.FieldByName("DateOpen"), Variant::Null());
  data.Post();
  ASSERT_TRUE(data.Locate("Код", Variant("0702")));
  // With 0702 gone from the copy but still in the handbook, a controller that added rows would
  // bring the count back to 2.
  data.Delete();

  auto params = MakeCom<TParamValues>();
  params->Set_Value("Layer", Variant(copy));
  auto controller = CreateController("Платформа.Слои.ФормированиеДанных.ЗакачатьПоляХранимогоСправочника");
  controller->Execute(params.Get());
  ASSERT_TRUE(data.Locate("Код", Variant("0701")));
  EXPECT_TRUE(data.FieldByName("NaturalKey").IsNull()) << "without the handbook's alias nothing changes";

  // The alias is read from the layer's context, not from the controller's parameters, so the same
  // params and the same controller object serve for both runs.
  copy->GetContextParams()->Set("$System.АлиасХранимогоСправочника", "Справочник.КБК");
  controller->Execute(params.Get());
  EXPECT_EQ(data.RecordCount(), 1) << "no row is added";
  ASSERT_TRUE(data.Locate("Код", Variant("0701")));
  EXPECT_EQ(data.FieldByName("NaturalKey").AsString(), "0701");
  // Row 0701 is the one to look at: its DateOpen was given as 2001-01-01 in the fixture, while
  // 0702 never had one.
  EXPECT_FALSE(data.FieldByName("DateOpen").IsNull());
}

}  // namespace
