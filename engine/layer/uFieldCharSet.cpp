/*
 * Reads the character list in two passes over its code points: the first takes the characters
 * written out, the second fills in the ranges. Both add through one set that drops repeats, so
 * "a..cx" between the brackets gives a, c, x and then b.
 */
#include "engine/layer/uFieldCharSet.h"

#include <unordered_set>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"

namespace mv {

namespace {
constexpr std::string_view kListStart = "Символы[[";
constexpr std::string_view kListEnd = "]]";
constexpr std::u32string_view kRange = U"..";
// More than every letter, digit and sign of the scripts in use; a larger set is a mistake.
constexpr size_t kMaxAllowedChars = 65536;

class CharSet {
 public:
  void Add(char32_t c) {
    if (seen_.insert(c).second) chars_.push_back(c);
    // Counts distinct characters as they come, so a huge range stops at character 65537 instead of
    // running to its end.
    if (chars_.size() > kMaxAllowedChars)
      throw EBaseException("GetAllowedCharSet", "Слишком широкий набор допустимых символов поля", "GetAllowedCharSet");
  }
  std::u32string Take() { return std::move(chars_); }

 private:
  std::u32string chars_;
  std::unordered_set<char32_t> seen_;
};
}  // namespace

std::u32string GetAllowedCharSet(std::string_view expression) {
  const size_t start = expression.find(kListStart);
  if (start == std::string_view::npos) return {};
  const size_t from = start + kListStart.size();
  const size_t end = expression.find(kListEnd, from);
  // Without a closing "]]" the list runs to the end of the expression.
  const std::u32string list = ToCodePoints(expression.substr(from, end == std::string_view::npos ? end : end - from));
  CharSet set;
  for (size_t i = 0; i < list.size(); ++i) {
    if (list.compare(i, kRange.size(), kRange) == 0) {
      ++i;  // the two points are no characters of the set
      continue;
    }
    set.Add(list[i]);
  }
  for (size_t at = list.find(kRange); at != std::u32string::npos; at = list.find(kRange, at + kRange.size())) {
    // Two points at either edge of the list lack a neighbour and make no range.
    if (at == 0 || at + kRange.size() >= list.size()) continue;
    const char32_t low = list[at - 1], high = list[at + kRange.size()];
    for (char32_t c = low; c <= high; ++c) set.Add(c);
  }
  return set.Take();
}

}  // namespace mv
