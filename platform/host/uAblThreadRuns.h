#pragma once
// What the runs of scripts on one thread share: one nesting count, the step budget and the cancel
// hooks the hosts set, and the room left on the thread's stack.
//
// Every nested thing counts once: a call of a script routine, a run of an executor (a macro run
// by a host routine or object a script called, an event reaching a script controller), a module
// included by another. Past kAblMaxNesting, or when the thread's stack runs low, the next call or
// run fails with "Слишком глубокая вложенность вызовов" (an include, with a syntax error).
//
// Steps are loop back-edges and calls; they count for the outermost run and every run nested in
// it, each run keeping within its own budget, and the cancel hooks of all the runs are asked
// every kAblPollSteps steps.
//
// One instance per thread (Current); nothing here is shared between threads.

#include <cstdint>
#include <functional>
#include <vector>

namespace mv {

constexpr int kAblMaxNesting = 256;
// About ten seconds of plain looping: far beyond what a macro of the system needs.
constexpr uint64_t kAblDefaultMaxSteps = 1'000'000'000;
constexpr uint64_t kAblPollSteps = 1024;

// Limits a host sets for the runs of its executor.
struct TAblRunLimits {
  uint64_t maxSteps = kAblDefaultMaxSteps;
  // Asked now and then while the script runs; true stops the run. May be empty.
  std::function<bool()> cancelled;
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

  // A step; a non-null answer is why the run must stop (its message).
  const char* Step() { return ++steps_ < nextPoll_ ? nullptr : Poll(); }
  // Whether a stop is on its way out: no script handler may catch anything until the outermost
  // run has ended.
  bool Stopping() const { return stopping_; }
  void MarkStopping() { stopping_ = true; }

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
    TAblThreadRuns& runs_;
    uint64_t outerDeadline_;
    bool pushedHook_;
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
  const char* Poll();
  void SchedulePoll();

  int depth_ = 0;
  int runs_ = 0;
  bool stopping_ = false;
  uint64_t steps_ = 0;
  uint64_t nextPoll_ = kAblPollSteps;
  uint64_t deadline_ = UINT64_MAX;
  std::vector<const std::function<bool()>*> hooks_;
  const char* stackLimit_ = nullptr;  // the lowest address the stack may reach; none when unknown
};

}  // namespace mv
