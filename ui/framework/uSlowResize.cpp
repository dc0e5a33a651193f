/*
 * Moves something step by step from a timer, sizing steps by how long earlier ones took, and
 * reports the end once.
 */
#include "ui/framework/uSlowResize.h"

#include <algorithm>

namespace mv {

int TResizePacing::TakeStep() {
  // With distance 20 and first step 15, the second step is at most 5.
  const int step = std::min(step_, distance_ - total_);
  total_ += step;
  return step;
}

void TResizePacing::StepTook(int64_t milliseconds) {
  sum_ += milliseconds;
  ++steps_;
  const int64_t mean = sum_ / steps_;
  // A mean of 0 ms still gives 1, so the move cannot stall.
  step_ = static_cast<int>(std::max<int64_t>(std::min<int64_t>(mean, distance_ - total_), 1));
}

TSlowResize::TSlowResize(std::function<void(int)> move, int distance, std::function<void(bool)> finished,
                         int firstStep)
    : move_(std::move(move)), finished_(std::move(finished)), pacing_(distance, firstStep) {
  if (pacing_.Done()) {
    Finish(true);
    return;
  }
  timer_.setInterval(1);
  QObject::connect(&timer_, &QTimer::timeout, [this] { Step(); });
  timer_.start();
}

TSlowResize::~TSlowResize() { Finish(false); }

void TSlowResize::Step() {
  const int step = pacing_.TakeStep();
  QElapsedTimer clock;
  clock.start();
  move_(step);
  // Rounds to the nearest millisecond: 1.5 ms counts as 2.
  pacing_.StepTook((clock.nsecsElapsed() + 500'000) / 1'000'000);
  if (pacing_.Done()) Finish(true);
}

void TSlowResize::Finish(bool completed) {
  timer_.stop();
  if (!finished_) return;
  // Emptied before the call, so a later Finish, such as the destructor's, reports nothing.
  auto finished = std::move(finished_);
  finished_ = nullptr;
  finished(completed);
}

}  // namespace mv
