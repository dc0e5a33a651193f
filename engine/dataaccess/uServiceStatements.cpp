/*
 * Reads generated SQL as text, without a full parser, and rewrites the parts a service needs.
 * AnalyzeStatement works on a list of words, WhereToFilter on a single line, and
 * PlaceholderColumns walks the characters so that it can skip quoted text. FilterToCriteria takes
 * a filter such as WhereToFilter returns and shortens it further. BuildXmlRecord stands at the
 * other end: it takes name and value pairs, which can be named by PlaceholderColumns, and builds
 * the record through libxml2. The functions keep no state between calls.
 */
#include "engine/dataaccess/uServiceStatements.h"

#include <libxml/tree.h>
#include <libxml/xmlstring.h>

#include <memory>
#include <set>

#include "engine/fields/uCommonUtils.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"

namespace mv {

namespace {
constexpr const char* kSender = "TServiceStatements";

// Only A to Z are folded, so the bytes of a multibyte UTF-8 letter are compared exactly.
bool SameAscii(char a, char b, bool ignoreCase) {
  if (!ignoreCase) return a == b;
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return lower(a) == lower(b);
}

// Replaces every occurrence of the ASCII `pattern` in one pass (the statement texts of a layer
// may be long; the general text helpers fold the whole rest of the text at every match).
std::string ReplaceAll(std::string_view text, std::string_view pattern, std::string_view replacement,
                       bool ignoreCase = false) {
  // Inserted text is not scanned again, so a replacement may contain the pattern. The pattern must
  // not be empty, because `i` would then never advance.
  std::string result;
  result.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    bool match = i + pattern.size() <= text.size();
    for (size_t k = 0; match && k < pattern.size(); ++k) match = SameAscii(text[i + k], pattern[k], ignoreCase);
    if (match) {
      result += replacement;
      i += pattern.size();
    } else {
      result += text[i++];
    }
  }
  return result;
}

// Bytes from 0x80 up count as letters, which keeps names in Cyrillic and other UTF-8 scripts in
// one piece.
bool IsWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// Drops the layer alias "ld." where it starts a name ("Gold.x" keeps its letters).
std::string DropLayerAlias(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 3, "ld.") == 0 && (i == 0 || !IsWordChar(text[i - 1]))) {
      // Together with the loop's own step this skips the three characters of "ld.", so "(ld.Year"
      // becomes "(Year". The match is case-sensitive.
      i += 2;
      continue;
    }
    result += text[i];
  }
  return result;
}

// The statement's words: line breaks and blanks separate, double quotes group.
std::vector<std::string> Words(std::string_view sql) {
  std::string text(sql);
  for (char& c : text)
    if (c == '\r' || c == '\n' || c == '\t' || c == ' ') c = ',';
  return ReadCommaList(text);
}

// The first non-empty word after the first `keyword` at or after `from`.
std::string WordAfter(const std::vector<std::string>& words, size_t from, std::string_view keyword) {
  size_t i = from;
  if (!keyword.empty()) {
    while (i < words.size() && !SameText(words[i], keyword)) ++i;
    // Steps past the keyword itself. When it was not found, `i` is now beyond the end, the loop
    // below does not run and the answer is empty. Empty words from repeated separators are skipped
    // there.
    ++i;
  }
  for (; i < words.size(); ++i)
    if (!words[i].empty()) return words[i];
  return {};
}

std::string FirstWhereLine(std::string_view sql) {
  // The search is for lower case "where " with its blank, and 6 is the length of that text. The
  // result ends at the line break, so conditions on following lines are not part of it. The empty
  // piece between "\r" and "\n" simply does not match.
  size_t start = 0;
  while (start <= sql.size()) {
    size_t end = sql.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = sql.size();
    const std::string_view line = sql.substr(start, end - start);
    const size_t where = line.find("where ");
    if (where != std::string_view::npos) return std::string(line.substr(where + 6));
    start = end + 1;
  }
  return {};
}

// Text XML 1.0 can carry: valid UTF-8 without control characters other than tab and line ends.
bool XmlCarries(const std::string& text) {
  // xmlCheckUTF8 stops at the first zero byte, so a zero inside the string needs a search of its
  // own; otherwise the text after it would be silently lost in the C string calls.
  if (!xmlCheckUTF8(reinterpret_cast<const xmlChar*>(text.c_str())) || text.find('\0') != std::string::npos)
    return false;
  for (unsigned char c : text)
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
  return true;
}

// The deleters let unique_ptr free the libxml2 objects when BuildXmlRecord throws halfway.
struct XmlDocDeleter {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct XmlBufferDeleter {
  void operator()(xmlBuffer* buffer) const { xmlBufferFree(buffer); }
};
}  // namespace

TStatementTarget AnalyzeStatement(std::string_view sql) {
  static constexpr std::pair<std::string_view, StatementKind> kKinds[] = {{"select", StatementKind::Select},
                                                                          {"update", StatementKind::Update},
                                                                          {"delete", StatementKind::Delete},
                                                                          {"insert", StatementKind::Insert}};
  const std::vector<std::string> words = Words(sql);
  // The words form the outer loop, so the earliest keyword in the statement decides, not the order
  // of the table: "insert into T select A from B" is an insert into T.
  for (size_t i = 0; i < words.size(); ++i) {
    for (const auto& [keyword, kind] : kKinds) {
      if (!SameText(words[i], keyword)) continue;
      switch (kind) {
        case StatementKind::Update:
          return {kind, WordAfter(words, i + 1, {})};
        case StatementKind::Insert:
          return {kind, WordAfter(words, i + 1, "into")};
        default:
          return {kind, WordAfter(words, i + 1, "from")};
      }
    }
  }
  return {};
}

std::string WhereToFilter(std::string_view sql) {
  const std::string line = DropLayerAlias(FirstWhereLine(sql));
  if (line.empty()) return {};
  // Brackets get blanks around them so that they do not stick to a name or a quoted value, which
  // would spoil the keyword test and the quote handling below. The last step of the function takes
  // these blanks out again.
  std::vector<std::string> items = ReadCommaList(ReplaceAll(ReplaceAll(line, "(", "( "), ")", " )"));
  for (size_t i = 0; i < items.size(); ++i) {
    const bool starting = SameText(items[i], "starting");
    const bool containing = SameText(items[i], "containing");
    if (!starting && !containing) continue;
    items[i] = "like";
    if (i + 1 >= items.size()) break;
    // The value is expected with its single quotes. For starting, the closing quote is cut and
    // "*'" added, so 'Ab' becomes 'Ab*'. For containing, both quotes are cut first, so 'x' becomes
    // '*x*'. Advancing `i` keeps the value from being tested as a keyword.
    std::string& value = items[++i];
    if (starting)
      value = (value.empty() ? value : value.substr(0, value.size() - 1)) + "*'";
    else
      value = "'*" + (value.size() >= 2 ? value.substr(1, value.size() - 2) : std::string()) + "*'";
  }
  std::string filter;
  for (const std::string& item : items) filter += (filter.empty() ? "" : " ") + item;
  return ReplaceAll(ReplaceAll(filter, "( ", "("), " )", ")");
}

std::string FilterToCriteria(std::string_view filter) {
  // The order of the replacements matters. The " and " between bracketed conditions must become a
  // comma while the brackets still mark it, because each " and " left later is taken for the
  // middle of a between and becomes "-". Conditions therefore have to be bracketed one by one: "a
  // = 1 and b = 2" would give "a=1-b=2".
  std::string criteria = ReplaceAll(filter, ") and (", ",", true);
  criteria = ReplaceAll(ReplaceAll(criteria, "(", ""), ")", "");
  criteria = ReplaceAll(criteria, " between ", "=", true);
  criteria = ReplaceAll(criteria, " and ", "-", true);
  return ReplaceAll(criteria, " = ", "=");
}

std::vector<std::string> PlaceholderColumns(std::string_view sql) {
  std::vector<std::string> columns;
  char quote = 0;
  for (size_t i = 0; i < sql.size(); ++i) {
    const char c = sql[i];
    // A doubled quote inside a literal closes and reopens it at once, so a "?" in 'it''s ?' is
    // still skipped.
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '\'' || c == '"') {
      quote = c;
      continue;
    }
    if (c != '?') continue;
    // Walks backwards from the "?" over blanks, the "=" and blanks again to the end of the name.
    // "ld.Name = ?" gives "Name". With "Price >= ?" the character before "=" is ">", which is no
    // part of a name, so the column stays empty.
    size_t end = i;
    while (end > 0 && sql[end - 1] == ' ') --end;
    std::string column;
    if (end > 0 && sql[end - 1] == '=') {
      --end;
      while (end > 0 && sql[end - 1] == ' ') --end;
      size_t start = end;
      while (start > 0 && (IsWordChar(sql[start - 1]) || sql[start - 1] == '.')) --start;
      column = DropLayerAlias(sql.substr(start, end - start));
    }
    // An entry is added even when no column was found, because Execute matches values to this list
    // by index.
    columns.push_back(std::move(column));
  }
  return columns;
}

std::string BuildXmlRecord(const std::vector<std::pair<std::string, std::string>>& values) {
  if (values.empty()) return {};
  std::unique_ptr<xmlDoc, XmlDocDeleter> doc(xmlNewDoc(BAD_CAST "1.0"));
  xmlNode* record = xmlNewDocNode(doc.get(), nullptr, BAD_CAST "Record", nullptr);
  // From here the document owns the record node, so freeing the document frees the whole tree.
  xmlDocSetRootElement(doc.get(), record);
  std::set<std::string, TextLessNoCase> seen;
  for (const auto& [name, value] : values) {
    // Names are compared without regard to case and the first value wins. For "set Name = ? where
    // NAME = ?" the record holds the new value, and the later one is skipped before any
    // validation.
    if (!seen.insert(name).second) continue;
    // libxml2 accepts a colon in a name, but in an element it would read as a namespace prefix, so
    // it is refused separately. An empty name fails the validation.
    if (!XmlCarries(name) || xmlValidateNameValue(BAD_CAST name.c_str()) == 0 || name.find(':') != std::string::npos)
      throw EBaseException(kSender, "Недопустимое имя параметра " + name + " для записи XML", "BuildXmlRecord");
    const std::string text = Trim(value);
    if (!XmlCarries(text))
      throw EBaseException(kSender, "Недопустимое значение параметра " + name + " для записи XML", "BuildXmlRecord");
    // xmlNewTextChild escapes "&" and "<" in the value, whereas xmlNewChild would take "&" as the
    // start of an entity reference.
    xmlNewTextChild(record, nullptr, BAD_CAST name.c_str(), BAD_CAST text.c_str());
  }
  std::unique_ptr<xmlBuffer, XmlBufferDeleter> buffer(xmlBufferCreate());
  if (xmlNodeDump(buffer.get(), doc.get(), record, 0, 0) < 0)
    throw EBaseException(kSender, "Не удалось построить запись XML", "BuildXmlRecord");
  // Dumping a node writes no XML declaration, so it is put in front by hand. The text is copied
  // into the string before the buffer is freed.
  return std::string("<?xml version=\"1.0\"?>") + reinterpret_cast<const char*>(xmlBufferContent(buffer.get()));
}

}  // namespace mv
