#include "platform/zelmar5/uNullFlags.h"

namespace mv {

void NullFlags::Resize(size_t slots) {
  // Bits past the size stay set, so the slots a later growth brings in are null already.
  if (slots < size_) {
    words_.resize(WordsFor(slots));
    if (slots % kBits != 0) words_.back() |= ~uint64_t{0} << (slots % kBits);
  } else {
    words_.resize(WordsFor(slots), ~uint64_t{0});
  }
  size_ = slots;
}

}  // namespace mv
