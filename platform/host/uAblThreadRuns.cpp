/*
 * Holds the scripts of one thread to the limits of all the runs open on it. The inline checks in
 * the header compare counters with precomputed thresholds and call in here only when one is
 * crossed; Poll then tests steps, clock, hooks and memory and sets the next thresholds. TRunScope
 * tightens the bounds on entry and puts the outer ones back on exit, so scopes must end in reverse
 * order. A stop is reported as a pointer to stopReason_, which keeps its text until the next
 * outermost run starts.
 */
#include "platform/host/uAblThreadRuns.h"

#include <fmt/format.h>
#include <pthread.h>
#include <time.h>

#include <algorithm>

#include "platform/host/uAblErrors.h"
#include "platform/host/uAblValueFootprint.h"

namespace mv {

namespace {

// Room kept free on the stack: enough for the deepest stretch of host code between two checks
// (a host routine running a controller that runs a macro) and for raising the error itself.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kStackReserve = 384 * 1024;
#else
constexpr size_t kStackReserve = 160 * 1024;
#endif

// The stack grows downwards, so the limit is its lowest address plus the reserve. Null turns
// StackLow off and leaves the nesting count as the only guard.
const char* StackLimitOfThisThread() {
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return nullptr;
  void* low = nullptr;
  size_t size = 0;
  const bool known = pthread_attr_getstack(&attr, &low, &size) == 0;
  pthread_attr_destroy(&attr);
  return known ? static_cast<const char*>(low) + kStackReserve : nullptr;
}

uint64_t Nanoseconds(std::chrono::milliseconds span) { return static_cast<uint64_t>(span.count()) * 1'000'000; }

// UINT64_MAX stands for "no limit", so a sum must stick there; wrapped round, it would be a
// deadline already past.
uint64_t SaturatingAdd(uint64_t a, uint64_t b) { return b > UINT64_MAX - a ? UINT64_MAX : a + b; }

// When a run allowed `span` from `now` must end.
uint64_t DeadlineAfter(uint64_t now, std::chrono::milliseconds span) {
  if (span.count() <= 0) return now;
  // Checked before Nanoseconds multiplies, which has no overflow guard of its own.
  if (span == kAblNoTimeLimit || static_cast<uint64_t>(span.count()) > UINT64_MAX / 1'000'000) return UINT64_MAX;
  return SaturatingAdd(now, Nanoseconds(span));
}

// Kilobytes round up: 1536 bytes read as 2, and a limit of 1 byte reads as 1 instead of 0.
std::string Amount(size_t bytes) {
  constexpr size_t kMiB = size_t{1} << 20;
  return bytes % kMiB == 0 ? fmt::format("{} МБ", bytes / kMiB) : fmt::format("{} КБ", (bytes + 1023) / 1024);
}

std::string Duration(std::chrono::milliseconds span) {
  return span.count() % 1000 == 0 ? fmt::format("{} с", span.count() / 1000) : fmt::format("{} мс", span.count());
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

uint64_t TAblThreadRuns::Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1'000'000'000 + static_cast<uint64_t>(now.tv_nsec);
}

// The first reason wins; later calls leave both flag and text alone.
void TAblThreadRuns::MarkStopping(const std::string& why) {
  if (stopping_) return;
  stopping_ = true;
  stopReason_ = why;
}

const std::string* TAblThreadRuns::Stop(std::string why) {
  MarkStopping(why);
  return &stopReason_;
}

const std::string* TAblThreadRuns::Poll() {
  if (stopping_) return &stopReason_;
  // With a budget of 10, nextPoll_ is 10 as well, so the tenth step comes here and stops the run.
  if (steps_ >= stepDeadline_) return Stop("Выполнение сценария прервано: исчерпан предел шагов");
  const uint64_t now = Now();
  if (now >= timeDeadline_)
    return Stop("Выполнение сценария прервано: превышен предел времени выполнения (" + Duration(maxTime_) + ")");
  // Holds the hooks of the enclosing runs too, so cancelling an outer run stops the one nested in
  // it.
  for (const auto* cancelled : hooks_)
    if ((*cancelled)()) return Stop("Выполнение сценария прервано по запросу");
  if (memoryLimit_ != kAblNoMemoryLimit && now >= nextMeasure_) {
    Measure();
    if (measured_ > memoryLimit_) return Stop("Выполнение сценария прервано: превышен предел памяти (" + Amount(memoryLimit_) + ")");
  }
  nextTimedPoll_ = now + Nanoseconds(kAblPollInterval);
  SchedulePoll();
  return nullptr;
}

// made_ also counts texts dropped since the last walk, so passing the limit by estimate only calls
// for a recount. With limit 100, measured_ 40 and made_ 70 including 10 new bytes, a walk that
// finds 55 leaves room, and made_ restarts at 10. Testing measured_ first keeps the subtraction
// from wrapping.
const std::string* TAblThreadRuns::MeasureBefore(size_t bytes) {
  Measure();
  if (measured_ <= memoryLimit_ && bytes <= memoryLimit_ - measured_) {
    made_ = bytes;
    return nullptr;
  }
  return Stop("Выполнение сценария прервано: превышен предел памяти (" + Amount(memoryLimit_) + ")");
}

void TAblThreadRuns::Measure() {
  const uint64_t start = Now();
  // One footprint serves all holders, so an object reached from several counts once. Past the cap
  // the walk breaks off, and measured_ is then merely some value over the limit.
  TAblFootprint footprint(memoryLimit_);
  for (const TAblValueHolder* holder : holders_) {
    holder->AddValuesTo(footprint);
    if (footprint.Over()) break;
  }
  measured_ = footprint.Bytes();
  made_ = 0;
  const uint64_t end = Now();
  // A walk of 10 ms puts the next timed one at least 40 ms away; MeasureBefore does not wait for
  // it.
  nextMeasure_ = end + std::max(Nanoseconds(kAblMeasureInterval), 4 * (end - start));
}

void TAblThreadRuns::SchedulePoll() { nextPoll_ = std::min(stepDeadline_, steps_ + kAblPollSteps); }

TAblThreadRuns::TRunScope::TRunScope(const TAblRunLimits& limits)
    : runs_(Current()),
      outer_{runs_.stepDeadline_, runs_.timeDeadline_, runs_.maxTime_, runs_.memoryLimit_},
      pushedHook_(static_cast<bool>(limits.cancelled)) {
  // Must precede every change to the shared state: if it throws, the destructor does not run and
  // nothing would be put back.
  runs_.Enter();
  const uint64_t now = Now();
  if (runs_.runs_++ == 0) {
    runs_.steps_ = 0;
    runs_.stopping_ = false;
    runs_.stopReason_.clear();
    runs_.stepDeadline_ = UINT64_MAX;
    runs_.timeDeadline_ = UINT64_MAX;
    runs_.maxTime_ = kAblNoTimeLimit;
    runs_.memoryLimit_ = kAblNoMemoryLimit;
    runs_.measured_ = 0;
    runs_.made_ = 0;
    runs_.nextMeasure_ = now + Nanoseconds(kAblMeasureInterval);
    // Taken again because the initializer copied the bounds before this reset.
    outer_ = {runs_.stepDeadline_, runs_.timeDeadline_, runs_.maxTime_, runs_.memoryLimit_};
  }
  // If the outer run has used 900 of 1000 steps, a nested budget of 500 would end at 1400, so 1000
  // stays in force.
  runs_.stepDeadline_ = std::min(runs_.stepDeadline_, SaturatingAdd(runs_.steps_, limits.maxSteps));
  // maxTime_ changes only together with the deadline, so the stop message names the limit that was
  // really hit.
  if (const uint64_t own = DeadlineAfter(now, limits.maxTime); own < runs_.timeDeadline_) {
    runs_.timeDeadline_ = own;
    runs_.maxTime_ = limits.maxTime;
  }
  runs_.memoryLimit_ = std::min(runs_.memoryLimit_, limits.maxMemory);
  if (pushedHook_) runs_.hooks_.push_back(&limits.cancelled);
  runs_.nextTimedPoll_ = now + Nanoseconds(kAblPollInterval);
  runs_.SchedulePoll();
}

TAblThreadRuns::TRunScope::~TRunScope() {
  if (pushedHook_) runs_.hooks_.pop_back();
  runs_.stepDeadline_ = outer_.stepDeadline;
  runs_.timeDeadline_ = outer_.timeDeadline;
  runs_.maxTime_ = outer_.maxTime;
  runs_.memoryLimit_ = outer_.memoryLimit;
  // steps_ is not rolled back: the steps of a nested run stay charged to the outer one, whose next
  // poll is set from the current count.
  runs_.SchedulePoll();
  if (--runs_.runs_ == 0) runs_.stopping_ = false;
  runs_.Leave();
}

}  // namespace mv
