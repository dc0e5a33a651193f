#include "platform/zelmar5/qt/uDataSource.h"

namespace mv {

TDataSource::~TDataSource() {
  // Subscribers are going too: the set only stops telling this source.
  if (TStaticSet* set = DataSet()) set->RemoveNotifyListener(listener_);
}

TStaticSet* TDataSource::DataSet() const { return setHandle_ ? ResolveHandleAs<TStaticSet>(setHandle_) : nullptr; }

void TDataSource::SetDataSet(TStaticSet* set) {
  TStaticSet* current = DataSet();
  if (set == current && (set || !setHandle_)) return;
  if (current) current->RemoveNotifyListener(listener_);
  setHandle_ = set ? set->ObjectHandle() : 0;
  listener_ = set ? set->AddNotifyListener([this](TStaticSet&, int kind) { Forward(kind); }) : 0;
  Forward(SetNotify::ActiveChanged);
}

int TDataSource::Subscribe(Subscriber subscriber) {
  subscribers_.emplace_back(nextId_, std::move(subscriber));
  return nextId_++;
}

void TDataSource::Unsubscribe(int id) {
  std::erase_if(subscribers_, [id](const auto& item) { return item.first == id; });
}

void TDataSource::Forward(int kind) {
  if (kind == SetNotify::StateChanged && OnStateChange) OnStateChange(*this);
  const auto subscribers = subscribers_;  // a subscriber may leave while it is told
  for (const auto& [id, subscriber] : subscribers) subscriber(kind);
}

}  // namespace mv
