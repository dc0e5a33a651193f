#pragma once
// What the runs of scripts on one thread share: one nesting count, the limits the hosts set (a
// step budget, a time limit, a memory limit, cancel hooks), and the room left on the thread's
// stack.
//
// Every nested thing counts once: a call of a script routine, a run of an executor (a macro run
// by a host routine or object a script called, an event reaching a script controller), a module
// included by another. Past kAblMaxNesting, or when the thread's stack runs low, the next call or
// run fails with "Слишком глубокая вложенность вызовов" (an include, with a syntax error).
//
// Steps are loop back-edges, calls, and failures a script's handler catches (each costs
// kAblCaughtFailureSteps: raising one costs far more than a plain step). They count for the
// outermost run and every run nested in it; each run keeps within its own budget, time and
// memory, so a nested run never gets more than the run around it has left.
//
// Every kAblPollSteps steps, and after a host call once the clock has moved on by
// kAblPollInterval, the runs check the time, ask the cancel hooks and, now and then, measure the
// memory. Memory is what the values of the running scripts hold (uAblValueFootprint.h): it is
// measured by walking them, kAblMeasureInterval apart at the least and far enough apart to keep
// the walks under a fifth of the run's time, and at once when the texts the scripts joined since
// the last walk could pass the limit, before the next one is made.
//
// A stop, once decided, stays: until the outermost run has ended no script handler catches
// anything, and a script whose host code swallowed the stop is stopped again when that code
// returns.
//
// One instance per thread (Current); nothing here is shared between threads.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace mv {

class TAblFootprint;

constexpr int kAblMaxNesting = 256;
// About ten seconds of plain looping: far beyond what a macro of the system needs.
constexpr uint64_t kAblDefaultMaxSteps = 1'000'000'000;
// A macro of the system takes well under a second; long trusted jobs lift the limits.
constexpr std::chrono::milliseconds kAblDefaultMaxTime{20'000};
constexpr size_t kAblDefaultMaxMemory = size_t{256} << 20;
// The values meaning "no limit".
constexpr uint64_t kAblNoStepLimit = UINT64_MAX;
constexpr std::chrono::milliseconds kAblNoTimeLimit = std::chrono::milliseconds::max();
constexpr size_t kAblNoMemoryLimit = SIZE_MAX;

constexpr uint64_t kAblPollSteps = 1024;
// Raising and catching a failure takes about as long as a thousand plain steps.
constexpr uint64_t kAblCaughtFailureSteps = 1000;
constexpr std::chrono::milliseconds kAblPollInterval{5};
constexpr std::chrono::milliseconds kAblMeasureInterval{20};

// Limits a host sets for the runs of its executor.
struct TAblRunLimits {
  uint64_t maxSteps = kAblDefaultMaxSteps;
  std::chrono::milliseconds maxTime = kAblDefaultMaxTime;
  size_t maxMemory = kAblDefaultMaxMemory;  // bytes
  // Asked now and then while the script runs; true stops the run. May be empty.
  std::function<bool()> cancelled;
};

// The values a running script holds, walked when the memory is measured.
class TAblValueHolder {
 public:
  virtual void AddValuesTo(TAblFootprint& footprint) const = 0;

 protected:
  ~TAblValueHolder() = default;
};

class TAblThreadRuns {
 public:
  static TAblThreadRuns& Current();

  // One more level of nesting; raises EAblError past the limit or when the stack runs low.
  void Enter() {
    if (depth_ >= kAblMaxNesting || StackLow()) RefuseNesting();
    ++depth_;
  }
  void Leave() { --depth_; }
  int Depth() const { return depth_; }
  // Whether the thread's stack has less room left than a nested run or a deep text may need.
  bool StackLow() const {
    return stackLimit_ && static_cast<const char*>(__builtin_frame_address(0)) < stackLimit_;
  }

  // Each of these answers why the run must stop (its message), or null to go on.
  // One step.
  const std::string* Step() { return ++steps_ < nextPoll_ ? nullptr : Poll(); }
  // `steps` steps at once.
  const std::string* Charge(uint64_t steps) {
    steps_ = steps > UINT64_MAX - steps_ ? UINT64_MAX : steps_ + steps;
    return steps_ < nextPoll_ ? nullptr : Poll();
  }
  // Back from a host call: a stop its code swallowed, or the checks when their time has come.
  const std::string* AfterHostCall() {
    if (stopping_) return &stopReason_;
    return Now() < nextTimedPoll_ ? nullptr : Poll();
  }
  // A script is about to make a value of `bytes` bytes.
  const std::string* Allocate(size_t bytes) {
    made_ = bytes > SIZE_MAX - made_ ? SIZE_MAX : made_ + bytes;
    return measured_ <= memoryLimit_ && made_ <= memoryLimit_ - measured_ ? nullptr : MeasureBefore(bytes);
  }

  // Whether a stop is on its way out: no script handler may catch anything until the outermost
  // run has ended.
  bool Stopping() const { return stopping_; }
  void MarkStopping(const std::string& why);

  // A run of an executor under its limits, for as long as the object lives.
  class TRunScope {
   public:
    // `limits` must outlive the scope.
    explicit TRunScope(const TAblRunLimits& limits);
    ~TRunScope();
    TRunScope(const TRunScope&) = delete;
    TAblThreadRuns& Runs() const { return runs_; }
    TRunScope& operator=(const TRunScope&) = delete;

   private:
    struct TBounds {
      uint64_t stepDeadline;
      uint64_t timeDeadline;
      std::chrono::milliseconds maxTime;
      size_t memoryLimit;
    };
    TAblThreadRuns& runs_;
    TBounds outer_;
    bool pushedHook_;
  };

  // The values of a running script, measured for as long as the object lives.
  class THoldScope {
   public:
    THoldScope(TAblThreadRuns& runs, const TAblValueHolder& holder) : runs_(runs) { runs_.holders_.push_back(&holder); }
    ~THoldScope() { runs_.holders_.pop_back(); }
    THoldScope(const THoldScope&) = delete;
    THoldScope& operator=(const THoldScope&) = delete;

   private:
    TAblThreadRuns& runs_;
  };

  // One level of nesting for as long as the object lives.
  class TNestScope {
   public:
    explicit TNestScope(TAblThreadRuns& runs) : runs_(runs) { runs_.Enter(); }
    ~TNestScope() { runs_.Leave(); }
    TNestScope(const TNestScope&) = delete;
    TNestScope& operator=(const TNestScope&) = delete;

   private:
    TAblThreadRuns& runs_;
  };

 private:
  TAblThreadRuns();
  [[noreturn]] static void RefuseNesting();
  // Nanoseconds of a monotonic clock that is cheap to read (it moves in ticks of a few ms).
  static uint64_t Now();
  const std::string* Poll();
  const std::string* MeasureBefore(size_t bytes);
  void Measure();
  const std::string* Stop(std::string why);
  void SchedulePoll();

  int depth_ = 0;
  int runs_ = 0;
  bool stopping_ = false;
  std::string stopReason_;
  uint64_t steps_ = 0;
  uint64_t nextPoll_ = kAblPollSteps;
  uint64_t stepDeadline_ = UINT64_MAX;
  uint64_t timeDeadline_ = UINT64_MAX;  // Now() units
  std::chrono::milliseconds maxTime_ = kAblNoTimeLimit;
  uint64_t nextTimedPoll_ = 0;
  size_t memoryLimit_ = SIZE_MAX;
  size_t measured_ = 0;  // what the last walk found
  size_t made_ = 0;      // bytes of the texts made since
  uint64_t nextMeasure_ = 0;
  std::vector<const std::function<bool()>*> hooks_;
  std::vector<const TAblValueHolder*> holders_;
  const char* stackLimit_ = nullptr;  // the lowest address the stack may reach; none when unknown
};

}  // namespace mv
