#pragma once
// TSetBatch: a run of records appended to a set in one go (a paste of many lines). Whoever keeps
// the set's records (its layer) hears of the run at its start, with the number of records
// coming, so that it may prepare for all of them at once (draw their IDs in one go), and at its
// end, to do once what it held meanwhile (its upkeep over all records, such as totals). The set's
// controls are off while the run lasts: they hear one Refill at its end rather than a
// notification per record. Runs nest: the outermost one counts.
//
// The owner is kept apart from the set, by the set's object handle (never reused), so that any
// set may have one and a set that is gone leaves nothing behind that could be reached.
//
// Threads: any; the owner's handlers run on the thread of the run. Errors: what the owner raises
// passes on; a start that fails leaves no run behind.

#include <functional>

#include "platform/zelmar5/uStaticSet.h"

namespace mv {

struct TSetBatchOwner {
  std::function<void(TStaticSet&, int count)> begin;
  std::function<void(TStaticSet&)> end;
};

// Makes `owner` the one the set's runs are told to; an owner without handlers is nobody.
void SetBatchOwner(TStaticSet& set, TSetBatchOwner owner);
// Whether a run of the set is under way.
bool InSetBatch(const TStaticSet& set);

class TSetBatch {
 public:
  // Starts a run of `count` records.
  TSetBatch(TStaticSet& set, int count);
  // Ends a run that End did not end; what the owner raises then is lost, so a caller that must
  // hear it calls End.
  ~TSetBatch();
  TSetBatch(const TSetBatch&) = delete;
  TSetBatch& operator=(const TSetBatch&) = delete;

  // Ends the run: the owner hears of it, then the set's controls come back on (also when the
  // owner raises, which passes on).
  void End();

 private:
  TStaticSet& set_;
  bool ended_ = false;
};

}  // namespace mv
