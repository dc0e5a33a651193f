/*
 * Keeps a process-wide list of start routines, keyed by group and name, and runs those of one
 * group whenever a TInitializationLibraries is constructed. Announcing, withdrawing and the
 * constructor's copying share one mutex, while the routines themselves run after it is released.
 */
#include "platform/belmaro/uInitializationLibraries.h"

#include <mutex>
#include <utility>
#include <vector>

namespace mv {

namespace {
struct TExtensionLibrary {
  std::string group;
  std::string name;
  std::function<void()> start;
};

struct TAnnouncements {
  std::mutex lock;
  std::vector<TExtensionLibrary> libraries;
};

TAnnouncements& Announcements() {
  static TAnnouncements* announcements = new TAnnouncements();  // modules may announce during static teardown
  return *announcements;
}
}  // namespace

void RegisterExtensionLibrary(const std::string& group, const std::string& name, std::function<void()> start) {
  TAnnouncements& all = Announcements();
  std::lock_guard guard(all.lock);
  // Group and name are compared byte for byte, so spellings that differ in letter case are
  // separate announcements.
  for (TExtensionLibrary& library : all.libraries)
    if (library.group == group && library.name == name) {
      library.start = std::move(start);
      return;
    }
  all.libraries.push_back({group, name, std::move(start)});
}

void UnregisterExtensionLibrary(const std::string& group, const std::string& name) {
  TAnnouncements& all = Announcements();
  std::lock_guard guard(all.lock);
  std::erase_if(all.libraries,
                [&](const TExtensionLibrary& library) { return library.group == group && library.name == name; });
}

TInitializationLibraries::TInitializationLibraries(const std::string& group) {
  // The mutex is not recursive, so a routine that announces a library would deadlock if called
  // under it. Working from copies also means a library withdrawn during the pass still starts, and
  // one announced during it waits for the next construction.
  std::vector<TExtensionLibrary> toStart;
  {
    TAnnouncements& all = Announcements();
    std::lock_guard guard(all.lock);
    for (const TExtensionLibrary& library : all.libraries)
      if (library.group == group) toStart.push_back(library);
  }
  // A start routine may announce or withdraw libraries itself.
  for (const TExtensionLibrary& library : toStart)
    if (library.start) library.start();
}

}  // namespace mv
