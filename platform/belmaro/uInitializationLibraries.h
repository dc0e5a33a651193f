#pragma once
// Extension libraries: modules loaded into the process beside the engine (by the host, or linked
// in) that add to what the engine registers. A module announces its start routine when it is
// loaded; the engine starts the announced libraries once its own registrations ran
// (TInitializationLibraries), so that a library can add to or replace the engine's named
// objects and factories.
//
// Threads: announcing and withdrawing may happen on any thread (module loading); the list is
// locked. Start routines run on the thread that creates TInitializationLibraries, outside the lock.

#include <functional>
#include <string>

namespace mv {

// Announces `start` under `name` in `group` (the empty group is the layer engine's). Announcing a
// name of the group again replaces its routine and keeps its place.
void RegisterExtensionLibrary(const std::string& group, const std::string& name, std::function<void()> start);
// Withdraws the announcement (a module being unloaded); nothing for a name not announced.
void UnregisterExtensionLibrary(const std::string& group, const std::string& name);

// Creating it starts every library announced in `group`, in the order of announcement; each time
// it is created they are started again (a new engine registers into a new object factory).
// An error of a start routine propagates, and the libraries after it are not started.
class TInitializationLibraries {
 public:
  explicit TInitializationLibraries(const std::string& group);
};

}  // namespace mv
