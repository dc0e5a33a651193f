#pragma once
// RegisterLocks: the lock unit's registration procedure, run by the layers manager while it
// starts. In this order: the five entity lists of the lock metadata, the factories
// "System.LockSchemas" ("Блокировки") and "System.Locks" ("ОписанияБлокировок"), one instance of
// each of the fifteen lock controllers in "System.Controllers", and one shared TLocksHelper as
// "System.LocksHelper" for the code that adds locks to schemas.

namespace mv {

void RegisterLocks();

}  // namespace mv
