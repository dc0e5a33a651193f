#pragma once
// Lets the system write a field that users may not edit (a read-only field, such as a system
// field of a layer) while the guard lives; the field is read-only again however the write ends.
//
// Threads: the thread that owns the dataset.

#include "platform/zelmar5/uStaticSet.h"

namespace mv {

class TFieldWriteGuard {
 public:
  // A field that reads as writable is left alone: its set's fields may be open to writing
  // (TStaticSet::OpenFieldsToWriting), and its own flag must come back when they close.
  explicit TFieldWriteGuard(TField& field) : field_(field), readOnly_(field.ReadOnly()) {
    if (readOnly_) field_.SetReadOnly(false);
  }
  ~TFieldWriteGuard() {
    if (readOnly_) field_.SetReadOnly(true);
  }
  TFieldWriteGuard(const TFieldWriteGuard&) = delete;
  TFieldWriteGuard& operator=(const TFieldWriteGuard&) = delete;

 private:
  TField& field_;
  bool readOnly_;
};

}  // namespace mv
