#pragma once
// Locks of data versions: whether a version of a layer may be changed. One locker is shared by the
// process, registered in the object factory under kVersionLockerName.
//
// A version is locked by a lock row in force ("Блокировать" = 1) that names an assembly holding
// the version, for the whole assembly (no alias) or for the layer in it; or by a lock row of the
// layer and that version itself. Each question reads the committed lock rows, so a lock that
// another workplace set is seen at once.
//
// Threads: the host thread; calls must not overlap. Errors: those of the layers manager and of
// opening and committing the lock layer.

#include <cstdint>
#include <string>

#include "platform/belmaro/uBelmaroItf.h"

namespace mv {

inline constexpr const char* kVersionLockerName = "VersionLocker";

struct IVersionLocker : virtual IObject {
  MV_INTERFACE("{1EA8283F-787E-4762-9311-8F8D767CC74A}", IObject);
  virtual bool IsVersionLocked(const std::string& alias, int32_t number) = 0;
  // The numbers of the layer's versions with a lock row in force, as comma text ("" for none).
  virtual std::string GetLockedVersions(const std::string& alias) = 0;
  // Sets or clears the lock row of that version of the layer (found without regard to case, made
  // when missing) and saves it.
  virtual void SetVersionLock(const std::string& alias, int32_t number, bool lock) = 0;
};

}  // namespace mv
