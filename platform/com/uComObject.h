#pragma once
// Implementation side of the object model.
//
//   class TThing : public ComImplements<ComObjectRoot, IThing, IOther> { ... };
//   class TDerived : public ComImplements<TThing, IMore> { ... };
//
// ComImplements answers QueryInterface for the listed interfaces and every interface they
// extend, then asks its base class; ComObjectRoot answers IUnknown and keeps the count.
// Objects start with a count of zero: hand them to a ComPtr (MakeCom) right after `new`.

#include <atomic>

#include "platform/com/uComPtr.h"
#include "platform/com/uObjectHandles.h"

namespace mv {

class ComObjectRoot : public virtual IUnknown, public HandleOwner {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override;
  uint32_t AddRef() override;
  uint32_t Release() override;
  uint32_t RefCount() const { return refs_.load(std::memory_order_relaxed); }

 protected:
  ComObjectRoot() = default;
  ComObjectRoot(const ComObjectRoot&) : ComObjectRoot() {}
  ComObjectRoot& operator=(const ComObjectRoot&) { return *this; }
  ~ComObjectRoot() override = default;

 private:
  std::atomic<uint32_t> refs_{0};
};

namespace com_detail {
template <class Self, class I>
bool CastTo(Self* self, const GUID& iid, void** out);

template <class Self, class... Bases>
bool CastToBases([[maybe_unused]] Self* self, [[maybe_unused]] const GUID& iid, [[maybe_unused]] void** out,
                 InterfaceList<Bases...>) {
  return (CastTo<Self, Bases>(self, iid, out) || ...);
}

template <class Self, class I>
bool CastTo(Self* self, const GUID& iid, void** out) {
  if (iid == I::IID) {
    *out = static_cast<I*>(self);
    return true;
  }
  return CastToBases(self, iid, out, typename I::InterfaceBases{});
}
}  // namespace com_detail

template <class Base, class... Interfaces>
class ComImplements : public Base, public virtual Interfaces... {
 public:
  using Base::Base;

  HRESULT QueryInterface(const GUID& iid, void** out) override {
    if (!out) return E_POINTER;
    if ((com_detail::CastTo<ComImplements, Interfaces>(this, iid, out) || ...)) {
      static_cast<IUnknown*>(this)->AddRef();
      return S_OK;
    }
    return Base::QueryInterface(iid, out);
  }
};

}  // namespace mv
