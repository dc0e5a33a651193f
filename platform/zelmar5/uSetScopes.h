#pragma once
// Scopes over a set that end however the work in between ends: its update bracket, its bound
// controls switched off, one kind of its events switched off, its fields reading one record.
//
// Threads: the thread that owns the dataset.

#include "platform/zelmar5/uStaticSet.h"

namespace mv {

// BeginUpdate … EndUpdate: no view upkeep or notifications per change while it lives.
class TSetUpdateBracket {
 public:
  explicit TSetUpdateBracket(TStaticSet& set) : set_(set) { set_.BeginUpdate(); }
  ~TSetUpdateBracket() { set_.EndUpdate(); }
  TSetUpdateBracket(const TSetUpdateBracket&) = delete;
  TSetUpdateBracket& operator=(const TSetUpdateBracket&) = delete;

 private:
  TStaticSet& set_;
};

// DisableControls … EnableControls: the set's bound controls follow none of its moves while it
// lives.
class TSetControlsOff {
 public:
  explicit TSetControlsOff(TStaticSet& set) : set_(set) { set_.DisableControls(); }
  ~TSetControlsOff() { set_.EnableControls(); }
  TSetControlsOff(const TSetControlsOff&) = delete;
  TSetControlsOff& operator=(const TSetControlsOff&) = delete;

 private:
  TStaticSet& set_;
};

// DisableEvents … EnableEvents of one kind (SetEvents) while the scope lives.
class TSetEventsOff {
 public:
  TSetEventsOff(TStaticSet& set, int kind) : set_(set), kind_(kind) { set_.DisableEvents(kind_); }
  ~TSetEventsOff() { set_.EnableEvents(kind_); }
  TSetEventsOff(const TSetEventsOff&) = delete;
  TSetEventsOff& operator=(const TSetEventsOff&) = delete;

 private:
  TStaticSet& set_;
  int kind_;
};

// The set's fields read `record` (InitTempBuffer … DoneTempBuffer) while the scope lives.
class TRecordScope {
 public:
  TRecordScope(TStaticSet& set, RecBuf record) : set_(set) { set_.InitTempBuffer(record); }
  ~TRecordScope() { set_.DoneTempBuffer(); }
  TRecordScope(const TRecordScope&) = delete;
  TRecordScope& operator=(const TRecordScope&) = delete;

 private:
  TStaticSet& set_;
};

}  // namespace mv
