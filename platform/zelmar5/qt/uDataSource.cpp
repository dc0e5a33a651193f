#include "platform/zelmar5/qt/uDataSource.h"

#include <algorithm>
#include <mutex>

namespace mv {

namespace {

// The sources whose sets notified from another thread, not told yet.
std::mutex heldMutex;
std::vector<TDataSource*> held;

TDataSource* TakeHeld() {
  const std::lock_guard lock(heldMutex);
  if (held.empty()) return nullptr;
  TDataSource* next = held.front();
  held.erase(held.begin());
  return next;
}

}  // namespace

TDataSource::~TDataSource() {
  // Subscribers are going too: the set only stops telling this source.
  if (TStaticSet* set = DataSet()) set->RemoveNotifyListener(listener_);
  const std::lock_guard lock(heldMutex);
  std::erase(held, this);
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

void TDataSource::Hold() {
  const std::lock_guard lock(heldMutex);
  if (std::find(held.begin(), held.end(), this) == held.end()) held.push_back(this);
}

void TDataSource::DeliverHeldNotifications() {
  // One at a time: a subscriber told may let another held source go.
  while (TDataSource* source = TakeHeld()) {
    if (source->OnStateChange) source->OnStateChange(*source);
    source->Forward(SetNotify::Refill);
  }
}

void TDataSource::Forward(int kind) {
  if (std::this_thread::get_id() != thread_) {
    Hold();
    return;
  }
  if (kind == SetNotify::StateChanged && OnStateChange) OnStateChange(*this);
  const auto subscribers = subscribers_;  // a subscriber may leave while it is told
  for (const auto& [id, subscriber] : subscribers) subscriber(kind);
}

}  // namespace mv
