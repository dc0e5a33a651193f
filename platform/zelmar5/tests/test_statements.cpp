// Statement scripts of datasets: sections, names bound as values, macros, and what a set asks of
// its query manager when it opens, fetches and writes its changes (a recording query manager
// stands in for the database here; the real one is tested with a database in test_querymanager).

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "platform/com/uComObject.h"
#include "platform/zelmar5/uDataSetStatements.h"
#include "platform/zelmar5/uStaticSet.h"
#include "platform/zelmar5/tests/uQueryManagerDouble.h"

using namespace mv;

namespace {

// Answers selects from a table of results by statement text and records every statement run.
class RecordingQueryManager : public mv::testing::TQueryManagerDouble {
 public:
  // Fields are name and type pairs, and each row lists its values in the same order, since
  // FetchInto pairs the two by position. A row shorter than fields leaves the remaining cells
  // unset; a longer one would index past the end of fields.
  struct Result {
    std::vector<std::pair<std::string, FieldType>> fields;
    std::vector<std::vector<Variant>> rows;
  };
  std::map<std::string, Result> results;
  std::vector<std::string> log;  // statements with their values, brackets
  std::string failOn;           // a statement that fails
  int64_t rowsAffected = 1;     // what every statement reaches

  // The select is logged first and then looked up with at, so a bound text without an entry in
  // results throws std::out_of_range. A target without fields takes them from the result, texts
  // with a size of 50; a target that has fields keeps them and must then know every name the rows
  // carry.
  void FetchInto(const std::string& sql, const std::vector<Variant>& params, TStaticSet& target) override {
    Record(sql, params);
    const Result& r = results.at(sql);
    if (target.FieldCount() == 0)
      for (const auto& [name, type] : r.fields) target.AddField(name, type, type == FieldType::String ? 50 : 0);
    if (!target.Active()) target.Open();
    for (const auto& row : r.rows) {
      // Rows go straight into the relation instead of through Append and Post, so that what is
      // read does not count as a pending change.
      const RecBuf b = target.Relation().AppendRecord();
      for (size_t i = 0; i < row.size(); ++i) target.SectorByName(r.fields[i].first).SetVariant(b, row[i]);
    }
  }
  // Logged before it fails, so the failing statement shows up in the log too. failOn may be any
  // part of the text; the empty case is tested apart because find matches an empty string
  // everywhere.
  void Execute(const std::string& sql, const std::vector<Variant>& params) override {
    Record(sql, params);
    if (!failOn.empty() && sql.find(failOn) != std::string::npos) throw EBaseException("Test", "отказ базы", "Execute");
  }
  int64_t RowsAffected() override { return rowsAffected; }
  bool BeginUpdates() override {
    log.push_back("begin");
    ++depth_;
    return true;
  }
  // The failed mark is cleared only when the outermost bracket closes, and kept is taken before
  // that, because the settlements and the caller both need the outcome. With two brackets open and
  // a failure marked, both ends log "end undone" and return false, and only the second one settles
  // what waits.
  bool EndUpdates() override {
    log.push_back(failed_ ? "end undone" : "end");
    --depth_;
    const bool kept = !failed_;
    if (depth_ == 0) {
      failed_ = false;
      SettleAll(kept);
    }
    return kept;
  }
  bool GetUpdateError() override { return failed_; }
  void SetUpdateError(bool failed) override { failed_ = failed; }
  // Inner brackets are never undone here: what waits settles with the outermost bracket.
  void WhenCommitted(std::function<void(bool)> settle) override {
    settlements_.push_back(std::move(settle));
    // Outside a bracket there is nothing to wait for, so the callback is settled at once as
    // committed.
    if (depth_ == 0) SettleAll(true);
  }

 private:
  // Writes lines such as "delete from Users where UserRef = ? | 2": the text, then each value
  // after a bar. An empty value and a null both appear as the word null, so the log cannot tell
  // them apart.
  void Record(const std::string& sql, const std::vector<Variant>& params) {
    std::string line = sql;
    for (const Variant& v : params) line += " | " + (v.IsNullOrEmpty() ? std::string("null") : v.AsString());
    log.push_back(line);
  }
  void SettleAll(bool committed) {
    // The list is moved out before the calls because a callback may itself call WhenCommitted,
    // which would push into the vector being walked. The clear makes sure the moved-from member is
    // empty.
    auto settling = std::move(settlements_);
    settlements_.clear();
    for (auto& settle : settling) settle(committed);
  }
  std::vector<std::function<void(bool)>> settlements_;
  int depth_ = 0;
  bool failed_ = false;
};

TEST(StatementScript, SectionsAndTheirStatements) {
  // The script mixes line ends, letter case in section names and sections that follow each other
  // without a break. A closing brace inside a quoted text or a comment does not end the statement,
  // and a section that is absent gives an empty list.
  const auto script = TStatementScript::Parse(
      "[PumpData]\r\n{select ID, DocumentData from SignDocRecords where FUID = ~FUID}\r\n"
      "[Insertdata]\r\n{Insert into T(A) Values(~A)}[ModifyData] {update T set Flag = ~Flag where ID = ~ID}"
      "{update T set B = 1 where C = '}' /* } */}\n[GroupData]{keys=UserRef}");
  EXPECT_EQ(script.Statements(StatementSection::PumpData),
            (std::vector<std::string>{"select ID, DocumentData from SignDocRecords where FUID = ~FUID"}));
  EXPECT_EQ(script.Statements(StatementSection::InsertData), (std::vector<std::string>{"Insert into T(A) Values(~A)"}));
  EXPECT_EQ(script.Statements(StatementSection::ModifyData),
            (std::vector<std::string>{"update T set Flag = ~Flag where ID = ~ID",
                                      "update T set B = 1 where C = '}' /* } */"}));
  EXPECT_EQ(script.Statements(StatementSection::GroupData), (std::vector<std::string>{"keys=UserRef"}));
  EXPECT_TRUE(script.Statements(StatementSection::DeleteData).empty());

  EXPECT_EQ(TStatementScript::Parse(" select * from Layers ").Statements(StatementSection::PumpData),
            (std::vector<std::string>{"select * from Layers"}))
      << "a text without sections is one read";
  // In turn: a section name without its closing bracket, an unknown section, a statement without
  // its closing brace, a statement without braces, and an open quote that swallows the closing
  // brace.
  for (const char* wrong : {"[PumpData {select 1 from Single}", "[Pump] {select 1 from Single}",
                            "[PumpData] {select 1 from Single", "[PumpData] select 1", "[PumpData] {select 'a}"}) {
    SCOPED_TRACE(wrong);
    EXPECT_THROW(TStatementScript::Parse(wrong), EStatementError);
  }
}

TEST(StatementScript, NamesBecomeBoundValuesAndMacrosFragments) {
  TStaticSet set;
  set.AddField("ID", FieldType::Integer);
  set.AddField("Name", FieldType::String, 50);
  set.Open();
  set.Append();
  set.FieldByName("ID").SetAsInteger(7);
  set.FieldByName("Name").SetAsString("O'Neil");
  set.Post();
  // Names with a tilde, and @ names that match a field, read their value from this buffer; cases
  // given kNoBuffer have no row and find their names among the parameters and macros.
  const RecBuf row = set.RecordBuffers().at(0);
  // A quote and SQL inside the value show that parameters are bound and not spliced in: the
  // statement gets a ? and this text travels separately in params.
  set.SetParam("pAlias", "x' or 1=1 --");
  set.SetParam("pID", "42");
  set.SetMacro("pTableName", "Layers");
  set.SetMacro("pDistinct", " distinct");
  // The macro's text goes into the statement and its two values into params, in the order of the
  // question marks. The second value is itself a question mark, which must not be counted as a
  // placeholder.
  set.SetMacro("pFilter", "where (ID > ?) and (Name <> ?)", {Variant(1), Variant("?")});
  struct Case {
    const char* sql;
    RecBuf row;
    const char* bound;
    std::vector<std::string> values;
  };
  // A quoted '@pAlias' loses its quotes when the literal is nothing but a known name. Left as
  // written are a quoted name that is unknown, a name in double quotes, a literal with other text
  // before the name, names in comments, and a tilde followed by an equals sign.
  const Case cases[] = {
      {"select * from Layers where Alias = @pAlias", kNoBuffer, "select * from Layers where Alias = ?",
       {"x' or 1=1 --"}},
      {"select * from Layers where upper(Alias) = upper('@pAlias')", kNoBuffer,
       "select * from Layers where upper(Alias) = upper(?)", {"x' or 1=1 --"}},
      {"select * from Layers where ID in (@pID)", kNoBuffer, "select * from Layers where ID in (?)", {"42"}},
      {"select@pDistinct ID from @pTableName @pFilter", kNoBuffer,
       "select distinct ID from Layers where (ID > ?) and (Name <> ?)", {"1", "?"}},
      {"update T set Name = ~Name where ID = @ID and Other = @pID", row,
       "update T set Name = ? where ID = ? and Other = ?", {"O'Neil", "7", "42"}},
      {"select '@Nobody', \"@ID\", 'a@pID' /* @ID */ -- @pID\nfrom T where A ~= 1", row,
       "select '@Nobody', \"@ID\", 'a@pID' /* @ID */ -- @pID\nfrom T where A ~= 1", {}},
      // A minus or a slash alone starts no comment.
      {"select A - @ID, B / @pID, C -@ID from T where D = 1 -- @pID", row,
       "select A - ?, B / ?, C -? from T where D = 1 -- @pID", {"7", "42", "7"}},
      {"select A-@ID/2 from T-", row, "select A-?/2 from T-", {"7"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    const TBoundStatement b = BindStatement(set, c.sql, c.row);
    EXPECT_EQ(b.sql, c.bound);
    std::vector<std::string> values;
    for (const Variant& v : b.params) values.push_back(v.AsString());
    EXPECT_EQ(values, c.values);
  }
  EXPECT_THROW(BindStatement(set, "select * from T where A = @pMissing"), EStatementError);
  EXPECT_THROW(BindStatement(set, "select * from T where A = ?"), EStatementError) << "values go by name only";
  // Two question marks with a single value do not match, so the macro is refused; the lookup after
  // it uses another letter case and still finds the filter with its two values.
  EXPECT_THROW(set.SetMacro("pFilter", "where A = ? and B = ?", {Variant(1)}), EStatementError);
  EXPECT_EQ(set.FindMacro("PFILTER")->values.size(), 2u) << "a refused macro leaves the old one";
  set.ClearParams();
  EXPECT_THROW(BindStatement(set, "select * from @pTableName where ID = @pID"), EStatementError);
}

class SetStatements : public ::testing::Test {
 protected:
  void SetUp() override {
    set.SetQueryManager(manager);
    // Results are keyed by the text after binding, which is why the second select has a ? where
    // the scripts write @MasterID. Its rows name user 2 twice and user 3, who is not among the
    // users of the first select.
    manager->results["select UserRef, Name, 0 as Rights from Users"] = {
        {{"UserRef", FieldType::Integer}, {"Name", FieldType::String}, {"Rights", FieldType::Integer}},
        {{1, "Иванов", 0}, {2, "Петров", 0}}};
    manager->results["select UserRef, 1 as Rights from UsersInGroups where ObjRef = ?"] = {
        {{"UserRef", FieldType::Integer}, {"Rights", FieldType::Integer}}, {{2, 1}, {2, 1}, {3, 1}}};
  }
  ComPtr<RecordingQueryManager> manager = MakeCom<RecordingQueryManager>();
  TStaticSet set;
};

TEST_F(SetStatements, FurtherReadsJoinTheFirstByTheirGroupingOrAreAppended) {
  // The second read is merged by UserRef: user 2 is matched and gets max(0, 1) = 1, user 1 has no
  // match and keeps 0, and user 3 matches nobody, so insert=false keeps that row out.
  set.SetSQL(
      "[PumpData]{select UserRef, Name, 0 as Rights from Users}"
      "{select UserRef, 1 as Rights from UsersInGroups where ObjRef = @MasterID}"
      "[GroupData]{insert=false;default=false;keys=UserRef;Rights=max(Rights)}");
  set.SetParam("MasterID", "14");
  set.Open();
  std::vector<std::string> rows;
  for (set.First(); !set.Eof(); set.Next())
    rows.push_back(set.FieldByName("Name").AsString() + " " + set.FieldByName("Rights").AsString());
  EXPECT_EQ(rows, (std::vector<std::string>{"Иванов 0", "Петров 1"}));
  EXPECT_FALSE(set.UpdatesPending()) << "what was read is no change";
  EXPECT_EQ(manager->log.back(), "select UserRef, 1 as Rights from UsersInGroups where ObjRef = ? | 14");

  set.SetSQL("[PumpData]{select UserRef, Name, 0 as Rights from Users}"
             "{select UserRef, 1 as Rights from UsersInGroups where ObjRef = @MasterID}");
  set.Reopen();
  // Two users and three membership rows make 5; FetchData then runs both reads again on top of
  // them, which gives 10.
  EXPECT_EQ(set.RecordCount(), 5) << "without a grouping the further rows are appended";
  set.FetchData();
  EXPECT_EQ(set.RecordCount(), 10) << "fetching adds to the rows there are";
  EXPECT_FALSE(set.UpdatesPending());
}

TEST_F(SetStatements, WithoutAQueryManagerASetOpensEmpty) {
  set.SetSQL("[PumpData]{select UserRef, Name, 0 as Rights from Users}");
  // No read will supply the fields here, so the set needs one of its own before it opens.
  set.AddField("UserRef", FieldType::Integer);
  set.SetQueryManager(nullptr);
  set.Open();
  EXPECT_TRUE(set.IsEmpty());
  EXPECT_TRUE(manager->log.empty());
}

TEST_F(SetStatements, ChangesAreWrittenInTheirOrderInOneBracket) {
  set.SetSQL(
      "[PumpData]{select UserRef, Name, 0 as Rights from Users}"
      "[InsertData]{insert into Users (UserRef, Name) values (@UserRef, ~Name)}"
      "[ModifyData]{update Users set Name = ~Name where UserRef = @UserRef}"
      "[DeleteData]{delete from Users where UserRef = @UserRef}");
  set.Open();
  // Drops the select logged by Open, so that only the writes are compared below.
  manager->log.clear();
  set.Locate("UserRef", Variant(2));
  set.Delete();
  set.First();
  set.Edit();
  set.FieldByName("Name").SetAsString("Сидоров");
  set.Post();
  set.Append();
  set.FieldByName("UserRef").SetAsInteger(3);
  set.FieldByName("Name").SetAsString("Новиков");
  set.Post();
  // Statements come out in the order the records were changed, delete 2, modify 1, insert 3, and
  // not grouped by kind. Their values follow the names within each text, so the update lists Name
  // before UserRef.
  set.ApplyUpdates();
  EXPECT_EQ(manager->log, (std::vector<std::string>{"begin", "delete from Users where UserRef = ? | 2",
                                                    "update Users set Name = ? where UserRef = ? | Сидоров | 1",
                                                    "insert into Users (UserRef, Name) values (?, ?) | 3 | Новиков",
                                                    "end"}));
  EXPECT_FALSE(set.UpdatesPending());
}

TEST_F(SetStatements, AFailedWriteUndoesTheBatchAndKeepsTheChanges) {
  set.SetSQL(
      "[PumpData]{select UserRef, Name, 0 as Rights from Users}"
      "[ModifyData]{update Users set Name = ~Name where UserRef = @UserRef}{update Audit set Changed = 1}");
  set.Open();
  manager->log.clear();
  // The first ModifyData statement goes through and the second one throws, so the failure falls in
  // the middle of writing a single record.
  manager->failOn = "Audit";
  set.Edit();
  set.FieldByName("Name").SetAsString("Сидоров");
  set.Post();
  EXPECT_THROW(set.ApplyUpdates(), EBaseException);
  EXPECT_EQ(manager->log, (std::vector<std::string>{"begin", "update Users set Name = ? where UserRef = ? | Сидоров | 1",
                                                    "update Audit set Changed = 1", "end undone"}));
  // The record stays pending although its first statement ran, since nothing written in the undone
  // bracket was kept.
  EXPECT_TRUE(set.UpdatesPending());
  EXPECT_FALSE(manager->GetUpdateError()) << "the bracket was closed";
}

}  // namespace
