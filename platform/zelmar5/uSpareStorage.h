#pragma once
// Storage of the large arrays that sets let go (column values, slot tables, views), kept for the
// next set that needs room. Opening a layer again then reuses memory the process already holds
// instead of taking fresh pages from the system, each zeroed and faulted in on first touch, and
// handing them back when the set goes.
//
// Only arrays of trivially copyable values of at least kMinBytes are kept, at most kMaxEntries
// arrays and kKeepBytes in all; when more is given, the storage kept longest is freed first. A
// taken array is empty; its old contents are gone.
//
// Any thread may call.

#include <algorithm>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace mv {

namespace spare_storage {

// Smaller arrays come and go through the allocator's own free lists without reaching the system.
inline constexpr size_t kMinBytes = size_t{128} << 10;
inline constexpr size_t kKeepBytes = size_t{64} << 20;
inline constexpr size_t kMaxEntries = 256;

// An array kept, of any value type.
class Kept {
 public:
  virtual ~Kept() = default;
};

// The kept array of values of type `kind` with the least room of those that have room for at
// least `bytes` and at most `most` bytes, or null; it leaves the store.
std::unique_ptr<Kept> Take(std::type_index kind, size_t bytes, size_t most);
// Keeps an array of values of type `kind` with room for `bytes`, freeing the arrays kept longest
// while more than kKeepBytes are.
void Keep(std::type_index kind, size_t bytes, std::unique_ptr<Kept> kept);
// Bytes kept now.
size_t KeptBytes();

}  // namespace spare_storage

template <class T>
class SpareStorage {
  static_assert(std::is_trivially_copyable_v<T>, "only plain values are kept");

 public:
  // An empty array with room for at least n values: kept storage when some fits, else fresh
  // storage for max(n, fresh) values. Kept storage has at most an eighth more room than fresh
  // storage would have, so that a set does not hold on to much more than it needs.
  static std::vector<T> Take(size_t n, size_t fresh = 0) {
    std::vector<T> values;
    const size_t room = std::max(n, fresh);
    if (n * sizeof(T) >= spare_storage::kMinBytes)
      if (std::unique_ptr<spare_storage::Kept> kept =
              spare_storage::Take(typeid(T), n * sizeof(T), (room + room / 8) * sizeof(T)))
        values.swap(static_cast<KeptArray&>(*kept).values);
    values.reserve(room);
    return values;
  }

  // Gives `values` room for at least n values, keeping its values; the storage it leaves is kept.
  static void Reserve(std::vector<T>& values, size_t n) {
    if (values.capacity() >= n) return;
    std::vector<T> room = Take(n);
    room.insert(room.end(), values.begin(), values.end());
    values.swap(room);
    Give(std::move(room));
  }

  // Takes over the storage of `values` to keep, when it is worth keeping.
  static void Give(std::vector<T>&& values) {
    const size_t bytes = values.capacity() * sizeof(T);
    if (bytes < spare_storage::kMinBytes) return;
    auto kept = std::make_unique<KeptArray>();
    kept->values.swap(values);
    kept->values.clear();
    spare_storage::Keep(typeid(T), bytes, std::move(kept));
  }

 private:
  struct KeptArray : spare_storage::Kept {
    std::vector<T> values;
  };
};

}  // namespace mv
