#pragma once
// What a saving thread tells the window that shows its progress, and the one flag that window
// answers with. The two sides share nothing else: the saving side posts records into the
// channel and reads the cancel flag after every post; the showing side takes the records, sets
// the cancel flag when the user stops the save, and sees the end of the save both as the last
// record and as an atomic flag, so a late record cannot keep it waiting. Posting never blocks
// on the showing side and never drops a record.
//
// A thread that saves for a screen binds a host (TCommitProgressHostScope); a root layer's save
// on that thread opens a channel and hands it to the host. A thread without a host (a headless
// save) opens no channel and reports to nothing.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace mv {

// The message numbers of the records (the user range of window messages starts at 1024).
namespace commit_progress {
inline constexpr uint32_t kUserBase = 1024;
inline constexpr uint32_t kSaveFinished = kUserBase + 201;  // a layer saved all it had
inline constexpr uint32_t kRecord = kUserBase + 202;        // Arg1 index, Arg2 count, Value ID, Kind
inline constexpr uint32_t kDetail = kUserBase + 203;        // Arg1 index, Arg2 count, Value header ID, Text caption
inline constexpr uint32_t kAttachedLayer = kUserBase + 204; // Arg1 index, Arg2 count, Text caption
inline constexpr uint32_t kEnterLevel = kUserBase + 205;    // a nested layer begins; Text caption
inline constexpr uint32_t kLeaveLevel = kUserBase + 206;    // a nested layer ended
inline constexpr uint32_t kError = kUserBase + 210;         // Arg1 1 when forced; Text message
inline constexpr uint32_t kSaveEnded = kUserBase + 240;     // the root save ended (also failed or stopped)
inline constexpr uint32_t kCloseWindow = kUserBase + 241;   // the window closed: stop showing
}  // namespace commit_progress

struct TLayerCommitProgressCommMsg {
  uint32_t Message = 0;
  int32_t Arg1 = 0;
  int32_t Arg2 = 0;
  int32_t Value = 0;
  uint8_t Kind = 0;
  std::string Text;
};

class TCommitProgressChannel {
 public:
  // `caption`: the root layer's name, the window's title.
  explicit TCommitProgressChannel(std::string caption) : caption_(std::move(caption)) {}

  const std::string& Caption() const { return caption_; }

  // --- The saving side ---
  void Post(TLayerCommitProgressCommMsg record);
  // The root save ended: the last record, and the flag.
  void End();
  bool Cancelled() const { return cancelled_.load(std::memory_order_acquire); }

  // --- The showing side ---
  void Cancel() { cancelled_.store(true, std::memory_order_release); }
  bool Ended() const { return ended_.load(std::memory_order_acquire); }
  // Waits at most `wait` for the end of the save; true when it ended.
  bool WaitForEnd(std::chrono::milliseconds wait);
  // Every record posted so far, in order; the channel keeps none of them.
  std::vector<TLayerCommitProgressCommMsg> Take();

 private:
  const std::string caption_;
  std::atomic<bool> cancelled_{false};
  std::atomic<bool> ended_{false};
  std::mutex mutex_;
  std::condition_variable endedSignal_;
  std::deque<TLayerCommitProgressCommMsg> queue_;
};

// Shows the saves of the threads it is bound to. Attach runs on the saving thread, at the start
// of each root save; it must return at once and must not touch the saving thread's objects.
class ICommitProgressHost {
 public:
  virtual ~ICommitProgressHost() = default;
  virtual void Attach(std::shared_ptr<TCommitProgressChannel> channel) = 0;
};

// Binds a host to the calling thread for the scope's life (the previous binding comes back).
class TCommitProgressHostScope {
 public:
  explicit TCommitProgressHostScope(ICommitProgressHost& host);
  ~TCommitProgressHostScope();
  TCommitProgressHostScope(const TCommitProgressHostScope&) = delete;
  TCommitProgressHostScope& operator=(const TCommitProgressHostScope&) = delete;

 private:
  ICommitProgressHost* previous_;
};

// The host bound to the calling thread; none for a headless save.
ICommitProgressHost* CurrentCommitProgressHost();

// How long a save runs before its window shows (5 s; tests shorten it).
std::chrono::milliseconds CommitProgressDelay();
void SetCommitProgressDelay(std::chrono::milliseconds delay);

}  // namespace mv
