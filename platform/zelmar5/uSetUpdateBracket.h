#pragma once
// Holds a set's update bracket (BeginUpdate … EndUpdate: no view upkeep or notifications per
// change) for a scope; the bracket closes however the work in between ends.
//
// Threads: the thread that owns the dataset.

#include "platform/zelmar5/uStaticSet.h"

namespace mv {

class TSetUpdateBracket {
 public:
  explicit TSetUpdateBracket(TStaticSet& set) : set_(set) { set_.BeginUpdate(); }
  ~TSetUpdateBracket() { set_.EndUpdate(); }
  TSetUpdateBracket(const TSetUpdateBracket&) = delete;
  TSetUpdateBracket& operator=(const TSetUpdateBracket&) = delete;

 private:
  TStaticSet& set_;
};

}  // namespace mv
