#pragma once
// The texts of a text column, kept compactly: a 16-byte cell per slot instead of a string object
// with a heap block of its own. A text of up to 12 bytes lives in its cell; a longer one in the
// store's shared character blocks, its cell holding its length, its first four bytes and its
// place. A block is given back once no slot's text lies in it any more.
//
// A text read (Get) stays valid until its own slot is written or cleared, or the store is
// resized (texts of 12 bytes or less move with their cells), as a std::string's characters would.
// Set takes a text that lies in this store too. Not for use by two threads at once.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace mv {

class TextStore {
 public:
  static constexpr size_t kInline = 12;

  struct Cell {
    uint32_t size = 0;
    char bytes[kInline] = {};  // the text, or (longer texts) its first 4 bytes, block and offset
  };

  TextStore() = default;
  TextStore(const TextStore&) = delete;
  TextStore& operator=(const TextStore&) = delete;

  size_t Size() const { return cells_.size(); }
  // New slots hold "".
  void Resize(size_t slots);
  void Reserve(size_t slots) { cells_.reserve(slots); }

  std::string_view Get(size_t slot) const {
    const Cell& c = cells_[slot];
    if (c.size <= kInline) return {c.bytes, c.size};
    return {LongText(c), c.size};
  }
  void Set(size_t slot, std::string_view text);
  void Clear(size_t slot) { Set(slot, {}); }

  // Equality with a text, deciding most unequal ones from the cell alone.
  bool Equals(size_t slot, std::string_view text) const {
    const Cell& c = cells_[slot];
    if (c.size != text.size()) return false;
    if (c.size == 0) return true;
    if (c.size <= kInline) return std::memcmp(c.bytes, text.data(), c.size) == 0;
    return std::memcmp(c.bytes, text.data(), kPrefix) == 0 &&
           std::memcmp(LongText(c) + kPrefix, text.data() + kPrefix, c.size - kPrefix) == 0;
  }

  // The cells, indexed by slot, for loops over many slots: a text of up to kInline bytes is
  // equal to another exactly when their cells are (the bytes after a short text are zero).
  const Cell* Cells() const { return cells_.data(); }
  // The cell a text of up to kInline bytes has; false for a longer one.
  static bool CellOf(std::string_view text, Cell& cell) {
    if (text.size() > kInline) return false;
    cell = Cell();
    cell.size = static_cast<uint32_t>(text.size());
    if (!text.empty()) std::memcpy(cell.bytes, text.data(), text.size());
    return true;
  }

  // Bytes held: cells, and character blocks.
  size_t BytesHeld() const;

 private:
  static constexpr size_t kPrefix = 4;
  static constexpr size_t kBlockSize = 64 * 1024;

  struct Block {
    std::unique_ptr<char[]> chars;
    size_t capacity = 0;
    size_t used = 0;
    size_t live = 0;  // texts in it that slots hold
  };
  struct Place {
    uint32_t block;
    uint32_t offset;
  };

  static Place PlaceOf(const Cell& c) {
    Place p;
    std::memcpy(&p, c.bytes + kPrefix, sizeof p);
    return p;
  }
  const char* LongText(const Cell& c) const {
    const Place p = PlaceOf(c);
    return blocks_[p.block].chars.get() + p.offset;
  }
  // Where a long text of `size` bytes goes: the current block, or a new one.
  Place Allot(size_t size);
  // The slot no longer holds its long text.
  void Drop(const Cell& c);

  std::vector<Cell> cells_;
  std::vector<Block> blocks_;
  std::vector<uint32_t> emptyBlocks_;  // blocks without texts, their characters given back
  uint32_t current_ = UINT32_MAX;      // the block long texts are appended to
};

}  // namespace mv
