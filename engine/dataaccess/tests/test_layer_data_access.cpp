// Opening a layer's data through the query manager: rows, restrictions with bound values,
// numbering of results without ID, grouping, and the failures that leave the dataset closed.

#include <gmock/gmock.h>

#include "engine/dataaccess/uLayerDataAccess.h"
#include "engine/dataaccess/uPumpWithFillID.h"
#include "engine/manager/uLayerDescription.h"
#include "platform/belmaro/uLog.h"
#include "platform/belmaro/uText.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"
#include "platform/zelmar5/uStaticSet.h"

using namespace mv;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

constexpr const char* kFixture = R"(
CREATE TABLE EXPENSES (ID INTEGER NOT NULL PRIMARY KEY, CODE VARCHAR(20), YEAR_NO INTEGER, AMOUNT DOUBLE PRECISION,
                       NOTE_IDX INTEGER);
INSERT INTO EXPENSES VALUES (1, '0701', 2025, 100.5, 1);
INSERT INTO EXPENSES VALUES (2, '0702', 2025, 200, NULL);
INSERT INTO EXPENSES VALUES (3, '0701', 2026, 50.25, NULL);
INSERT INTO EXPENSES VALUES (4, '0901', 2026, 10, NULL);
INSERT INTO LayerBlobs VALUES (1, 1, 1, 'примечание');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (42, 'Расходы', 'EXPENSES', 'Бюджет.Расходы');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole) VALUES (1, 42, 'ID', 'ID', 1, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole) VALUES (2, 42, 'Код', 'CODE', 3, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole) VALUES (3, 42, 'Сумма', 'AMOUNT', 2, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole) VALUES (4, 42, 'Лимит', 'LIMIT_SUM', 2, 0);
)";

// Knows the columns of EXPENSES but LIMIT_SUM.
class TExpensesColumns : public ComImplements<TBaseObject, IMetadataCache> {
 public:
  bool FieldExists(const std::string& fieldName, const std::string& tableName) override {
    return SameText(tableName, "EXPENSES") && !SameText(fieldName, "LIMIT_SUM");
  }
  void LoadTable(const std::string& tableName, IQueryManager*) override { loaded.push_back(tableName); }
  std::string FilterFieldList(const std::string&, const std::string& fieldList, IQueryManager*) override {
    return fieldList;
  }
  std::vector<std::string> loaded;
};

TSelectField Field(std::string name, std::string column, int32_t role, int32_t type, int32_t flags = 0) {
  TSelectField field;
  field.fieldName = std::move(name);
  field.dbName = std::move(column);
  field.fieldRole = role;
  field.fieldType = type;
  field.fieldFlags = flags;
  return field;
}

class LayerDataAccess : public ::testing::Test {
 protected:
  LayerDataAccess() {
    layer_.id = 42;
    layer_.name = "Расходы";
    layer_.alias = "Бюджет.Расходы";
    layer_.tableName = "EXPENSES";
    layer_.fields = {Field("ID", "ID", 1, 1), Field("Код", "CODE", 2, 3), Field("Год", "YEAR_NO", 2, 1),
                     Field("Сумма", "AMOUNT", 0, 2), Field("Примечание", "NOTE_IDX", 0, 16),
                     Field("Лимит", "LIMIT_SUM", 0, 2, kFieldNotInTable), Field("LayerRef", "", -1, 1)};
    data_.AddField("ID", FieldType::Integer);
    data_.AddField("Код", FieldType::String, 20);
    data_.AddField("Год", FieldType::Integer);
    data_.AddField("Сумма", FieldType::Float);
    data_.AddField("Примечание", FieldType::Memo);
    data_.AddField("Лимит", FieldType::Float);
    data_.AddField("LayerRef", FieldType::Integer);
    access_->SetQueryManager(queries_);
  }

  std::vector<std::string> Column(const char* name) {
    std::vector<std::string> values;
    for (data_.First(); !data_.Eof(); data_.Next()) values.push_back(data_.FieldByName(name).AsString());
    return values;
  }

  TestDatabase db_{kFixture};
  ComPtr<IQueryManager> queries_ = MakeCom<TQueryManager>(db_.Settings());
  ComPtr<TLayerDataAccess> access_ = MakeCom<TLayerDataAccess>();
  TSelectSource layer_;
  TStaticSet data_;
};

}  // namespace

TEST_F(LayerDataAccess, OpensEveryRowWithTypedValues) {
  access_->OpenData(layer_, data_, {});
  ASSERT_TRUE(data_.Active());
  data_.SetIndexFieldNames("ID");
  EXPECT_THAT(Column("Код"), ElementsAre("0701", "0702", "0701", "0901"));
  data_.First();
  EXPECT_EQ(data_.FieldByName("Год").Value().Type(), VarType::Int32);
  EXPECT_DOUBLE_EQ(data_.FieldByName("Сумма").AsFloat(), 100.5);
  EXPECT_EQ(data_.FieldByName("Примечание").AsString(), "примечание");
  EXPECT_TRUE(data_.FieldByName("Лимит").IsNull());
  EXPECT_EQ(data_.FieldByName("LayerRef").AsInteger(), 42);
  EXPECT_FALSE(data_.UpdatesPending());
  EXPECT_THAT(data_.SQL(), HasSubstr("from\r\n    EXPENSES ld"));
}

TEST_F(LayerDataAccess, RestrictionsTravelAsBoundValues) {
  TLayerOpenRequest request;
  request.filter = "ld.CODE = ? and ld.YEAR_NO >= ?";
  request.filterValues = {Variant("0701"), Variant(2025)};
  request.joins = "join EXPENSES other on other.CODE = ld.CODE and other.YEAR_NO = ?";
  request.joinValues = {Variant(2026)};
  access_->OpenData(layer_, data_, request);
  data_.SetIndexFieldNames("ID");
  EXPECT_THAT(Column("ID"), ElementsAre("1", "3"));

  request.filterValues = {Variant("0701' or '1'='1"), Variant(0)};
  access_->OpenData(layer_, data_, request);
  EXPECT_EQ(data_.RecordCount(), 0);
}

TEST_F(LayerDataAccess, ResultWithoutIDIsNumberedRowByRowKeepingEqualRows) {
  TLayerOpenRequest request;
  request.fieldList = "CODE";
  access_->OpenData(layer_, data_, request);
  EXPECT_THAT(Column("ID"), ElementsAre("1", "2", "3", "4"));
  EXPECT_THAT(Column("Код"), ElementsAre("0701", "0702", "0701", "0901"));
  EXPECT_TRUE(data_.FieldByName("Сумма").IsNull());
}

TEST_F(LayerDataAccess, GroupedOpeningSumsWithinGroups) {
  auto aggregates = CoVariables::Create();
  aggregates->Set("Сумма", Variant("sum"));
  TLayerOpenRequest request;
  request.groupBy = "Код";
  request.aggregates = aggregates.Get();
  access_->OpenData(layer_, data_, request);
  data_.SetIndexFieldNames("Код");
  EXPECT_THAT(Column("Код"), ElementsAre("0701", "0702", "0901"));
  EXPECT_THAT(Column("Сумма"), ElementsAre("150,75", "200", "10"));
  // Blobs can be neither grouped nor summed: grouped rows read them as nulls.
  EXPECT_THAT(Column("Примечание"), ElementsAre("", "", ""));
  EXPECT_THAT(data_.SQL(), HasSubstr(" cast(null as varchar(2048)) NOTE_IDX,"));
}

TEST_F(LayerDataAccess, FailuresLeaveTheDatasetClosed) {
  auto unbound = MakeCom<TLayerDataAccess>();
  try {
    unbound->OpenData(layer_, data_, {});
    FAIL();
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "TLayerDataAccess.OpenData: объект не соединён с базой данных");
  }
  EXPECT_FALSE(data_.Active());

  access_->OpenData(layer_, data_, {});
  layer_.fields.push_back(Field("Нет", "NO_SUCH_COLUMN", 2, 1));
  EXPECT_ANY_THROW(access_->OpenData(layer_, data_, {}));
  EXPECT_FALSE(data_.Active());
  EXPECT_ANY_THROW(access_->OpenData(layer_, data_, TLayerOpenRequest{.groupBy = "Неизвестное"}));
  EXPECT_FALSE(data_.Active());
}

TEST_F(LayerDataAccess, ReadsTheLayerOfADescriptionAndReadsMissingColumnsAsNulls) {
  auto description = MakeCom<TLayerDescription>();
  description->Data().SetQueryManager(queries_);
  description->Open(42);
  auto columns = MakeCom<TExpensesColumns>();
  SetCurrentMetadataCache(columns);
  std::vector<std::string> warnings;
  Log::SetSink([&](LogLevel, std::string_view, std::string_view message) { warnings.emplace_back(message); });

  access_->OpenData(description.Get(), data_, {});
  SetCurrentMetadataCache({});
  Log::SetSink({});

  EXPECT_THAT(columns->loaded, ElementsAre("EXPENSES"));
  EXPECT_THAT(warnings, ElementsAre("Поле LIMIT_SUM не найдено в таблице EXPENSES"));
  EXPECT_THAT(data_.SQL(), HasSubstr(" cast(null as float) LIMIT_SUM"));
  EXPECT_EQ(data_.RecordCount(), 4);
  EXPECT_TRUE(data_.FieldByName("Лимит").IsNull());
  ASSERT_TRUE(description->Fields()->Find("Лимит"));
  EXPECT_EQ(description->Fields()->Get_FieldFlags() & kFieldNotInTable, kFieldNotInTable);
  EXPECT_FALSE(description->Fields()->IsFieldsChanged()) << "marking a field is no change of the description";
}

TEST(PumpWithFillID, LeavesTheSourceAsItWas) {
  TStaticSet source, target;
  source.AddField("CODE", FieldType::String, 10);
  source.Open();
  for (const char* code : {"A", "A", "B"}) {
    source.Append();
    source.FieldByName("CODE").SetAsString(code);
    source.Post();
  }
  target.AddField("ID", FieldType::Integer);
  target.AddField("Код", FieldType::String, 10);
  target.Open();
  PumpWithFillID(source, target, "Код=CODE");
  EXPECT_EQ(target.RecordCount(), 3);
  EXPECT_EQ(source.FieldNames(), std::vector<std::string>{"CODE"});
  EXPECT_ANY_THROW(PumpWithFillID(source, target, "Код=NO_SUCH(CODE)"));
  EXPECT_EQ(source.FieldNames(), std::vector<std::string>{"CODE"});
  EXPECT_EQ(target.RecordCount(), 3);
}
