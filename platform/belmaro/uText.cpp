#include "platform/belmaro/uText.h"

#include <unicode/coll.h>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "platform/belmaro/uBaseExceptions.h"

namespace mv {

namespace {
bool IsAscii(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

char AsciiFold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Next code point of `s` from `i`; malformed bytes read as themselves so nothing is lost.
UChar32 NextCodePoint(std::string_view s, size_t& i) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) {
    ++i;
    return c;
  }
  // Two-byte letters (Cyrillic among them) decode here without the general decoder.
  if (c >= 0xC2 && c <= 0xDF && i + 1 < s.size()) {
    const unsigned char trail = static_cast<unsigned char>(s[i + 1]);
    if ((trail & 0xC0) == 0x80) {
      i += 2;
      return static_cast<UChar32>(((c & 0x1F) << 6) | (trail & 0x3F));
    }
  }
  int32_t pos = static_cast<int32_t>(i);
  UChar32 cp;
  U8_NEXT(s.data(), pos, static_cast<int32_t>(s.size()), cp);
  if (cp < 0) {
    i += 1;
    return 0xDC00 + c;  // a lone surrogate stands for the raw byte
  }
  i = static_cast<size_t>(pos);
  return cp;
}

void AppendCodePoint(std::string& out, UChar32 cp) {
  if (cp >= 0xDC80 && cp <= 0xDCFF) {
    out.push_back(static_cast<char>(cp - 0xDC00));
    return;
  }
  char buf[4];
  int32_t len = 0;
  [[maybe_unused]] UBool error = false;
  U8_APPEND(buf, len, 4, cp, error);
  out.append(buf, static_cast<size_t>(len));
}

template <class Map>
std::string MapCodePoints(std::string_view text, Map map) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) AppendCodePoint(out, map(NextCodePoint(text, i)));
  return out;
}

// Names are mostly Cyrillic: its basic block folds by a fixed offset (Ѐ-Џ to ѐ-џ, А-Я to а-я,
// the small letters to themselves) without asking the case tables.
UChar32 Fold(UChar32 cp) {
  if (cp < 0x80) return static_cast<unsigned char>(AsciiFold(static_cast<char>(cp)));
  if (cp >= 0x0430 && cp <= 0x045F) return cp;
  if (cp >= 0x0410 && cp <= 0x042F) return cp + 0x20;
  if (cp >= 0x0400 && cp <= 0x040F) return cp + 0x50;
  return u_foldCase(cp, U_FOLD_CASE_DEFAULT);
}

// The last character of `text` folded, when it is a Latin or a basic Cyrillic letter (or any
// other character below 0x80); -1 for any other ending, whose folding needs the case tables.
// Characters fold one to one, so texts whose last characters fold apart differ.
UChar32 LastLetterFolded(std::string_view text) {
  if (text.empty()) return -1;
  const unsigned char last = static_cast<unsigned char>(text.back());
  if (last < 0x80) return static_cast<unsigned char>(AsciiFold(static_cast<char>(last)));
  // A lead byte of 0xD0 or 0xD1 is no continuation byte, so with the trail after it it is the
  // whole last character however the bytes before it read.
  if (text.size() < 2 || (last & 0xC0) != 0x80) return -1;
  const unsigned char lead = static_cast<unsigned char>(text[text.size() - 2]);
  if (lead != 0xD0 && lead != 0xD1) return -1;
  const UChar32 cp = ((lead & 0x1F) << 6) | (last & 0x3F);
  return cp <= 0x045F ? Fold(cp) : -1;
}

std::string Convert(std::string_view text, const char* from, const char* to) {
  UErrorCode status = U_ZERO_ERROR;
  std::string out(text.size() * 4 + 4, '\0');
  const int32_t len = ucnv_convert(to, from, out.data(), static_cast<int32_t>(out.size()), text.data(),
                                   static_cast<int32_t>(text.size()), &status);
  if (U_FAILURE(status)) throw EBaseException("uText", std::string("Ошибка перекодировки текста: ") + u_errorName(status));
  out.resize(static_cast<size_t>(len));
  return out;
}
}  // namespace

std::string UpperCase(std::string_view text) {
  if (IsAscii(text)) {
    std::string out(text);
    for (char& c : out)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
  }
  return MapCodePoints(text, [](UChar32 cp) { return u_toupper(cp); });
}

std::string LowerCase(std::string_view text) {
  if (IsAscii(text)) {
    std::string out(text);
    for (char& c : out) c = AsciiFold(c);
    return out;
  }
  return MapCodePoints(text, [](UChar32 cp) { return u_tolower(cp); });
}

std::string FoldCase(std::string_view text) {
  // Latin and the basic Cyrillic letters fold in place, keeping their length in bytes; from the
  // first other character on the rest goes code point by code point.
  std::string out(text);
  for (size_t i = 0; i < out.size();) {
    const unsigned char c = static_cast<unsigned char>(out[i]);
    if (c < 0x80) {
      out[i] = AsciiFold(static_cast<char>(c));
      ++i;
      continue;
    }
    const unsigned char trail = i + 1 < out.size() ? static_cast<unsigned char>(out[i + 1]) : 0;
    if (c == 0xD0 && trail >= 0x80 && trail <= 0xBF) {
      if (trail <= 0x8F) {  // Ѐ-Џ to ѐ-џ
        out[i] = static_cast<char>(0xD1);
        out[i + 1] = static_cast<char>(trail + 0x10);
      } else if (trail <= 0x9F) {  // А-П to а-п
        out[i + 1] = static_cast<char>(trail + 0x20);
      } else if (trail <= 0xAF) {  // Р-Я to р-я
        out[i] = static_cast<char>(0xD1);
        out[i + 1] = static_cast<char>(trail - 0x20);
      }
      i += 2;
      continue;
    }
    if (c == 0xD1 && trail >= 0x80 && trail <= 0x9F) {  // р-я, ѐ-џ: small already
      i += 2;
      continue;
    }
    const std::string rest = MapCodePoints(std::string_view(out).substr(i), Fold);
    out.resize(i);
    out += rest;
    break;
  }
  return out;
}

namespace {
// Where two texts stop having the same bytes, moved back to the start of the character there:
// every byte that is no continuation byte starts a character, so what lies before reads the same
// in both and only the rest needs folding.
size_t CommonCharacterPrefix(std::string_view a, std::string_view b) {
  const size_t shorter = std::min(a.size(), b.size());
  size_t k = static_cast<size_t>(std::mismatch(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(shorter), b.begin()).first -
                                 a.begin());
  while (k > 0 && ((k < a.size() && (static_cast<unsigned char>(a[k]) & 0xC0) == 0x80) ||
                   (k < b.size() && (static_cast<unsigned char>(b[k]) & 0xC0) == 0x80)))
    --k;
  return k;
}
}  // namespace

int CompareText(std::string_view a, std::string_view b) {
  size_t i = CommonCharacterPrefix(a, b), j = i;
  while (i < a.size() && j < b.size()) {
    const unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[j]);
    UChar32 cx, cy;
    if (x < 0x80 && y < 0x80) {
      cx = AsciiFold(static_cast<char>(x));
      cy = AsciiFold(static_cast<char>(y));
      ++i, ++j;
    } else {
      cx = Fold(NextCodePoint(a, i));
      cy = Fold(NextCodePoint(b, j));
    }
    if (cx != cy) return cx < cy ? -1 : 1;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

int CollateText(std::string_view a, std::string_view b) {
  thread_local const std::unique_ptr<icu::Collator> collator = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> made(icu::Collator::createInstance(icu::Locale("ru", "RU"), status));
    if (U_FAILURE(status) || !made)
      throw EBaseException("uText", std::string("Не удалось создать порядок сравнения текстов: ") + u_errorName(status));
    made->setStrength(icu::Collator::SECONDARY);  // letters and accents count, case does not
    return made;
  }();
  UErrorCode status = U_ZERO_ERROR;
  const UCollationResult order = collator->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                                                       icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
  if (U_FAILURE(status)) throw EBaseException("uText", std::string("Ошибка сравнения текстов: ") + u_errorName(status));
  return order;
}

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() == b.size()) {
    // Names are mostly compared with their own spelling: equal bytes answer at once.
    if (a == b) return true;
    bool equalAscii = true;
    for (size_t k = 0; k < a.size(); ++k) {
      const unsigned char x = static_cast<unsigned char>(a[k]), y = static_cast<unsigned char>(b[k]);
      if (x == y) continue;
      if (x >= 0x80 || y >= 0x80) {
        equalAscii = false;
        break;
      }
      if (AsciiFold(static_cast<char>(x)) != AsciiFold(static_cast<char>(y))) return false;
    }
    if (equalAscii) return true;
  } else {
    // Names of different lengths mostly end in different letters.
    const UChar32 x = LastLetterFolded(a), y = LastLetterFolded(b);
    if (x >= 0 && y >= 0 && x != y) return false;
  }
  return CompareText(a, b) == 0;
}

bool StartsText(std::string_view prefix, std::string_view text) { return AfterText(prefix, text).has_value(); }

std::optional<std::string_view> AfterText(std::string_view prefix, std::string_view text) {
  size_t i = 0, j = 0;
  while (i < prefix.size()) {
    if (j >= text.size()) return std::nullopt;
    if (Fold(NextCodePoint(prefix, i)) != Fold(NextCodePoint(text, j))) return std::nullopt;
  }
  return text.substr(j);
}

size_t FindText(std::string_view text, std::string_view needle) {
  if (needle.empty()) return 0;
  const std::string foldedText = FoldCase(text), foldedNeedle = FoldCase(needle);
  const size_t at = foldedText.find(foldedNeedle);
  if (at == std::string::npos) return at;
  // Map the position back: count code points before `at` in the folded text.
  size_t codePoints = 0;
  for (size_t i = 0; i < at;) NextCodePoint(foldedText, i), ++codePoints;
  size_t pos = 0;
  while (codePoints-- > 0) NextCodePoint(text, pos);
  return pos;
}

void ReplaceTextAll(std::string& text, std::string_view pattern, std::string_view replacement) {
  if (pattern.empty()) return;
  // Folding keeps one code point per code point: the text is folded once, searched in code
  // points, and the parts between matches are copied from the original bytes.
  std::vector<size_t> starts;  // byte offset of each code point, then the end
  std::u32string folded;
  for (size_t i = 0; i < text.size();) {
    starts.push_back(i);
    folded.push_back(static_cast<char32_t>(Fold(NextCodePoint(text, i))));
  }
  starts.push_back(text.size());
  std::u32string needle;
  for (size_t i = 0; i < pattern.size();) needle.push_back(static_cast<char32_t>(Fold(NextCodePoint(pattern, i))));
  std::string out;
  size_t from = 0;
  for (size_t at = folded.find(needle); at != std::u32string::npos; at = folded.find(needle, from)) {
    out.append(text, starts[from], starts[at] - starts[from]).append(replacement);
    from = at + needle.size();
  }
  if (from == 0) return;
  out.append(text, starts[from], std::string::npos);
  text = std::move(out);
}

size_t TextHashNoCase::operator()(std::string_view s) const {
  size_t h = 1469598103934665603ull;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    UChar32 cp;
    if (c < 0x80) {
      cp = AsciiFold(static_cast<char>(c));
      ++i;
    } else if ((c == 0xD0 || c == 0xD1) && i + 1 < s.size() && (static_cast<unsigned char>(s[i + 1]) & 0xC0) == 0x80) {
      // The basic Cyrillic block, which most names are written in, decodes in place.
      cp = Fold(static_cast<UChar32>(((c & 0x1F) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3F)));
      i += 2;
    } else {
      cp = Fold(NextCodePoint(s, i));
    }
    h = (h ^ static_cast<size_t>(cp)) * 1099511628211ull;
  }
  return h;
}

size_t TextShapeNoCase(std::string_view text) {
  if (text.empty()) return 0;
  size_t i = 0;
  const auto first = static_cast<size_t>(Fold(NextCodePoint(text, i)));
  return ((CharacterCount(text) << 21) ^ first) * 0x9E3779B97F4A7C15ull >> 32;
}

std::string_view TrimView(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

std::string Trim(std::string_view text) { return std::string(TrimView(text)); }

namespace {

// The continuation bytes (10xxxxxx) among the eight of `word`: each marks its top bit, and the
// multiplication sums the marks into the top byte. Not std::popcount: without the instruction
// enabled it is a library call per word.
size_t ContinuationsIn(uint64_t word) {
  const uint64_t marks = (word & ~(word << 1) & 0x8080808080808080ull) >> 7;
  return static_cast<size_t>((marks * 0x0101010101010101ull) >> 56);
}

}  // namespace

size_t CharacterCount(std::string_view text) {
  // Counts the continuation bytes eight at a time: names are counted on every lookup of a
  // context's variables.
  size_t continuations = 0, i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + i, sizeof word);
    continuations += ContinuationsIn(word);
  }
  if (i < text.size()) {
    // The last bytes as one word, the missing ones zero (no continuation byte).
    uint64_t word = 0;
    std::memcpy(&word, text.data() + i, text.size() - i);
    continuations += ContinuationsIn(word);
  }
  return text.size() - continuations;
}

std::vector<std::string> SplitText(std::string_view text, char separator) {
  std::vector<std::string> items;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == separator) {
      items.emplace_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return items;
}

std::string Utf8ToCp1251(std::string_view text) { return Convert(text, "UTF-8", "windows-1251"); }
std::string Cp1251ToUtf8(std::string_view text) { return Convert(text, "windows-1251", "UTF-8"); }

std::u32string ToCodePoints(std::string_view s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    char32_t cp;
    int len;
    if (c < 0x80) cp = c, len = 1;
    else if ((c >> 5) == 6) cp = c & 0x1F, len = 2;
    else if ((c >> 4) == 14) cp = c & 0x0F, len = 3;
    else cp = c & 0x07, len = 4;
    for (int k = 1; k < len && i + static_cast<size_t>(k) < s.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0x3F);
    out.push_back(cp);
    i += static_cast<size_t>(len);
  }
  return out;
}

std::string FromCodePoints(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t cp : text) {
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

}  // namespace mv
