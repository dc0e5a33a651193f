/*
 * Checks names before they are put into SQL text and turns comma lists into integers. A table name
 * is cut at its dots and each part must pass the same test as a single name; a failed test raises
 * through RejectName.
 */
#include "engine/dataaccess/uSqlNames.h"

#include <charconv>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"

namespace mv {

namespace {
bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '$'; }
constexpr size_t kMaxNameLength = 63;

[[noreturn]] void RejectName(const std::string& name, const char* what) {
  throw EIllegalArgumentException("uSqlNames", std::string("Недопустимое имя ") + what + " в SQL: «" + name + "»",
                                  "CheckSqlName");
}
}  // namespace

bool IsSqlName(std::string_view name) {
  if (name.empty() || name.size() > kMaxNameLength || !IsNameStart(name.front())) return false;
  for (char c : name)
    if (!IsNameChar(c)) return false;
  return true;
}

// The result is a reference to the argument, so with a temporary it is valid only until the end of
// the calling expression.
const std::string& CheckSqlName(const std::string& name, const char* what) {
  if (!IsSqlName(name)) RejectName(name, what);
  return name;
}

const std::string& CheckSqlTableName(const std::string& name) {
  size_t start = 0;
  while (true) {
    const size_t dot = name.find('.', start);
    // For "db.t" this tests "db", then "t". A leading, trailing or doubled dot leaves an empty
    // part, which fails.
    if (!IsSqlName(std::string_view(name).substr(start, dot == std::string::npos ? std::string::npos : dot - start)))
      RejectName(name, "таблицы");
    if (dot == std::string::npos) return name;
    start = dot + 1;
  }
}

std::vector<int64_t> ParseIntegerList(const std::string& commaText, const std::string& sender, const std::string& what) {
  std::vector<int64_t> values;
  if (Trim(commaText).empty()) return values;
  for (const std::string& item : SplitText(commaText, ',')) {
    const std::string text = Trim(item);
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so the end test rejects "12x"; a
    // number beyond int64_t sets error.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
      throw EIllegalArgumentException(sender, sender + ": " + what + " \"" + text + "\"", sender);
    values.push_back(value);
  }
  return values;
}

}  // namespace mv
