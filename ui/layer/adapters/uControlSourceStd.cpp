/*
 * Turns a layout's control name and class into a live control, looking in the storage before
 * making a new one. GetLayoutControl relies on GetControl and that on CreateControlInstance, so a
 * wrapped control goes through the same lookup and gets the same defaults as a bare one.
 */
#include "ui/layer/adapters/uControlSourceStd.h"

#include <stdexcept>

#include "platform/orvanta/uTransliterate.h"
#include "platform/controls/uControlClasses.h"
#include "platform/controls/uPanel.h"

namespace mv {

TControlDefaultFactory::TControlDefaultFactory() { RegisterStandardControlClasses(); }

TControl* TControlDefaultFactory::CreateControlInstance(const std::string& className) {
  const TControlClass* found = FindControlClass(className);
  if (!found) throw std::runtime_error("TControlDefaultFactory.CreateControlInstance: класс " + className + " не найден.");
  if (!found->create)
    throw std::runtime_error("TControlDefaultFactory.CreateControlInstance: класс " + className +
                             " не является элементом управления.");
  return found->create();
}

TControl* TControlDefaultFactory::GetControl(const std::string& name, const std::string& controlClass) {
  const std::string componentName = TransliterateText(name);
  // Without a storage nothing is remembered, and two calls with one name make two controls. A kept
  // control is returned as it stands, without comparing its class with controlClass.
  if (storage_)
    if (TControl* kept = storage_->FindControl(componentName)) return kept;
  TControl* control = CreateControlInstance(controlClass);
  control->SetName(componentName);
  if (auto* panel = dynamic_cast<TPanel*>(control)) {
    panel->SetCaption({});
    panel->SetBevelInner(TBevelCut::bvNone);
    panel->SetBevelOuter(TBevelCut::bvNone);
  }
  if (storage_) storage_->AddControl(control);
  return control;
}

ComPtr<ILayoutControl> TControlDefaultFactory::GetLayoutControl(const std::string& name, const std::string& controlClass) {
  TControl* control = GetControl(name, controlClass);
  // The static_cast is unchecked and rests on IsWindowed alone.
  if (control->IsWindowed()) return MakeCom<TLayoutContainer>(static_cast<TWinControl*>(control), false);
  return MakeCom<TLayoutControl>(control, false);
}

}  // namespace mv
