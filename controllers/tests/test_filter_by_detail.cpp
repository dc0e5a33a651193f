// The filter by detail fields on a throw-away database: documents (natural key Код) with lines
// (linked by the code: КодДокумента=Код) and notes (linked by the ID: Документ=ID, so the code
// reaches them as a field of their own), and a dynamic detail.
//   documents  1 A, 2 B, 3 C, 4 D
//   lines      A 10 x, B 50 y, C 50 x, D 5 x
//   notes      1 важно, 3 важно, 4 прочее

#include "controllers/tests/uBudgetLinesFixture.h"
#include "controllers/uDetailFieldFilterText.h"
#include "engine/manager/uObjectCache.h"
#include "platform/tarvel5/uVariables.h"

using namespace mv;
using mv::testing::BudgetLinesTest;
using ::testing::HasSubstr;

namespace {

// The order matters: tables come first, then their rows, then the layer descriptions that point at
// the tables by name. RecordIndex ties a field to its layer, so fields 761 to 766 belong to layer
// 760. Adjacent literals join into one statement and only a comma ends it, so a dropped comma
// would fuse two statements. "Динамика" (type 19) and the plain "Наименование" are there for the
// failure cases, and NAME stays null in every row.
const char* const kDocumentsFixture[] = {
    "create table DOCS (ID integer not null primary key, CODE varchar(10), NAME varchar(40), LayerRef integer,"
    " NaturalKey varchar(255), ControlResult integer, ControlMessage varchar(255))",
    "create table DOC_LINES (ID integer not null primary key, DOC_CODE varchar(10), AMOUNT integer, KIND varchar(10),"
    " LayerRef integer, NaturalKey varchar(255), ControlResult integer, ControlMessage varchar(255))",
    "create table DOC_NOTES (ID integer not null primary key, DOC_ID integer, NOTE varchar(40), LayerRef integer,"
    " NaturalKey varchar(255), ControlResult integer, ControlMessage varchar(255))",
    "insert into DOCS (ID, CODE) values (1, 'A')",
    "insert into DOCS (ID, CODE) values (2, 'B')",
    "insert into DOCS (ID, CODE) values (3, 'C')",
    "insert into DOCS (ID, CODE) values (4, 'D')",
    "insert into DOC_LINES (ID, DOC_CODE, AMOUNT, KIND) values (11, 'A', 10, 'x')",
    "insert into DOC_LINES (ID, DOC_CODE, AMOUNT, KIND) values (12, 'B', 50, 'y')",
    "insert into DOC_LINES (ID, DOC_CODE, AMOUNT, KIND) values (13, 'C', 50, 'x')",
    "insert into DOC_LINES (ID, DOC_CODE, AMOUNT, KIND) values (14, 'D', 5, 'x')",
    "insert into DOC_NOTES (ID, DOC_ID, NOTE) values (21, 1, 'важно')",
    "insert into DOC_NOTES (ID, DOC_ID, NOTE) values (23, 3, 'важно')",
    "insert into DOC_NOTES (ID, DOC_ID, NOTE) values (24, 4, 'прочее')",
    "insert into Layers (ID, Name, TableName, Alias) values (760, 'Документы', 'DOCS', 'Док')",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition)"
    " values (761, 760, 'ID', 'ID', 1, 0, 1)",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize,"
    " NaturalKey) values (762, 760, 'Код', 'CODE', 3, 1, 2, 10, 1)",
    "insert into LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldPosition, ClsName, LinkedName,"
    " AggregationType) values (763, 760, 'Строки', 14, 4, 3, 'Док.Строки', 'КодДокумента=Код', 2)",
    "insert into LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldPosition, ClsName, LinkedName,"
    " AggregationType) values (764, 760, 'Примечания', 14, 4, 4, 'Док.Примечания', 'Документ=ID', 2)",
    "insert into LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldPosition, ClsName, LinkedName)"
    " values (765, 760, 'Динамика', 19, 4, 5, 'Код', 'Документ=ID')",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)"
    " values (766, 760, 'Наименование', 'NAME', 3, 2, 6, 40)",
    "insert into Layers (ID, Name, TableName, Alias) values (770, 'Строки', 'DOC_LINES', 'Док.Строки')",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition)"
    " values (771, 770, 'ID', 'ID', 1, 0, 1)",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)"
    " values (772, 770, 'КодДокумента', 'DOC_CODE', 3, 1, 2, 10)",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition)"
    " values (773, 770, 'Сумма', 'AMOUNT', 1, 2, 3)",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)"
    " values (774, 770, 'Вид', 'KIND', 3, 2, 4, 10)",
    "insert into Layers (ID, Name, TableName, Alias) values (780, 'Примечания', 'DOC_NOTES', 'Док.Примечания')",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition)"
    " values (781, 780, 'ID', 'ID', 1, 0, 1)",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition)"
    " values (782, 780, 'Документ', 'DOC_ID', 1, 1, 2)",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)"
    " values (783, 780, 'Текст', 'NOTE', 3, 2, 3, 40)",
};

// Documents() opens a fresh master, Conditions() and Lines() describe what to keep, Filter() runs
// the controller and Codes() turns the surviving rows into a short string such as "AC". The
// amounts and kinds are chosen so that each condition keeps a different set; changing a row here
// means working out the expected strings again.
class FilterByDetail : public BudgetLinesTest {
 protected:
  void SetUp() override {
    // The base set-up has to run first, because Execute and manager_ are used right after it.
    BudgetLinesTest::SetUp();
    for (const char* sql : kDocumentsFixture) Execute(sql);
    // The layer descriptions were written by plain SQL, past the manager, so it has to read them
    // again before it can create "Док".
    manager_->RefreshCache();
  }
  // The documents with "FilterSign", restricted to the codes given (all when empty).
  ComPtr<ILayer> Documents(const char* code = nullptr, bool withSign = true) {
    ComPtr<ILayer> documents = manager_->CreateLayer(Variant("Док"));
    if (withSign) {
      // The sign field is added while the layer is still closed; the documents are read only by
      // the Open below. Without this step the filter leaves the master alone, as the last part of
      // the failure test shows.
      auto params = MakeCom<TParamValues>();
      params->Set_Value("Слой", documents);
      Run("Платформа.Слои.ДобавитьПолеПризнакФильтрации", params.Get());
    }
    auto context = CoVariables::Create();
    // A null code leaves the context empty, and then all four documents are read. With "C" only
    // document 3 is.
    if (code) context->Set("$Layer.Код", Variant(code));
    documents->Open(context.Get(), false);
    return documents;
  }
  // Names follow one pattern: "$Filter.Поле" holds the value and "$Filter.Поле.Ограничение" the
  // operation, which means equality when it is missing. For a detail, the value under
  // "$Filter.Строки" is itself such a set, whose names repeat the detail: "$Filter.Строки.Сумма".
  static ComPtr<IVariables> Conditions(std::initializer_list<std::pair<const char*, Variant>> values) {
    auto conditions = CoVariables::Create();
    for (const auto& [name, value] : values) conditions->Set(name, value);
    return conditions;
  }
  // The master is filtered in place, so a caller looks at the same layer afterwards. The cache is
  // passed only when there is one, which keeps a run without the parameter apart from a run with
  // it.
  static void Filter(ComPtr<ILayer> documents, ComPtr<IVariables> conditions, ComPtr<IObjectCache> cache = {}) {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Слой", documents);
    params->Set_Value("ПараметрыФильтрации", Variant(conditions));
    if (cache) params->Set_Value("Кэш", Variant(cache));
    Run("Платформа.Слои.ФильтрПоПолямДетали", params.Get());
  }
  // The codes the documents keep, in ID order.
  static std::string Codes(ILayer& documents) {
    // The walk moves the layer's cursor and sees just the rows the data set shows. A filter left
    // on could hide rows and make the result look right by accident, hence the check before the
    // walk.
    TStaticSet& data = *documents.GetData();
    EXPECT_FALSE(data.Filtered()) << "the filter is off afterwards";
    std::vector<std::pair<int64_t, std::string>> rows;
    for (data.First(); !data.Eof(); data.Next())
      rows.emplace_back(data.FieldByName("ID").AsInteger(), data.FieldByName("Код").AsString());
    // Pairs compare by ID first, and IDs are unique here, so the data set's own order has no
    // influence on the string: documents 3 and 1 still give "AC".
    std::sort(rows.begin(), rows.end());
    std::string codes;
    for (const auto& row : rows) codes += row.second;
    return codes;
  }
  // Same result as Conditions(); the separate name marks the inner set that belongs to one detail.
  static ComPtr<IVariables> Lines(std::initializer_list<std::pair<const char*, Variant>> values) {
    return Conditions(values);
  }
};

// Worked through the data: an amount above 20 is found in B and C (50 each), giving "BC". The note
// "важно" belongs to A and C, so both paths together leave "C". Kind x with an amount of at least
// 10 fits A (10) and C (50), while B has kind y and D only 5. If a quoted value could break out of
// its literal, its "or" part would hold for each row and the two injection cases would keep "ABCD"
// instead of nothing.
TEST_F(FilterByDetail, MastersStayWhenEveryDetailPathAndTheirOwnConditionsMatch) {
  struct Case {
    const char* name;
    ComPtr<IVariables> conditions;
    const char* kept;
  } cases[] = {
      {"a condition on the lines", Conditions({{"$Filter.Строки", Variant(Lines({{"$Filter.Строки.Сумма", Variant(20)},
                                                                                 {"$Filter.Строки.Сумма.Ограничение", Variant(">")}}))}}),
       "BC"},
      {"two detail paths: both must match",
       Conditions({{"$Filter.Строки", Variant(Lines({{"$Filter.Строки.Сумма", Variant(20)},
                                                      {"$Filter.Строки.Сумма.Ограничение", Variant(">")}}))},
                   {"$Filter.Примечания", Variant(Lines({{"$Filter.Примечания.Текст", Variant("важно")}}))}}),
       "C"},
      {"the master's own condition", Conditions({{"$Filter.Код", Variant("A, C")}, {"$Filter.Код.Ограничение", Variant("in")}}),
       "AC"},
      {"several conditions of one detail",
       Conditions({{"$Filter.Строки", Variant(Lines({{"$Filter.Строки.Вид", Variant("x")},
                                                      {"$Filter.Строки.Сумма", Variant(10)},
                                                      {"$Filter.Строки.Сумма.Ограничение", Variant(">=")}}))}}),
       "AC"},
      {"a value cannot change the condition (IN)",
       Conditions({{"$Filter.Строки", Variant(Lines({{"$Filter.Строки.Сумма", Variant("1) or (1=1")},
                                                      {"$Filter.Строки.Сумма.Ограничение", Variant("IN")}}))}}),
       ""},
      {"a value cannot change the condition (=)",
       Conditions({{"$Filter.Код", Variant("A' or '1'='1")}}), ""},
      {"no conditions at all", Conditions({}), "ABCD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Filtering drops rows from the layer, so each case needs newly opened documents; a shared
    // layer would carry the losses of one case into the next.
    ComPtr<ILayer> documents = Documents();
    Filter(documents, c.conditions);
    EXPECT_EQ(Codes(*documents), c.kept);
    // Rows that fail must leave the data set without being logged as deletions, otherwise saving
    // the layer later would delete the documents in the database.
    EXPECT_FALSE(documents->GetUpdatesPending()) << "filtering changes no record";
  }
}

// A and C both have the note "важно", so both calls must keep their document. Were the second call
// to reuse notes that still carry the key of A, C would find no match and the result would be
// empty.
TEST_F(FilterByDetail, ACallForAnotherMasterMatchesItsOwnDetails) {
  // A lambda, so that the two calls get separate condition objects and cannot affect each other
  // through a shared one.
  auto important = [] { return Conditions({{"$Filter.Примечания", Variant(Lines({{"$Filter.Примечания.Текст", Variant("важно")}}))}}); };
  for (bool cached : {false, true}) {
    SCOPED_TRACE(cached ? "with a cache" : "without a cache");
    // An empty pointer makes Filter() leave the "Кэш" parameter out. With a cache, the same object
    // serves both calls, which is the case where stale keys could show up.
    ComPtr<IObjectCache> cache = cached ? ComPtr<IObjectCache>(MakeCom<TObjectCache>()) : ComPtr<IObjectCache>();
    ComPtr<ILayer> first = Documents("A");
    Filter(first, important(), cache);
    EXPECT_EQ(Codes(*first), "A");
    ComPtr<ILayer> second = Documents("C");
    Filter(second, important(), cache);
    EXPECT_EQ(Codes(*second), "C") << "the notes carry the keys of the current master";
    if (cached) {
      EXPECT_TRUE(cache->Contains("КэшСлоев"));
      // The mapping is stored under "master|detail". The notes are linked by ID (Документ=ID), yet
      // the pair reads "Код=Код", since the match goes by the master's natural key, which the
      // notes carry as an extra field.
      ComPtr<IVariables> mappings = cache->Get("КэшМаппинга").AsInterface<IVariables>();
      // A fatal check, because the next line goes through the pointer.
      ASSERT_TRUE(mappings);
      EXPECT_EQ(mappings->Get("Док|Примечания").AsString(), "Код=Код");
    }
  }
}

// Each message is compared in full, so any change to its wording, even the space before the comma
// in the dynamic-detail one, has to be repeated here. The cases cover an unknown operation, a
// dynamic detail, a plain field used as a detail, a missing detail and a missing field inside an
// existing detail.
TEST_F(FilterByDetail, WrongConditionsFailWithTheirMessagesAndAMasterWithoutTheSignIsLeftAlone) {
  struct Case {
    ComPtr<IVariables> conditions;
    const char* message;
  } cases[] = {
      {Conditions({{"$Filter.Код", Variant("A")}, {"$Filter.Код.Ограничение", Variant("FOO")}}),
       "TSetLayerFilterByDetail: Ошибка фильтрации по полям детали: неизвестная операция: \"FOO\""},
      {Conditions({{"$Filter.Динамика", Variant(Lines({{"$Filter.Динамика.Текст", Variant("x")}}))}}),
       "TSetLayerFilterByDetail: Фильтрация по полям динамической детализации не поддерживается: имя детализации "
       "Динамика , слой Док"},
      {Conditions({{"$Filter.Наименование", Variant(Lines({{"$Filter.Наименование.Текст", Variant("x")}}))}}),
       "TSetLayerFilterByDetail: Ошибка фильтрации по полям детали: поле \"Наименование\" слоя \"Док\" не является "
       "детализацией"},
      {Conditions({{"$Filter.Нет", Variant(Lines({{"$Filter.Нет.Текст", Variant("x")}}))}}),
       "TSetLayerFilterByDetail: Ошибка фильтрации по полям детали: в слое \"Док\" не найдено поле детализации \"Нет\""},
      {Conditions({{"$Filter.Строки", Variant(Lines({{"$Filter.Строки.Нет", Variant("x")}}))}}),
       "TSetLayerFilterByDetail: Ошибка фильтрации по полям детали: поле \"Нет\" в детализации не найдено"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    ComPtr<ILayer> documents = Documents();
    EXPECT_EQ(FailureOf([&] { Filter(documents, c.conditions); }), c.message);
    // Four rows remain, so the failure must come before any row is dropped.
    EXPECT_EQ(documents->GetData()->RecordCount(), 4) << "no row is removed by a failed call";
  }

  // Opened without the sign field. The condition "Код = A" would leave one row if it were applied;
  // four rows remaining and no exception show that the call does nothing for such a master.
  ComPtr<ILayer> plain = Documents(nullptr, false);
  EXPECT_FALSE(plain->GetData()->FindField("FilterSign"));
  Filter(plain, Conditions({{"$Filter.Код", Variant("A")}}));
  EXPECT_EQ(plain->GetData()->RecordCount(), 4);
}

// A list is split at its commas, trimmed, and each part quoted with inner quotes doubled: "1,
// 2,x'y" becomes '1', '2', 'x''y'. An empty operation means "=", and "null" needs no value. For
// type 6 the trailing zero groups of the value are open: under the mask 999.99.99, 1020000 reads
// as 102.00.00, so the range runs up to 102.99.99, that is 1029999.
TEST(DetailFieldFilterText, OperationsWriteTheirConditionsWithValuesAsLiterals) {
  struct Case {
    const char* operation;
    int32_t type;
    Variant value;
    const char* text;
  } cases[] = {
      {"", 3, Variant("A"), "[Ф] = 'A'"},
      {"in", 1, Variant("1, 2,x'y"), "[Ф] in ('1', '2', 'x''y')"},
      {"Starting", 3, Variant("01"), "[Ф] like '01*'"},
      {"CONTAINING", 3, Variant("о"), "[Ф] like '*о*'"},
      {"null", 3, Variant(), "[Ф] is null"},
      {"", 6, Variant(1020000), "[Ф] between 1020000 and 1029999"},
      {"<=", 1, Variant(5), "[Ф] <= '5'"},
      {"LIKE", 3, Variant("a%"), "[Ф] LIKE 'a%'"},
  };
  // The mask is passed in every case, but only the type 6 text depends on it; the other types have
  // to ignore it.
  for (const Case& c : cases) EXPECT_EQ(DetailFieldFilterText("Ф", c.value, c.operation, c.type, "999.99.99"), c.text);
}

}  // namespace
