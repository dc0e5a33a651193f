/*
 * Checks names and number literals and writes the pieces of a condition, either as plain text or
 * as SQL. In SQL WriteValue puts a question mark in the text and the value in params_; in plain
 * text it writes the value itself. The order of params_ must follow the order of the question
 * marks, so pieces are written strictly from left to right. WriteField does no checking and relies
 * on a FieldExpression that came through ParseFieldExpression.
 */
#include "platform/orvanta/docconditions/uConditionWriter.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/belmaro/uText.h"
#include "platform/com/uDateTime.h"
#include "platform/orvanta/docconditions/uConditionErrors.h"
#include "platform/zelmar5/db/uIntegerListSql.h"

namespace mv {

namespace {

// Words of the condition syntax (and of the dataset's expression language) that would read as
// syntax, not as a name.
constexpr std::array<std::string_view, 14> kReservedWords = {
    "and", "or", "not", "is", "null", "in", "like", "between", "starting", "containing", "true", "false", "div", "mod"};

// Letter case is ignored, so "AND" is refused as a name just like "and".
bool IsReservedWord(std::string_view text) {
  for (std::string_view word : kReservedWords)
    if (SameText(text, word)) return true;
  return false;
}

bool IsAsciiDigit(UChar32 c) { return c >= '0' && c <= '9'; }

bool IsAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// Doubling the quote keeps it inside the text: It's becomes 'It''s'.
std::string QuoteText(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') quoted += '\'';
    quoted += c;
  }
  return quoted + "'";
}

std::string FormatFixed(double value) {
  // Covers negative zero too, which would otherwise come out as "-0".
  if (value == 0) return "0";
  // Fixed notation has no exponent, so very large and very small doubles run to more than 300
  // characters. Without a precision to_chars writes the shortest digits that read back as the same
  // value, so 12.5 stays 12.5.
  char buf[400];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  return std::string(buf, end);
}

std::string FormatCurrency(int64_t scaled) {
  const bool negative = scaled < 0;
  // Negated as unsigned, because the lowest int64_t has no positive counterpart and negating it
  // directly would overflow.
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(scaled) : static_cast<uint64_t>(scaled);
  std::string text = (negative ? "-" : "") + std::to_string(magnitude / 10000);
  // Adding 10000 keeps the leading zeros: a remainder of 500 gives 10500, then "0500", and "05"
  // once the trailing zeros go. For 125000 the parts are 12 and "5000", written as 12.5.
  std::string fraction = std::to_string(10000 + magnitude % 10000).substr(1);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  return fraction.empty() ? text : text + "." + fraction;
}

std::string FormatIsoDate(double value) {
  const DateParts p = DecodeDateTime(value);
  char buf[48];
  int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", p.year, p.month, p.day);
  if (p.hour != 0 || p.minute != 0 || p.second != 0 || p.millisecond != 0)
    n += std::snprintf(buf + n, sizeof buf - n, " %02d:%02d:%02d", p.hour, p.minute, p.second);
  // Milliseconds are among the conditions for writing the time above, so this part always follows
  // the seconds and never the bare date.
  if (p.millisecond != 0) std::snprintf(buf + n, sizeof buf - n, ".%03d", p.millisecond);
  return buf;
}

bool HasTimeOfDay(double value) {
  const DateParts p = DecodeDateTime(value);
  return p.hour != 0 || p.minute != 0 || p.second != 0 || p.millisecond != 0;
}

// The SQL type a bound value is cast to where nothing beside it gives one.
std::string SqlTypeOf(const Variant& value) {
  switch (value.Type()) {
    case VarType::Boolean: return "smallint";
    case VarType::Int32: return "integer";
    case VarType::Int64: return "bigint";
    case VarType::Double: return "double precision";
    case VarType::Currency: return "numeric(18,4)";
    // A cast to date would drop the time of day, so a value that has one becomes a timestamp.
    case VarType::Date: return HasTimeOfDay(value.AsDate()) ? "timestamp" : "date";
    // The length counts characters, not bytes, and is at least 1 so that an empty text does not
    // give varchar(0).
    default: return "varchar(" + std::to_string(std::max<size_t>(1, CharacterCount(value.AsString()))) + ")";
  }
}

}  // namespace

// Takes a Unicode letter first, then letters, ASCII digits, "_" and "$": "a_1" passes, "_a", "1a"
// and an empty text do not. Malformed UTF-8, seen as a negative code point, is refused, as are
// reserved words. A dot is refused too, so paths must be split beforehand.
bool IsConditionIdentifier(std::string_view text) {
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  const int32_t length = static_cast<int32_t>(text.size());
  int32_t i = 0;
  bool first = true;
  while (i < length) {
    UChar32 c;
    U8_NEXT(s, i, length, c);
    if (c < 0) return false;
    const bool letter = u_isalpha(c);
    if (first ? !letter : !(letter || IsAsciiDigit(c) || c == '_' || c == '$')) return false;
    first = false;
  }
  return !first && !IsReservedWord(text);
}

// "Счет.Код || Имя" gives two columns, with the paths {Счет, Код} and {Имя}. The what argument
// only opens the error message.
FieldExpression ParseFieldExpression(std::string_view text, const char* what) {
  FieldExpression field;
  auto fail = [&]() -> EConditionError {
    return EConditionError(std::string(what) + " \"" + std::string(text) +
                           "\" недопустимо: ожидаются имена из букв, цифр, \"_\" и \"$\", разделенные \".\" или "
                           "\"||\"");
  };
  std::string_view rest = text;
  while (true) {
    const size_t bar = rest.find("||");
    // After the last "||" bar is npos, and substr then takes all that is left.
    std::string_view reference = TrimView(rest.substr(0, bar));
    ColumnPath path = SplitText(reference, '.');
    for (const std::string& identifier : path)
      if (!IsConditionIdentifier(identifier)) throw fail();
    field.columns.push_back(std::move(path));
    if (bar == std::string_view::npos) break;
    rest.remove_prefix(bar + 2);
  }
  return field;
}

// Sets out only when it returns true.
bool TryParseNumberLiteral(std::string_view text, Variant& out) {
  std::string_view digits = text.starts_with('-') ? text.substr(1) : text;
  const size_t point = digits.find('.');
  const std::string_view whole = digits.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : digits.substr(point + 1);
  auto allDigits = [](std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  // A leading zero may only stand alone: "0" and "0.5" pass, "007" does not. A whole part is
  // required, so ".5" fails.
  if (!allDigits(whole) || (whole.size() > 1 && whole[0] == '0')) return false;
  if (point != std::string_view::npos) {
    double value = 0;
    // "12." is refused here, as its fraction is empty.
    if (!allDigits(fraction) || std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc())
      return false;
    out = Variant(value);
    return true;
  }
  int64_t value = 0;
  const auto parsed = std::from_chars(text.data(), text.data() + text.size(), value);
  if (parsed.ec == std::errc::result_out_of_range) {
    // Past 64 bits an integer is a double, as a double of that size is written.
    double wide = 0;
    if (std::from_chars(text.data(), text.data() + text.size(), wide).ec != std::errc()) return false;
    out = Variant(wide);
    return true;
  }
  if (parsed.ec != std::errc()) return false;
  // The narrowest integer type is chosen: 12 becomes an Int32, 3000000000 an Int64.
  out = value >= INT32_MIN && value <= INT32_MAX ? Variant(static_cast<int32_t>(value)) : Variant(value);
  return true;
}

bool IsLiteralValue(const Variant& value) {
  switch (value.Type()) {
    case VarType::Boolean:
    case VarType::Int32:
    case VarType::Int64:
    case VarType::Currency:
    case VarType::Date:
    case VarType::String: return true;
    // Infinity and NaN have no digits to write.
    case VarType::Double: return std::isfinite(value.AsDouble());
    default: return false;
  }
}

// Texts come back without quotes; WriteValue adds them for strings and dates.
std::string LiteralValueText(const Variant& value) {
  switch (value.Type()) {
    case VarType::Boolean: return value.AsBool() ? "1" : "0";
    case VarType::Double: return FormatFixed(value.AsDouble());
    case VarType::Currency: return FormatCurrency(value.AsCurrency());
    case VarType::Date: return FormatIsoDate(value.AsDate());
    default: return value.AsString();
  }
}

ConditionWriter& ConditionWriter::operator<<(std::string_view text) {
  text_ += text;
  return *this;
}

// Pass typed as false when nothing beside the value gives it a type; the SQL then casts it, as in
// "cast(? as integer)" for 1. Plain text ignores typed, quotes strings and dates and leaves
// numbers bare.
void ConditionWriter::WriteValue(const Variant& value, bool typed) {
  if (IsSql()) {
    params_->push_back(value);
    text_ += typed ? "?" : "cast(? as " + SqlTypeOf(value) + ")";
  } else if (value.IsString() || value.Type() == VarType::Date) {
    text_ += QuoteText(LiteralValueText(value));
  } else {
    text_ += LiteralValueText(value);
  }
}

// The question mark appears in both forms, but only the SQL form records what to bind.
void ConditionWriter::WriteParam(const Variant& param) {
  if (IsSql()) params_->push_back(param);
  text_ += "?";
}

// The alias goes before each column, not once for the expression: in SQL, alias t with Name ||
// Code gives "T"."NAME" || "T"."CODE".
void ConditionWriter::WriteField(const FieldExpression& field, const std::string& alias) {
  for (size_t i = 0; i < field.columns.size(); ++i) {
    if (i > 0) text_ += " || ";
    if (!alias.empty()) {
      WriteIdentifier(alias);
      text_ += ".";
    }
    const ColumnPath& path = field.columns[i];
    for (size_t j = 0; j < path.size(); ++j) {
      if (j > 0) text_ += ".";
      WriteIdentifier(path[j]);
    }
  }
}

void ConditionWriter::WriteIdentifier(const std::string& identifier) {
  if (!IsSql()) {
    text_ += identifier;
    return;
  }
  // Quoted, a name never reads as one of the server's own words (USER, DATE, CURRENT_ROLE). A
  // Latin name is upper-cased, as the server stores the names it was given bare; any other is
  // kept as given. Identifiers hold no quote: IsConditionIdentifier saw to it.
  text_ += "\"" + (IsAscii(identifier) ? UpperCase(identifier) : identifier) + "\"";
}

// Written inline in either form and not added to params_. Only digits and a minus can come out, so
// there is no quote to double.
void ConditionWriter::WriteIntegerLiteral(int64_t value) { text_ += "'" + std::to_string(value) + "'"; }

// The whole list is bound as one array behind one select. The first value decides between text and
// integers, so the values must be of one kind; an empty list counts as integers. That look comes
// before the move, which empties values. IsSql() is not checked, so this is for the SQL form only.
void ConditionWriter::WriteValueList(std::vector<Variant> values) {
  const bool text = !values.empty() && values.front().IsString();
  params_->push_back(Variant::MakeArray(std::move(values)));
  text_ += std::string("(") + (text ? kTextListSelect : kIntegerListSelect) + ")";
}

}  // namespace mv
