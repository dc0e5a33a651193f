/*
 * Supplies stateless helpers for money and number rounding, text parsing, list and mapping
 * formats, comparison, bits and database identifiers. Text is turned into code points where
 * characters are counted or replaced, so positions there are not byte offsets. The list functions
 * build on each other: SplitQuotedList masks what must not separate, lets ReadCommaList cut the
 * text and then restores it, and MappingToKeysString works on its items. Failures are mostly
 * reported by a false, zero or default result; QuoteIdentifier and RaiseInterfaceNotSupported
 * throw.
 */
#include "engine/fields/uCommonUtils.h"

#include <unicode/coll.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"

namespace mv {

// --- Money -----------------------------------------------------------------------------------

double RoundMoney(double x) {
  // Works in hundredths and rounds halves away from zero. The tolerance catches halves that binary
  // storage puts slightly too low: 1.005 becomes about 100.49999999999999, its fraction is within
  // 1e-8 of 0.5, and the result is 1.01. Likewise -1.005 gives -1.01.
  const long double a = static_cast<long double>(x) * 100.0L;
  const long double whole = std::trunc(a);
  const long double f = std::fabs(a - whole);
  if (f > 0.5L || std::fabs(f - 0.5L) < 1e-8L) return static_cast<double>((whole + (a > 0 ? 1 : -1)) / 100.0L);
  return static_cast<double>(whole / 100.0L);
}

// Half a hundredth is the limit and is itself not zero: 0.004 passes, 0.005 as the same literal
// does not.
bool IsZeroMoney(double x) { return std::fabs(x) < 0.005; }

// --- Numbers ---------------------------------------------------------------------------------

int Sign(double x) {
  // Negative zero gives 0. NaN fails both comparisons and gives -1.
  if (x > 0) return 1;
  if (x >= 0) return 0;
  return -1;
}

// At most one of the loops runs, depending on the sign of n; n = 0 returns x unchanged.
double ScaleByPowerOfTen(double x, int8_t n) {
  for (int i = 0; i < n; ++i) x *= 10;
  for (int i = 0; i > n; --i) x /= 10;
  return x;
}

// Rounds halves away from zero after adding a tolerance. A non-negative epsilon is used as it is,
// in units of the last kept digit; a negative one is an exponent relative to the value. Negative
// digits round before the decimal point: digits -2 turns 1260 into 12.6, then 13, then 1300.
double RoundTo(int8_t digits, double value, double epsilon) {
  const long double scale = std::pow(10.0L, digits);
  long double eps = epsilon;
  if (epsilon < 0) {
    // For digits 2, value 1.005 and epsilon -12 the tolerance is about 1e-10, enough to lift
    // 100.49999999999999 over the half, so the result is 1.01.
    eps = scale * std::pow(10.0L, std::round(epsilon)) * std::fabs(static_cast<long double>(value));
    // For large values the relative tolerance would rival the half itself and round up plain
    // fractions, so it is dropped: with digits 2 and epsilon -12, a value of 1e10 would give 1.
    if (eps >= 0.1L) eps = 0;
  }
  if (digits == 0) return static_cast<double>(std::trunc(value + (eps + 0.5L) * Sign(value)));
  const long double d = value * scale;
  return static_cast<double>(std::trunc(d + Sign(static_cast<double>(d)) * (eps + 0.5L)) / scale);
}

bool IsFiniteDouble(double x) { return std::isfinite(x); }

// Accepts one complete finite number with a decimal point, whatever the locale. "12,5", "12a" and
// "1e999" are refused, and value is written only on success.
bool TryStrToFloat(std::string_view text, double& value) {
  std::string_view t = TrimView(text);
  // from_chars does not take a leading plus sign, so it is removed here.
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  // Keeps out words such as "inf" and "nan", which from_chars would read as numbers; "-inf" gets
  // through here and is stopped by the finiteness test.
  if (t.empty() || !(std::isdigit(static_cast<unsigned char>(t.front())) || t.front() == '-' || t.front() == '.'))
    return false;
  double parsed = 0;
  const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), parsed);
  if (error != std::errc() || end != t.data() + t.size() || !std::isfinite(parsed)) return false;
  value = parsed;
  return true;
}

double StrToFloatDefault(std::string_view text, double defaultValue) {
  double value = 0;
  return TryStrToFloat(text, value) ? value : defaultValue;
}

// The whole trimmed text must be a decimal number; a leading plus is refused. Callers must not use
// value after a false answer, since from_chars writes directly into it: "12a" leaves 12 there.
bool TryStrToInt(std::string_view text, int64_t& value) {
  const std::string_view trimmed = TrimView(text);
  const char* end = trimmed.data() + trimmed.size();
  auto [last, error] = std::from_chars(trimmed.data(), end, value);
  return !trimmed.empty() && error == std::errc() && last == end;
}

// --- Variants --------------------------------------------------------------------------------

int32_t VarArrayLength(const Variant& array, int dimension) {
  // Dimensions count from 0 and both bounds are inclusive, so bounds 1 and 3 give 3. Anything that
  // is not an array, or lacks that dimension, has length 0.
  if (!array.IsArray() || dimension < 0 || dimension >= array.Array().Dimensions()) return 0;
  return array.Array().HighBound(dimension) - array.Array().LowBound(dimension) + 1;
}

int64_t VarToIntDefault(const Variant& value, int64_t defaultValue) { return value.AsInt64Or(defaultValue); }

// --- Texts -----------------------------------------------------------------------------------

namespace {
constexpr char32_t kBullet = U'\u2022';
constexpr char32_t kCopyright = U'\u00A9';
constexpr char32_t kRegistered = U'\u00AE';

// Code 0 is not blank, so in a list it is kept as part of an item.
bool IsBlankCode(char32_t c) { return c >= 1 && c <= 32; }
}  // namespace

// The line end is written at the carriage return and the line feed is skipped, so a CRLF pair
// gives one "\n" mark. Backslashes are doubled so that UnescapeText can tell them from marks.
std::string EscapeText(std::string_view text) {
  std::u32string out;
  for (char32_t c : ToCodePoints(text)) {
    switch (c) {
      case U'\r': out += U"\\n"; break;
      case U'\n': break;
      case U'\\': out += U"\\\\"; break;
      case kBullet: out += U"\\i"; break;
      case kCopyright: out += U"\\c"; break;
      case kRegistered: out += U"\\r"; break;
      default: out += c;
    }
  }
  return FromCodePoints(out);
}

std::string UnescapeText(std::string_view text) {
  const std::u32string in = ToCodePoints(text);
  std::u32string out;
  for (size_t i = 0; i < in.size(); ++i) {
    // A backslash at the very end has no partner and is kept as it is.
    if (in[i] != U'\\' || i + 1 == in.size()) {
      out += in[i];
      continue;
    }
    // Pairs are consumed from left to right, so a doubled backslash before "n" yields a backslash
    // and the letter, not a line break. Unknown pairs are kept whole.
    switch (in[i + 1]) {
      case U'\\': out += U'\\'; break;
      case U'n': out += U"\r\n"; break;
      case U'c': out += kCopyright; break;
      case U'i': out += kBullet; break;
      case U'r': out += kRegistered; break;
      default: out += in[i]; out += in[i + 1];
    }
    ++i;
  }
  return FromCodePoints(out);
}

// Without "=" the whole text is the name. Only the first "=" counts, so "a=b=c" splits into "a"
// and "b=c"; blanks are not trimmed.
std::string ExtractPairName(std::string_view text) { return std::string(text.substr(0, text.find('='))); }

std::string ExtractPairValue(std::string_view text, bool wholeWhenNoPair) {
  const size_t eq = text.find('=');
  if (eq == std::string_view::npos) return wholeWhenNoPair ? std::string(text) : std::string();
  return std::string(text.substr(eq + 1));
}

bool CommaTextHas(std::string_view list, std::string_view item) {
  // The added commas force whole items to match: "1" is not found in "11,21". Blanks count, so "b"
  // is not found in "a, b".
  return FindText("," + std::string(list) + ",", "," + std::string(item) + ",") != std::string::npos;
}

// The first pair with that name wins. A name without a pair is answered unchanged, so it acts as
// its own default.
std::string GetCommaTextValue(std::string_view commaText, std::string_view name) {
  for (const std::string& item : ReadCommaList(commaText))
    if (item.find('=') != std::string::npos && SameText(ExtractPairName(item), name)) return ExtractPairValue(item, false);
  return std::string(name);
}

// The parentheses keep each condition whole: "a=1 or b=2" joined by "and" with "c=3" gives "(a=1
// or b=2) and (c=3)". A lone condition is returned without them.
std::string AddFilterCondition(std::string_view newCondition, std::string_view oldCondition, std::string_view op) {
  if (newCondition.empty()) return std::string(oldCondition);
  if (oldCondition.empty()) return std::string(newCondition);
  return "(" + std::string(newCondition) + ") " + std::string(op) + " (" + std::string(oldCondition) + ")";
}

std::string TranslateChars(std::string_view text, std::u32string_view from, std::u32string_view to) {
  std::u32string out;
  for (char32_t c : ToCodePoints(text)) {
    const size_t p = from.find(c);
    // A character of from with no counterpart in to is deleted: from "abc" to "xy" turns "cab"
    // into "xy". For a repeated character in from the first position counts.
    if (p == std::u32string_view::npos) out += c;
    else if (p < to.size()) out += to[p];
  }
  return FromCodePoints(out);
}

// Blanks separate items just as commas do, so "a b,c" has three items. Quotes protect both, and a
// quote that is never closed runs to the end of the text.
std::vector<std::string> ReadCommaList(std::string_view text) {
  const std::u32string in = ToCodePoints(text);
  std::vector<std::string> items;
  size_t i = 0;
  while (i < in.size() && IsBlankCode(in[i])) ++i;
  while (i < in.size()) {
    std::u32string item;
    if (in[i] == U'"') {
      for (++i; i < in.size(); ++i) {
        if (in[i] == U'"') {
          // Of a doubled quote the first is skipped and the second is added to the item; a single
          // one closes it.
          if (i + 1 < in.size() && in[i + 1] == U'"') ++i;
          else { ++i; break; }
        }
        item += in[i];
      }
    } else {
      while (i < in.size() && in[i] != U',' && !IsBlankCode(in[i])) item += in[i++];
    }
    items.push_back(FromCodePoints(item));
    while (i < in.size() && IsBlankCode(in[i])) ++i;
    // One comma is consumed per item, so "a,,b" gives an empty middle item, while "a," gives only
    // "a".
    if (i < in.size() && in[i] == U',') {
      ++i;
      while (i < in.size() && IsBlankCode(in[i])) ++i;
      // A comma at the very end closes the last item; two commas give an empty item.
    }
  }
  return items;
}

// Items are joined without quoting and empty ones keep their place, so the result can be split
// back only if no item contains the separator.
std::string JoinText(const std::vector<std::string>& items, std::string_view separator) {
  std::string text;
  for (size_t i = 0; i < items.size(); ++i) text += (i ? std::string(separator) : std::string()) + items[i];
  return text;
}

std::string CommaText(const std::vector<std::string>& items) {
  std::string out;
  for (size_t n = 0; n < items.size(); ++n) {
    if (n) out += ',';
    const std::string& item = items[n];
    bool quote = false;
    // The unsigned type matters: the bytes of non-Latin UTF-8 letters would be negative in a
    // signed char and count as blanks, forcing needless quotes.
    for (unsigned char c : item) quote = quote || c <= ' ' || c == '"' || c == ',';
    if (!quote) {
      out += item;
      continue;
    }
    out += '"';
    for (char c : item) {
      // Quotes inside a quoted item are doubled, the form ReadCommaList reads back as one.
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
  }
  return out;
}

namespace {
constexpr std::string_view kCommaMarker = "&$#";
constexpr std::string_view kBlankMarker = "@$%";

// The search goes on behind the inserted text, so a replacement containing the searched text
// cannot loop endlessly.
void ReplaceAll(std::string& text, std::string_view what, std::string_view with) {
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
}

// Turns the delimiters that separate items into commas, and hides what must not separate them:
// other commas, and delimiters inside quotes or parentheses.
std::string MaskNestedDelimiters(std::string_view text, char delimiter) {
  std::string out;
  int depth = 0;
  char quote = 0;
  for (char c : text) {
    // Taken before the current character changes the state. Parentheses inside quotes are not
    // counted, because the quote branch comes first.
    const bool nested = quote || depth > 0;
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    }
    if (c == delimiter && !nested) out += ',';
    else if (c == ',') out += kCommaMarker;
    else out += c;
  }
  return out;
}
}  // namespace

std::vector<std::string> SplitQuotedList(std::string_view text, char delimiter) {
  std::string masked = MaskNestedDelimiters(text, delimiter);
  // ReadCommaList would split at spaces, so they are hidden too. For "a, f(b, c)" the result is
  // "a" and " f(b, c)": the inner comma survives and the leading space stays in the item.
  ReplaceAll(masked, " ", kBlankMarker);
  std::vector<std::string> items = ReadCommaList(masked);
  for (std::string& item : items) {
    ReplaceAll(item, kCommaMarker, ",");
    ReplaceAll(item, kBlankMarker, " ");
  }
  return items;
}

// Writes a field mapping as a key list followed by pairs. "A=B,C" gives ";keys=A,C;A=B;C=C", and
// reversed ";keys=B,C;B=A;C=C". An item without "=" maps to itself.
std::string MappingToKeysString(std::string_view mapping, bool reversed) {
  if (mapping.empty()) return {};
  if (mapping == "*") return ";keys=*";
  std::vector<std::string> keys, pairs;
  for (const std::string& item : SplitQuotedList(mapping, ',')) {
    std::string a = item, b = item;
    if (const size_t eq = item.find('='); eq != std::string::npos) {
      a = Trim(item.substr(0, eq));
      b = Trim(item.substr(eq + 1));
    }
    if (!reversed) {
      keys.push_back(a);
      pairs.push_back(a + "=" + b);
      continue;
    }
    // In the reversed direction the right side becomes the key, and a quoted text, a number or a
    // parenthesised expression cannot name a field, so such pairs are left out.
    if (!b.empty() && (b.front() == '"' || b.front() == '\'' || b.front() == '(' ||
                       std::isdigit(static_cast<unsigned char>(b.front()))))
      continue;
    keys.push_back(b);
    pairs.push_back(b + "=" + a);
  }
  auto join = [](const std::vector<std::string>& items, char separator) {
    std::string out;
    // Both branches yield out itself, so the separator, if any, is appended before the item.
    for (size_t n = 0; n < items.size(); ++n) (n ? out += separator : out) += items[n];
    return out;
  };
  return ";keys=" + join(keys, ',') + ";" + join(pairs, ';');
}

// --- Searches and comparisons ----------------------------------------------------------------

int BackPos(std::string_view sub, std::string_view text, int start) {
  // Finds the last match beginning at or before start. Positions are 1-based characters, 0 means
  // none, and a negative start searches from the end: "a" in "banana" gives 4 for start 5 and 6
  // for start -1.
  const std::u32string s = ToCodePoints(sub), t = ToCodePoints(text);
  if (s.empty() || start == 0 || (start > 0 && t.size() < static_cast<size_t>(start))) return 0;
  if (s.size() > t.size()) return 0;
  const size_t last = t.size() - s.size() + 1;  // the last 1-based position a match fits at
  // Capped at the last position where the whole of sub still fits.
  size_t p = start < 0 ? last : std::min(static_cast<size_t>(start), last);
  for (; p >= 1; --p)
    if (t.compare(p - 1, s.size(), s) == 0) return static_cast<int>(p);
  return 0;
}

int IndexOfSameText(std::string_view text, const std::vector<std::string>& items) {
  for (size_t i = 0; i < items.size(); ++i)
    if (SameText(items[i], text)) return static_cast<int>(i);
  return -1;
}

bool SameTextExact(std::string_view a, std::string_view b) {
  // Exactness concerns the length only: the character counts must agree, but the texts are still
  // compared by SameText.
  return CharacterCount(a) == CharacterCount(b) && SameText(a, b);
}

int IndexOfTextExact(std::string_view text, const std::vector<std::string>& items) {
  for (size_t i = 0; i < items.size(); ++i)
    if (SameTextExact(items[i], text)) return static_cast<int>(i);
  return -1;
}

int CompareStrings(std::string_view a, std::string_view b, int flags) {
  // Bit 0 ignores case, and a negative value asks for plain comparison without collation. The two
  // combine: -1 ignores case, -2 compares code points exactly.
  const bool ignoreCase = (flags & 1) != 0;
  int result = 0;
  if (flags < 0) {
    result = ignoreCase ? CompareText(a, b) : ToCodePoints(a).compare(ToCodePoints(b));
  } else {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    // If ICU cannot supply a collator, the order falls back to the plain comparison.
    if (U_FAILURE(status)) {
      result = ignoreCase ? CompareText(a, b) : ToCodePoints(a).compare(ToCodePoints(b));
    } else {
      // Secondary strength ignores case but still distinguishes accents; tertiary distinguishes
      // case as well.
      collator->setStrength(ignoreCase ? icu::Collator::SECONDARY : icu::Collator::TERTIARY);
      result = collator->compare(icu::UnicodeString::fromUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size()))),
                                 icu::UnicodeString::fromUTF8(icu::StringPiece(b.data(), static_cast<int32_t>(b.size()))),
                                 status);
    }
  }
  // Reduces the differing results of the branches to -1, 0 or 1.
  return (result > 0) - (result < 0);
}

// --- Bits ------------------------------------------------------------------------------------

bool IsBitSet(uint32_t value, int bit) { return bit >= 0 && bit < 32 && ((value >> bit) & 1u); }

void SetBitValue(uint32_t& value, int bit, bool on) {
  // Shifting a 32-bit value by 32 or more, or by a negative count, is undefined in C++, so such
  // bits are ignored.
  if (bit < 0 || bit >= 32) return;
  if (on) value |= 1u << bit;
  else value &= ~(1u << bit);
}

// --- Objects and references ------------------------------------------------------------------

void RaiseInterfaceNotSupported(const std::string& what, bool missing) {
  std::string message = "Объект не поддерживает интерфейс " + what;
  if (missing) message += ". Объект не задан";
  throw EIllegalArgumentException("SupportsOrRaise", message, "SupportsOrRaise");
}

// Splits "srv\base" into "srv" and "BASE" at the first backslash. Database file names, network
// paths and anything with a colon are not such references. On false the outputs stay untouched.
bool SplitServerAlias(std::string_view reference, std::string& server, std::string& alias) {
  if (reference.empty()) return false;
  // The size test comes first, because the subtraction would wrap around for shorter texts.
  if (reference.size() >= 4 && SameText(reference.substr(reference.size() - 4), ".GDB")) return false;
  if (reference.starts_with("\\\\") || reference.find(':') != std::string_view::npos) return false;
  const size_t slash = reference.find('\\');
  if (slash == std::string_view::npos) return false;
  server = std::string(reference.substr(0, slash));
  alias = UpperCase(reference.substr(slash + 1));
  return true;
}

std::string CreateGuidString() {
  std::string text = LowerCase(GuidToString(NewGuid()));
  if (text.size() >= 2 && text.front() == '{' && text.back() == '}') text = text.substr(1, text.size() - 2);
  return text;
}

// Converts only text; the prefix is copied as it is. "Счёт 1" becomes "Schet_1": other characters
// turn into underscores.
std::string TransliterateText(std::string_view prefix, std::string_view text) {
  static const char* const letters[] = {"a", "b", "v", "g", "d", "e", "zh", "z", "i", "y", "k", "l", "m", "n", "o", "p",
                                        "r", "s", "t", "u", "f", "h", "c", "ch", "sh", "sch", "", "y", "", "e", "yu", "ya"};
  std::string out(prefix);
  for (char32_t c : ToCodePoints(text)) {
    if ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9') || c == U'_') {
      out += static_cast<char>(c);
    } else if (c >= U'\u0430' && c <= U'\u044F') {
      // The table follows the alphabet order of the 32 code points from U+0430; the letter ё lies
      // outside that block and has its own branch below.
      out += letters[c - U'\u0430'];
    } else if (c >= U'\u0410' && c <= U'\u042F') {
      std::string latin = letters[c - U'\u0410'];
      // Only the first Latin letter is raised, so "Щ" gives "Sch". The hard and soft signs map to
      // an empty text, which has no first letter.
      if (!latin.empty()) latin[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(latin[0])));
      out += latin;
    } else if (c == U'\u0451' || c == U'\u0401') {
      out += c == U'\u0451' ? "e" : "E";
    } else {
      out += '_';
    }
  }
  return out;
}

// --- Identifiers -----------------------------------------------------------------------------

namespace {
bool IsIdentifierPart(std::u32string_view part) {
  if (part.empty()) return false;
  // Letters of any alphabet are accepted, Cyrillic included, but a digit may not come first.
  if (!(u_isalpha(static_cast<UChar32>(part.front())) || part.front() == U'_')) return false;
  for (char32_t c : part)
    if (!(u_isalpha(static_cast<UChar32>(c)) || u_isdigit(static_cast<UChar32>(c)) || c == U'_')) return false;
  return true;
}
}  // namespace

bool IsPlainIdentifier(std::string_view name) {
  const std::u32string text = ToCodePoints(name);
  // One point is allowed, as between schema and table. A second one falls into the latter part and
  // fails there, as does an empty part in "A.".
  const size_t point = text.find(U'.');
  if (point == std::u32string::npos) return IsIdentifierPart(text);
  return IsIdentifierPart(std::u32string_view(text).substr(0, point)) &&
         IsIdentifierPart(std::u32string_view(text).substr(point + 1));
}

std::string QuoteIdentifier(std::string_view name) {
  // Checked before quoting, which ensures that no name contains a quote character and none needs
  // doubling. A name such as sales.orders becomes "SALES"."ORDERS".
  if (!IsPlainIdentifier(name))
    throw EIllegalArgumentException("QuoteIdentifier", "Недопустимое имя объекта базы данных: " + std::string(name),
                                    "QuoteIdentifier");
  std::string out;
  for (const std::string& part : SplitText(name, '.')) {
    if (!out.empty()) out += '.';
    out += '"' + UpperCase(part) + '"';
  }
  return out;
}

}  // namespace mv
