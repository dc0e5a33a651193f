#pragma once
// Lets the system write a field that users may not edit (a read-only field, such as a system
// field of a layer) while the guard lives; the field is read-only again however the write ends.
//
// Threads: the thread that owns the dataset.

#include "platform/zelmar5/uStaticSet.h"

namespace mv {

class TFieldWriteGuard {
 public:
  explicit TFieldWriteGuard(TField& field) : field_(field), readOnly_(field.ReadOnly()) { field_.SetReadOnly(false); }
  ~TFieldWriteGuard() { field_.SetReadOnly(readOnly_); }
  TFieldWriteGuard(const TFieldWriteGuard&) = delete;
  TFieldWriteGuard& operator=(const TFieldWriteGuard&) = delete;

 private:
  TField& field_;
  bool readOnly_;
};

}  // namespace mv
