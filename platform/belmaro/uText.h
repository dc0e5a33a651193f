#pragma once
// Text helpers over UTF-8. Everything the system compares "without regard to case" (names of
// fields, layers, controllers, keys) goes through SameText / CompareText / the functors here,
// which fold Cyrillic and Latin letters alike (simple Unicode case folding through ICU).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mv {

std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);
// The case-folded form: equal for texts that SameText finds equal.
std::string FoldCase(std::string_view text);

bool SameText(std::string_view a, std::string_view b);
// <0, 0, >0 comparing folded code points.
int CompareText(std::string_view a, std::string_view b);
// <0, 0, >0 in the order of the Russian alphabet (ICU collation, case ignored), for ordering
// that users read, such as "ё" before "ж". Each thread keeps its own collator.
int CollateText(std::string_view a, std::string_view b);
bool StartsText(std::string_view prefix, std::string_view text);
// The rest of `text` after `prefix` when `text` starts with it without regard to case; none when
// it does not.
std::optional<std::string_view> AfterText(std::string_view prefix, std::string_view text);
// Position of `needle` in `text` ignoring case, or npos.
size_t FindText(std::string_view text, std::string_view needle);
// Replaces every occurrence of `pattern` ignoring case, in one pass over the text.
void ReplaceTextAll(std::string& text, std::string_view pattern, std::string_view replacement);

// Not noexcept on purpose: the standard library's hash tables keep each node's hash code only
// for a hash that may throw, and folding a name's letters costs far more than keeping the code.
// With it kept, growing or copying a table folds no name again, and walking a bucket compares
// codes before letters.
struct TextHashNoCase {
  using is_transparent = void;
  size_t operator()(std::string_view s) const;
};
struct TextEqualNoCase {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const noexcept { return SameText(a, b); }
};
struct TextLessNoCase {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const noexcept { return CompareText(a, b) < 0; }
};

// A digest that texts SameText finds equal share, made of a text's number of characters and its
// first character folded: far cheaper than TextHashNoCase, for telling absent names apart.
size_t TextShapeNoCase(std::string_view text);

std::string_view TrimView(std::string_view text);
std::string Trim(std::string_view text);
// The number of characters (code points) of a UTF-8 text: its bytes that start one.
size_t CharacterCount(std::string_view text);
// Splits at every `separator`; empty items are kept.
std::vector<std::string> SplitText(std::string_view text, char separator);

// The code points of a UTF-8 text and back (for helpers that work on characters, not bytes).
std::u32string ToCodePoints(std::string_view text);
std::string FromCodePoints(std::u32string_view text);

// Windows code page 1251 for the files and peers that speak it.
std::string Utf8ToCp1251(std::string_view text);
std::string Cp1251ToUtf8(std::string_view text);

}  // namespace mv
