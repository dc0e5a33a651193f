// Update queries and their SQL processors: statement texts, binding from record buffers, row
// counts, run order and failure actions, against a throw-away database.

#include <gmock/gmock.h>

#include "engine/dataaccess/uQueryParams.h"
#include "engine/dataaccess/uSQLQueryProcessors.h"
#include "engine/dataaccess/uUpdateAfterModify.h"
#include "engine/dataaccess/uUpdateQueries.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/docconditions/uConditionConstructor.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"

using namespace mv;
using mv::testing::MakeController;

namespace {

// The expected texts of Committed() start from these two rows, so a change here reaches many
// tests. Body stays null in both.
const char* const kFixture =
    "create table Notes (ID integer not null primary key, Text varchar(40), Amount integer, Body blob sub_type text);"
    "insert into Notes (ID, Text, Amount) values (1, 'один', 10);"
    "insert into Notes (ID, Text, Amount) values (2, 'два', 20);";

// A processor that answers as told and writes the query's description into a log.
class TScriptedProcessor : public ComImplements<TBaseObject, IUpdateQueryProcessor> {
 public:
  TScriptedProcessor(bool answer, std::vector<std::string>& log) : answer_(answer), log_(log) {}
  bool ProcessQuery(IUpdateQuery* query, RecBuf, RecBuf) override {
    // Logged before the answer is given, so a query that fails still appears among those that ran.
    log_.push_back(query->GetDescription());
    return answer_;
  }

 private:
  bool answer_;
  // A reference to the test's own vector, which must therefore outlive the queries made with it.
  std::vector<std::string>& log_;
};

// The name goes in as the description, which is what the processor logs and what Descriptions()
// lists, so tests can follow a query by its name.
ComPtr<IUpdateQuery> Scripted(const std::string& name, int32_t order, bool answer, uint8_t failAction,
                              std::vector<std::string>& log) {
  auto query = MakeCom<TUpdateQuery>();
  query->SetDescription(name);
  query->SetOrder(order);
  query->SetFailAction(failAction);
  query->SetProcessor(MakeCom<TScriptedProcessor>(answer, log));
  return query;
}

std::string Descriptions(IList& queries) {
  std::string text;
  for (int32_t i = 0; i < queries.Size(); ++i)
    text += (text.empty() ? "" : ",") + queries.Get(i).As<IUpdateQuery>()->GetDescription();
  return text;
}

// Ties a throw-away database to a record set with the same columns. Tests put values into the set
// with AddRecord, pass the returned buffer to a processor and then read the table with Committed
// to see what the statement did.
class UpdateQueries : public ::testing::Test {
 protected:
  UpdateQueries() {
    set_.AddField("ID", FieldType::Integer);
    set_.AddField("Text", FieldType::String, 40);
    set_.AddField("Amount", FieldType::Integer);
    set_.AddField("Body", FieldType::Memo);
    set_.Open();
  }
  // A record of the set with these values (a null amount for -1), posted as inserted.
  RecBuf AddRecord(int id, const std::string& text, int amount) {
    set_.Append();
    set_.FieldByName("ID").SetAsInteger(id);
    set_.FieldByName("Text").SetAsString(text);
    // Any negative amount leaves the field unset, so it is posted as null.
    if (amount >= 0) set_.FieldByName("Amount").SetAsInteger(amount);
    set_.Post();
    // This buffer is what ProcessQuery takes as new or old data. Adding a record changes only the
    // set in memory, never the table.
    return set_.CurrentRecord();
  }
  // The last argument picks the buffer the value is read from: false for the new data, true for
  // the old.
  ComPtr<IQueryParam> Param(const std::string& field) { return MakeCom<TSectorQueryParam>(set_, field, false); }
  ComPtr<IDocCondition> IdEquals(ComPtr<IQueryParam> param) {
    return conditions_->CreateCondition(
        coEqual, {Variant(conditions_->CreateFieldOperand("ID")), Variant(conditions_->CreateParamOperand(param))});
  }
  // Updates Text and Amount of the row whose ID is in the record buffer. The fields are written in
  // the order they are put, so the values are bound as Text, Amount and then the ID of the
  // condition.
  ComPtr<TModifyRecordQuery> ModifyNotes() {
    auto query = MakeCom<TModifyRecordQuery>("Notes");
    query->GetFields()->Put("Text", Param("Text"));
    query->GetFields()->Put("Amount", Param("Amount"));
    query->SetCondition(IdEquals(Param("ID")));
    query->SetProcessor(MakeCom<TModifySQLQueryProcessor>(manager_));
    return query;
  }
  static void Prepare(IUpdateQuery* query) {
    // Writes the statement without running it. The cast is to a reference, so a query with a
    // processor of another kind ends in std::bad_cast rather than a quiet skip.
    dynamic_cast<TAbstractSQLQueryProcessor&>(*query->GetProcessor()).PrepareSQL(query);
  }
  static std::string SqlOf(IUpdateQuery* query) {
    // A query that has not been prepared has no bag and gives an empty text.
    return query->GetParams() ? query->GetParams()->Get_AsString("SQLText") : std::string();
  }
  std::string Committed() {
    // Reads over the database's own connection and not through manager_, so the result does not
    // depend on the object under test. Rows are listed by ID as ID=Text/Amount with "-" for a
    // null, for example 4=четыре/-.
    return QueryValue(db_.Connection(),
                      "select list(ID || '=' || coalesce(Text, '-') || '/' || coalesce(Amount, '-'), ';') "
                      "from (select * from Notes order by ID)")
        .AsString();
  }

  // Declared first because manager_ is built from its settings. Members are destroyed in reverse
  // order, so the database also goes after the manager.
  TestDatabase db_{kFixture};
  ComPtr<IQueryManager> manager_ = MakeCom<TQueryManager>(db_.Settings());
  ComPtr<TConditionConstructor> conditions_ = MakeCom<TConditionConstructor>();
  TStaticSet set_;
};

TEST_F(UpdateQueries, NewQueryDefaultsAndProcessorKeepsOrDropsItsBag) {
  auto query = MakeCom<TUpdateQuery>();
  EXPECT_EQ(query->GetOrder(), 0);
  EXPECT_EQ(query->GetDescription(), "");
  EXPECT_EQ(query->GetFailAction(), faIgnore);
  EXPECT_EQ(query->GetExpectedRowsAffected(), -1);
  EXPECT_FALSE(query->GetCheckCanExecute());
  EXPECT_FALSE(query->GetProcessor() || query->GetParams() || query->GetFallbackQuery());

  auto processor = MakeCom<TInsertSQLQueryProcessor>(manager_);
  query->SetProcessor(processor);
  query->SetParams(MakeCom<TParamValues>());
  // Setting a processor drops the prepared bag only when the processor is a different one. A text
  // left over from another processor would be of the wrong kind, since a bag that already holds a
  // text is run as it is.
  query->SetProcessor(processor);
  EXPECT_TRUE(query->GetParams()) << "the same processor keeps what it prepared";
  query->SetProcessor(MakeCom<TInsertSQLQueryProcessor>(manager_));
  EXPECT_FALSE(query->GetParams()) << "another processor prepares its own";

  EXPECT_THROW(TInsertSQLQueryProcessor(nullptr), EIllegalArgumentException);
  ComPtr<IList> points = query->EnumConnectionPoints();
  // Both events a handler can connect to are listed, and the one fired after the run is second.
  ASSERT_EQ(points->Size(), 2);
  EXPECT_EQ(points->Get(1).As<IParamValues>()->Get_AsString("Name"), "ПослеВыполненияЗапроса");
}

TEST_F(UpdateQueries, CanExecuteAsksHandlersOnlyWhenChecking) {
  auto query = MakeCom<TUpdateQuery>();
  int calls = 0;
  RecBuf seen = kNoBuffer;
  // The handler gets the new buffer as a number under "Данные" and refuses the run by setting
  // "МожноВыполнять" to false.
  query->ConnectController(kCanExecuteQueryEvent, MakeController([&](IParamValues* params) {
                             ++calls;
                             seen = static_cast<RecBuf>(params->Get_Value("Данные").AsInt64());
                             params->Set_AsBoolean("МожноВыполнять", false);
                           }));
  // The values 7 and 8 are no real buffers. They are passed along and compared but never read as
  // records. The handler would refuse, yet the answer is true because checking is off by default.
  EXPECT_TRUE(query->CanExecute(7, 8));
  EXPECT_EQ(calls, 0);
  query->SetCheckCanExecute(true);
  EXPECT_FALSE(query->CanExecute(7, 8));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seen, 7u);
}

TEST_F(UpdateQueries, StatementTextsAreWrittenLineByLine) {
  auto insert = MakeCom<TInsertRecordQuery>("T");
  insert->GetFields()->Put("A", Param("Text"));
  insert->GetFields()->Put("B", MakeCom<TConstantQueryValue>("0"));
  insert->SetProcessor(MakeCom<TInsertSQLQueryProcessor>(manager_));
  Prepare(insert.Get());
  // A constant is written into the text as it stands, while a parameter leaves a question mark. Of
  // the two fields only A needs binding, hence the single entry in SQLParams.
  EXPECT_EQ(SqlOf(insert.Get()), "insert into T(\r\n    A,\r\n    B\r\n) values (\r\n    ?,\r\n    0\r\n)");
  EXPECT_EQ(insert->GetParams()->Get_AsItf("SQLParams").As<IList>()->Size(), 1);

  auto empty = MakeCom<TInsertRecordQuery>("T");
  auto emptyProcessor = MakeCom<TInsertSQLQueryProcessor>(manager_);
  // The query is an argument, so a processor can prepare one it was never set on. This one is used
  // again below for the names that are refused.
  emptyProcessor->PrepareSQL(empty.Get());
  EXPECT_EQ(SqlOf(empty.Get()), "insert into T(\r\n\r\n) values (\r\n\r\n)");
  EXPECT_FALSE(empty->GetParams()->HasValue("SQLParams")) << "no list without parameters";

  auto modify = ModifyNotes();
  Prepare(modify.Get());
  // The column of the condition comes out quoted, the columns of the set list do not.
  EXPECT_EQ(SqlOf(modify.Get()), "update Notes set\r\n    Text = ?,\r\n    Amount = ?\r\nwhere\r\n    \"ID\" = ?");

  auto remove = MakeCom<TDeleteRecordQuery>("Notes");
  remove->SetCondition(IdEquals(Param("ID")));
  auto deleteProcessor = MakeCom<TDeleteSQLQueryProcessor>(manager_);
  deleteProcessor->PrepareSQL(remove.Get());
  EXPECT_EQ(SqlOf(remove.Get()), "delete from Notes where \"ID\" = ?");

  // Drops the delete text, so that what is checked next can only come from the exists processor.
  // All three processors need just a table and a condition, which is why one delete query serves
  // them in turn.
  remove->SetParams({});
  auto exists = MakeCom<TExistSQLQueryProcessor>(manager_);
  exists->PrepareSQL(remove.Get());
  EXPECT_EQ(SqlOf(remove.Get()),
            "select Count(*) cnt from Single where exists (select ID from Notes where \"ID\" = ?)");
  remove->SetParams({});
  auto count = MakeCom<TCountRecordsQueryProcessor>(manager_);
  count->PrepareSQL(remove.Get());
  EXPECT_EQ(SqlOf(remove.Get()), "select Count(*) cnt from Notes where \"ID\" = ?");

  // Names of tables and columns are written into the text and cannot be bound like values, so a
  // name that carries more than an identifier must raise before any text is run.
  auto hostile = MakeCom<TInsertRecordQuery>("T; drop table Notes");
  EXPECT_THROW(emptyProcessor->PrepareSQL(hostile.Get()), EIllegalArgumentException);
  auto hostileColumn = MakeCom<TInsertRecordQuery>("T");
  hostileColumn->GetFields()->Put("A) values (1); --", Param("Text"));
  EXPECT_THROW(emptyProcessor->PrepareSQL(hostileColumn.Get()), EIllegalArgumentException);

  // The plain query has neither a table nor a condition to build a delete from.
  auto wrongKind = MakeCom<TUpdateQuery>();
  EXPECT_THROW(deleteProcessor->PrepareSQL(wrongKind.Get()), EIllegalArgumentException);
}

// A name may have 30 characters. A longer one is cut to make room for an underscore and the
// counter, which keeps names with the same beginning apart within a statement. The counter moves
// only when a name is really shortened.
TEST_F(UpdateQueries, ShortensLongParameterNamesPerStatement) {
  const std::string name31(31, 'N');
  int counter = 0;
  EXPECT_EQ(ShortenParamName(std::string(30, 'N'), counter), std::string(30, 'N'));
  EXPECT_EQ(counter, 0);
  EXPECT_EQ(ShortenParamName(name31, counter), std::string(28, 'N') + "_1");
  EXPECT_EQ(ShortenParamName(name31, counter), std::string(28, 'N') + "_2");
  // The next number has two digits, so one more letter gives way: 27 letters and "_10" are again
  // 30 characters.
  counter = 9;
  EXPECT_EQ(ShortenParamName(name31, counter), std::string(27, 'N') + "_10");
  // Characters, not bytes: a Cyrillic name of 31 letters.
  std::string cyrillic;
  for (int i = 0; i < 31; ++i) cyrillic += "Ж";
  counter = 0;
  std::string shortened = ShortenParamName(cyrillic, counter);
  EXPECT_EQ(shortened.substr(shortened.size() - 2), "_1");
  // Each Cyrillic letter takes two bytes in UTF-8: 28 letters make 56 bytes, and "_1" adds two.
  // Cutting by bytes could split a letter.
  EXPECT_EQ(shortened.size(), 28 * 2 + 2u);
  // 30 letters of two bytes each are within the limit.
  cyrillic.erase(0, 2);
  // Two bytes are one letter, so 30 letters remain. They take 60 bytes, and a limit counted in
  // bytes would wrongly shorten them.
  counter = 0;
  EXPECT_EQ(ShortenParamName(cyrillic, counter), cyrillic);
  EXPECT_EQ(counter, 0);
}

TEST_F(UpdateQueries, MergeKeepsDescendingOrderAndArrivalOrderOfEquals) {
  std::vector<std::string> log;
  auto source = MakeCom<TArrayList>();
  // The two queries of order 1000 are kept apart by their names. They arrive with 1197 between
  // them and must leave as a before b, which an unstable sort would not guarantee.
  source->Add(Scripted("500", 500, true, faStop, log));
  source->Add(Scripted("1000a", 1000, true, faStop, log));
  source->Add(Scripted("1197", 1197, true, faStop, log));
  source->Add(Scripted("1000b", 1000, true, faStop, log));
  source->Add(Scripted("0", 0, true, faStop, log));
  auto target = MakeCom<TArrayList>();
  MergeUpdateQueriesByOrder(source.Get(), *target);
  EXPECT_EQ(Descriptions(*target), "1197,1000a,1000b,500,0");

  auto stranger = MakeCom<TArrayList>();
  // A list element that is no update query raises instead of being passed over.
  stranger->Add(MakeCom<TParamValues>());
  EXPECT_THROW(MergeUpdateQueriesByOrder(stranger.Get(), *target), EIllegalArgumentException);

  auto container = MakeCom<TParamValues>();
  container->Set_AsItf("Основной", Scripted("main", 1000, true, faStop, log));
  // Here the rule is the opposite: collecting from a bag passes over texts and null objects, so
  // one query of three entries is left.
  container->Set_AsString("Текст", "не запрос");
  container->Set_AsItf("Пусто", nullptr);
  EXPECT_EQ(CollectUpdateQueries(container.Get())->Size(), 1);
}

// Each row: the failing query's action (and its fallback), what the batch returns or raises,
// and which queries ran.
TEST_F(UpdateQueries, FailActionsDecideHowTheBatchGoesOn) {
  // Ignore goes on and leaves the result true. Stop and the unknown action 17 end the batch with
  // false, and so does a fallback action without a fallback query. A fallback that succeeds heals
  // the failure, and one that fails applies its own action, here stop. Rollback and raise end in
  // an exception.
  struct Case {
    uint8_t action;
    int fallback;  // 0 none, 1 succeeding, 2 failing with stop
    const char* outcome;
    const char* ran;
  } cases[] = {
      {faIgnore, 0, "true", "first,failing,last"},
      {faStop, 0, "false", "first,failing"},
      {17, 0, "false", "first,failing"},
      {faFallback, 0, "false", "first,failing"},
      {faFallback, 1, "true", "first,failing,fallback,last"},
      {faFallback, 2, "false", "first,failing,fallback"},
      {faRollback, 0, "uQueryObjectsStd.ProcessUpdates: Откат операций обновления не поддерживается",
       "first,failing"},
      {faRaise, 0,
       "Выполнение запроса на изменение данных завершилось неудачей: измененные данные не сохранены или "
       "сохранены не полностью.",
       "first,failing"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> log;
    auto queries = MakeCom<TArrayList>();
    queries->Add(Scripted("first", 0, true, faStop, log));
    ComPtr<IUpdateQuery> failing = Scripted("failing", 0, false, c.action, log);
    if (c.fallback) failing->SetFallbackQuery(Scripted("fallback", 0, c.fallback == 1, faStop, log));
    queries->Add(failing);
    queries->Add(Scripted("last", 0, true, faStop, log));
    std::string outcome;
    try {
      // The result and the message of an exception share one column of the table. The scripted
      // processors ignore the buffers, so 1 is only a filler.
      outcome = ProcessUpdates(*queries, 1, 1) ? "true" : "false";
    } catch (const EBaseException& e) {
      outcome = e.what();
    }
    std::string ran;
    for (const std::string& name : log) ran += (ran.empty() ? "" : ",") + name;
    EXPECT_EQ(outcome, c.outcome) << int(c.action) << "/" << c.fallback;
    EXPECT_EQ(ran, c.ran) << int(c.action) << "/" << c.fallback;
  }
}

TEST_F(UpdateQueries, QueryThatMayNotRunIsSkippedWithoutChangingTheResult) {
  std::vector<std::string> log;
  auto queries = MakeCom<TArrayList>();
  // Made to fail with stop on purpose: had it run, the batch would return false and "last" would
  // be missing from the log.
  ComPtr<IUpdateQuery> vetoed = Scripted("vetoed", 0, false, faStop, log);
  // Without this flag the handler connected below would not be asked and the query would run.
  vetoed->SetCheckCanExecute(true);
  vetoed.As<IEventedObject>()->ConnectController(
      kCanExecuteQueryEvent,
      MakeController([](IParamValues* params) { params->Set_AsBoolean("МожноВыполнять", false); }));
  queries->Add(vetoed);
  queries->Add(Scripted("last", 0, true, faStop, log));
  EXPECT_TRUE(ProcessUpdates(*queries, 1, 1));
  EXPECT_EQ(log, std::vector<std::string>{"last"});
}

TEST_F(UpdateQueries, ParameterKindsReadTheRecordBuffer) {
  // The amount is left null, which is where the plain and the nullable parameter differ: the first
  // binds a null, the second binds 0 and reports that it is not null.
  const RecBuf record = AddRecord(5, "пять", -1);
  auto plain = MakeCom<TSectorQueryParam>(set_, "Amount", false);
  auto nullable = MakeCom<TNullableSectorQueryParam>(set_, "Amount", false);
  EXPECT_TRUE(plain->GetParamData(record).IsNull());
  EXPECT_TRUE(plain->IsNull(record));
  EXPECT_EQ(nullable->GetParamData(record).AsInt64(), 0);
  EXPECT_FALSE(nullable->IsNull(record));
  EXPECT_EQ(plain->ToString(), "?");
  EXPECT_EQ(MakeCom<TConstantQueryValue>("NULL")->ToString(), "NULL");
  EXPECT_EQ(MakeCom<TSectorQueryParam>(set_, "Text", false)->AsString(record), "пять");

  // With true as the last argument the parameter reads a blob field and binds it as a string. With
  // false, as two lines below, it reads a string field and binds it as a blob.
  auto fromBlob = MakeCom<TBlobStringSectorQueryParam>(set_, "Body", false, true);
  EXPECT_EQ(fromBlob->GetDataType(), FieldType::String);
  EXPECT_TRUE(fromBlob->GetParamData(record).IsNull()) << "an empty text binds a null";
  EXPECT_EQ(MakeCom<TBlobStringSectorQueryParam>(set_, "Text", false, false)->GetDataType(), FieldType::Blob);
  EXPECT_TRUE(MakeCom<TBlobSectorQueryParam>(set_, "Body", false)->GetParamData(record).IsNull());

  // Gives the message of what was raised, or an empty text if nothing was, so a constructor that
  // wrongly accepts a field fails the comparison.
  auto messageOf = [](auto make) {
    try {
      make();
    } catch (const EBaseException& e) {
      return std::string(e.what());
    }
    return std::string();
  };
  // The kind of the field is checked when the parameter is made, so a wrong mapping shows before
  // any statement runs.
  EXPECT_EQ(messageOf([&] { MakeCom<TBlobSectorQueryParam>(set_, "Text", false); }),
            "TBlobSectorQueryParam.Create: указанное поле \"Text\" не является блоб-полем");
  EXPECT_EQ(messageOf([&] { MakeCom<TBlobStringSectorQueryParam>(set_, "Text", false, true); }),
            "TBlobStringSectorQueryParam.Create: указанное поле \"Text\" не является BLOB-полем");
  EXPECT_EQ(messageOf([&] { MakeCom<TBlobStringSectorQueryParam>(set_, "Amount", false, false); }),
            "TBlobStringSectorQueryParam.Create: указанное поле \"Amount\" не является строковым полем");
  EXPECT_ANY_THROW(MakeCom<TSectorQueryParam>(set_, "Нет", false));
}

TEST_F(UpdateQueries, StatementsWriteTheRecordsAndCheckTheRowsTheyChanged) {
  auto insert = MakeCom<TInsertRecordQuery>("Notes");
  for (const char* field : {"ID", "Text", "Amount"}) insert->GetFields()->Put(field, Param(field));
  insert->SetProcessor(MakeCom<TInsertSQLQueryProcessor>(manager_));
  insert->SetExpectedRowsAffected(1);
  // No run can report -5, so a handler that was never called would show in the check below.
  int64_t changed = -5;
  insert->ConnectController(kAfterExecuteQueryEvent, MakeController([&](IParamValues* params) {
                              changed = params->Get_Value("ИзмененоЗаписей").AsInt64();
                            }));
  EXPECT_TRUE(insert->GetProcessor()->ProcessQuery(insert.Get(), AddRecord(3, "три", 30), kNoBuffer));
  // The same query runs again with another record: the values are read from the buffer at each
  // run, and the null amount is bound as a null.
  EXPECT_TRUE(insert->GetProcessor()->ProcessQuery(insert.Get(), AddRecord(4, "четыре", -1), kNoBuffer));
  EXPECT_EQ(changed, 1);

  auto modify = ModifyNotes();
  modify->SetExpectedRowsAffected(1);
  EXPECT_TRUE(modify->GetProcessor()->ProcessQuery(modify.Get(), AddRecord(1, "первый", 11), kNoBuffer));
  // The set has a record 99 but the table does not. No row is changed where one was expected, and
  // that makes the run fail without an exception.
  EXPECT_FALSE(modify->GetProcessor()->ProcessQuery(modify.Get(), AddRecord(99, "нет", 0), kNoBuffer))
      << "a modify that reached no row fails";

  auto remove = MakeCom<TDeleteRecordQuery>("Notes");
  remove->SetCondition(IdEquals(MakeCom<TSectorQueryParam>(set_, "ID", true)));
  remove->SetProcessor(MakeCom<TDeleteSQLQueryProcessor>(manager_));
  // Only the old buffer is given. A parameter on new data would have nothing to read here.
  EXPECT_TRUE(remove->GetProcessor()->ProcessQuery(remove.Get(), kNoBuffer, AddRecord(2, "", 0)))
      << "a parameter on old data reads the old buffer";
  EXPECT_EQ(Committed(), "1=первый/11;3=три/30;4=четыре/-");

  // The delete query only carries the table and the condition. The exists processor runs a select,
  // so row 3 stays in place.
  auto exists = MakeCom<TDeleteRecordQuery>("Notes");
  exists->SetCondition(IdEquals(Param("ID")));
  exists->SetProcessor(MakeCom<TExistSQLQueryProcessor>(manager_));
  // Expecting 0 asks that no such row exists: ID 50 is free and passes, ID 3 was inserted above
  // and fails.
  exists->SetExpectedRowsAffected(0);
  EXPECT_TRUE(exists->GetProcessor()->ProcessQuery(exists.Get(), AddRecord(50, "", 0), kNoBuffer));
  EXPECT_FALSE(exists->GetProcessor()->ProcessQuery(exists.Get(), AddRecord(3, "", 0), kNoBuffer));
  // Without an expected count a row that is found still answers false.
  exists->SetExpectedRowsAffected(-1);
  EXPECT_FALSE(exists->GetProcessor()->ProcessQuery(exists.Get(), AddRecord(3, "", 0), kNoBuffer));
}

TEST_F(UpdateQueries, EmptyPreparedTextRunsNothing) {
  // The fixture creates no table of this name, so a statement that did reach the database would
  // raise.
  auto query = MakeCom<TInsertRecordQuery>("НетТакой");
  query->SetProcessor(MakeCom<TInsertSQLQueryProcessor>(manager_));
  auto bag = MakeCom<TParamValues>();
  bag->Set_AsString("SQLText", "");
  // A bag that already holds SQLText counts as prepared, so no insert is written in its place.
  // With nothing to run, the query succeeds and the event after the run stays silent.
  query->SetParams(bag);
  bool fired = false;
  query->ConnectController(kAfterExecuteQueryEvent, MakeController([&](IParamValues*) { fired = true; }));
  EXPECT_TRUE(query->GetProcessor()->ProcessQuery(query.Get(), kNoBuffer, kNoBuffer));
  EXPECT_FALSE(fired);
}

TEST_F(UpdateQueries, LiteralValuesOfAConditionAreBoundToo) {
  auto modify = MakeCom<TModifyRecordQuery>("Notes");
  modify->GetFields()->Put("Text", MakeCom<TConstantQueryValue>("'x'"));
  // The number 2 is handed over as a plain value, not as a parameter on a field. It travels with
  // the condition, which is why the run below needs no buffer. The constant for Text carries its
  // own SQL quotes because it is written into the text unchanged.
  modify->SetCondition(conditions_->CreateCondition(coEqual, {Variant(conditions_->CreateFieldOperand("ID")), Variant(2)}));
  modify->SetProcessor(MakeCom<TModifySQLQueryProcessor>(manager_));
  EXPECT_TRUE(modify->GetProcessor()->ProcessQuery(modify.Get(), kNoBuffer, kNoBuffer));
  EXPECT_EQ(Committed(), "1=один/10;2=x/20");
}

}  // namespace

namespace {
// Remembers every select it runs, with the number of values bound to it.
class TRecordingQueryManager : public TQueryManager {
 public:
  using TQueryManager::TQueryManager;
  void FetchInto(const std::string& sql, const std::vector<Variant>& params, TStaticSet& target) override {
    // The number of bound values is added to the text, so a test can tell an ID that is bound from
    // one written into the statement.
    selects.push_back(sql + " [" + std::to_string(params.size()) + "]");
    TQueryManager::FetchInto(sql, params, target);
  }
  std::vector<std::string> selects;
};
}  // namespace

TEST_F(UpdateQueries, SystemFieldsAreReadBackForTheSavedRowByItsID) {
  auto recording = MakeCom<TRecordingQueryManager>(db_.Settings());
  auto query = MakeCom<TTableRecordUpdateQuery>("Notes");
  query->SetProcessor(MakeCom<TUpdateAfterModifyProcessor>(recording, set_));
  // The bag is filled by hand here. IDStore says which sector of the record holds the ID to search
  // by, and FieldMap gives for each column to read the sector its value is copied into.
  auto bag = MakeCom<TParamValues>();
  bag->Set_AsInteger("IDStore", set_.SectorByName("ID").Index());
  auto fieldMap = MakeCom<TParamValues>();
  fieldMap->Set_AsInteger("Text", set_.SectorByName("Text").Index());
  fieldMap->Set_AsInteger("Amount", set_.SectorByName("Amount").Index());
  bag->Set_AsItf("FieldMap", fieldMap);
  query->SetParams(bag);

  // The values in memory differ from the table's "два" and 20 on purpose, so a copy that did not
  // happen would be noticed.
  RecBuf saved = AddRecord(2, "в памяти", 0);
  RecBuf unsaved = AddRecord(7, "нет в базе", 5);
  EXPECT_TRUE(query->GetProcessor()->ProcessQuery(query.Get(), saved, kNoBuffer));
  EXPECT_TRUE(query->GetProcessor()->ProcessQuery(query.Get(), unsaved, kNoBuffer)) << "no row: nothing copied";
  // One statement with the ID bound: the query manager prepares it once for every row of a save.
  EXPECT_THAT(recording->selects, ::testing::ElementsAre("select Text,Amount from Notes where ID = ? [1]",
                                                         "select Text,Amount from Notes where ID = ? [1]"));
  // The record added last is the one for ID 7, so the set has to be moved back to the saved one
  // before its fields are read.
  set_.Locate("ID", Variant(2));
  EXPECT_EQ(set_.FieldByName("Text").AsString(), "два");
  EXPECT_EQ(set_.FieldByName("Amount").AsInteger(), 20);
  set_.Locate("ID", Variant(7));
  EXPECT_EQ(set_.FieldByName("Text").AsString(), "нет в базе");
}

namespace {
// Counts how often the row count of the last statement is asked (a round trip on a server).
class TCountingQueryManager : public TQueryManager {
 public:
  using TQueryManager::TQueryManager;
  // Counts the question and still passes it on, so the check and the event work with the true
  // number.
  int64_t RowsAffected() override {
    ++asks;
    return TQueryManager::RowsAffected();
  }
  int asks = 0;
};
}  // namespace

TEST_F(UpdateQueries, ARunAsksTheRowCountOnceForTheCheckAndTheEvent) {
  auto counting = MakeCom<TCountingQueryManager>(db_.Settings());
  auto modify = ModifyNotes();
  // Replaces the processor ModifyNotes set, since only statements run through this manager are
  // counted.
  modify->SetProcessor(MakeCom<TModifySQLQueryProcessor>(counting));
  modify->SetExpectedRowsAffected(1);
  std::vector<int64_t> reported;
  modify->ConnectController(kAfterExecuteQueryEvent, MakeController([&](IParamValues* params) {
                              reported.push_back(params->Get_Value("ИзмененоЗаписей").AsInt64());
                            }));
  // A row reached, then none: the second run's check and event must not take the first run's count.
  EXPECT_TRUE(modify->GetProcessor()->ProcessQuery(modify.Get(), AddRecord(1, "первый", 11), kNoBuffer));
  EXPECT_FALSE(modify->GetProcessor()->ProcessQuery(modify.Get(), AddRecord(99, "нет", 0), kNoBuffer));
  EXPECT_THAT(reported, ::testing::ElementsAre(1, 0));
  // One question for each of the two runs, although each run needs the number twice. Asking
  // separately for the check and the event would give four.
  EXPECT_EQ(counting->asks, 2);
}

TEST_F(UpdateQueries, AChangeMeantForOneRowThatReachesMoreChangesThemAllAndFails) {
  auto modify = MakeCom<TModifyRecordQuery>("Notes");
  modify->GetFields()->Put("Text", MakeCom<TConstantQueryValue>("'все'"));
  // Both rows of the fixture have an ID above 0, so the statement changes two where one is
  // expected.
  modify->SetCondition(conditions_->CreateCondition(coGreater, {Variant(conditions_->CreateFieldOperand("ID")), Variant(0)}));
  modify->SetProcessor(MakeCom<TModifySQLQueryProcessor>(manager_));
  modify->SetExpectedRowsAffected(1);
  int64_t reported = -5;
  modify->ConnectController(kAfterExecuteQueryEvent, MakeController([&](IParamValues* params) {
                              reported = params->Get_Value("ИзмененоЗаписей").AsInt64();
                            }));
  EXPECT_FALSE(modify->GetProcessor()->ProcessQuery(modify.Get(), kNoBuffer, kNoBuffer));
  // The event is fired for a failed run too and reports the rows really changed, not the expected
  // number.
  EXPECT_EQ(reported, 2);
  EXPECT_EQ(Committed(), "1=все/10;2=все/20") << "the statement as written did its work; the caller undoes the batch";
}
