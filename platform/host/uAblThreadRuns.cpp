#include "platform/host/uAblThreadRuns.h"

#include <fmt/format.h>
#include <pthread.h>

#include <algorithm>

#include "platform/host/uAblErrors.h"

namespace mv {

namespace {

// Room kept free on the stack: enough for the deepest stretch of host code between two checks
// (a host routine running a controller that runs a macro) and for raising the error itself.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kStackReserve = 384 * 1024;
#else
constexpr size_t kStackReserve = 160 * 1024;
#endif

const char* StackLimitOfThisThread() {
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return nullptr;
  void* low = nullptr;
  size_t size = 0;
  const bool known = pthread_attr_getstack(&attr, &low, &size) == 0;
  pthread_attr_destroy(&attr);
  return known ? static_cast<const char*>(low) + kStackReserve : nullptr;
}

}  // namespace

TAblThreadRuns::TAblThreadRuns() : stackLimit_(StackLimitOfThisThread()) {}

TAblThreadRuns& TAblThreadRuns::Current() {
  thread_local TAblThreadRuns runs;
  return runs;
}

void TAblThreadRuns::RefuseNesting() {
  throw EAblError(fmt::format("Слишком глубокая вложенность вызовов (более {})", kAblMaxNesting));
}

const char* TAblThreadRuns::Poll() {
  if (steps_ >= deadline_) return "Выполнение сценария прервано: исчерпан предел шагов";
  for (const auto* cancelled : hooks_)
    if ((*cancelled)()) return "Выполнение сценария прервано по запросу";
  SchedulePoll();
  return nullptr;
}

void TAblThreadRuns::SchedulePoll() { nextPoll_ = std::min(deadline_, steps_ + kAblPollSteps); }

TAblThreadRuns::TRunScope::TRunScope(const TAblRunLimits& limits)
    : runs_(Current()), outerDeadline_(runs_.deadline_), pushedHook_(static_cast<bool>(limits.cancelled)) {
  runs_.Enter();
  if (runs_.runs_++ == 0) {
    runs_.steps_ = 0;
    runs_.stopping_ = false;
    runs_.deadline_ = UINT64_MAX;
  }
  outerDeadline_ = runs_.deadline_;
  const uint64_t own = limits.maxSteps > UINT64_MAX - runs_.steps_ ? UINT64_MAX : runs_.steps_ + limits.maxSteps;
  runs_.deadline_ = std::min(runs_.deadline_, own);
  if (pushedHook_) runs_.hooks_.push_back(&limits.cancelled);
  runs_.SchedulePoll();
}

TAblThreadRuns::TRunScope::~TRunScope() {
  if (pushedHook_) runs_.hooks_.pop_back();
  runs_.deadline_ = outerDeadline_;
  runs_.SchedulePoll();
  if (--runs_.runs_ == 0) runs_.stopping_ = false;
  runs_.Leave();
}

}  // namespace mv
