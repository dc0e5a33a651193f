#pragma once
// "FictiveForm": the hidden form of the root object factory on which a control without a parent
// stays while it is styled, laid out, finalized or removed. TParkedControl parks a control there
// for its own life and frees it again, also when the work between raises.
// Threads: the GUI thread.

#include <QPointer>

#include "ui/controls/uControls.h"

namespace mv {

inline constexpr const char* kFictiveFormName = "FictiveForm";
inline constexpr const char* kFictiveDatasetName = "FictiveDataset";

// Registers a new hidden "FictiveForm" and an empty "FictiveDataset" in the root object factory.
void RegisterFictiveObjects();
// nullptr while none is registered.
TWinControl* FictiveForm();

class TParkedControl {
 public:
  // Parks the control when it has no parent and a fictive form exists; nullptr parks nothing.
  explicit TParkedControl(TControl* control);
  ~TParkedControl();
  TParkedControl(const TParkedControl&) = delete;
  TParkedControl& operator=(const TParkedControl&) = delete;

 private:
  QPointer<TControl> parked_;
};

}  // namespace mv
