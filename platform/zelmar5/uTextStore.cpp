#include "platform/zelmar5/uTextStore.h"

#include <algorithm>
#include <stdexcept>

#include "platform/zelmar5/uSpareStorage.h"

namespace mv {

TextStore::~TextStore() { SpareStorage<Cell>::Give(std::move(cells_)); }

void TextStore::Reserve(size_t slots) { SpareStorage<Cell>::Reserve(cells_, slots); }

void TextStore::Resize(size_t slots) {
  for (size_t i = slots; i < cells_.size(); ++i) Drop(cells_[i]);
  cells_.resize(slots);
}

void TextStore::Set(size_t slot, std::string_view text) {
  if (text.size() > UINT32_MAX) throw std::length_error("текст длиннее 4 ГБ");
  Cell fresh;
  fresh.size = static_cast<uint32_t>(text.size());
  if (text.empty()) {
    // nothing to copy (an empty view may have no characters at all)
  } else if (text.size() <= kInline) {
    std::memcpy(fresh.bytes, text.data(), text.size());
  } else {
    // The text may lie in this store: it is copied before anything is given back.
    char* chars = nullptr;
    const uint32_t place = Allot(text.size(), chars);
    std::memcpy(chars, text.data(), text.size());
    std::memcpy(fresh.bytes, &place, sizeof place);
  }
  Cell& cell = cells_[slot];
  Drop(cell);
  cell = fresh;
}

uint32_t TextStore::Blocks::Take(size_t capacity, size_t limit) {
  uint32_t index;
  if (!empty.empty()) {
    index = empty.back();
    empty.pop_back();
  } else {
    if (all.size() >= limit) throw std::length_error("тексты столбца занимают больше 2 ГБ");
    index = static_cast<uint32_t>(all.size());
    all.emplace_back();
  }
  Block& b = all[index];
  b.chars = std::make_unique_for_overwrite<char[]>(capacity);
  b.capacity = capacity;
  b.used = 0;
  b.live = 0;
  return index;
}

void TextStore::Blocks::GiveBack(uint32_t index) {
  Block& b = all[index];
  b.chars.reset();
  b.capacity = b.used = b.live = 0;
  empty.push_back(index);
}

size_t TextStore::Blocks::BytesHeld() const {
  size_t bytes = all.capacity() * sizeof(Block) + empty.capacity() * sizeof(uint32_t);
  for (const Block& b : all) bytes += b.capacity;
  return bytes;
}

uint32_t TextStore::Allot(size_t size, char*& chars) {
  if (size > kBlockSize / 4) {
    const uint32_t index = own_.Take(size, kOwnBlock);
    own_.all[index].live = 1;
    chars = own_.all[index].chars.get();
    return kOwnBlock | index;
  }
  if (current_ == UINT32_MAX || shared_.all[current_].capacity - shared_.all[current_].used < size) {
    // A column of a few texts (a description's row, a detail of two lines) takes a small block:
    // a full block for each such column costs more to get from the system than its texts. Each
    // new block doubles the last one up to the full size.
    constexpr size_t kFirstBlock = 256;
    size_t capacity = current_ == UINT32_MAX ? kFirstBlock : std::min(kBlockSize, 2 * shared_.all[current_].capacity);
    while (capacity < size) capacity *= 2;
    current_ = shared_.Take(capacity, kMaxSharedBlocks);
  }
  Block& b = shared_.all[current_];
  const uint32_t place = (current_ << kOffsetBits) | static_cast<uint32_t>(b.used);
  chars = b.chars.get() + b.used;
  b.used += size;
  ++b.live;
  return place;
}

void TextStore::DropLong(const Cell& c) {
  const uint32_t place = PlaceOf(c);
  if (place & kOwnBlock) {
    own_.GiveBack(place & ~kOwnBlock);
    return;
  }
  const uint32_t index = place >> kOffsetBits;
  Block& b = shared_.all[index];
  if (--b.live != 0) return;
  if (index == current_) {
    b.used = 0;  // the block being filled starts over
    return;
  }
  shared_.GiveBack(index);
}

size_t TextStore::BytesHeld() const { return cells_.capacity() * sizeof(Cell) + shared_.BytesHeld() + own_.BytesHeld(); }

}  // namespace mv
