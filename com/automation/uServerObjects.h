#pragma once
// What keeps the library loaded: the objects of the server alive in the process and the locks
// its callers hold through their class factories. The host asks before unloading
// (DllCanUnloadNow), so every object the library hands out counts until its final release.

#include "platform/com/uComObject.h"

namespace mv {

// The base of every object the server hands to its callers: counted from construction to
// destruction. Any thread.
class TServerObjectRoot : public ComObjectRoot {
 protected:
  TServerObjectRoot();
  TServerObjectRoot(const TServerObjectRoot&);
  TServerObjectRoot& operator=(const TServerObjectRoot&) = default;
  ~TServerObjectRoot() override;
};

// `lock` true takes one server lock, false gives one back (never below none).
void LockServerModule(bool lock);
// True when no server object lives and no lock is held.
bool ServerCanUnload();

}  // namespace mv
