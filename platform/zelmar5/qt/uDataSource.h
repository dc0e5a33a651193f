#pragma once
// TDataSource: the link between one dataset and the controls that show it (grids, navigators).
// Controls subscribe to the source, not to the set, so that a set can be swapped under them: the
// source forwards the set's change notifications (SetNotify kinds) to every subscriber, and
// sends SetNotify::ActiveChanged when another set (or none) is attached.
//
// The source holds the set by its object handle and never owns it: a set destroyed while
// attached reads as no set at all (DataSet() answers nullptr), never as a dangling pointer.
//
// Threads: the GUI thread, the one that made the source. A set that notifies from another thread
// (a save run on a worker, ui/layer/forms/uCommitProgressRunner.h) reaches no control there: the
// source only remembers it, and DeliverHeldNotifications, on the GUI thread, tells the
// subscribers of each such source one Refill (after OnStateChange).

#include <functional>
#include <thread>
#include <vector>

#include "platform/zelmar5/uStaticSet.h"

namespace mv {

class TDataSource {
 public:
  using Subscriber = std::function<void(int kind)>;

  TDataSource() = default;
  ~TDataSource();
  TDataSource(const TDataSource&) = delete;
  TDataSource& operator=(const TDataSource&) = delete;

  // The attached set; nullptr when none is attached or it is gone.
  TStaticSet* DataSet() const;
  // Attaches `set` (nullptr detaches); subscribers hear ActiveChanged.
  void SetDataSet(TStaticSet* set);

  // Runs when the set's state (browse, edit, insert…) changes. One handler: assigning replaces.
  std::function<void(TDataSource&)> OnStateChange;

  // Subscribers run in subscription order; the id removes one.
  int Subscribe(Subscriber subscriber);
  void Unsubscribe(int id);

  // Tells every source its set notified from another thread (see above). GUI thread.
  static void DeliverHeldNotifications();

 private:
  void Forward(int kind);
  // The set notified on a thread other than the source's: deliver later.
  void Hold();

  const std::thread::id thread_ = std::this_thread::get_id();

  int32_t setHandle_ = 0;
  int listener_ = 0;
  std::vector<std::pair<int, Subscriber>> subscribers_;
  int nextId_ = 1;
};

}  // namespace mv
