/*
 * Runs SQL texts against a Firebird connection, either its own or the host's, and copies result
 * rows into column-based record sets. Every run goes through InTransaction, which joins the open
 * update bracket or wraps the work in a transaction of its own, and then through WithIntegerLists,
 * which handles array parameters before the statement itself is prepared and bound. Prepared
 * statements are cached by their exact text, and the last one run is remembered so that
 * LastRowsAffected can answer for it. Update brackets nest by depth; callbacks registered with
 * WhenCommitted wait in one list until the bracket they belong to is finally kept or undone.
 */
#include "platform/zelmar5/uQueryManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/belmaro/uLog.h"
#include "platform/belmaro/uText.h"
#include "platform/zelmar5/db/uFbIntegerLists.h"
#include "platform/zelmar5/db/uFbResultSet.h"

namespace mv {

namespace {

constexpr const char* kSender = "TQueryManager";
// Statements kept prepared; past this many the cache starts over (a program runs few texts
// over and over, so this is only ever reached by texts with values pasted in by a caller).
constexpr size_t kMaxPrepared = 256;
// Makes a change meant for one row answer whether it reached it (see ProcessOneRowChange).
constexpr const char* kReturningOne = "\r\nreturning 1";

// Chooses the field type a set gets when it is built from a result. Scale is negative for digits
// after the point: a Numeric of scale -2 becomes Currency, one of scale -6 becomes Float. Types
// without a match fall out of the switch to Variant.
FieldType FieldTypeOf(const FbColumn& c) {
  switch (c.type) {
    case FbColumnType::SmallInt:
    case FbColumnType::Integer: return FieldType::Integer;
    case FbColumnType::BigInt: return FieldType::LargeInt;
    case FbColumnType::Numeric: return c.scale >= -4 ? FieldType::Currency : FieldType::Float;
    case FbColumnType::Float:
    case FbColumnType::Double: return FieldType::Float;
    case FbColumnType::Char:
    case FbColumnType::VarChar: return FieldType::String;
    case FbColumnType::Date: return FieldType::Date;
    case FbColumnType::Time:
    case FbColumnType::Timestamp: return FieldType::DateTime;
    case FbColumnType::Boolean: return FieldType::Boolean;
    case FbColumnType::TextBlob: return FieldType::Memo;
    case FbColumnType::Blob: return FieldType::Blob;
    case FbColumnType::Null:
    case FbColumnType::Unsupported: break;
  }
  return FieldType::Variant;
}

// How one column of a result reaches one column of a set.
struct ColumnCopy {
  enum class How : uint8_t { Int32, Int64, Currency, Double, Date, DateTime, Bool, Text, Content, Variant };
  int from;
  Column* to;
  How how;
};

// The storage of the receiving column decides, not the type of the source, so a set with fields
// defined beforehand gets values converted to its own types. The source matters only for text
// storage: Char and VarChar are read through the scratch buffer, anything else through AsString.
ColumnCopy::How CopyFor(const FbColumn& from, const Column& to) {
  using How = ColumnCopy::How;
  switch (to.Kind()) {
    case StorageKind::Int32: return How::Int32;
    case StorageKind::Int64: return to.Type() == FieldType::Currency ? How::Currency : How::Int64;
    case StorageKind::Float64:
      if (to.Type() == FieldType::Date) return How::Date;
      return to.Type() == FieldType::DateTime ? How::DateTime : How::Double;
    case StorageKind::Bool: return How::Bool;
    case StorageKind::Text:
      return from.type == FbColumnType::Char || from.type == FbColumnType::VarChar ? How::Text : How::Content;
    case StorageKind::Var: break;
  }
  return How::Variant;
}

// Cases that write raw column data or text leave by break, because those writes need the
// SetNotNull at the end; Bool and Variant go through setters of the column and return directly.
// Add a new case on the right side of that split.
void CopyValue(const FbResultSet& rows, const ColumnCopy& c, RecBuf b, std::string& scratch) {
  if (rows.IsNull(c.from)) return;  // a new record's values are null already
  Column& to = *c.to;
  switch (c.how) {
    case ColumnCopy::How::Int32: to.MutableInt32Data()[b] = rows.AsInt32(c.from); break;
    case ColumnCopy::How::Int64: to.MutableInt64Data()[b] = rows.AsInt64(c.from); break;
    case ColumnCopy::How::Currency: to.MutableInt64Data()[b] = rows.AsCurrency(c.from); break;
    case ColumnCopy::How::Double: to.MutableFloatData()[b] = rows.AsDouble(c.from); break;
    // Drops the time of day, so that a Date column holds whole day numbers: 45000.75 is stored as
    // 45000.
    case ColumnCopy::How::Date: to.MutableFloatData()[b] = std::trunc(rows.AsDateTime(c.from)); break;
    case ColumnCopy::How::DateTime: to.MutableFloatData()[b] = rows.AsDateTime(c.from); break;
    case ColumnCopy::How::Bool: to.SetBool(b, rows.AsBool(c.from)); return;
    case ColumnCopy::How::Text: {
      const std::string_view text = rows.AsText(c.from, scratch);
      // A text within the column's size in bytes is within it in characters too.
      if (to.Size() > 0 && text.size() > static_cast<size_t>(to.Size())) to.SetString(b, text);
      else to.PutText(b, text);
      break;
    }
    case ColumnCopy::How::Content: to.PutText(b, rows.AsString(c.from)); break;
    case ColumnCopy::How::Variant: to.Set(b, rows.AsVariant(c.from)); return;
  }
  to.SetNotNull(b);
}

// Appends the rows of a result to a set, giving a set without fields the result's columns;
// answers how many. `expected` rows are made room for at once.
size_t FillSet(FbResultSet& rows, TStaticSet& target, size_t expected) {
  // Only a set without fields takes its shape from the result. Otherwise its own fields stay, and
  // result columns are matched to them by name below.
  if (target.FieldCount() == 0)
    for (const FbColumn& c : rows.Columns()) {
      const FieldType type = FieldTypeOf(c);
      target.AddField(c.name, type, type == FieldType::String ? static_cast<int>(c.size) : 0);
    }
  if (!target.Active()) target.Open();
  TRelation& rel = target.Relation();
  // Added to the present capacity, not to the row count. `expected` is only a hint: 0 on a
  // statement's first run, and a wrong guess does not change which rows arrive.
  rel.Reserve(rel.SlotCapacity() + expected);
  std::vector<ColumnCopy> copies;
  // Resolves names once per result instead of once per row. A result column for which IntakeColumn
  // gives a negative index is left out and its values are never read. The copies hold column
  // pointers, so the set's fields must not change while rows are read.
  for (int i = 0; i < rows.ColumnCount(); ++i)
    if (const int to = rel.IntakeColumn(rows.Columns()[i].name); to >= 0)
      copies.push_back({i, &rel.ColumnAt(to), CopyFor(rows.Columns()[i], rel.ColumnAt(to))});
  std::string scratch;
  size_t count = 0;
  for (; rows.Next(); ++count) {
    const RecBuf b = rel.AppendRecord();
    for (const ColumnCopy& c : copies) CopyValue(rows, c, b, scratch);
  }
  return count;
}

// Parameters go by position, and the count must match exactly; a mismatch is refused before any
// value is bound.
void Bind(FbStatement& statement, const std::vector<Variant>& params, const std::string& sql) {
  if (static_cast<int>(params.size()) != statement.ParamCount())
    throw EQueryManagerError("Запрос ожидает параметров: " + std::to_string(statement.ParamCount()) +
                                 ", передано: " + std::to_string(params.size()) + "\n" + sql,
                             "Bind");
  for (size_t i = 0; i < params.size(); ++i) statement.Bind(static_cast<int>(i), params[i]);
}

// Demands the exact size of T, for example 4 bytes for Integer and 8 for LargeInt, so a wrong size
// raises instead of reading past the buffer. The bytes are copied with memcpy because the caller's
// buffer need not be aligned for T.
template <class T>
T ReadBuffer(const void* buffer, int size, FieldType type) {
  if (size != static_cast<int>(sizeof(T)))
    throw EQueryManagerError("Неверный размер значения параметра типа " + std::string(FieldTypeName(type)) + ": " +
                                 std::to_string(size),
                             "CheckParamData");
  T value;
  std::memcpy(&value, buffer, sizeof value);
  return value;
}

}  // namespace

// Turns a typed memory buffer into a value. A null pointer or a size of 0 or less gives null for
// every type, so a text of length 0 arrives as null, not as an empty text.
Variant ValueOfBuffer(FieldType type, int size, const void* buffer) {
  if (!buffer || size <= 0) return Variant::Null();
  const auto* bytes = static_cast<const char*>(buffer);
  switch (type) {
    case FieldType::Integer: return Variant(ReadBuffer<int32_t>(buffer, size, type));
    case FieldType::LargeInt: return Variant(ReadBuffer<int64_t>(buffer, size, type));
    case FieldType::Currency: return Variant::FromCurrency(ReadBuffer<int64_t>(buffer, size, type));
    case FieldType::Float: return Variant(ReadBuffer<double>(buffer, size, type));
    case FieldType::Date:
    case FieldType::DateTime: return Variant::FromDate(ReadBuffer<double>(buffer, size, type));
    case FieldType::Boolean:
      // True when any byte is non-zero, so booleans of 1, 2 or 4 bytes all read alike, whatever
      // the byte order.
      return Variant(std::any_of(bytes, bytes + size, [](char c) { return c != 0; }));
    case FieldType::String:
    case FieldType::WideString:
    case FieldType::Memo:
    case FieldType::Blob:
    case FieldType::Bytes: return Variant(std::string(bytes, static_cast<size_t>(size)));
    case FieldType::Unknown:
    case FieldType::Variant: break;
  }
  throw EQueryManagerError("Параметр типа " + std::string(FieldTypeName(type)) + " не поддерживается", "CheckParamData");
}

namespace {

std::string KindText(UpdateStatus kind) {
  switch (kind) {
    case UpdateStatus::Inserted: return "при вставке записи";
    case UpdateStatus::Modified: return "при изменении записи";
    case UpdateStatus::Deleted: return "при удалении записи";
    case UpdateStatus::Unmodified: break;
  }
  return "при проверке записи";
}

// The label a statement carries in its leading comment ("/*Выборка ИД по слою ...*/"): what a
// user may read of a failed statement; empty without one.
std::string StatementLabel(const std::string& sql) {
  const size_t start = sql.find_first_not_of(" \t\r\n");
  if (start == std::string::npos || sql.compare(start, 2, "/*") != 0) return {};
  const size_t end = sql.find("*/", start + 2);
  return end == std::string::npos ? std::string() : sql.substr(start + 2, end - start - 2);
}

}  // namespace

EQueryManagerError::EQueryManagerError(const std::string& message, std::string methodName)
    : EBaseException(kSender, message, std::move(methodName)) {}

TQueryManager::TQueryManager(ComPtr<IHostQuery> host) : ComImplements(kSender), host_(std::move(host)) {
  // Refusing a missing host here keeps the rule Connection() relies on: either own_ or host_ is
  // set.
  if (!host_) throw EIllegalArgumentException(kSender, "Не задан доступ к базе данных проекта", "Create");
}

TQueryManager::TQueryManager(const ConnectionSettings& settings)
    : ComImplements(kSender), own_(FbConnection::AttachDatabase(settings)) {}

// Callbacks still waiting on an open bracket are told that their changes were not kept, so each
// registered callback gets an answer even when the bracket never ends.
TQueryManager::~TQueryManager() { Settle(1, false); }

FbConnection& TQueryManager::Connection() { return own_ ? *own_ : host_->Connection(); }

// Creates the bracket transaction on first use but does not begin it. Its existence therefore says
// nothing about an open bracket; callers test Active() as well.
FbTransaction& TQueryManager::Updates() {
  if (!updates_) updates_ = std::make_unique<FbTransaction>(Connection());
  return *updates_;
}

template <class Run>
void TQueryManager::InTransaction(const std::string& sql, Run run) {
  try {
    if (updates_ && updates_->Active()) {
      run(*updates_);
      return;
    }
    FbTransaction own(Connection());
    own.Begin();
    run(own);
    own.End();
  } catch (const EDatabaseError& e) {
    // A failed statement may belong to a connection that is gone: prepare it anew next time.
    last_ = nullptr;
    lastCount_.reset();
    statements_.erase(sql);
    // The statement is the developer's, for the log: what the user reads names the failed
    // change, never its SQL text.
    Log::Format(LogLevel::Error, kSender, "{}: {}\n{}", e.what(), execKind_ ? KindText(*execKind_) : "запрос", sql);
    std::string context = execKind_ ? KindText(*execKind_) : std::string();
    if (const std::string label = StatementLabel(sql); !label.empty()) context += (context.empty() ? "" : ": ") + label;
    throw context.empty() ? e : e.WithContext(context);
  }
}

// The returned reference holds until the entry is erased or the cache is cleared. Any later
// Prepare of a new text may clear the cache, so take the reference after all other statements of
// the same run are prepared.
TQueryManager::Prepared& TQueryManager::Prepare(FbTransaction& transaction, const std::string& sql) {
  auto it = statements_.find(sql);
  if (it != statements_.end()) return it->second;
  if (statements_.size() >= kMaxPrepared) {
    // Clearing the cache destroys the statement last_ points to. A lastCount_ left behind does no
    // harm, since LastRowsAffected looks at last_ first.
    last_ = nullptr;
    statements_.clear();
  }
  return statements_.emplace(sql, Prepared{std::make_unique<FbStatement>(transaction, sql)}).first->second;
}

template <class Run>
void TQueryManager::WithIntegerLists(FbTransaction& transaction, const std::vector<Variant>& params, Run run) {
  // Without array parameters, the usual case, the values pass through uncopied and no list is
  // written.
  if (std::none_of(params.begin(), params.end(), [](const Variant& p) { return p.IsArray(); })) return run(params);
  std::vector<Variant> values = params;
  // The fills are kept with the other statements: preparing one costs more than filling a long
  // list. The caller prepares its own statement in `run`, after them, so that a full store
  // does not drop it from under it.
  const std::vector<TValueList> lists = PutValueLists(
      transaction, values, [&](const std::string& text) -> FbStatement& { return *Prepare(transaction, text).statement; });
  run(values);
  // A bracket's transaction goes on: its lists would pile up until it ends.
  if (&transaction == updates_.get()) DropValueLists(transaction, lists);
}

void TQueryManager::FetchInto(const std::string& sql, const std::vector<Variant>& params, TStaticSet& target) {
  InTransaction(sql, [&](FbTransaction& transaction) {
    WithIntegerLists(transaction, params, [&](const std::vector<Variant>& values) {
      Prepared& prepared = Prepare(transaction, sql);
      Bind(*prepared.statement, values, sql);
      FbResultSet rows = prepared.statement->Open(transaction);
      // The row count of this run becomes the room reserved for the next run of the same text:
      // after 500 rows, the next fill reserves 500 more slots at once.
      prepared.lastRows = FillSet(rows, target, prepared.lastRows);
      last_ = prepared.statement.get();
      lastCount_.reset();
    });
  });
}

void TQueryManager::Execute(const std::string& sql, const std::vector<Variant>& params) {
  InTransaction(sql, [&](FbTransaction& transaction) {
    WithIntegerLists(transaction, params, [&](const std::vector<Variant>& values) {
      FbStatement& statement = *Prepare(transaction, sql).statement;
      Bind(statement, values, sql);
      statement.Execute(transaction);
      last_ = &statement;
      lastCount_.reset();
    });
  });
}

// Gives the variant of the statement that answers whether it reached a row, or null when the
// server refuses it. The attempt is marked before it is made, so a refused text is not tried again
// while it stays in the cache. The clause starts on a new line, so a trailing "--" comment in the
// SQL cannot swallow it.
FbStatement* TQueryManager::ReturningOne(FbTransaction& transaction, Prepared& prepared, const std::string& sql) {
  if (!prepared.returningTried) {
    prepared.returningTried = true;
    try {
      prepared.returningOne = std::make_unique<FbStatement>(transaction, sql + kReturningOne);
    } catch (const EDatabaseError&) {
      // Not a change that takes RETURNING: it runs as written.
    }
  }
  return prepared.returningOne.get();
}

// Counts the change by whether the RETURNING variant gives a row: one row reached gives 1, none
// gives 0. When it reaches several, say 3, the server raises isc_sing_select_err, count stays
// empty, and the plain statement runs instead, with its row count asked from the server later. The
// plain statement must not run once count is set, or the change would be applied twice.
void TQueryManager::ProcessOneRowChange(const std::string& sql) {
  InTransaction(sql, [&](FbTransaction& transaction) {
    WithIntegerLists(transaction, ParamValues(), [&](const std::vector<Variant>& values) {
      Prepared& prepared = Prepare(transaction, sql);
      FbStatement* counted = ReturningOne(transaction, prepared, sql);
      std::optional<int64_t> count;
      if (counted) {
        Bind(*counted, values, sql);
        try {
          count = counted->ExecuteForRow(transaction) ? 1 : 0;
        } catch (const EDatabaseError& e) {
          // It reached several rows and the server undid it: the text as written changes them all.
          if (e.GdsCode() != isc_sing_select_err) throw;
        }
      }
      FbStatement& statement = *prepared.statement;
      if (!count) {
        Bind(statement, values, sql);
        statement.Execute(transaction);
      }
      // Points at the plain statement even when only the RETURNING variant ran; lastCount_ then
      // carries the answer, and LastRowsAffected must prefer it.
      last_ = &statement;
      lastCount_ = count;
    });
  });
}

void TQueryParamList::AddFromBuffer(const std::string& name, FieldType type, int size, const void* buffer) {
  Add(name, ValueOfBuffer(type, size, buffer));
}

void TQueryParamList::CheckIndex(int index, const char* method) const {
  if (index < 0 || index >= Count())
    throw EIndexOutOfBoundsException(sender_, "Нет параметра с номером " + std::to_string(index), method);
}

const std::string& TQueryParamList::Name(int index) const {
  CheckIndex(index, "ParamName");
  return items_[static_cast<size_t>(index)].first;
}

const Variant& TQueryParamList::Value(int index) const {
  CheckIndex(index, "ParamValue");
  return items_[static_cast<size_t>(index)].second;
}

// Values are returned in the order they were added, which is the order Bind uses; the names play
// no part in it.
std::vector<Variant> TQueryManager::ParamValues() const {
  std::vector<Variant> values;
  values.reserve(params_.Items().size());
  for (const auto& p : params_.Items()) values.push_back(p.second);
  return values;
}

// Holds one kind at a time, used for error texts only: a second BeginExec replaces the first
// instead of nesting.
void TQueryManager::BeginExec(UpdateStatus kind) { execKind_ = kind; }

void TQueryManager::EndExec(UpdateStatus kind) {
  // Also raises when no BeginExec is in force, as an empty kind equals none. After a mismatch the
  // kind stays set.
  if (execKind_ != kind)
    throw EQueryManagerError("EndExec не соответствует BeginExec", "EndExec");
  execKind_.reset();
}

void TQueryManager::ProcessQuery(bool open, const std::string& sql) {
  if (!open) return Execute(sql, ParamValues());
  // Clearing the fields makes FillSet build them anew from this result; otherwise the columns of
  // the previous query would remain.
  source_.Close();
  source_.ClearFields();
  FetchInto(sql, ParamValues(), source_);
}

bool TQueryManager::ExecQuery(const std::string& sql) {
  if (TrimView(sql).empty()) return false;
  Execute(sql, ParamValues());
  return true;
}

// Answers -1 when the count cannot be had, or raises in strict mode. A count taken by
// ProcessOneRowChange comes first, since the plain statement may not have run at all.
int64_t TQueryManager::LastRowsAffected(bool strict) {
  if (!last_) {
    if (strict) throw EQueryManagerError("Нет выполненного запроса", "RowsAffected");
    return -1;
  }
  if (lastCount_) return *lastCount_;
  try {
    return last_->RowsAffected();
  } catch (const EDatabaseError&) {
    if (strict) throw;
    return -1;
  }
}

bool TQueryManager::BeginUpdates() {
  Updates().Begin();
  return true;
}

// Closes the innermost bracket and answers whether its changes were kept; false also when none is
// open. Waiting callbacks are called once the outcome is final: at once when undone, but only at
// depth 1 when kept.
bool TQueryManager::EndUpdates() {
  if (!updates_ || !updates_->Active()) return false;
  // Depth and failure are read before End, which closes the bracket they describe.
  const int depth = updates_->Depth();
  const bool kept = !updates_->Failed();
  try {
    updates_->End();
  } catch (...) {
    Settle(depth, false);
    throw;
  }
  if (!kept) {
    Settle(depth, false);
  } else if (depth == 1) {
    Settle(1, true);
  } else {
    // Kept for now: it belongs to the enclosing bracket, which may still be undone.
    for (Settlement& s : settlements_) s.depth = std::min(s.depth, depth - 1);
  }
  return kept;
}

bool TQueryManager::RollBack() {
  if (!updates_ || !updates_->Active()) return false;
  // Reaches callbacks of this bracket and of inner ones already folded into it; those of enclosing
  // brackets, with a smaller depth, keep waiting.
  Settle(updates_->Depth(), false);
  // The bracket stays open for its EndUpdates: undone, then begun again at the same depth.
  updates_->RollBack();
  updates_->Begin();
  return true;
}

// A bracket marked as failed makes EndUpdates answer false and tell its callbacks that nothing was
// kept.
void TQueryManager::SetUpdateError(bool failed) { Updates().SetFailed(failed); }

// Outside a bracket there is nothing to wait for, so the callback is called with true before this
// returns.
void TQueryManager::WhenCommitted(std::function<void(bool committed)> settle) {
  const int depth = updates_ && updates_->Active() ? updates_->Depth() : 0;
  settlements_.push_back({depth, std::move(settle)});
  if (depth == 0) Settle(0, true);
}

// Calls, in order of registration, the callbacks at this depth or deeper, each with the same
// outcome.
void TQueryManager::Settle(int depth, bool committed) {
  const auto due = std::stable_partition(settlements_.begin(), settlements_.end(),
                                         [depth](const Settlement& s) { return s.depth < depth; });
  // The due callbacks leave settlements_ before any is called, so one that registers another
  // callback does not disturb the loop, and none is called twice.
  std::vector<Settlement> settling(std::make_move_iterator(due), std::make_move_iterator(settlements_.end()));
  settlements_.erase(due, settlements_.end());
  for (Settlement& s : settling) {
    // A callback's failure is logged and the rest still run: the outcome is already decided, and
    // the destructor calls this too, where an exception must not escape.
    try {
      s.settle(committed);
    } catch (const std::exception& e) {
      Log::Format(LogLevel::Error, kSender, "Ошибка после {} пакета изменений: {}",
                  committed ? "сохранения" : "отмены", e.what());
    }
  }
}

}  // namespace mv
