#pragma once
// Places of characters in the UTF-8 texts the expression language reads and works on: positions
// for messages count characters from 1; the text functions count characters, not bytes.

#include <cstddef>
#include <string_view>
#include <vector>

namespace mv::expr {

// Character position (from 1) of a byte offset.
int CharPosition(std::string_view text, size_t offset);

// Character positions of byte offsets, from a mark every kStep bytes: a position costs at most
// kStep steps, so that listing the places of a long text's items stays linear.
class TextPositions {
 public:
  explicit TextPositions(std::string_view text);
  int Of(size_t offset) const;

 private:
  static constexpr size_t kStep = 64;
  std::string_view text_;
  std::vector<int> marks_;
};

// The byte offset of the character after the one at byte offset i.
size_t NextCodePoint(std::string_view s, size_t i);
size_t CodePointCount(std::string_view s);
// Byte offset of the code point number `cp` (from 0); s.size() when past the end.
size_t OffsetOfCodePoint(std::string_view s, size_t cp);

}  // namespace mv::expr
