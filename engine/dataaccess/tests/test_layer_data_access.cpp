// Opening a layer's data through the query manager: rows, restrictions with bound values,
// numbering of results without ID, grouping, and the failures that leave the dataset closed.

#include <gmock/gmock.h>

#include <algorithm>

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
CREATE TABLE EXPENSES2 (ID INTEGER NOT NULL PRIMARY KEY, CODE VARCHAR(20), YEAR_NO INTEGER, AMOUNT DOUBLE PRECISION,
                        NOTE_IDX INTEGER);
INSERT INTO EXPENSES2 VALUES (9, '1001', 2030, 1, NULL);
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
    data_.AddField("Примечание", FieldType::Blob);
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

// A text read once is read again straight into the dataset where that writes what the first
// reading wrote; each case is read twice by one access, and both readings must leave the same rows
// and tell the dataset's listeners the same.
namespace {

struct TDataField {
  const char* name;
  FieldType type;
  int size = 0;
};

struct TReading {
  std::vector<std::string> rows;    // update status and every value, in storage order
  std::vector<std::string> events;  // hooks, notifications and the error of a failed reading
};

TReading Read(TLayerDataAccess& access, const TSelectSource& layer, TStaticSet& data) {
  data.Close();
  TReading reading;
  auto note = [&](std::string event) { reading.events.push_back(std::move(event)); };
  data.BeforeAction = [&](TStaticSet&, int action) { note("before " + std::to_string(action)); };
  data.AfterAction = [&](TStaticSet&, int action) { note("after " + std::to_string(action)); };
  data.OnRecordPumped = [&](TStaticSet& set, RecBuf record, int index, int count) {
    note("pumped " + std::to_string(index) + "/" + std::to_string(count) + " " + set.SectorByName("ID").AsString(record));
  };
  const int listener = data.AddNotifyListener([&](TStaticSet&, int kind) { note("notify " + std::to_string(kind)); });
  try {
    access.OpenData(layer, data, {});
  } catch (const std::exception& e) {
    note(e.what());
  }
  data.RemoveNotifyListener(listener);
  data.BeforeAction = data.AfterAction = {};
  data.OnRecordPumped = {};
  for (RecBuf record : data.RecordBuffers()) {
    std::string row = std::to_string(static_cast<int>(data.Relation().StatusOf(record)));
    for (int i = 0; i < data.FieldCount(); ++i) {
      const mv::Column& column = data.Relation().ColumnAt(i);
      row += " | " + (column.IsNull(record) ? std::string("null") : column.GetString(record));
    }
    reading.rows.push_back(std::move(row));
  }
  return reading;
}

}  // namespace

TEST_F(LayerDataAccess, ASecondReadingOfATextLeavesWhatTheFirstLeft) {
  const std::vector<TDataField> described = {{"ID", FieldType::Integer},      {"Код", FieldType::String, 20},
                                             {"Год", FieldType::Integer},     {"Сумма", FieldType::Float},
                                             {"Примечание", FieldType::Blob}, {"Лимит", FieldType::Float},
                                             {"LayerRef", FieldType::Integer}};
  auto with = [&](std::vector<TDataField> changes) {
    std::vector<TDataField> fields = described;
    for (const TDataField& change : changes) {
      auto same = std::find_if(fields.begin(), fields.end(), [&](const TDataField& f) { return SameText(f.name, change.name); });
      if (same == fields.end()) fields.push_back(change);
      else if (change.type == FieldType::Unknown) fields.erase(same);
      else *same = change;
    }
    return fields;
  };
  struct Case {
    const char* what;
    std::vector<TDataField> fields;
    std::vector<TSelectField> moreLayerFields;
  };
  const Case cases[] = {
      {"the fields as described", described, {}},
      {"a memo field over a binary blob", with({{"Примечание", FieldType::Memo}}), {}},
      {"a currency field over a double column", with({{"Сумма", FieldType::Currency}}), {}},
      {"a text field shorter than its column", with({{"Код", FieldType::String, 2}}), {}},
      {"a year read as text", with({{"Год", FieldType::String, 10}}), {}},
      {"a field named after a column it does not read", with({{"CODE", FieldType::String, 20}}), {}},
      {"the layer's ID kept as text", with({{"LayerRef", FieldType::String, 10}}), {}},
      {"no field for the layer's ID", with({{"LayerRef", FieldType::Unknown}}), {}},
      {"two fields reading one column", with({{"Код2", FieldType::String, 20}}), {Field("Код2", "CODE", 0, 3)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TSelectSource layer = layer_;
    layer.fields.insert(layer.fields.end(), c.moreLayerFields.begin(), c.moreLayerFields.end());
    TStaticSet data;
    for (const TDataField& field : c.fields) data.AddField(field.name, field.type, field.size);
    auto access = MakeCom<TLayerDataAccess>();
    access->SetQueryManager(queries_);
    const TReading first = Read(*access, layer, data);
    const TReading second = Read(*access, layer, data);
    EXPECT_EQ(second.rows, first.rows);
    EXPECT_EQ(second.events, first.events);
    EXPECT_EQ(first.rows.size(), data.Active() ? 4u : 0u);
    EXPECT_FALSE(data.UpdatesPending());
  }
}

TEST_F(LayerDataAccess, ReadingsInTurnOfOtherLayersAndDatasetsReadEachTheirOwn) {
  // One access reads in turn what the details of several descriptions would: each reading must
  // read its own SELECT into its own dataset, whatever was read before.
  const std::vector<TDataField> described = {{"ID", FieldType::Integer},      {"Код", FieldType::String, 20},
                                             {"Год", FieldType::Integer},     {"Сумма", FieldType::Float},
                                             {"Примечание", FieldType::Blob}, {"Лимит", FieldType::Float},
                                             {"LayerRef", FieldType::Integer}};
  std::vector<TDataField> yearAsText = described;
  yearAsText[2] = {"Год", FieldType::String, 10};
  std::vector<TDataField> reordered = described;
  std::swap(reordered[1], reordered[2]);
  TSelectSource noYear = layer_;
  noYear.fields.erase(noYear.fields.begin() + 2);  // the dataset's year is then left null
  TSelectSource otherTable = layer_;
  otherTable.tableName = "EXPENSES2";
  struct Case {
    const char* what;
    const TSelectSource* layer;
    const std::vector<TDataField>* fields;
    const char* years;  // "ID:year" in ID order
  };
  const char* const years = "1:2025 2:2025 3:2026 4:2026";
  const Case turns[] = {
      {"as described", &layer_, &described, years},
      {"without the year", &noYear, &described, "1: 2: 3: 4:"},
      {"as described again", &layer_, &described, years},
      {"without the year again", &noYear, &described, "1: 2: 3: 4:"},
      {"a dataset with its year as text", &layer_, &yearAsText, years},
      {"a dataset with its columns in another order", &layer_, &reordered, years},
      {"as described once more", &layer_, &described, years},
      {"another table", &otherTable, &described, "9:2030"},
      {"as described at last", &layer_, &described, years},
  };
  auto access = MakeCom<TLayerDataAccess>();
  access->SetQueryManager(queries_);
  for (int round = 0; round < 2; ++round) {
    for (const Case& turn : turns) {
      SCOPED_TRACE(std::string(turn.what) + (round ? ", texts known" : ""));
      TStaticSet data;
      for (const TDataField& field : *turn.fields) data.AddField(field.name, field.type, field.size);
      access->OpenData(*turn.layer, data, {});
      data.SetIndexFieldNames("ID");
      std::string got;
      for (data.First(); !data.Eof(); data.Next())
        got += (got.empty() ? "" : " ") + data.FieldByName("ID").AsString() + ":" + data.FieldByName("Год").AsString();
      EXPECT_EQ(got, turn.years);
      EXPECT_EQ(data.FieldByName("Код").DataType(), FieldType::String);
    }
  }
}

TEST_F(LayerDataAccess, ATableIsReadWithTheTypesOfItsOwnColumns) {
  // The same text over a table whose year is text: through a set of the result's columns an empty
  // year reads as null into a field of numbers. Neither the types the first table gave (the first
  // reading) nor a reading straight into the dataset (the second) may change that.
  TestDatabase other{R"(
CREATE TABLE EXPENSES (ID INTEGER NOT NULL PRIMARY KEY, CODE VARCHAR(20), YEAR_NO VARCHAR(10), AMOUNT DOUBLE PRECISION,
                       NOTE_IDX INTEGER);
INSERT INTO EXPENSES VALUES (1, '0701', '', 100.5, NULL);
INSERT INTO EXPENSES VALUES (2, '0702', '2026', 200, NULL);
)"};
  access_->OpenData(layer_, data_, {});
  access_->SetQueryManager(MakeCom<TQueryManager>(other.Settings()));
  for (const char* reading : {"first", "second"}) {
    SCOPED_TRACE(reading);
    access_->OpenData(layer_, data_, {});
    data_.SetIndexFieldNames("ID");
    EXPECT_THAT(Column("Год"), ElementsAre("", "2026"));
    data_.First();
    EXPECT_TRUE(data_.FieldByName("Год").IsNull());
    data_.SetIndexFieldNames("");
  }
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
