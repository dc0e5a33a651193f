// Layer descriptions read from the metadata tables of a throw-away database: the template of
// all layers read once and cut per layer, the system fields per table class, the key and data
// lists, group mappings, natural keys, level fields, texts, control rules, copies.

#include <gtest/gtest.h>

#include "engine/manager/tests/uDescriptionFixture.h"
#include "engine/manager/uLayerDescription.h"
#include "platform/belmaro/uProperties.h"

using namespace mv;

namespace {

// The field names of a description in their current order.
std::string FieldNames(ILayerFieldsDescription& fields) {
  // Walks the rows in the order of the index in force and leaves the cursor at the end, so call
  // Find again before reading a single field.
  std::string names;
  // The conditional yields names itself in both branches, with a comma added first unless it is
  // still empty; the field's name is then appended to it. "Год" and "Код" thus give "Год,Код".
  for (fields.First(); !fields.Eof(); fields.Next()) (names.empty() ? names : names += ",") += fields.Get_FieldName();
  return names;
}

// The query manager has to be set before Open, which throws without one.
ComPtr<TLayerDescription> ReadLayer(LayersDatabase& base, int32_t id) {
  auto description = MakeCom<TLayerDescription>();
  description->Data().SetQueryManager(base.manager);
  description->Open(id);
  return description;
}

// A description built in memory: one layer row and the named fields with their roles.
ComPtr<TLayerDescription> MemoryLayer(const std::string& tableName, bool multiBudget = false) {
  auto description = MakeCom<TLayerDescription>();
  TStaticSet& data = description->Data();
  // The data set is opened directly, not through the description's Open, which would require a
  // database.
  data.Open();
  data.Append();
  // Tests rely on this ID: it is the expected data layer when the table name gives no number.
  data.FieldByName("ID").SetAsInteger(5);
  data.FieldByName("TableName").SetAsString(tableName);
  data.FieldByName("IsMultiBudget").SetAsInteger(multiBudget ? 1 : 0);
  data.Post();
  // Opens the field set without rows, so that AddSystemFields can append to it and the resulting
  // list holds system fields only.
  description->Fields()->Data().Open();
  return description;
}

// Google Test makes a new fixture object for each test, so changes to the metadata and the list of
// recorded selects do not pass from one test to another.
class LayerDescriptionTest : public ::testing::Test {
 protected:
  LayersDatabase base_;
};

// Follows the template from its single read to the cuts. The counter of selects must stay at 2
// while layers are cut, which proves that they come from memory.
TEST_F(LayerDescriptionTest, TheTemplateIsReadOnceAndCutForEachLayer) {
  auto templ = MakeCom<TLayerDescription>(true);
  templ->Data().SetQueryManager(base_.manager);
  // With a template, -1 stands for all layers: the two selects bring the rows of Layers and
  // LayerFields together.
  templ->Open(-1);
  // Once detached, the template cannot go back to the database through this data set, so whatever
  // the cuts contain was read before.
  templ->Data().SetQueryManager(nullptr);
  ASSERT_EQ(base_.manager->selects.size(), 2u);
  EXPECT_NE(base_.manager->selects[0].find("from Layers"), std::string::npos);
  EXPECT_NE(base_.manager->selects[1].find("RecordIndex, Cast(0 as Integer) EntityRef"), std::string::npos);
  // The template is sorted by the columns it is cut by: layers by their ID, fields by the layer
  // they belong to. A cut is sorted by FieldPosition instead.
  EXPECT_EQ(templ->Data().IndexFieldNames(), "ID");
  EXPECT_EQ(templ->Fields()->Data().IndexFieldNames(), "RecordIndex");
  EXPECT_EQ(templ->RecordCount(), 3);

  auto cut = MakeCom<TLayerDescription>(templ.Get(), 10);
  auto other = MakeCom<TLayerDescription>(templ.Get(), 12);
  // An unknown ID is no error: the cut simply has no layer row and no field rows.
  auto missing = MakeCom<TLayerDescription>(templ.Get(), 99);
  EXPECT_EQ(base_.manager->selects.size(), 2u) << "cutting reads nothing";

  EXPECT_EQ(cut->RecordCount(), 1);
  EXPECT_EQ(cut->Get_ID(), 10);
  EXPECT_EQ(cut->Get_Alias(), "Бюджет.Доходы");
  EXPECT_EQ(cut->Get_MacrosName(), "Пересчёт");
  EXPECT_TRUE(cut->IsGeneralized());
  EXPECT_EQ(cut->Fields()->Data().IndexFieldNames(), "FieldPosition");
  EXPECT_EQ(FieldNames(*cut->Fields()), "Год,Код,Сумма,Итог,Примечание,Организация,ИНН,Наименование,Раздел");
  EXPECT_FALSE(cut->Fields()->IsFieldsChanged());
  EXPECT_TRUE(cut->Fields()->Contains("код")) << "the name index knows the cut rows";
  EXPECT_EQ(other->Get_Name(), "Организации");
  EXPECT_TRUE(other->IsMultiBudget());
  EXPECT_EQ(FieldNames(*other->Fields()), "Наименование");
  EXPECT_EQ(missing->RecordCount(), 0);
  EXPECT_EQ(missing->Fields()->RecordCount(), 0);
  // 11 is the whole template: 9 fields of layer 10, 1 of layer 12 and 1 of the remaining layer. A
  // range left in force by the last cut would give fewer.
  EXPECT_EQ(templ->Fields()->Data().RecordCount(), 11) << "the template's range is cancelled again";

  // Texts in LayerBlobs come through the template's blob query manager.
  EXPECT_EQ(cut->GetBlobText(), "Описание слоя");

  // A layer added after the template was read is cut empty and then read by itself.
  base_.manager->Execute("insert into Layers (ID, Name, Alias, TableName) values (13, 'Новый', 'Бюджет.Новый', 'LayerData')", {});
  base_.manager->Execute("insert into LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldPosition) "
                         "values (401, 13, 'Поле', 1, 1, 10)", {});
  auto added = MakeCom<TLayerDescription>(templ.Get(), 13);
  // Empty here means only that the template does not know the layer. The caller must then give the
  // description a query manager and open it by ID.
  ASSERT_EQ(added->RecordCount(), 0);
  added->Data().SetQueryManager(base_.manager);
  added->Open(13);
  EXPECT_EQ(added->Get_Alias(), "Бюджет.Новый");
  EXPECT_EQ(FieldNames(*added->Fields()), "Поле");
}

// Reading a row also fills in what the metadata leaves short or blank, such as masks and aggregate
// functions. Each Find moves the cursor to the field that the following Get_ calls read.
TEST_F(LayerDescriptionTest, OneLayerIsReadWithItsRowsNormalised) {
  auto layer = ReadLayer(base_, 10);
  EXPECT_EQ(layer->Data().IndexFieldNames(), "");
  ILayerFieldsDescription& fields = *layer->Fields();
  ASSERT_TRUE(fields.Find("Сумма"));
  EXPECT_EQ(fields.Get_Mask(), "0000000000.00") << "short mask spelled out";
  EXPECT_EQ(fields.Get_AggregateFunc(), "sum") << "a value field gets sum";
  EXPECT_EQ(fields.GetBlobText(), "Сумма по строке");
  ASSERT_TRUE(fields.Find("Итог"));
  // An aggregate function other than sum is kept for a value field.
  EXPECT_EQ(fields.Get_AggregateFunc(), "max");
  ASSERT_TRUE(fields.Find("Код"));
  EXPECT_EQ(fields.Get_ClsName(), "FacialAcc_Cls");
  EXPECT_EQ(fields.Get_ClsNameRaw(), "FacialAccCls");
  EXPECT_EQ(fields.Get_SaveIntoDB(), 1);
  ASSERT_TRUE(fields.Find("Год"));
  EXPECT_EQ(fields.GetBlobText(), "") << "no text kept";

  // A description keeps the statement of its first read.
  layer->Open(12);
  EXPECT_EQ(layer->RecordCount(), 1);
  EXPECT_EQ(layer->Get_ID(), 12);
}

// All three kinds of description refuse to open without a query manager. Failing loudly keeps an
// unconnected description from looking like a layer that has no rows.
TEST_F(LayerDescriptionTest, ReadingWithoutADatabaseFails) {
  auto layer = MakeCom<TLayerDescription>();
  try {
    layer->Open(10);
    FAIL();
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "TLayerDescription.Open: объект не соединен с базой данных");
  }
  auto fields = MakeCom<TLayerFieldsDescription>();
  EXPECT_THROW(fields->Open(10), EBaseException);
  auto control = MakeCom<TLayerControlDescription>();
  EXPECT_THROW(control->Open(10), EBaseException);
}

// The rules are not read with the layer but by the first GetControlDescription. The second call
// returns the same object, so the number of selects grows by one in all.
TEST_F(LayerDescriptionTest, ControlRulesForAllTasksAreReadOnFirstRequest) {
  auto layer = ReadLayer(base_, 10);
  const size_t before = base_.manager->selects.size();
  auto control = layer->GetControlDescription();
  ASSERT_EQ(control->RecordCount(), 1);
  control->First();
  EXPECT_EQ(control->Get_ControlRef(), 500);
  EXPECT_EQ(layer->GetControlDescription().Get(), control.Get());
  EXPECT_EQ(base_.manager->selects.size(), before + 1);
  EXPECT_FALSE(control->Data().QueryManager()) << "detached after reading";
}

// The lists combine described fields with system fields: LayerVersion and LayerRef are appended
// although the description has no rows for them. Раздел appears in none of the lists.
TEST_F(LayerDescriptionTest, KeyAndDataListsAndGroupMappings) {
  auto layer = ReadLayer(base_, 10);
  EXPECT_EQ(layer->GetKeyFieldList(), "Год,Код,Организация,LayerVersion,LayerRef");
  // The property is global to the process, so it is set explicitly before each check and emptied
  // afterwards. BudgetRef joins the data fields only while it is "1".
  SystemProperties().Set("Платформа.ВключитьМногобюджетность", "0");
  EXPECT_EQ(layer->GetDataFieldList(), "Год,Код,Сумма,Итог,Примечание,Организация,ИНН,Наименование,LayerVersion,LayerRef");
  SystemProperties().Set("Платформа.ВключитьМногобюджетность", "1");
  EXPECT_EQ(layer->GetDataFieldList(),
            "Год,Код,Сумма,Итог,Примечание,Организация,ИНН,Наименование,LayerVersion,LayerRef,BudgetRef");
  SystemProperties().Set("Платформа.ВключитьМногобюджетность", "");
  // Each entry has the form target=source. With aggregates the source is wrapped in the field's
  // function, as in Сумма=sum(Сумма); fields without one map to themselves. The mapping without
  // aggregates has the same fields in the same order.
  EXPECT_EQ(layer->GetGroupMappingWithAggregates(),
            "Год=Год;Код=Код;Сумма=sum(Сумма);Итог=max(Итог);Примечание=Примечание;Организация=Организация;"
            "ИНН=max(ИНН);Наименование=Наименование;LayerVersion=LayerVersion;LayerRef=LayerRef;");
  EXPECT_EQ(layer->GetGroupMapping(false),
            "Год=Год;Код=Код;Сумма=Сумма;Итог=Итог;Примечание=Примечание;Организация=Организация;"
            "ИНН=ИНН;Наименование=Наименование;LayerVersion=LayerVersion;LayerRef=LayerRef;");
  auto calc = ReadLayer(base_, 11);
  // This layer's key list gets LayerRef but no LayerVersion, unlike that of layer 10.
  EXPECT_EQ(calc->GetKeyFieldList(), "Показатель,LayerRef");
  EXPECT_EQ(calc->GetGroupMappingWithoutAggregates(), "Показатель=Показатель;LayerRef=LayerRef;");
}

// The key order differs from the field order: Год comes before Код by position, yet Код leads the
// natural key. Passing true marks the reference Организация with an asterisk.
TEST_F(LayerDescriptionTest, NaturalKeyListsFollowTheKeyPositions) {
  auto layer = ReadLayer(base_, 10);
  EXPECT_TRUE(layer->IsDefineNaturalKey());
  EXPECT_EQ(layer->GetNaturalKeyList(false), "Код,Год,Организация");
  EXPECT_EQ(layer->GetNaturalKeyList(true), "Код,Год,*Организация");
  // A reference is stored through its linked fields of role 2 or less.
  EXPECT_EQ(layer->GetNaturalKeyStoreList(), "Код,Год,ИНН");

  // The lists are a cache until reset.
  ILayerFieldsDescription& fields = *layer->Fields();
  ASSERT_TRUE(fields.Find("Год"));
  fields.Edit();
  fields.Set_NaturalKey(0);
  fields.Post();
  // The edit has already been posted, yet the old list is returned. After changing NaturalKey,
  // call ResetNaturalKey; only then does Год drop out.
  EXPECT_EQ(layer->GetNaturalKeyList(false), "Код,Год,Организация");
  layer->ResetNaturalKey();
  EXPECT_EQ(layer->GetNaturalKeyList(false), "Код,Организация");

  auto calc = ReadLayer(base_, 11);
  EXPECT_FALSE(calc->IsDefineNaturalKey());
  // A layer without a natural key gives an empty list and does not throw.
  EXPECT_EQ(calc->GetExtendedNaturalKeyStoreList(), "");
}

// The field edits must come before the first call, because the list is kept from then on.
TEST_F(LayerDescriptionTest, ExtendedStoreListTakesAggregationTypesFirstAndIsComputedOnce) {
  auto layer = ReadLayer(base_, 10);
  ILayerFieldsDescription& fields = *layer->Fields();
  ASSERT_TRUE(fields.Find("Организация"));
  fields.Edit();
  fields.Set_AggregationType(3);
  fields.Post();
  ASSERT_TRUE(fields.Find("Примечание"));
  fields.Edit();
  fields.Set_AggregationType(4);
  fields.Post();
  ASSERT_TRUE(fields.Find("Итог"));
  fields.Edit();
  fields.Set_AggregationType(4);
  fields.Post();
  // The leading ИНН stands before the ordinary store list Код,Год,ИНН. Repeated names are not
  // merged, so ИНН occurs twice.
  EXPECT_EQ(layer->GetExtendedNaturalKeyStoreList(), "ИНН,Код,Год,ИНН");
  ASSERT_TRUE(fields.Find("Примечание"));
  fields.Edit();
  fields.Set_AggregationType(0);
  fields.Post();
  EXPECT_EQ(layer->GetExtendedNaturalKeyStoreList(), "ИНН,Код,Год,ИНН") << "kept once computed";
}

// A table name may have three parts: database, a dot, data layer number, an at sign, table.
// "ext.123@LayerData" gives ext, 123 and LayerData. Without a number the layer's own ID applies,
// here 5; without a dot the database name is empty.
TEST_F(LayerDescriptionTest, TableNamesGiveDatabaseTableAndDataLayer) {
  struct Case {
    const char* tableName;
    const char* database;
    const char* table;
    int32_t dataLayer;
  };
  const Case cases[] = {{"ext.123@LayerData", "ext", "LayerData", 123},
                        {"LayerData", "", "LayerData", 5},
                        {"77@CalcData", "", "CalcData", 77},
                        {"ext.Table", "ext", "Table", 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tableName);
    auto layer = MemoryLayer(c.tableName);
    EXPECT_EQ(layer->GetDatabaseName(), c.database);
    EXPECT_EQ(layer->GetTableName(), c.table);
    EXPECT_EQ(layer->GetDataLayerID(), c.dataLayer);
  }
  // The part before the at sign must be a number; x1 is refused when the ID is asked for, and the
  // layer's own ID is not used in its place.
  EXPECT_THROW(MemoryLayer("ext.x1@LayerData")->GetDataLayerID(), EBaseException);
}

// The table name decides the set of system fields. LayerData and A_LayerData get the full one,
// calcdata (in any letter case) a shorter one, and other tables the shortest. BudgetRef comes with
// LayerData even when the layer's flag is off, but with other tables only when it is on.
TEST_F(LayerDescriptionTest, SystemFieldsDependOnTheTableClass) {
  struct Case {
    const char* tableName;
    bool multiBudget;
    const char* fields;
  };
  const Case cases[] = {
      {"LayerData", false,
       "ID,TaskRef,LayerVersion,FacialAccCls,OwnerUser,ExecuterUser,RVersion,DocStateRef,ControlResult,ControlMessage,"
       "UpdateStatus,UpdateGroupIndex,Author,CreateDate,UpdateDate,CreaterUser,UpdaterUser,CRYPTOSTATUS,SenderID,"
       "SenderRecordID,SenderID_forCheck,LayerRef,AcceptDate,RejectDate,DateOpen,DateClose,RejectCause,LockStatus,"
       "LockInfo,NaturalKey,AttachedFiles,BudgetRef"},
      {"A_LayerData", false,
       "ID,TaskRef,LayerVersion,FacialAccCls,OwnerUser,ExecuterUser,RVersion,DocStateRef,ControlResult,ControlMessage,"
       "UpdateStatus,UpdateGroupIndex,Author,CreateDate,UpdateDate,CreaterUser,UpdaterUser,CRYPTOSTATUS,SenderID,"
       "SenderRecordID,SenderID_forCheck,LayerRef,AcceptDate,RejectDate,DateOpen,DateClose,RejectCause,LockStatus,"
       "LockInfo,NaturalKey,AttachedFiles,BudgetRef"},
      {"calcdata", false,
       "ID,TaskRef,LayerVersion,FacialAccCls,OwnerUser,ExecuterUser,RVersion,DocStateRef,ControlResult,ControlMessage,"
       "UpdateStatus,UpdateGroupIndex,LayerRef,AcceptDate,RejectDate,DateOpen,DateClose,NaturalKey,AttachedFiles"},
      {"Organizations", false, "ID,ControlResult,ControlMessage,LayerRef,NaturalKey,AttachedFiles"},
      {"Organizations", true, "ID,ControlResult,ControlMessage,LayerRef,NaturalKey,AttachedFiles,BudgetRef"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tableName) + (c.multiBudget ? " multi-budget" : ""));
    auto layer = MemoryLayer(c.tableName, c.multiBudget);
    layer->AddSystemFields();
    EXPECT_EQ(FieldNames(*layer->Fields()), c.fields);
  }
  auto data = MemoryLayer("LayerData");
  data->AddSystemFields();
  ILayerFieldsDescription& fields = *data->Fields();
  ASSERT_TRUE(fields.Find("FacialAccCls"));
  EXPECT_EQ(fields.Get_FieldType(), 6);
  EXPECT_EQ(fields.Get_Mask(), "999.99.999.9");
  EXPECT_TRUE(fields.IsHidden());
  EXPECT_EQ(fields.Get_DBName(), "FacialAccCls");
  ASSERT_TRUE(fields.Find("LayerRef"));
  // LayerRef is the field whose role depends on the table: 0 for LayerData, -1 for an ordinary
  // table such as Organizations.
  EXPECT_EQ(fields.Get_FieldRole(), 0);
  ASSERT_TRUE(fields.Find("CreateDate"));
  EXPECT_EQ(fields.Get_FieldType(), 11);
  // The creation date is part of the description but is marked as not saved to the database.
  EXPECT_EQ(fields.Get_SaveIntoDB(), 0);
  EXPECT_LT(fields.Get_ID(), 0) << "new rows get temporary identifiers";
  auto other = MemoryLayer("Organizations");
  other->AddSystemFields();
  ASSERT_TRUE(other->Fields()->Find("LayerRef"));
  EXPECT_EQ(other->Fields()->Get_FieldRole(), -1);
}

// Layer 12 is an ordinary multi-budget table, which would get seven system fields. ID and LayerRef
// are put in beforehand, so only the other five are added and neither name occurs twice.
TEST_F(LayerDescriptionTest, SystemFieldsPresentAlreadyAreNotAddedAgain) {
  auto layer = ReadLayer(base_, 12);
  ILayerFieldsDescription& fields = *layer->Fields();
  for (const char* name : {"ID", "LayerRef"}) {
    fields.Append();
    fields.Set_FieldName(name);
    fields.Set_FieldRole(1);
    fields.Post();
  }
  layer->AddSystemFields();
  // Rows without a position come first in position order, in the order they were added.
  EXPECT_EQ(FieldNames(fields), "ID,LayerRef,ControlResult,ControlMessage,NaturalKey,AttachedFiles,BudgetRef,Наименование");
}

// A level field rounds the code down to one level of its mask. The last level is the full code and
// needs no field, so Код gets three and Примечание with its mask 99.999 gets one, four in all.
TEST_F(LayerDescriptionTest, LevelFieldsDivideTheCodeByEachLevelOfItsMask) {
  auto layer = ReadLayer(base_, 10);
  ILayerFieldsDescription& fields = *layer->Fields();
  ASSERT_TRUE(fields.Find("Код"));
  fields.Edit();
  // As an integer, Код gets arithmetic formulas; Примечание stays a text and gets the other form.
  fields.Set_FieldType(1);
  fields.Post();
  ASSERT_TRUE(fields.Find("Примечание"));
  fields.Edit();
  fields.Set_Mask("99.999");
  fields.Post();
  const int before = fields.RecordCount();
  layer->AddLevelFields();
  EXPECT_EQ(fields.RecordCount(), before + 4);
  struct Level {
    const char* name;
    const char* formula;
  };
  // For a code 123456789 the three formulas give 123000000, 123450000 and 123456780. The text
  // formula holds the length of the mask's last group, 3, and as many zeros.
  const Level levels[] = {{"Код.Уровень01", "\"Код div 1000000 * 1000000\""},
                          {"Код.Уровень02", "\"Код div 10000 * 10000\""},
                          {"Код.Уровень03", "\"Код div 10 * 10\""},
                          {"Примечание.Уровень01", "\"Примечание div 3 + '000'\""}};
  for (const Level& level : levels) {
    SCOPED_TRACE(level.name);
    ASSERT_TRUE(fields.Find(level.name));
    EXPECT_EQ(fields.Get_Formula(), level.formula);
    EXPECT_EQ(fields.Get_FieldRole(), 3);
    EXPECT_TRUE(fields.IsHidden());
    EXPECT_EQ(fields.Get_LinkedField(), 0);
    EXPECT_LT(fields.Get_ID(), 0) << "a level field has an identifier of its own";
  }
}

// A clone starts with equal contents and then goes its own way, while Pump turns an existing
// description into another layer's. Both must also carry what lies beside the rows: the access to
// texts and the natural key lists.
TEST_F(LayerDescriptionTest, ACloneIsIndependentAndPumpReplacesEveryRow) {
  auto layer = ReadLayer(base_, 10);
  // Fills the natural key cache first, so that the clone is taken from a description whose lists
  // are already computed.
  layer->GetNaturalKeyList(false);
  auto clone = layer->CloneDescription();
  EXPECT_EQ(clone->Get_Alias(), "Бюджет.Доходы");
  EXPECT_EQ(FieldNames(*clone->Fields()), FieldNames(*layer->Fields()));
  EXPECT_EQ(clone->GetNaturalKeyStoreList(), "Код,Год,ИНН");
  ASSERT_TRUE(clone->Fields()->Find("Сумма"));
  EXPECT_EQ(clone->Fields()->GetBlobText(), "Сумма по строке") << "the blob query manager is copied";
  clone->Fields()->Edit();
  clone->Fields()->Set_FieldName("Сумма2");
  clone->Fields()->Post();
  EXPECT_TRUE(layer->Fields()->Find("Сумма"));
  EXPECT_FALSE(layer->Fields()->Find("Сумма2"));

  auto target = ReadLayer(base_, 11);
  // The target was read as layer 11, which has no natural key. Its ID, fields, control rules and
  // key list are all those of layer 10 afterwards, so nothing computed or read for the old layer
  // may remain.
  target->Pump(layer.Get());
  EXPECT_EQ(target->Get_ID(), 10);
  EXPECT_EQ(FieldNames(*target->Fields()), FieldNames(*layer->Fields()));
  EXPECT_EQ(target->GetControlDescription()->RecordCount(), 1);
  EXPECT_EQ(target->GetNaturalKeyList(false), "Код,Год,Организация");
}

}  // namespace
