#pragma once
// What the host asks of a form of the metadata editor library once it has made it by class ID
// (platform/host/uServerLoader.h): its class ID, its window to place, its initialisation and its
// primary action. Host thread (the GUI thread).

#include <cstdint>

#include "platform/com/uGuid.h"
#include "platform/com/uUnknown.h"

namespace mv {

struct IAxForm : virtual IUnknown {
  MV_INTERFACE("{5C2E7B14-93A6-4D0F-8E21-B7D46A0C3F95}", IUnknown);
  // The class ID the form is registered under.
  virtual GUID GetAxInfo() = 0;
  // The object handle (platform/com/uObjectHandles.h) of the form's window, a TForm.
  virtual int64_t WindowHandle() = 0;
  // Opens the form's data through the process's query manager "TQueryManager", for the host's
  // `project` (none: the form works on its own datasets alone). Raises when there is no query
  // manager, or the data does not open.
  virtual void InitializeItf(IUnknown* project) = 0;
  // Reads the form's data again.
  virtual void DoPrimary() = 0;
};

}  // namespace mv
