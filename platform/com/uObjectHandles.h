#pragma once
// Object references passed "as an integer" (a dataset column holding a record's adapter,
// parameters such as "Слой", "Грид", "Датасет").
//
// A pointer does not fit a 32-bit integer column, and a stale integer must not crash, so such
// references travel as handles: small positive integers from a process-wide table. The table
// does not own anything: an object gets its handle on first request and leaves the table in
// its destructor, after which the handle resolves to nothing. Whoever stores a handle and
// needs the object kept alive holds a reference of its own (AddRef) for as long as it stores it.

#include <cstdint>

namespace mv {

class HandleOwner {
 public:
  // This object's handle (assigned on the first call, stable for the object's life).
  int32_t ObjectHandle() const;

 protected:
  HandleOwner() = default;
  HandleOwner(const HandleOwner&) {}
  HandleOwner& operator=(const HandleOwner&) { return *this; }
  virtual ~HandleOwner();

 private:
  mutable int32_t handle_ = 0;
};

// The object behind a handle, or nullptr for 0, an unknown or a dead object's handle.
HandleOwner* ResolveHandle(int64_t handle);

template <class T>
T* ResolveHandleAs(int64_t handle) {
  return dynamic_cast<T*>(ResolveHandle(handle));
}

}  // namespace mv
