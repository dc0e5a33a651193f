#pragma once
// "FictiveForm": a hidden form the root object factory holds under that name. A control that
// has no form above it is parked on the form while it is styled, laid out, finalised or removed
// (work that needs a window to belong to), and taken off again afterwards.
//
// Threads: the GUI thread.

#include <QPointer>

#include "platform/controls/uForm.h"

namespace mv {

inline constexpr const char* kFictiveFormName = "FictiveForm";

// Registers a new hidden form under "FictiveForm" in the root object factory (at start-up; a
// second call replaces the first form).
void RegisterFictiveForm();
// The form the root object factory holds under "FictiveForm"; nullptr when none is registered.
TForm* FictiveForm();

// While it lives, the topmost parent of a control (the control itself when it has no parent)
// sits on the fictive form, unless that parent is a form or no fictive form is registered.
// The parent is taken away again when the scope ends, also on failure. nullptr parks nothing.
class TFictiveParentScope {
 public:
  explicit TFictiveParentScope(TControl* control);
  ~TFictiveParentScope();
  TFictiveParentScope(const TFictiveParentScope&) = delete;
  TFictiveParentScope& operator=(const TFictiveParentScope&) = delete;

 private:
  QPointer<TControl> parked_;
};

}  // namespace mv
