#pragma once
// The animated move of a split panel: a move function called with steps in pixels until a
// distance is covered. The first step is given; each later step is the mean time, in
// milliseconds, that a step has taken so far, at least 1 pixel and never past the distance, so
// the bar moves at about one pixel per millisecond of drawing time.
//
// The steps run from a timer on the thread that made the animation (the GUI thread: the move
// function touches controls). Destroying the animation stops it; its finish runs once, either
// when the distance is covered (completed) or when it is destroyed before (not completed). A
// distance of 0 or less finishes at once, completed, without a step.

#include <QElapsedTimer>
#include <QTimer>
#include <cstdint>
#include <functional>

namespace mv {

class TResizePacing {
 public:
  TResizePacing(int distance, int firstStep) : distance_(distance), step_(firstStep) {}

  bool Done() const { return total_ >= distance_; }
  int Total() const { return total_; }
  // The step to move now, counted into the total.
  int TakeStep();
  // The time the step just taken needed; sets the next step.
  void StepTook(int64_t milliseconds);

 private:
  int distance_;
  int step_;
  int total_ = 0;
  int64_t sum_ = 0;
  int64_t steps_ = 0;
};

class TSlowResize {
 public:
  static constexpr int kFirstStep = 15;

  TSlowResize(std::function<void(int step)> move, int distance, std::function<void(bool completed)> finished,
              int firstStep = kFirstStep);
  ~TSlowResize();
  TSlowResize(const TSlowResize&) = delete;
  TSlowResize& operator=(const TSlowResize&) = delete;

  bool Running() const { return static_cast<bool>(finished_); }

 private:
  void Step();
  void Finish(bool completed);

  std::function<void(int)> move_;
  std::function<void(bool)> finished_;
  TResizePacing pacing_;
  QTimer timer_;
};

}  // namespace mv
