#pragma once
// The texts of a text column, kept compactly: an 8-byte cell per slot instead of a string object
// with a heap block of its own. A text of up to 4 bytes lives in its cell; a longer one in the
// store's shared character blocks (one of its own when it is long), its cell holding its length
// and its place. A block is given back once no slot's text lies in it any more. Texts of up to
// kBlockSize / 4 bytes share at most 2 GiB of blocks per store.
//
// A text read (Get) stays valid until its own slot is written or cleared, or the store is
// resized (texts of 4 bytes or less move with their cells), as a std::string's characters would.
// Set takes a text that lies in this store too. Not for use by two threads at once.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace mv {

class TextStore {
 public:
  static constexpr size_t kInline = 4;

  struct Cell {
    uint32_t size = 0;
    char bytes[kInline] = {};  // the text, or (longer texts) its place
  };

  TextStore() = default;
  TextStore(const TextStore&) = delete;
  TextStore& operator=(const TextStore&) = delete;
  ~TextStore();

  size_t Size() const { return cells_.size(); }
  // New slots hold "".
  void Resize(size_t slots);
  void Reserve(size_t slots);

  std::string_view Get(size_t slot) const {
    const Cell& c = cells_[slot];
    if (c.size <= kInline) return {c.bytes, c.size};
    return {LongText(c), c.size};
  }
  void Set(size_t slot, std::string_view text);
  void Clear(size_t slot) {
    Cell& c = cells_[slot];
    Drop(c);
    c = Cell();
  }
  // Clear of each slot (32-bit slot numbers, as a relation's buffers are).
  void Clear(std::span<const uint32_t> slots) {
    for (uint32_t slot : slots) Clear(slot);
  }

  // Equality with a text, deciding most unequal ones from the cell alone.
  bool Equals(size_t slot, std::string_view text) const {
    const Cell& c = cells_[slot];
    if (c.size != text.size()) return false;
    if (c.size == 0) return true;
    if (c.size <= kInline) return std::memcmp(c.bytes, text.data(), c.size) == 0;
    return std::memcmp(LongText(c), text.data(), c.size) == 0;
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
  // A place is 32 bits: with the top bit, the index of a block of the text's own; without it, a
  // shared block (the next 15 bits) and the offset in it (the low 16 bits).
  static constexpr uint32_t kOwnBlock = 0x80000000u;
  static constexpr unsigned kOffsetBits = 16;
  static constexpr size_t kBlockSize = size_t{1} << kOffsetBits;
  static constexpr size_t kMaxSharedBlocks = size_t{1} << (31 - kOffsetBits);

  struct Block {
    std::unique_ptr<char[]> chars;
    size_t capacity = 0;
    size_t used = 0;
    size_t live = 0;  // texts in it that slots hold
  };
  // Blocks of one kind, with the numbers of those given back for reuse.
  struct Blocks {
    std::vector<Block> all;
    std::vector<uint32_t> empty;  // blocks without texts, their characters given back
    uint32_t Take(size_t capacity, size_t limit);
    void GiveBack(uint32_t index);
    size_t BytesHeld() const;
  };

  static uint32_t PlaceOf(const Cell& c) {
    uint32_t p;
    std::memcpy(&p, c.bytes, sizeof p);
    return p;
  }
  const char* LongText(const Cell& c) const {
    const uint32_t p = PlaceOf(c);
    if (p & kOwnBlock) return own_.all[p & ~kOwnBlock].chars.get();
    return shared_.all[p >> kOffsetBits].chars.get() + (p & (kBlockSize - 1));
  }
  // Where a long text of `size` bytes goes, and its characters.
  uint32_t Allot(size_t size, char*& chars);
  // The slot no longer holds its long text (a short one needs nothing).
  void Drop(const Cell& c) {
    if (c.size > kInline) DropLong(c);
  }
  void DropLong(const Cell& c);

  std::vector<Cell> cells_;
  Blocks shared_;                  // texts of up to kBlockSize / 4 bytes, appended
  Blocks own_;                     // a longer text each
  uint32_t current_ = UINT32_MAX;  // the shared block texts are appended to
};

}  // namespace mv
