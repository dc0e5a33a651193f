/*
 * Runs the SQL that a dataset's script holds, both to fill the set and to write its changes. Parse
 * sorts the script's statements by section; BindStatement cuts one statement into pieces with
 * ScanSql and builds text with "?" plus the values in the same order, which goes to the query
 * manager. Reads land in the set directly or through a temporary one. Writes go entry by entry
 * through the change log inside one update bracket, then wait in the set's WrittenChanges until a
 * callback tells whether the transaction committed.
 */
#include "platform/zelmar5/uDataSetStatements.h"

#include <functional>
#include <memory>
#include <optional>

#include "platform/belmaro/uText.h"
#include "platform/zelmar5/uQueryManagerItf.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

// The class name passed on is fixed, so an error raised by a free function here is reported as
// coming from the set.
EStatementError::EStatementError(const std::string& message, std::string methodName)
    : EBaseException("TStaticSet", message, std::move(methodName)) {}

namespace {

// Indexed by StatementSection cast to a number, so the order must stay that of the enum: Parse
// looks names up here and error texts print them.
constexpr const char* kSectionNames[] = {"PumpData", "GroupData", "InsertData", "ModifyData", "DeleteData"};

// Bytes from 0x80 up count as letters, which keeps UTF-8 names in Cyrillic whole. The cast
// matters: with a signed char these bytes are negative and the last test would fail.
bool IsNameStart(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u >= 0x80;
}
// Digits and "$" may continue a name but not begin it, so "@p1" is a name and "@1" stays plain
// text.
bool IsNamePart(char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '$'; }

// Where a piece of SQL that is left alone ends: a literal ('...'), a quoted identifier ("..."),
// a comment (/* ... */ or -- to the end of the line) starting at `pos`. npos when it is not
// closed; `pos` itself when nothing of the kind starts there.
size_t SkipQuoted(std::string_view sql, size_t pos) {
  const char c = sql[pos];
  // Called for every character of a statement: most start nothing.
  if (c != '\'' && c != '"' && c != '/' && c != '-') return pos;
  if (c == '\'' || c == '"') {
    for (size_t i = pos + 1; i < sql.size(); ++i) {
      if (sql[i] != c) continue;
      // In 'a''b' the quote after a is followed by another, so both are passed over and the
      // literal ends only after b.
      if (i + 1 < sql.size() && sql[i + 1] == c) {
        ++i;  // a doubled quote stays inside
        continue;
      }
      return i + 1;
    }
    return std::string_view::npos;
  }
  if (sql.compare(pos, 2, "/*") == 0) {
    const size_t end = sql.find("*/", pos + 2);
    return end == std::string_view::npos ? end : end + 2;
  }
  if (sql.compare(pos, 2, "--") == 0) {
    const size_t end = sql.find('\n', pos);
    // A line comment needs no closing: without a line break it runs to the end of the text and is
    // not an error.
    return end == std::string_view::npos ? sql.size() : end + 1;
  }
  return pos;
}

// The pieces of a statement: plain text, what SkipQuoted leaves alone, names after "@" or "~",
// and "?".
struct SqlPiece {
  enum Kind { Text, Quoted, Name, Placeholder } kind;
  std::string_view text;  // the piece as written
  std::string_view name;  // Name: without its "@" or "~"
};

// Calls `visit` for the pieces in the order they stand, without gaps or overlaps, so joining their
// `text` gives the statement back. The views point into `sql` and live no longer than it does.
template <class Visit>
void ScanSql(std::string_view sql, Visit visit) {
  // Start of the plain text not yet handed out. It is flushed before any other piece is visited,
  // which keeps the order.
  size_t plain = 0;
  auto flush = [&](size_t end) {
    if (end > plain) visit(SqlPiece{SqlPiece::Text, sql.substr(plain, end - plain), {}});
  };
  for (size_t i = 0; i < sql.size();) {
    const char c = sql[i];
    const size_t skipped = SkipQuoted(sql, i);
    if (skipped != i) {
      if (skipped == std::string_view::npos)
        throw EStatementError("Не закрыта строка или комментарий в запросе: " + std::string(sql));
      flush(i);
      visit(SqlPiece{SqlPiece::Quoted, sql.substr(i, skipped - i), {}});
      plain = i = skipped;
    } else if ((c == '@' || c == '~') && i + 1 < sql.size() && IsNameStart(sql[i + 1])) {
      size_t end = i + 1;
      while (end < sql.size() && IsNamePart(sql[end])) ++end;
      flush(i);
      visit(SqlPiece{SqlPiece::Name, sql.substr(i, end - i), sql.substr(i + 1, end - i - 1)});
      plain = i = end;
    } else if (c == '?') {
      flush(i);
      visit(SqlPiece{SqlPiece::Placeholder, sql.substr(i, 1), {}});
      plain = i = i + 1;
    } else {
      ++i;
    }
  }
  flush(sql.size());
}

// The name a text literal stands for when it holds nothing but "@name" or "~name".
std::optional<std::string_view> LiteralName(std::string_view literal) {
  // Four characters are the least that can hold a name ('@a'); the check also makes inside[0] and
  // inside[1] below valid to read.
  if (literal.size() < 4 || literal.front() != '\'') return std::nullopt;
  const std::string_view inside = literal.substr(1, literal.size() - 2);
  if ((inside[0] != '@' && inside[0] != '~') || !IsNameStart(inside[1])) return std::nullopt;
  for (char c : inside.substr(1))
    if (!IsNamePart(c)) return std::nullopt;
  return inside.substr(1);
}

constexpr std::string_view kOldPrefix = "OLD_";

// A value for a name: the row's field, the old value of a field ("OLD_" and its name), else the
// set's parameter.
std::optional<Variant> ValueOf(const TStaticSet& set, std::string_view name, RecBuf row, RecBuf oldRow) {
  const TRelation& rel = set.Relation();
  // The row's field wins over a parameter of the same name. Without a row, as in reads, the lookup
  // goes straight to the parameters.
  if (row != kNoBuffer)
    if (const int column = rel.FindColumn(name); column >= 0) return rel.ColumnAt(column).Get(row);
  // Reached only when the row has no field with the full name. For OLD_ID the column ID is looked
  // up and read from the old buffer; a bare "OLD_" is too short to count. If nothing is found, the
  // full name is still tried as a parameter.
  if (oldRow != kNoBuffer && name.size() > kOldPrefix.size() && StartsText(kOldPrefix, name))
    if (const int column = rel.FindColumn(name.substr(kOldPrefix.size())); column >= 0)
      return rel.ColumnAt(column).Get(oldRow);
  if (set.HasParam(name)) return Variant(set.GetParam(name));
  return std::nullopt;
}

const char* KindOfRows(ChangeStatus status) {
  switch (status) {
    case ChangeStatus::Inserted: return "вставленных";
    case ChangeStatus::Modified: return "измененных";
    case ChangeStatus::Deleted: break;
  }
  return "удаленных";
}

StatementSection SectionOf(ChangeStatus status) {
  switch (status) {
    case ChangeStatus::Inserted: return StatementSection::InsertData;
    case ChangeStatus::Modified: return StatementSection::ModifyData;
    case ChangeStatus::Deleted: break;
  }
  return StatementSection::DeleteData;
}

// The statement is bound completely before the fetch begins, so `target` may be `set` itself, as
// it is for the first read.
void Fetch(IQueryManager& manager, const TStaticSet& set, const std::string& sql, TStaticSet& target) {
  const TBoundStatement bound = BindStatement(set, sql);
  manager.FetchInto(bound.sql, bound.params, target);
}

}  // namespace

TStatementScript TStatementScript::Parse(std::string_view text) {
  TStatementScript script;
  const std::string_view body = TrimView(text);
  if (body.empty()) return script;
  // The choice rests on the first character alone: a text that does not begin with "[" is taken
  // whole as one read, even if brackets occur later.
  if (body.front() != '[') {
    script.sections_[static_cast<size_t>(StatementSection::PumpData)].emplace_back(body);
    return script;
  }
  auto fail = [&](const std::string& detail) -> EStatementError {
    return EStatementError("Ошибка в тексте запросов набора данных: " + detail + "\n" + std::string(text), "SetSQL");
  };
  std::vector<std::string>* section = nullptr;
  size_t i = 0;
  auto skipBlanks = [&] {
    while (i < body.size() && (body[i] == ' ' || body[i] == '\t' || body[i] == '\r' || body[i] == '\n')) ++i;
  };
  for (skipBlanks(); i < body.size(); skipBlanks()) {
    if (body[i] == '[') {
      const size_t close = body.find(']', i);
      if (close == std::string_view::npos) throw fail("не закрыта скобка [");
      const std::string_view name = TrimView(body.substr(i + 1, close - i - 1));
      // Cleared first so that an unknown name is noticed instead of its statements joining the
      // previous section. A section named twice collects the statements of both places.
      section = nullptr;
      for (size_t s = 0; s < std::size(kSectionNames); ++s)
        if (SameText(name, kSectionNames[s])) section = &script.sections_[s];
      if (!section) throw fail("неизвестный раздел [" + std::string(name) + "]");
      i = close + 1;
    } else if (body[i] == '{') {
      if (!section) throw fail("запрос вне раздела");
      // The statement ends at the brace that closes this one, outside literals and comments.
      int depth = 0;
      // Braces may nest: in {a {b} c} depth goes 1, 2, 1, 0 and the last brace ends the statement.
      // A brace inside a literal or comment is jumped over; j is set to one before the end because
      // the loop adds one.
      size_t j = i;
      for (; j < body.size(); ++j) {
        const size_t skipped = SkipQuoted(body, j);
        if (skipped == std::string_view::npos) throw fail("не закрыта строка или комментарий");
        if (skipped != j) {
          j = skipped - 1;
        } else if (body[j] == '{') {
          ++depth;
        } else if (body[j] == '}' && --depth == 0) {
          break;
        }
      }
      if (j >= body.size()) throw fail("не закрыта скобка {");
      const std::string_view statement = TrimView(body.substr(i + 1, j - i - 1));
      // Empty braces hold no place in the list. In "[GroupData] {} {keys=ID}" the keys text
      // becomes entry 0 and so goes with the second read.
      if (!statement.empty()) section->emplace_back(statement);
      i = j + 1;
    } else {
      throw fail("ожидается [раздел] или {запрос}, найдено \"" + std::string(body.substr(i, 20)) + "\"");
    }
  }
  return script;
}

// Scans the whole text as binding does, so an unclosed literal or comment raises here too. "A = ?
// and B = '?'" gives 1.
int CountPlaceholders(std::string_view sql) {
  int count = 0;
  ScanSql(sql, [&](const SqlPiece& piece) { count += piece.kind == SqlPiece::Placeholder ? 1 : 0; });
  return count;
}

// Each "?" added to the text goes with one value added to `params` at the same moment, which keeps
// the two in step; "A = @x and B = @x" therefore binds x twice.
TBoundStatement BindStatement(const TStaticSet& set, std::string_view sql, RecBuf row, RecBuf oldRow) {
  TBoundStatement bound;
  ScanSql(sql, [&](const SqlPiece& piece) {
    switch (piece.kind) {
      case SqlPiece::Text: bound.sql += piece.text; return;
      case SqlPiece::Placeholder:
        throw EStatementError("Знак ? в запросе набора данных: значения задаются параметрами @имя\n" + std::string(sql));
      case SqlPiece::Quoted:
        // Comments and quoted identifiers arrive here as well; LiteralName turns them down because
        // they do not begin with a single quote. Macros are not looked up for a literal.
        if (const auto name = LiteralName(piece.text))
          if (const auto value = ValueOf(set, *name, row, oldRow)) {
            bound.sql += "?";
            // The name stood inside a text literal, so its value is bound as text: a number 12
            // becomes "12". A null or empty value is passed on as it is.
            bound.params.emplace_back(value->IsNullOrEmpty() ? *value : Variant(value->AsString()));
            return;
          }
        bound.sql += piece.text;
        return;
      case SqlPiece::Name:
        // Macros come before fields and parameters of the same name. The pasted text is not
        // scanned again, so an "@name" inside it would reach the database unreplaced.
        if (const TStatementMacro* macro = set.FindMacro(piece.name)) {
          bound.sql += macro->text;
          bound.params.insert(bound.params.end(), macro->values.begin(), macro->values.end());
          return;
        }
        if (const auto value = ValueOf(set, piece.name, row, oldRow)) {
          bound.sql += "?";
          bound.params.push_back(*value);
          return;
        }
        throw EStatementError("Не задан параметр " + std::string(piece.text) + " запроса набора данных\n" + std::string(sql));
    }
  });
  return bound;
}

void RunPumpStatements(TStaticSet& set) {
  IQueryManager* manager = set.QueryManager().Get();
  const std::vector<std::string>& reads = set.Script().Statements(StatementSection::PumpData);
  if (!manager || reads.empty()) return;
  Fetch(*manager, set, reads[0], set);
  const std::vector<std::string>& merges = set.Script().Statements(StatementSection::GroupData);
  for (size_t k = 1; k < reads.size(); ++k) {
    TStaticSet part;
    Fetch(*manager, set, reads[k], part);
    // What a read brings in is no change of the set.
    if (k - 1 < merges.size()) set.GroupData(&part, merges[k - 1] + ";$updatestatus=0");
    else set.PumpData(part, UpdateStatus::Unmodified);
  }
}

namespace {

// Every change must have statements of its kind: one without would be accepted unwritten.
void CheckSections(const TStatementScript& script, const std::vector<TChangeLogEntry>& log) {
  for (const TChangeLogEntry& change : log) {
    const StatementSection section = SectionOf(change.status);
    if (script.Statements(section).empty())
      throw EStatementError(std::string("Изменения набора данных не сохранены: для ") + KindOfRows(change.status) +
                                " записей нет запросов раздела [" + kSectionNames[static_cast<size_t>(section)] + "]",
                            "ApplyUpdates");
  }
}

// Runs the statements of one change. A modified or deleted row must be reached by one of them
// at least: otherwise the row is gone or its key changed, and the change would vanish unseen.
void WriteChange(IQueryManager& manager, const TStaticSet& set, const TChangeLogEntry& change) {
  // An inserted row has no earlier version to be found, so it counts as reached from the start and
  // its row count is not asked for.
  const bool inserted = change.status == ChangeStatus::Inserted;
  // For a deleted row plain names read the old buffer, so "where ID = @ID" finds it by the key it
  // was read with. For a row whose ID was edited from 5 to 7, @ID binds 7 and @OLD_ID binds 5.
  const RecBuf row = change.status == ChangeStatus::Deleted ? change.oldBuffer : change.buffer;
  const StatementSection section = SectionOf(change.status);
  bool reached = inserted;
  for (const std::string& sql : set.Script().Statements(section)) {
    const TBoundStatement bound = BindStatement(set, sql, row, change.oldBuffer);
    manager.Execute(bound.sql, bound.params);
    // One hit among the statements is enough: counts of 0 and 1 pass, 0 and 0 fail.
    if (!inserted) reached = reached || manager.RowsAffected() != 0;  // -1: the count is unknown
  }
  if (!reached)
    throw EStatementError(std::string(change.status == ChangeStatus::Deleted ? "Удаление" : "Изменение") +
                              " записи не сохранено: запросы раздела [" + kSectionNames[static_cast<size_t>(section)] +
                              "] не нашли ее в базе данных (запись удалена другим пользователем или изменен ее ключ)",
                          "ApplyUpdates");
}

// Settles what the set wrote once the transaction ends, unless the set is gone by then.
std::function<void(bool)> SettleWhenCommitted(TStaticSet& set) {
  // The set is captured by plain reference and may be touched only while the weak pointer still
  // locks.
  return [&set, weak = std::weak_ptr<TWrittenChanges>(set.WrittenChanges())](bool committed) {
    if (weak.lock()) set.SettleWrittenChanges(committed);
  };
}

}  // namespace

void RunChangeStatements(TStaticSet& set) {
  IQueryManager* manager = set.QueryManager().Get();
  if (!manager) throw EStatementError("Набору данных не назначен менеджер запросов", "ApplyUpdates");
  CheckNoWritesAwaitingCommit(set, "ApplyUpdates");
  const std::vector<TChangeLogEntry> log = set.ChangeLog();
  if (log.empty()) return;
  CheckSections(set.Script(), log);
  WriteChangeLog(set, *manager, log, [&](const TChangeLogEntry& change) { WriteChange(*manager, set, change); });
}

void WriteChangeLog(TStaticSet& set, IQueryManager& manager, const std::vector<TChangeLogEntry>& log,
                    const std::function<void(const TChangeLogEntry&)>& write) {
  manager.BeginUpdates();
  try {
    for (const TChangeLogEntry& change : log) write(change);
  } catch (...) {
    manager.SetUpdateError(true);
    try {
      manager.EndUpdates();
    } catch (...) {
      // The first failure is the one to report; the bracket is closed either way.
    }
    throw;
  }
  if (!manager.EndUpdates())
    throw EStatementError("Изменения набора данных не сохранены: пакет изменений отменен", "ApplyUpdates");
  AcceptWhenCommitted(set, manager, log);
}

void CheckNoWritesAwaitingCommit(const TStaticSet& set, const char* methodName) {
  if (!set.WrittenChanges()->records.empty())
    throw EStatementError(
        "Изменения набора данных уже записаны и ждут завершения транзакции: до него они не записываются снова",
        methodName);
}

void AcceptWhenCommitted(TStaticSet& set, IQueryManager& manager, const std::vector<TChangeLogEntry>& written) {
  TWrittenChanges& waiting = *set.WrittenChanges();
  TRelation& rel = set.Relation();
  for (const TChangeLogEntry& change : written) {
    const RecBuf values = rel.NewScratch();
    rel.CopySlot(change.buffer, values);
    waiting.records.push_back({change.buffer, rel.Generation(change.buffer), rel.StatusOf(change.buffer), values});
  }
  manager.WhenCommitted(SettleWhenCommitted(set));
}

void RestoreWhenRolledBack(TStaticSet& set, IQueryManager& manager, const std::vector<RecBuf>& records) {
  std::vector<RecBuf> kept = set.KeepImages(records);
  if (kept.empty()) return;
  manager.WhenCommitted(
      [&set, weak = std::weak_ptr<TWrittenChanges>(set.WrittenChanges()), kept = std::move(kept)](bool committed) {
        if (weak.lock()) set.SettleImages(kept, !committed);
      });
}

}  // namespace mv
