/*
 * A mutex-guarded queue carries records from a saving thread to the one showing its progress,
 * while a thread-local pointer tells the saving thread which host to report to. The delay before
 * the window shows is one atomic value for all threads.
 */
#include "engine/layer/uCommitProgressChannel.h"

namespace mv {

namespace {
thread_local ICommitProgressHost* boundHost = nullptr;
std::atomic<int64_t> delayMs{5000};
}  // namespace

void TCommitProgressChannel::Post(TLayerCommitProgressCommMsg record) {
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(record));
}

void TCommitProgressChannel::End() {
  {
    std::lock_guard lock(mutex_);
    // The last record and the flag change under one lock, so whoever takes this record already
    // finds Ended() true, and a waiter cannot miss the signal between its check and its sleep.
    queue_.push_back({commit_progress::kSaveEnded, 0, 0, 0, 0, {}});
    ended_.store(true, std::memory_order_release);
  }
  endedSignal_.notify_all();
}

bool TCommitProgressChannel::WaitForEnd(std::chrono::milliseconds wait) {
  std::unique_lock lock(mutex_);
  // The predicate is tested before sleeping, so a save that ended earlier gives true at once, and
  // a spurious wakeup does not count as the end.
  return endedSignal_.wait_for(lock, wait, [this] { return Ended(); });
}

std::vector<TLayerCommitProgressCommMsg> TCommitProgressChannel::Take() {
  std::lock_guard lock(mutex_);
  std::vector<TLayerCommitProgressCommMsg> taken(std::make_move_iterator(queue_.begin()),
                                                  std::make_move_iterator(queue_.end()));
  queue_.clear();
  return taken;
}

TCommitProgressHostScope::TCommitProgressHostScope(ICommitProgressHost& host) : previous_(boundHost) {
  boundHost = &host;
}

TCommitProgressHostScope::~TCommitProgressHostScope() { boundHost = previous_; }

ICommitProgressHost* CurrentCommitProgressHost() { return boundHost; }

std::chrono::milliseconds CommitProgressDelay() { return std::chrono::milliseconds(delayMs.load()); }

void SetCommitProgressDelay(std::chrono::milliseconds delay) { delayMs.store(delay.count()); }

}  // namespace mv
