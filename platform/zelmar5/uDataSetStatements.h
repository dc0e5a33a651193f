#pragma once
// The statements of a dataset: a script of sections, each a name in brackets and one or more
// statements in braces, run in order through the set's query manager.
//
//   [PumpData]   {select ...} {select ...}   read when the set opens (Open, Reopen, FetchData)
//   [GroupData]  {keys=...}                  how the further [PumpData] results join the first
//   [InsertData] {insert ...}                written for inserted rows (ApplyUpdates)
//   [ModifyData] {update ...}                written for modified rows
//   [DeleteData] {delete ...}                written for deleted rows
//
// Section names are read in any letter case; "[PumpData]{...}" and "[PumpData] {...}" are the
// same. A script without any section is one [PumpData] statement. The first [PumpData] result
// fills the set; the n-th further one is merged in by the n-th [GroupData] option text
// (TStaticSet::GroupData), or appended when there is none.
//
// Names in statements. "@name" and "~name" (the same) stand for a value, which is always bound
// as a "?" parameter, never written into the text:
//   - for the statements of a changed row: the row's field of that name (a deleted row's values
//     as they were read);
//   - "@OLD_name": the row's value of field "name" as it was read (a modified or deleted row;
//     an inserted row has none), for a key the edit changed ("where ID = @OLD_ID"); a field
//     of its own called "OLD_name" comes first.
//   - otherwise, and for names the row has no field of: the set's parameter (SetParam, a text).
// A text literal that holds nothing but such a name ('@pAlias') is that value as well, when the
// name is known; any other literal is left alone. Names in comments, literals and quoted
// identifiers are not read. A name nothing gives a value for is an error, and so is a "?" of its
// own in a statement.
//
// Macros (SetMacro) are the exception by design: their text is pasted where "@name" stands, for
// the parts of a statement that cannot be parameters: table names, join lists, "distinct",
// whole conditions ("@pTableName", "@pJoins", "@pDistinct", "@pFilter", "where @pWhere"). A
// macro's text comes from the program (metadata, conditions it writes), never from outside
// input; a value inside it is a "?" whose value the macro carries (a condition written with
// bound values).

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/com/uVariant.h"
#include "platform/zelmar5/uRelation.h"

namespace mv {

class TStaticSet;
struct IQueryManager;

class EStatementError : public EBaseException {
 public:
  explicit EStatementError(const std::string& message, std::string methodName = {});
};

enum class StatementSection { PumpData, GroupData, InsertData, ModifyData, DeleteData };

class TStatementScript {
 public:
  // Raises EStatementError for a malformed script.
  static TStatementScript Parse(std::string_view text);
  const std::vector<std::string>& Statements(StatementSection section) const {
    return sections_[static_cast<size_t>(section)];
  }

 private:
  std::array<std::vector<std::string>, 5> sections_;
};

struct TStatementMacro {
  std::string text;
  std::vector<Variant> values;  // one for each "?" of the text, in order
};

// A statement as a query manager takes it: "?" for every value, and the values in order.
struct TBoundStatement {
  std::string sql;
  std::vector<Variant> params;
};

// How many "?" a statement text holds outside literals, quoted identifiers and comments.
int CountPlaceholders(std::string_view sql);

// The statement with its names replaced, for the set's parameters and macros and, when `row`
// is a buffer, the fields of that row, with their old values in `oldRow`.
TBoundStatement BindStatement(const TStaticSet& set, std::string_view sql, RecBuf row = kNoBuffer,
                              RecBuf oldRow = kNoBuffer);

// Appends the rows of the set's [PumpData] statements (the set's query manager runs them);
// nothing without a query manager or statements. The rows come in unchanged.
void RunPumpStatements(TStaticSet& set);
// The changes a set wrote inside an update bracket whose transaction has not committed yet, in
// the order written: the record, its generation and status, and a copy of its values as written
// (a scratch slot of the set's relation, freed when the transaction ends).
struct TWrittenChanges {
  struct Written {
    RecBuf record;
    uint32_t generation;
    UpdateStatus status;
    RecBuf values;
  };
  std::vector<Written> records;
  // Records as they were before a save wrote into them, by record: put back when the save's
  // transaction is undone (TStaticSet::KeepImages). Copies are scratch slots, kNoBuffer for old
  // values the record had none of.
  struct Image {
    uint32_t generation;
    UpdateStatus status;
    RecBuf values;
    RecBuf oldValues;
  };
  std::unordered_map<RecBuf, Image> images;
};

// Writes every pending change of the set through its statements, in the order of the change
// log, inside one update bracket of its query manager. Refused before anything is written: a
// change whose section has no statements, and a set whose earlier writes still wait for the
// commit of an enclosing bracket (they would be written twice). A modified or deleted row that
// none of its statements reached (the count the database gives is 0: another user deleted it,
// or its key was edited) fails the batch. On a failure the batch is undone and the set keeps
// its pending changes. The set accepts what it wrote once the transaction commits: at once
// without an enclosing bracket, else when the outermost one commits (IQueryManager::
// WhenCommitted); if that is undone the changes stay pending. A record changed after it was
// written stays pending against the values written (TStaticSet::SettleWrittenChanges).
void RunChangeStatements(TStaticSet& set);

// For writers of a set's changes through statements of their own, with the same rules:
// refuses (EStatementError, `methodName`) a set whose earlier writes still wait for the commit;
void CheckNoWritesAwaitingCommit(const TStaticSet& set, const char* methodName);
// writes the entries of `log` (the set's change log) by `write`, one call each, inside one update
// bracket of `manager`: a failure undoes the bracket and passes on (the set keeps its pending
// changes), a bracket the manager refuses raises "Изменения набора данных не сохранены: пакет
// изменений отменен", and the set accepts the entries once the transaction commits;
void WriteChangeLog(TStaticSet& set, IQueryManager& manager, const std::vector<TChangeLogEntry>& log,
                    const std::function<void(const TChangeLogEntry&)>& write);
// and, once `written` (entries of the set's change log) went into the database inside an open
// update bracket of `manager`, lets the set accept them when that transaction commits, or keep
// them pending when it is undone.
void AcceptWhenCommitted(TStaticSet& set, IQueryManager& manager, const std::vector<TChangeLogEntry>& written);
// For writers that put values into the records they save (what the database filled in, keys they
// computed) or change their statuses: called before that, inside the open update bracket of
// `manager`, it keeps `records` as they are now and puts them back (values, old values, status)
// when that transaction is undone, so that a failed save leaves the set as it was and the retry
// starts from there. A record already kept for a transaction not ended keeps its first image.
void RestoreWhenRolledBack(TStaticSet& set, IQueryManager& manager, const std::vector<RecBuf>& records);

}  // namespace mv
