#include "platform/com/uComObject.h"

namespace mv {

HRESULT ComObjectRoot::QueryInterface(const GUID& iid, void** out) {
  if (!out) return E_POINTER;
  if (iid == IUnknown::IID) {
    *out = static_cast<IUnknown*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

uint32_t ComObjectRoot::AddRef() { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }

uint32_t ComObjectRoot::Release() {
  const uint32_t left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0) delete this;
  return left;
}

bool Supports(IUnknown* p, const GUID& iid) {
  if (!p) return false;
  void* out = nullptr;
  if (Failed(p->QueryInterface(iid, &out)) || !out) return false;
  // `out` is typed by `iid`, which we don't know here; the count is the object's, so release through `p`.
  p->Release();
  return true;
}

bool SameObject(IUnknown* a, IUnknown* b) {
  if (a == b) return true;
  if (!a || !b) return false;
  return QueryAs<IUnknown>(a).Get() == QueryAs<IUnknown>(b).Get();
}

}  // namespace mv
