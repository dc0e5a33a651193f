#pragma once
// TEnumStoreAdapter: the engine's enumeration store as `IEnumStore` (uAutomationAdapters.h). An
// enumeration is named by its name (a text) or its ID (anything else).

#include "com/uLayersAdapter.h"

namespace mv {

class TEnumStoreAdapter : public TLayersAdapter<TEnumStoreAdapter> {
 public:
  // The store belongs to the engine manager, which the owner keeps alive.
  TEnumStoreAdapter(IAdapterOwner* owner, TEnumStore& store) : TLayersAdapter(owner), store_(store) {}
  static const TAutomationTable<TEnumStoreAdapter>& AutomationMembers();

 private:
  TEnumStore& store_;
};

}  // namespace mv
