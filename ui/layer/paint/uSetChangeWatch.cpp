/*
 * Subscribes to a set's notifications and notes its version, so that Changed can tell when derived
 * data is out of date.
 */
#include "ui/layer/paint/uSetChangeWatch.h"

namespace mv {

void TSetChangeWatch::Watch(TStaticSet* set) {
  // The listener captures `this`, so it must leave the old set before the pointer is replaced; the
  // destructor relies on this too.
  if (set_) set_->RemoveNotifyListener(listener_);
  set_ = set;
  changed_ = true;
  if (!set_) return;
  listener_ = set_->AddNotifyListener([this](TStaticSet&, int kind) {
    if (kind != SetNotify::Scrolled) changed_ = true;
  });
}

void TSetChangeWatch::Renew() {
  changed_ = false;
  if (set_) version_ = set_->Relation().Version();
}

}  // namespace mv
