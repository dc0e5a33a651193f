/*
 * Provides a stand-by parent for controls that have none, found by name in the object factory, and
 * a scope that borrows it.
 */
#include "ui/framework/construction/uFictiveForm.h"

#include "platform/belmaro/uObjectFactory.h"
#include "platform/zelmar5/uDataSetHolder.h"
#include "ui/controls/uForm.h"
#include "ui/framework/construction/uViewsFactory.h"

namespace mv {

void RegisterFictiveObjects() {
  auto* form = new TForm();
  form->SetClassName("TForm");
  ObjectFactory()->RegisterObject(kFictiveFormName, MakeCom<TControlHolder>(form));
  ObjectFactory()->RegisterObject(kFictiveDatasetName, MakeCom<TDataSetHolder>(std::make_unique<TStaticSet>()));
}

TWinControl* FictiveForm() {
  auto holder = CreateObjectAs<IControlHolder>(kFictiveFormName);
  return holder ? dynamic_cast<TWinControl*>(holder->GetControl()) : nullptr;
}

// An early return leaves parked_ empty, so the destructor leaves a control that already had a
// parent where it is.
TParkedControl::TParkedControl(TControl* control) {
  if (!control || control->Parent()) return;
  TWinControl* form = FictiveForm();
  if (!form) return;
  control->SetParent(form);
  parked_ = control;
}

// parked_ is a QPointer and turns null if the control is destroyed meanwhile. Otherwise the parent
// is cleared whatever it is by then, so give a control its lasting parent only after this scope.
TParkedControl::~TParkedControl() {
  if (parked_) parked_->SetParent(nullptr);
}

}  // namespace mv
