#include "com/automation/uServerObjects.h"

#include <atomic>

namespace mv {

namespace {
std::atomic<int64_t> g_liveObjects{0};
std::atomic<int64_t> g_locks{0};
}  // namespace

TServerObjectRoot::TServerObjectRoot() { g_liveObjects.fetch_add(1); }
TServerObjectRoot::TServerObjectRoot(const TServerObjectRoot&) : TServerObjectRoot() {}
TServerObjectRoot::~TServerObjectRoot() { g_liveObjects.fetch_sub(1); }

void LockServerModule(bool lock) {
  if (lock) {
    g_locks.fetch_add(1);
    return;
  }
  // An unmatched unlock must not leave a negative count that hides a later lock.
  int64_t held = g_locks.load();
  while (held > 0 && !g_locks.compare_exchange_weak(held, held - 1)) {
  }
}

bool ServerCanUnload() { return g_liveObjects.load() == 0 && g_locks.load() == 0; }

}  // namespace mv
