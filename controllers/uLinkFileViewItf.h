#pragma once
// The file-link view: an outside program that shows the files attached to one document and lets
// the user attach, detach and reject them. The system ships none; a host that has one registers
// it in the object factory under kLinkFileViewName (its class ID is kLinkFileViewClassID).
// Until one is registered, opening attached files raises the factory's EClassNotSupported.
//
// Threads: the host thread. Errors: a failure result of the binding raises (CheckHResult).

#include <cstdint>

#include "platform/com/uComPtr.h"

namespace mv {

inline constexpr const char* kLinkFileViewName = "ZevaZiraz.LinkFileView";
inline constexpr const char* kLinkFileViewClassID = "{2CE5EC00-89DE-4639-B7F4-9BC515C72297}";

// The document class of attached files' parents and the class of the attached files.
inline constexpr int32_t kAttachedFilesParentClass = 439900;
inline constexpr int32_t kAttachedFilesChildClass = 490200;

// Binding the view to the host: called first, once per view.
struct ILinkFileViewHost : virtual IUnknown {
  MV_INTERFACE("{A3CCB44D-C4C4-4727-B698-FF20357C9BEB}", IUnknown);
  // Hands the view the host's project server; a failure result means the view cannot work.
  virtual HRESULT SetProjectServer(IUnknown* projectServer) = 0;
};

struct ILinkFileView : virtual IUnknown {
  MV_INTERFACE("{AF8EC7CB-C276-45CB-9EAD-2F3AC534C019}", IUnknown);
  // Shows the files attached to document `documentID` of class `documentClass` whose personal
  // account class is `facialAccCls`. The rights are automation Booleans (true -1, false 0);
  // `reserved` is always 0. The view's own result is not examined by its callers.
  virtual HRESULT Open(int32_t documentClass, int32_t documentID, int32_t facialAccCls, int16_t mayAttach,
                       int16_t mayDetach, int16_t mayReject, int32_t reserved) = 0;
};

}  // namespace mv
