#include "platform/zelmar5/uSetBatch.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "platform/com/uObjectHandles.h"

namespace mv {

namespace {

struct TBatchEntry {
  TSetBatchOwner owner;
  int depth = 0;
};

struct TBatchTable {
  std::mutex lock;
  std::unordered_map<int32_t, TBatchEntry> entries;  // by the set's object handle
  // The sets with a run under way, in any thread. Every post asks whether its set is in a run,
  // and mostly none is: that answer is given without the lock.
  std::atomic<int> running{0};
  // The entries of sets gone are dropped once the table has grown to this size: thousands of
  // living sets (a detail layer per saved row) are then not all checked again for every new one.
  // Handles are never reused, so an entry waiting to be dropped answers for no other set.
  size_t sweepAt = 64;
};

TBatchTable& Table() {
  static TBatchTable* table = new TBatchTable;  // never destroyed: sets may die after static teardown
  return *table;
}

// Counts a run of the set in (+1) or out (-1); answers the owner when the outermost run starts or
// ends (its handlers run outside the table's lock: they may start runs of their own).
TSetBatchOwner Step(const TStaticSet& set, int step) {
  TBatchTable& table = Table();
  std::lock_guard guard(table.lock);
  const auto at = table.entries.try_emplace(set.ObjectHandle()).first;
  TBatchEntry& entry = at->second;
  const bool outermost = step > 0 ? entry.depth++ == 0 : --entry.depth == 0;
  if (outermost) table.running += step;
  TSetBatchOwner owner = outermost ? entry.owner : TSetBatchOwner{};
  if (entry.depth == 0 && !entry.owner.begin && !entry.owner.end) table.entries.erase(at);  // a set nobody owns
  return owner;
}

}  // namespace

void SetBatchOwner(TStaticSet& set, TSetBatchOwner owner) {
  const int32_t handle = set.ObjectHandle();
  TBatchTable& table = Table();
  std::lock_guard guard(table.lock);
  if (table.entries.size() >= table.sweepAt) {
    std::erase_if(table.entries, [](const auto& entry) { return !ResolveHandle(entry.first); });  // sets gone
    table.sweepAt = std::max<size_t>(64, 2 * table.entries.size());
  }
  table.entries[handle].owner = std::move(owner);
}

bool InSetBatch(const TStaticSet& set) {
  TBatchTable& table = Table();
  if (table.running == 0) return false;
  std::lock_guard guard(table.lock);
  const auto found = table.entries.find(set.ObjectHandle());
  return found != table.entries.end() && found->second.depth > 0;
}

TSetBatch::TSetBatch(TStaticSet& set, int count) : set_(set) {
  set_.DisableControls();
  const TSetBatchOwner owner = Step(set_, +1);
  try {
    if (owner.begin) owner.begin(set_, count);
  } catch (...) {
    Step(set_, -1);
    set_.EnableControls();
    throw;
  }
}

TSetBatch::~TSetBatch() {
  try {
    End();
  } catch (...) {
    // Ending in unwinding: the run is over all the same, and its controls are back on.
  }
}

void TSetBatch::End() {
  if (std::exchange(ended_, true)) return;
  try {
    if (const TSetBatchOwner owner = Step(set_, -1); owner.end) owner.end(set_);
  } catch (...) {
    set_.EnableControls();
    throw;
  }
  set_.EnableControls();
}

}  // namespace mv
