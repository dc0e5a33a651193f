#pragma once
// The key values of a multi-field locate, filled by position: n + 1 values (bounds 0..n), each
// Null until set.
//
// Threads: any; an object is used by one thread at a time.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/com/uVariant.h"

namespace mv {

class TSetctorsQueryParam {
 public:
  // Values 0 … highBound.
  explicit TSetctorsQueryParam(size_t highBound) : values_(highBound + 1) {}
  size_t Count() const { return values_.size(); }
  // Raises EIndexOutOfBoundsException outside 0 … highBound.
  void Set(size_t index, Variant value) { At(index) = std::move(value); }
  const Variant& Get(size_t index) { return At(index); }
  // The values as the locate of the key fields takes them: one value alone, else an array.
  Variant LocateValues() const { return values_.size() == 1 ? values_.front() : Variant::MakeArray(values_); }

 private:
  Variant& At(size_t index) {
    if (index >= values_.size())
      throw EIndexOutOfBoundsException("TSetctorsQueryParam", "Индекс " + std::to_string(index) + " вне границ 0.." +
                                                                 std::to_string(values_.size() - 1));
    return values_[index];
  }
  std::vector<Variant> values_;
};

}  // namespace mv
