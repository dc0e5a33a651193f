#pragma once
// The contract of an in-process server: the class factory it hands out and the four entry points
// a host finds in the loaded library by name.

#include "platform/com/uUnknown.h"

namespace mv {

struct IClassFactory : virtual IUnknown {
  MV_INTERFACE("{00000001-0000-0000-C000-000000000046}", IUnknown);
  // A new object of the factory's class answering `iid`. `outer` must be null (no aggregation:
  // CLASS_E_NOAGGREGATION); a class whose objects cannot be made answers a failure code with
  // its message left as error information. Any thread.
  virtual HRESULT CreateInstance(IUnknown* outer, const GUID& iid, void** out) = 0;
  // `lock` true keeps the server loaded until a matching call with false. Any thread.
  virtual HRESULT LockServer(bool lock) = 0;
};

// The entry points of a server library, exported with C linkage under these names.
namespace inproc_server {
// "DllGetClassObject": the factory of `clsid` answering `iid`, or CLASS_E_CLASSNOTAVAILABLE.
using GetClassObjectFn = HRESULT (*)(const GUID* clsid, const GUID* iid, void** out);
// "DllCanUnloadNow": S_OK when no object of the server lives and no lock is held, else S_FALSE.
using CanUnloadNowFn = HRESULT (*)();
// "DllRegisterServer" / "DllUnregisterServer": write or remove the server's entries in the
// host's class registry; a failure leaves its message as error information.
using RegisterServerFn = HRESULT (*)();
}  // namespace inproc_server

}  // namespace mv
