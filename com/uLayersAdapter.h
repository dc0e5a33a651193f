#pragma once
// The base of the automation adapters (uAutomationAdapters.h): an automation object of the type
// library "Layers" that keeps the owner it was made for, and the member every adapter interface
// with a `Manager` answers with it.

#include "com/uAutomationAdapters.h"
#include "com/automation/uAutomationObject.h"

namespace mv {

// Raises EIllegalArgumentException for a missing owner.
void CheckAdapterOwner(IAdapterOwner* owner);

template <class Derived>
class TLayersAdapter : public TAutomationObject<Derived> {
 public:
  explicit TLayersAdapter(IAdapterOwner* owner) : owner_((CheckAdapterOwner(owner), owner)) {}

  IAdapterOwner* Owner() const { return owner_.Get(); }

 protected:
  // The body of `Manager`: the owner as `ILayersMan`.
  static Variant ManagerMember(Derived& self, TAutomationArgs) {
    return Variant(self.Owner()->LayersManDispatch());
  }

 private:
  ComPtr<IAdapterOwner> owner_;
};

}  // namespace mv
