#pragma once
// The base of the automation adapters (uAutomationAdapters.h): the owner every adapter keeps and
// the member every adapter interface starts with, `Manager`.

#include <span>
#include <string>

#include "com/uAutomationAdapters.h"
#include "platform/belmaro/uDispatchTable.h"

namespace mv {

template <class Derived>
class TLayersAdapter : public TDispatchable<Derived> {
 public:
  explicit TLayersAdapter(IAdapterOwner* owner) : owner_(RequireOwner(owner)) {}

  IAdapterOwner* Owner() const { return owner_.Get(); }
  // What `Manager` answers: the owner as `ILayersMan`.
  Variant ManagerValue() const { return Variant(owner_->LayersManDispatch()); }

 protected:
  static Variant ManagerMember(Derived& self, std::span<Variant>) { return self.ManagerValue(); }

 private:
  static ComPtr<IAdapterOwner> RequireOwner(IAdapterOwner* owner);
  ComPtr<IAdapterOwner> owner_;
};

// Raises EIllegalArgumentException naming `adapterClass` for a missing owner.
void CheckAdapterOwner(IAdapterOwner* owner, const char* adapterClass);

template <class Derived>
ComPtr<IAdapterOwner> TLayersAdapter<Derived>::RequireOwner(IAdapterOwner* owner) {
  CheckAdapterOwner(owner, "TLayersAdapter");
  return ComPtr<IAdapterOwner>(owner);
}

}  // namespace mv
