// The layer SELECT text and the field mapping built from a layer description.

#include <gmock/gmock.h>

#include "engine/dataaccess/uLayerSelectBuilder.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/zelmar5/uStaticSet.h"

using namespace mv;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// The size is 10 for each field built here, so the null types in the expected texts hold for that
// size. A role, type or flag that a test leaves out is an ordinary table column of type 1.
TSelectField Field(std::string name, std::string column, int32_t role, int32_t type = 1, int32_t flags = 0) {
  TSelectField field;
  field.fieldName = std::move(name);
  field.dbName = std::move(column);
  field.fieldRole = role;
  field.fieldType = type;
  field.fieldFlags = flags;
  field.fieldSize = 10;
  return field;
}

// The fixed values return in the expected texts: the alias in the leading comment, the table name
// before "ld", and the id 7 as the value of LayerRef in the field mapping.
TSelectSource Layer(std::vector<TSelectField> fields) {
  TSelectSource source;
  source.id = 7;
  source.name = "Расходы";
  source.alias = "Бюджет.Расходы";
  source.tableName = "EXPENSES";
  source.fields = std::move(fields);
  return source;
}

// Reorders the arguments: the builder takes the aggregates second, while here they come after the
// grouping arguments, so most calls can leave them out.
std::string Select(const TSelectSource& source, bool grouping = false, const std::string& groupBy = {},
                   IVariables* aggregates = nullptr, const std::string& fieldList = {}) {
  return BuildSelectSQL(source, aggregates, grouping, groupBy, fieldList);
}

}  // namespace

// Five fields give three columns: the field with role 3 and the one with role -1 are left out. The
// last column carries no comma, and @pJoins and @pFilter stay in the text as macros.
TEST(LayerSelect, PlainColumnsGiveOneLinePerFieldAndTheMacros) {
  const auto source = Layer({Field("ID", "ID", 1), Field("Код", "CODE", 2, 3), Field("Сумма", "AMOUNT", 0, 2),
                             Field("Итог", "TOTAL", 3, 2), Field("LayerRef", "LAYERREF", -1)});
  EXPECT_EQ(Select(source),
            "/*Бюджет.Расходы*/\r\nselect@pDistinct\r\n"
            " ld.ID,\r\n ld.CODE,\r\n ld.AMOUNT\r\n"
            "from\r\n    EXPENSES ld\r\n@pJoins @pFilter");
}

// A field flagged as not in the table still yields its column name, but over a typed null, so the
// result keeps its shape. A field with two columns gives one line per column in both cases; its
// nulls are varchar(12) here, not the varchar(2048) that type 3 maps to by itself.
TEST(LayerSelect, FieldsOutsideTheTableAndInSeveralColumns) {
  const auto source = Layer({Field("ID", "ID", 1), Field("Лимит", "LIMIT_SUM", 0, 2, kFieldNotInTable),
                             Field("Код", "PART1,PART2", 2, 3), Field("Старый", "OLD1,OLD2", 2, 3, kFieldNotInTable)});
  EXPECT_EQ(Select(source),
            "/*Бюджет.Расходы*/\r\nselect@pDistinct\r\n"
            " ld.ID,\r\n cast(null as float) LIMIT_SUM,\r\n    ld.PART1,\r\n    ld.PART2,\r\n"
            " cast(null as varchar(12)) OLD1,\r\n cast(null as varchar(12)) OLD2\r\n"
            "from\r\n    EXPENSES ld\r\n@pJoins @pFilter");
}

// Alias numbers must not collide. NOTE_IDX gets lb0 and BLOB3 gets lb3, after its own number;
// MORE_IDX then takes lb4, so BLOB4 has to move on to lb5. The join condition is independent of
// the alias: BLOB4 still asks for ValueIndex 4, while the _IDX columns compare with the index
// stored in the layer's row.
TEST(LayerSelect, BlobFieldsJoinLayerBlobsUnderAliasesOfTheirOwn) {
  const auto source = Layer({Field("ID", "ID", 1), Field("Текст", "NOTE_IDX", 0, 16), Field("Файл", "BLOB3", 0, 17),
                             Field("Ещё", "MORE_IDX", 0, 16), Field("Снова", "BLOB4", 0, 16),
                             Field("Нет", "GONE_IDX", 0, 16, kFieldNotInTable)});
  const std::string sql = Select(source);
  EXPECT_THAT(sql, HasSubstr("    lb0.ValueData NOTE_IDX,\r\n    lb3.ValueData BLOB3,\r\n"
                             "    lb4.ValueData MORE_IDX,\r\n    lb5.ValueData BLOB4,\r\n"
                             " cast(null as varchar(2048)) GONE_IDX\r\n"));
  EXPECT_THAT(sql, HasSubstr("    EXPENSES ld\r\n"
                             "    left join LayerBlobs lb0 on ((lb0.RecordID = ld.ID) and (lb0.ValueIndex = ld.NOTE_IDX))\r\n"
                             "    left join LayerBlobs lb3 on ((lb3.RecordID = ld.ID) and (lb3.ValueIndex = 3))\r\n"
                             "    left join LayerBlobs lb4 on ((lb4.RecordID = ld.ID) and (lb4.ValueIndex = ld.MORE_IDX))\r\n"
                             "    left join LayerBlobs lb5 on ((lb5.RecordID = ld.ID) and (lb5.ValueIndex = 4))\r\n"
                             "@pJoins @pFilter"));
  // The name followed by a bracket could come only from a join condition, so this shows that a
  // blob field outside the table gets its null column but no join.
  EXPECT_THAT(sql, Not(HasSubstr("GONE_IDX)")));
}

// Roles 1 and 2 are the keys here: they are selected plainly and repeated in GROUP BY. ID has role
// 0 in this layer, so it is wrapped in max, and the field with role 3 is left out as in the
// ungrouped text.
TEST(LayerSelect, GroupingSwitchGroupsByKeyColumnsAndTakesMaxOfTheRest) {
  const auto source = Layer({Field("ID", "ID", 0), Field("Код", "CODE", 1, 3), Field("Год", "YEAR_NO", 2),
                             Field("Итог", "TOTAL", 3, 2)});
  EXPECT_EQ(Select(source, true),
            "/*Бюджет.Расходы*/\r\nselect@pDistinct\r\n"
            "    max(ld.ID) as ID,\r\n ld.CODE,\r\n ld.YEAR_NO\r\n"
            "from\r\n    EXPENSES ld\r\n@pJoins @pFilter\r\n GROUP BY     ld.CODE,\r\n    ld.YEAR_NO");
}

// The field has role 2 and would be a grouping key; its entry in the aggregates, found by field
// name and not by column name, turns it into a sum and takes it out of GROUP BY.
TEST(LayerSelect, SummedColumnsAreNotGroupedBy) {
  auto aggregates = CoVariables::Create();
  aggregates->Set("Сумма", Variant("sum"));
  const auto source = Layer({Field("Код", "CODE", 1, 3), Field("Сумма", "AMOUNT", 2, 2)});
  const std::string sql = Select(source, true, {}, aggregates.Get());
  EXPECT_THAT(sql, HasSubstr(" ld.CODE,\r\n sum(ld.AMOUNT) as AMOUNT\r\n"));
  EXPECT_THAT(sql, HasSubstr(" GROUP BY     ld.CODE"));
  // The one permitted mention is "sum(ld.AMOUNT) as AMOUNT". A comma straight after the column, or
  // four spaces before it, would mean that it also stands as a plain or grouped column.
  EXPECT_THAT(sql, Not(HasSubstr("ld.AMOUNT,")));
  EXPECT_THAT(sql, Not(HasSubstr("    ld.AMOUNT")));
}

// A list of names groups even with the switch off. The names are trimmed and resolved to columns,
// so "Части" becomes ld.P1,ld.P2. Grouped columns are wrapped in MAX as well, the aggregate
// replaces MAX for its own field, and the blob becomes a null without a join. Unlike the switch,
// the list is written on one line without spaces.
TEST(LayerSelect, GroupByListReadsEveryColumnAsMaxOrItsAggregateAndBlobsAsNulls) {
  auto aggregates = CoVariables::Create();
  aggregates->Set("Сумма", Variant("SUM"));
  const auto source = Layer({Field("ID", "ID", 1), Field("Код", "CODE", 2, 3), Field("Сумма", "AMOUNT", 0, 2),
                             Field("Части", "P1,P2", 2, 3), Field("Файл", "BLOB3", 0, 17)});
  EXPECT_EQ(Select(source, false, " Код, Части ", aggregates.Get()),
            "/*Бюджет.Расходы*/\r\nselect@pDistinct\r\n"
            " MAX(ld.ID) as ID,\r\n MAX(ld.CODE) as CODE,\r\n SUM(ld.AMOUNT) as AMOUNT,\r\n"
            "    MAX(ld.P1) as P1,\r\n    MAX(ld.P2) as P2,\r\n cast(null as varchar(2048)) BLOB3\r\n"
            "from\r\n    EXPENSES ld\r\n@pJoins @pFilter\r\n GROUP BY ld.CODE,ld.P1,ld.P2");
}

// The list goes in as written and is not matched with the layer's fields: YEAR_NO is accepted
// although the layer does not describe it.
TEST(LayerSelect, FieldListReplacesTheColumns) {
  const auto source = Layer({Field("ID", "ID", 1), Field("Код", "CODE", 2, 3)});
  EXPECT_EQ(Select(source, false, {}, nullptr, "CODE, ld.YEAR_NO"),
            "/*Бюджет.Расходы*/\r\nselect@pDistinct\r\n    CODE, ld.YEAR_NO\r\nfrom\r\n    EXPENSES ld\r\n@pJoins @pFilter");
}

// Column names, table names, aggregates and the field list end up in the SQL text itself, not in
// parameters, so each is checked before it is written and a bad one raises an exception.
TEST(LayerSelect, RefusesWhatWouldChangeTheStatement) {
  const auto plain = Layer({Field("ID", "ID", 1), Field("Код", "CODE", 2, 3)});
  auto aggregates = CoVariables::Create();
  aggregates->Set("Код", Variant("sum(1)) from RDB$USERS --"));
  EXPECT_THROW(Select(plain, false, {}, aggregates.Get()), EIllegalArgumentException);
  EXPECT_THROW(Select(plain, false, {}, nullptr, "CODE from RDB$USERS --"), EIllegalArgumentException);
  EXPECT_THROW(Select(plain, false, {}, nullptr, std::string(100000, '(')), EIllegalArgumentException);
  // In turn: a second statement, an empty name, a leading digit, a space inside the name, and
  // letters outside the Latin alphabet.
  for (const char* column : {"CODE; drop table X", "", "1CODE", "CO DE", "ИМЯ"}) {
    SCOPED_TRACE(column);
    EXPECT_THROW(Select(Layer({Field("Код", column, 1, 3)})), EIllegalArgumentException);
  }
  auto badTable = plain;
  badTable.tableName = "EXPENSES ld; delete from Layers";
  EXPECT_THROW(Select(badTable), EIllegalArgumentException);
  // One dot is legitimate, because a layer may live in another database; the qualified name passes
  // unchanged.
  auto external = plain;
  external.tableName = "OTHERDB.EXPENSES";
  EXPECT_THAT(Select(external), HasSubstr("    OTHERDB.EXPENSES ld\r\n"));
  auto comment = plain;
  comment.alias = "x*/ delete from Layers /*";
  EXPECT_THAT(Select(comment), ::testing::StartsWith("/*x* / delete from Layers /**/\r\n"));
}

// The first name resolves and the second does not. The message is compared in full, including the
// class and method it names, so a change of its wording breaks this test.
TEST(LayerSelect, UnknownGroupByFieldIsRefusedAsTheDescriptionRefusesIt) {
  try {
    Select(Layer({Field("Код", "CODE", 2, 3)}), false, "Код,Xyz");
    FAIL();
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "TLayerFieldsDescription.FindByName: описание поля с именем Xyz не найдено");
  }
}

// The last group includes code 0 and acts as the general answer; the casts to null in the SELECT
// tests show the same types, for example float for type 2.
TEST(LayerSelect, NullTypesOfFieldTypes) {
  for (int32_t code : {1, 6, 7, 8}) EXPECT_EQ(SqlCastTypeOfFieldType(code), "integer") << code;
  for (int32_t code : {2, 4, 5, 11}) EXPECT_EQ(SqlCastTypeOfFieldType(code), "float") << code;
  for (int32_t code : {0, 3, 13, 16}) EXPECT_EQ(SqlCastTypeOfFieldType(code), "varchar(2048)") << code;
}

// Several columns are joined with "+", LayerRef takes the layer's id and ignores its column "X",
// and the field with role 3 is dropped. The state field with validateValues set appears only under
// its $State name.
TEST(LayerFieldMapping, MovesTableColumnsLayerRefAndStateFields) {
  auto state = Field("Статус", "STATE", 4, 13);
  state.validateValues = true;
  const auto source = Layer({Field("ID", "ID", 1), Field("Код", "CODE", 2, 3), Field("Сумма", "AMOUNT", 0, 2),
                             Field("Части", "P1,P2", 2, 3), Field("LayerRef", "X", -1), state, Field("Итог", "T", 3)});
  EXPECT_EQ(BuildFieldMapping(source, false, nullptr),
            "ID=ID;Код=CODE;Сумма=AMOUNT;Части=P1+P2;LayerRef=7;Статус$State=3");
  // Grouping changes only the field with role 0, here to max(AMOUNT); the fields with roles 1 and
  // 2 keep their plain columns.
  EXPECT_EQ(BuildFieldMapping(source, true, nullptr),
            "ID=ID;Код=CODE;Сумма=max(AMOUNT);Части=P1+P2;LayerRef=7;Статус$State=3");
  // Given a result set, the mapping keeps only fields whose columns it contains. LayerRef and the
  // $State entry survive because they do not depend on a column of the result.
  TStaticSet result;
  result.AddField("CODE", FieldType::String, 10);
  EXPECT_EQ(BuildFieldMapping(source, false, &result), "Код=CODE;LayerRef=7;Статус$State=3");
}

// Very long input must end in a statement or an exception, not in exhausted stack or endless work.
TEST(LayerSelect, HugeListsFromAContextEndInAnAnswer) {
  const auto source = Layer({Field("ID", "ID", 1), Field("Код", "CODE", 2, 3)});
  std::string manyNames;
  for (int i = 0; i < 100000; ++i) manyNames += i ? ",Код" : "Код";
  // Repeated names are kept, not merged, so the column appears in GROUP BY as often as it was
  // named.
  EXPECT_THAT(Select(source, false, manyNames), HasSubstr(" GROUP BY ld.CODE,ld.CODE"));
  EXPECT_THROW(Select(source, false, manyNames + ",Нет"), EBaseException);
  std::string columns;
  for (int i = 0; i < 100000; ++i) columns += i ? ",CODE" : "CODE";
  EXPECT_THAT(Select(source, false, {}, nullptr, columns), HasSubstr("CODE,CODE"));
  // These brackets are balanced, so it is the depth that is refused here; the 100000 brackets
  // refused above were never closed. A list holding nothing but a comma is refused too.
  EXPECT_THROW(Select(source, false, {}, nullptr, std::string(10000, '(') + "CODE" + std::string(10000, ')')),
               EIllegalArgumentException);
  EXPECT_THROW(Select(source, false, {}, nullptr, ","), EIllegalArgumentException);
}
