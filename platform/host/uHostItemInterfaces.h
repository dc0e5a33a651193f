#pragma once
// What a project offers the items bound to it besides its services: an item publishes one of its
// own interfaces through the project, so that code holding only the project reaches the item
// (the layers-manager automation object publishes ILayersMan; an engine layer asks the project
// for it to make its automation face). Host thread.

#include "platform/com/uGuid.h"
#include "platform/com/uUnknown.h"

namespace mv {

struct IHostItemInterfaces : virtual IUnknown {
  MV_INTERFACE("{809E165B-8A34-4F01-B417-8FF57116EFD5}", IUnknown);
  // From now on the project answers QueryInterface(`iid`) by asking `item`, replacing an earlier
  // item. The project does not keep the item alive: an item withdraws before it goes.
  virtual void PublishInterface(const GUID& iid, IUnknown* item) = 0;
  // Withdraws `iid` when `item` is the one published under it (a later item's stays).
  virtual void WithdrawInterface(const GUID& iid, IUnknown* item) = 0;
};

}  // namespace mv
