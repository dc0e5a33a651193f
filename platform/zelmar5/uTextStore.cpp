#include "platform/zelmar5/uTextStore.h"

#include <stdexcept>

namespace mv {

void TextStore::Resize(size_t slots) {
  for (size_t i = slots; i < cells_.size(); ++i) Drop(cells_[i]);
  cells_.resize(slots);
}

void TextStore::Set(size_t slot, std::string_view text) {
  if (text.size() > UINT32_MAX) throw std::length_error("текст длиннее 4 ГБ");
  Cell& cell = cells_[slot];
  Cell fresh;
  fresh.size = static_cast<uint32_t>(text.size());
  if (text.empty()) {
    // nothing to copy (an empty view may have no characters at all)
  } else if (text.size() <= kInline) {
    std::memcpy(fresh.bytes, text.data(), text.size());
  } else {
    // The text may lie in this store: it is copied before anything is given back.
    const Place place = Allot(text.size());
    Block& block = blocks_[place.block];
    std::memcpy(block.chars.get() + place.offset, text.data(), text.size());
    ++block.live;
    std::memcpy(fresh.bytes, text.data(), kPrefix);
    std::memcpy(fresh.bytes + kPrefix, &place, sizeof place);
  }
  Drop(cell);
  cell = fresh;
}

TextStore::Place TextStore::Allot(size_t size) {
  auto newBlock = [&](size_t capacity) {
    uint32_t index;
    if (!emptyBlocks_.empty()) {
      index = emptyBlocks_.back();
      emptyBlocks_.pop_back();
    } else {
      index = static_cast<uint32_t>(blocks_.size());
      blocks_.emplace_back();
    }
    Block& b = blocks_[index];
    b.chars = std::make_unique_for_overwrite<char[]>(capacity);
    b.capacity = capacity;
    b.used = 0;
    b.live = 0;
    return index;
  };
  uint32_t index;
  if (size > kBlockSize / 4) {
    index = newBlock(size);  // a long text has a block of its own
  } else {
    if (current_ == UINT32_MAX || blocks_[current_].capacity - blocks_[current_].used < size) current_ = newBlock(kBlockSize);
    index = current_;
  }
  Block& b = blocks_[index];
  const Place place{index, static_cast<uint32_t>(b.used)};
  b.used += size;
  return place;
}

void TextStore::Drop(const Cell& c) {
  if (c.size <= kInline) return;
  const uint32_t index = PlaceOf(c).block;
  Block& b = blocks_[index];
  if (--b.live != 0) return;
  if (index == current_) {
    b.used = 0;  // the block being filled starts over
    return;
  }
  b.chars.reset();
  b.capacity = b.used = 0;
  emptyBlocks_.push_back(index);
}

size_t TextStore::BytesHeld() const {
  size_t bytes = cells_.capacity() * sizeof(Cell) + blocks_.capacity() * sizeof(Block);
  for (const Block& b : blocks_) bytes += b.capacity;
  return bytes;
}

}  // namespace mv
