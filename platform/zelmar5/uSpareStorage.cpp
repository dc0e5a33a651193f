/*
 * Keeps released storage objects in one mutex-guarded pool for reuse by later requests of the same
 * kind. Keep adds an object, dropping the oldest to stay within the byte and entry limits; Take
 * removes the closest fit and hands over its ownership.
 */
#include "platform/zelmar5/uSpareStorage.h"

#include <deque>
#include <mutex>
#include <vector>

namespace mv::spare_storage {

namespace {

struct Entry {
  std::type_index kind;
  size_t bytes;
  std::unique_ptr<Kept> kept;
};

// Oldest first.
struct Store {
  std::mutex lock;
  std::deque<Entry> entries;
  // Sum of the entries' bytes, adjusted with each insertion and removal.
  size_t bytes = 0;
};

// Never destroyed: sets that outlive the other statics still give their storage back at exit.
Store& TheStore() {
  static Store* store = new Store;
  return *store;
}

}  // namespace

std::unique_ptr<Kept> Take(std::type_index kind, size_t bytes, size_t most) {
  Store& store = TheStore();
  std::lock_guard<std::mutex> guard(store.lock);
  auto best = store.entries.end();
  // With entries of 100, 60 and 80 bytes, asking for 70 and at most 90 takes the 80; on a tie the
  // oldest wins.
  for (auto it = store.entries.begin(); it != store.entries.end(); ++it)
    if (it->kind == kind && it->bytes >= bytes && it->bytes <= most &&
        (best == store.entries.end() || it->bytes < best->bytes))
      best = it;
  if (best == store.entries.end()) return nullptr;
  std::unique_ptr<Kept> kept = std::move(best->kept);
  store.bytes -= best->bytes;
  store.entries.erase(best);
  return kept;
}

void Keep(std::type_index kind, size_t bytes, std::unique_ptr<Kept> kept) {
  // Without this check the loop below could empty the deque and still call front().
  if (bytes > kKeepBytes) return;
  // Must stay declared before the guard, as locals are destroyed in reverse order.
  std::vector<std::unique_ptr<Kept>> freed;  // let go after the lock
  Store& store = TheStore();
  std::lock_guard<std::mutex> guard(store.lock);
  while (store.bytes + bytes > kKeepBytes || store.entries.size() >= kMaxEntries) {
    store.bytes -= store.entries.front().bytes;
    freed.push_back(std::move(store.entries.front().kept));
    store.entries.pop_front();
  }
  store.entries.push_back({kind, bytes, std::move(kept)});
  store.bytes += bytes;
}

size_t KeptBytes() {
  Store& store = TheStore();
  std::lock_guard<std::mutex> guard(store.lock);
  return store.bytes;
}

}  // namespace mv::spare_storage
