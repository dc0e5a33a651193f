#pragma once
// TControlDefaultFactory: the control source that finds a layout's control among those already
// made (its control storage) or makes it by class name from the registered control classes
// (uControlClasses.h, the standard ones registered when the first source is made). A control is
// named after its metadata name transliterated (uTransliterate.h), and the storage is searched
// by that name. A panel comes without caption and bevels.
//
// Errors: "TControlDefaultFactory.CreateControlInstance: класс %s не найден." for an unknown
// class, "TControlDefaultFactory.CreateControlInstance: класс %s не является элементом
// управления." for a class that is no control.

#include <string>

#include "platform/controls/uLayoutControls.h"

namespace mv {

class TControlDefaultFactory : public ComImplements<TBaseObject, ILayoutControlSource> {
 public:
  TControlDefaultFactory();

  // A new control of the class, without a parent.
  virtual TControl* CreateControlInstance(const std::string& className);

  TControl* GetControl(const std::string& name, const std::string& controlClass) override;
  // A windowed control is wrapped as a layout container, any other as a layout control.
  ComPtr<ILayoutControl> GetLayoutControl(const std::string& name, const std::string& controlClass) override;
  void SetControlStorage(ComPtr<IControlStorage> storage) { storage_ = std::move(storage); }

 private:
  ComPtr<IControlStorage> storage_;
};

}  // namespace mv
