#include "ui/layer/paint/uSetChangeWatch.h"

namespace mv {

void TSetChangeWatch::Watch(TStaticSet* set) {
  if (set_) set_->RemoveNotifyListener(listener_);
  set_ = set;
  changed_ = true;
  if (!set_) return;
  listener_ = set_->AddNotifyListener([this](TStaticSet&, int kind) {
    if (kind != SetNotify::Scrolled) changed_ = true;
  });
}

bool TSetChangeWatch::Changed() const {
  if (changed_ || !set_) return true;
  const bool notifies = !set_->InUpdate() && !set_->ControlsDisabled() && set_->EventsEnabled(SetEvents::Notifications);
  return !notifies || set_->Relation().Version() != version_;
}

void TSetChangeWatch::Renew() {
  changed_ = false;
  if (set_) version_ = set_->Relation().Version();
}

}  // namespace mv
