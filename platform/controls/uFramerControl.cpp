/*
 * Keeps three display flags on a plain empty widget and publishes them as Boolean properties;
 * setting one changes the stored value and nothing on screen.
 */
#include "platform/controls/uFramerControl.h"

namespace mv {

TFramerControl::TFramerControl(TWinControl* parent) : TWinControl(new QWidget()) {
  SetClassName("TFramerControl");
  if (parent) SetParent(parent);
}

const TPublishedProps& TFramerControl::Published() const {
  // Built on the first call and shared by all instances, which is why each accessor takes the
  // control as its argument.
  static const TPublishedProps table = TPublishedProps(&TControl::Published())
      .Add<TFramerControl>("Titlebar", pkBoolean, [](TFramerControl& f) { return f.Titlebar(); },
                           [](TFramerControl& f, const Variant& v) { f.SetTitlebar(v.AsBool()); })
      .Add<TFramerControl>("Menubar", pkBoolean, [](TFramerControl& f) { return f.Menubar(); },
                           [](TFramerControl& f, const Variant& v) { f.SetMenubar(v.AsBool()); })
      .Add<TFramerControl>("Toolbars", pkBoolean, [](TFramerControl& f) { return f.Toolbars(); },
                           [](TFramerControl& f, const Variant& v) { f.SetToolbars(v.AsBool()); });
  return table;
}

}  // namespace mv
