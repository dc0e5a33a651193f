#pragma once
// ComPtr<I>: holds one reference to an interface. An object lives as long as such references exist.

#include <cstddef>
#include <type_traits>
#include <utility>

#include "platform/com/uUnknown.h"

namespace mv {

template <class I>
class ComPtr;

namespace com_detail {
template <class J>
concept SharedIDInterface = std::is_same_v<typename J::SharedIDInterface, J>;

// The object's J, with a new reference; nullptr when it has none.
template <class J>
J* QueryInterfaceAs(IUnknown* p) {
  if (!p) return nullptr;
  if constexpr (SharedIDInterface<J>) {
    // The ID alone cannot tell J from the other interfaces that carry it.
    J* typed = dynamic_cast<J*>(p);
    if (typed) static_cast<IUnknown*>(typed)->AddRef();
    return typed;
  } else {
    void* out = nullptr;
    if (Failed(p->QueryInterface(J::IID, &out)) || !out) return nullptr;
    return static_cast<J*>(out);
  }
}
}  // namespace com_detail

template <class I>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  // Takes a new reference (the object's count goes up).
  ComPtr(I* p) : p_(p) {
    if (p_) AsUnknown(p_)->AddRef();
  }
  ComPtr(const ComPtr& other) : ComPtr(other.p_) {}
  ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  template <class J>
    requires std::is_convertible_v<J*, I*>
  ComPtr(const ComPtr<J>& other) : ComPtr(static_cast<I*>(other.Get())) {}
  template <class J>
    requires std::is_convertible_v<J*, I*>
  ComPtr(ComPtr<J>&& other) noexcept : p_(static_cast<I*>(other.Detach())) {}
  ~ComPtr() { Reset(); }

  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }

  I* Get() const { return p_; }
  I* operator->() const { return p_; }
  I& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }

  void Reset() {
    if (I* p = std::exchange(p_, nullptr)) AsUnknown(p)->Release();
  }
  // Adopts a reference the caller already owns (no AddRef).
  static ComPtr Attach(I* p) {
    ComPtr r;
    r.p_ = p;
    return r;
  }
  // Gives up the reference without releasing it.
  I* Detach() { return std::exchange(p_, nullptr); }

  // Asks the object for another interface; empty when it does not answer it.
  template <class J>
  ComPtr<J> As() const {
    return ComPtr<J>::Attach(p_ ? com_detail::QueryInterfaceAs<J>(AsUnknown(p_)) : nullptr);
  }

  friend bool operator==(const ComPtr& a, const ComPtr& b) { return a.p_ == b.p_; }
  friend bool operator==(const ComPtr& a, std::nullptr_t) { return a.p_ == nullptr; }

 private:
  static IUnknown* AsUnknown(I* p) { return static_cast<IUnknown*>(p); }
  I* p_ = nullptr;
};

template <class T, class... Args>
ComPtr<T> MakeCom(Args&&... args) {
  return ComPtr<T>(new T(std::forward<Args>(args)...));
}

// Asks any object for an interface; empty when it does not answer.
template <class J>
ComPtr<J> QueryAs(IUnknown* p) {
  return ComPtr<J>::Attach(com_detail::QueryInterfaceAs<J>(p));
}

template <class J, class I>
ComPtr<J> QueryAs(const ComPtr<I>& p) {
  return p.template As<J>();
}

// True when the object answers the interface ID.
bool Supports(IUnknown* p, const GUID& iid);

// Object identity: both references reach the same object (compared through IUnknown).
bool SameObject(IUnknown* a, IUnknown* b);

template <class I>
IUnknown* UnknownOf(const ComPtr<I>& p) {
  return static_cast<IUnknown*>(p.Get());
}

}  // namespace mv
