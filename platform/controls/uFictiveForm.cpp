#include "platform/controls/uFictiveForm.h"

#include <QCoreApplication>

#include "platform/belmaro/uObjectFactory.h"
#include "platform/controls/uControlView.h"

namespace mv {

namespace {

// Holds the hidden form for the object factory.
class TFictiveFormHolder : public ComImplements<TBaseObject, IViewControl> {
 public:
  TFictiveFormHolder() : form_(new TForm()) { form_->SetClassName("TForm"); }
  ~TFictiveFormHolder() override {
    // The factory may outlive the application at exit, when widgets may no longer be deleted.
    if (form_ && QCoreApplication::instance()) delete form_->Widget();
  }
  TControl* GetControl() override { return form_; }

 private:
  QPointer<TForm> form_;
};

}  // namespace

void RegisterFictiveForm() { ObjectFactory()->RegisterObject(kFictiveFormName, MakeCom<TFictiveFormHolder>()); }

TForm* FictiveForm() {
  auto holder = CreateObjectAs<IViewControl>(kFictiveFormName);
  return holder ? dynamic_cast<TForm*>(holder->GetControl()) : nullptr;
}

TFictiveParentScope::TFictiveParentScope(TControl* control) {
  if (!control) return;
  TControl* top = control;
  while (top->Parent()) top = top->Parent();
  if (dynamic_cast<TForm*>(top)) return;
  TForm* form = FictiveForm();
  if (!form) return;
  top->SetParent(form);
  parked_ = top;
}

TFictiveParentScope::~TFictiveParentScope() {
  if (parked_) parked_->SetParent(nullptr);
}

}  // namespace mv
