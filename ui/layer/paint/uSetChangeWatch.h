#pragma once
// TSetChangeWatch: tells whether a set may have changed since the watcher last took note, for
// what a caller keeps derived from the set's rows (a lookup index, a memo of answers).
//
// A set counts as changed when it sent a notification other than a cursor move, when its
// record store's version moved, and whenever it cannot notify at the moment (an update bracket
// or controls switched off hold notifications, notifications switched off drop them): value
// edits leave the store's version as it was, so only a notification tells of them.
// One gap remains: values edited while notifications were switched off go unseen once they are
// on again; the sets watched here are not handed to anything that switches them off.
// Threads: the set's thread.

#include <cstdint>

#include "platform/zelmar5/uStaticSet.h"

namespace mv {

class TSetChangeWatch {
 public:
  TSetChangeWatch() = default;
  ~TSetChangeWatch() { Watch(nullptr); }
  TSetChangeWatch(const TSetChangeWatch&) = delete;
  TSetChangeWatch& operator=(const TSetChangeWatch&) = delete;

  // Watches `set` from now on (nullptr: none), counting it as changed. The set watched before
  // must still live: the watch leaves it.
  void Watch(TStaticSet* set);
  // Asked per painted cell: defined here so that it is inlined.
  bool Changed() const {
    if (changed_ || !set_) return true;
    const bool notifies = !set_->InUpdate() && !set_->ControlsDisabled() && set_->EventsEnabled(SetEvents::Notifications);
    return !notifies || set_->Relation().Version() != version_;
  }
  // What the set holds now counts as seen.
  void Renew();

 private:
  TStaticSet* set_ = nullptr;
  int listener_ = 0;
  uint64_t version_ = 0;
  bool changed_ = true;
};

}  // namespace mv
