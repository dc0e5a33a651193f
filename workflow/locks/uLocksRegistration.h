#pragma once
// RegisterLocks: the lock unit's registration procedure, run by the layers manager while it
// starts. In this order: the five entity lists of the lock metadata, the factories
// "System.LockSchemas" ("Блокировки") and "System.Locks" ("ОписанияБлокировок"), one instance of
// each of the fifteen lock controllers in "System.Controllers", and one shared TLocksHelper as
// "System.LocksHelper" for the code that adds locks to schemas; last, the field-tree dialog's
// controllers when the screens have handed in their registration.

namespace mv {

void RegisterLocks();

// The field-tree dialog lives with the screens (the engine links no toolkit): the user-interface
// side hands its registration in here for RegisterLocks to run; none (the default) skips it.
void SetFieldTreeControllersRegistration(void (*registration)());

}  // namespace mv
