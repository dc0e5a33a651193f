#pragma once
// Access to the client library's object interface and ownership of the objects it hands out.

#include <type_traits>
#include <utility>

#include <firebird/Interface.h>

namespace mv {

Firebird::IMaster* FbMaster();
Firebird::IUtil* FbUtil();

// Owns one reference of a client object (attachment, transaction, statement, result set, blob,
// metadata) or, for the disposable ones (parameter block builders), the object itself.
// Copies of reference-counted objects add a reference, so every holder keeps the object valid:
// after a detach or a lost connection the object still exists and its calls raise errors.
template <class T>
class FbRef {
  static constexpr bool kCounted = std::is_base_of_v<Firebird::IReferenceCounted, T>;

 public:
  FbRef() = default;
  // Adopts a reference the caller owns (what the library's factory calls return).
  explicit FbRef(T* p) : p_(p) {}
  // Takes an additional reference to an object somebody else holds.
  static FbRef Share(T* p)
    requires kCounted
  {
    if (p) p->addRef();
    return FbRef(p);
  }
  FbRef(const FbRef& other)
    requires kCounted
      : p_(other.p_) {
    if (p_) p_->addRef();
  }
  FbRef(FbRef&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  FbRef& operator=(FbRef other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }
  ~FbRef() { Reset(); }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

  void Reset() {
    if (T* p = std::exchange(p_, nullptr)) {
      if constexpr (kCounted)
        p->release();
      else
        p->dispose();
    }
  }
  // The library already let the object go (commit, rollback, detach, drop, free and close do
  // so when they succeed): forget the pointer without releasing it.
  void Forget() { p_ = nullptr; }

 private:
  T* p_ = nullptr;
};

}  // namespace mv
