/*
 * Gives objects small integer handles and finds the objects again through one mutex-guarded map.
 * ObjectHandle registers an object on first request, its destructor removes the entry, and
 * ResolveHandle returns a borrowed pointer.
 */
#include "platform/com/uObjectHandles.h"

#include <mutex>
#include <unordered_map>

namespace mv {

namespace {
struct HandleTable {
  std::mutex lock;
  std::unordered_map<int32_t, HandleOwner*> objects;
  int32_t last = 0;
};

HandleTable& Table() {
  static HandleTable* table = new HandleTable;  // never destroyed: objects may die after static teardown
  return *table;
}
}  // namespace

int32_t HandleOwner::ObjectHandle() const {
  HandleTable& t = Table();
  std::lock_guard guard(t.lock);
  if (handle_ == 0) {
    // Counting starts at 1, which leaves 0 to mean "no handle yet".
    handle_ = ++t.last;
    t.objects.emplace(handle_, const_cast<HandleOwner*>(this));
  }
  return handle_;
}

HandleOwner::~HandleOwner() {
  if (handle_ == 0) return;
  HandleTable& t = Table();
  std::lock_guard guard(t.lock);
  t.objects.erase(handle_);
}

HandleOwner* ResolveHandle(int64_t handle) {
  // Must precede the narrowing cast, which would turn 4294967297 into handle 1.
  if (handle <= 0 || handle > INT32_MAX) return nullptr;
  HandleTable& t = Table();
  std::lock_guard guard(t.lock);
  auto it = t.objects.find(static_cast<int32_t>(handle));
  return it == t.objects.end() ? nullptr : it->second;
}

}  // namespace mv
