#include "platform/zelmar5/db/uFbScript.h"

#include <cctype>

#include "platform/zelmar5/db/uFbStatement.h"
#include "platform/zelmar5/db/uFbTransaction.h"

namespace mv {

namespace {
constexpr size_t kQuotedStatementLength = 300;

bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

bool StartsAt(std::string_view text, size_t pos, std::string_view what) { return text.substr(pos, what.size()) == what; }

// Position after a comment starting at `pos`, or `pos` when none starts there.
size_t SkipComment(std::string_view text, size_t pos) {
  if (StartsAt(text, pos, "--")) {
    const size_t end = text.find('\n', pos);
    return end == std::string_view::npos ? text.size() : end + 1;
  }
  if (StartsAt(text, pos, "/*")) {
    const size_t end = text.find("*/", pos + 2);
    return end == std::string_view::npos ? text.size() : end + 2;
  }
  return pos;
}

size_t SkipBlanksAndComments(std::string_view text, size_t pos) {
  for (;;) {
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
    const size_t after = SkipComment(text, pos);
    if (after == pos) return pos;
    pos = after;
  }
}

// Position after the string or quoted identifier opened at `pos` (a doubled quote inside reads
// as the end of one quoted part and the start of the next, which changes nothing here).
size_t SkipQuoted(std::string_view text, size_t pos) {
  const size_t end = text.find(text[pos], pos + 1);
  return end == std::string_view::npos ? text.size() : end + 1;
}

size_t FindTerminator(std::string_view text, size_t pos, std::string_view terminator) {
  while (pos < text.size()) {
    if (StartsAt(text, pos, terminator)) return pos;
    if (text[pos] == '\'' || text[pos] == '"') {
      pos = SkipQuoted(text, pos);
      continue;
    }
    const size_t afterComment = SkipComment(text, pos);
    pos = afterComment == pos ? pos + 1 : afterComment;
  }
  return std::string_view::npos;
}

// Reads the word at `pos` when it equals `word` (any letter case) and is followed by a blank.
bool ReadKeyword(std::string_view text, size_t& pos, std::string_view word) {
  if (pos + word.size() >= text.size() || !IsBlank(text[pos + word.size()])) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(text[pos + i])) != word[i]) return false;
  pos += word.size();
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  return true;
}

// "SET TERM <new> <current>" at `pos`: switches the terminator and answers the position after
// the command, or `pos` when no such command starts there.
size_t ReadSetTerm(std::string_view text, size_t pos, std::string& terminator) {
  size_t at = pos;
  if (!ReadKeyword(text, at, "SET") || !ReadKeyword(text, at, "TERM")) return pos;
  size_t end = at;
  while (end < text.size() && !IsBlank(text[end])) ++end;
  std::string_view newTerminator = text.substr(at, end - at);
  if (newTerminator.size() > terminator.size() && newTerminator.ends_with(terminator)) {
    newTerminator.remove_suffix(terminator.size());  // "SET TERM ^;" written without a blank
    end -= terminator.size();
  }
  const size_t close = FindTerminator(text, end, terminator);
  const size_t after = close == std::string_view::npos ? text.size() : close + terminator.size();
  terminator = std::string(newTerminator);
  return after;
}

std::string TrimmedStatement(std::string_view text) {
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return std::string(text);
}
}  // namespace

std::vector<std::string> SplitSqlScript(std::string_view script) {
  std::vector<std::string> statements;
  std::string terminator = ";";
  size_t pos = 0;
  for (;;) {
    pos = SkipBlanksAndComments(script, pos);
    if (pos >= script.size()) break;
    if (const size_t after = ReadSetTerm(script, pos, terminator); after != pos) {
      pos = after;
      continue;
    }
    const size_t end = FindTerminator(script, pos, terminator);
    std::string statement = TrimmedStatement(script.substr(pos, end == std::string_view::npos ? end : end - pos));
    if (!statement.empty()) statements.push_back(std::move(statement));
    if (end == std::string_view::npos) break;
    pos = end + terminator.size();
  }
  return statements;
}

void RunSqlScript(const FbConnection& connection, std::string_view script) {
  const std::vector<std::string> statements = SplitSqlScript(script);
  FbTransaction transaction(connection);  // rolled back when a statement fails
  for (size_t i = 0; i < statements.size(); ++i) {
    try {
      if (!transaction.Active()) transaction.Begin();
      FbStatement statement(transaction, statements[i]);
      statement.Execute(transaction);
      if (statement.ChangesSchema()) transaction.End();
    } catch (const EDatabaseError& e) {
      throw e.WithContext("Оператор " + std::to_string(i + 1) + " скрипта: " +
                          statements[i].substr(0, kQuotedStatementLength));
    }
  }
  if (transaction.Active()) transaction.End();
}

}  // namespace mv
