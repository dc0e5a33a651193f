#pragma once
// When and by whom a node of the settings registry was created and last written. A registry that
// keeps these answers it on its nodes (the host's, uSettingsRegistry.h); callers treat a node that
// does not answer as one whose times are unknown.

#include <cstdint>
#include <string>

#include "platform/com/uComPtr.h"
#include "platform/com/uVariant.h"

namespace mv {

// The times are the database server's; a node written before the registry kept them has Null
// times and empty names.
struct TRegistryEntryInfo {
  int32_t id = 0;  // the node's identifier, unique in the project
  Variant created = Variant::Null();
  std::string creator;
  Variant changed = Variant::Null();
  std::string changer;
};

struct IRegistryEntryInfo : virtual IUnknown {
  MV_INTERFACE("{BCBAB912-CC53-454A-96DA-9186066F12DF}", IUnknown);
  // The node's identifier and times. Creating the node and every write of its type or value stamp
  // the time and the writer; a write below the node does not. Raises when the node was removed.
  virtual TRegistryEntryInfo Info() = 0;
};

}  // namespace mv
