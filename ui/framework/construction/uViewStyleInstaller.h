#pragma once
// TViewStyleInstaller sets a built view's properties from metadata: a view definition's default
// values, a component's own settings, styles and a composite view's style sheet. Each setting is
// a property name and a value text parsed by TStdValueParser (uValueParsers.h) and written through
// the view's property accessor.
//
//   InstallViewProperties   the definition's property rows with a non-blank default value, as
//                           stored (untrimmed), in list order
//   InstallComponentSettings
//                           the component's setting rows, empty values too, with `context` as the
//                           object "Представление" references read from
//   InstallStyle            the style's effective settings (inherited first), then the same style
//                           on every child view of a composite view, with the child component's
//                           kind as its definition; the view's control stays on "FictiveForm"
//                           meanwhile when it has no parent
//   InstallStyleSheet       per component of the composite definition whose child view exists
//                           (others are skipped): the sheet's style named like the component's
//                           kind, then the style the component names (first of a name, any letter
//                           case), then the component's own settings (context: the composite
//                           view); later writes win. Without a sheet, only the settings.
//
// Errors of the parser, the accessor (an unknown property, a wrong value) and the definitions
// pass on and end the installation; what was set stays set. A setting of a style the view does
// not take is the exception: it is reported as a warning (ShowWarning) naming the style, the
// setting and its value, and left out, so that the view keeps what it had and the rest of the
// screen is built. As a controller it raises
// ENotImplemented (method "Perform"). Threads: the GUI thread.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"
#include "platform/orvanta/uViewItf.h"
#include "ui/framework/uViewDefsItf.h"

namespace mv {

struct IViewStyleInstaller : virtual IUnknown {
  MV_INTERFACE("{C41E9A07-3D58-4B2F-86A1-0F7B5E2C9D14}", IUnknown);
  virtual void InstallViewProperties(IView* view, IViewDef* definition) = 0;
  virtual void InstallComponentSettings(IView* view, IViewComponentDef* component, IUnknown* context) = 0;
  virtual void InstallStyle(IView* view, IViewDef* definition, IViewStyleDef* style) = 0;
  // `sheet` may be empty.
  virtual void InstallStyleSheet(ICompositeView* view, ICompositeViewDef* definition, IViewStyleSheetDef* sheet) = 0;
};

class TViewStyleInstaller : public ComImplements<TBaseObject, IViewStyleInstaller, IController> {
 public:
  void InstallViewProperties(IView* view, IViewDef* definition) override;
  void InstallComponentSettings(IView* view, IViewComponentDef* component, IUnknown* context) override;
  void InstallStyle(IView* view, IViewDef* definition, IViewStyleDef* style) override;
  void InstallStyleSheet(ICompositeView* view, ICompositeViewDef* definition, IViewStyleSheetDef* sheet) override;
  void Execute(IParamValues* params) override;

 protected:
  virtual void SetProperty(IUnknown* target, const std::string& name, IUnknown* context, const std::string& value);

 private:
  // `style`: the style the settings are of; empty for a component's own settings.
  void InstallSettings(IView* view, IList* settings, IUnknown* context, IViewStyleDef* style = nullptr);

  ComPtr<IValueParser> parser_;
};

}  // namespace mv
