#pragma once
// The frame of an office document. No document viewer is embedded on this platform: the frame
// keeps the flags screens set on it (title bar, menu bar, tool bars) and shows an empty area.

#include "platform/controls/uControls.h"

namespace mv {

class TFramerControl : public TWinControl {
 public:
  explicit TFramerControl(TWinControl* parent = nullptr);
  bool Titlebar() const { return titlebar_; }
  void SetTitlebar(bool show) { titlebar_ = show; }
  bool Menubar() const { return menubar_; }
  void SetMenubar(bool show) { menubar_ = show; }
  bool Toolbars() const { return toolbars_; }
  void SetToolbars(bool show) { toolbars_ = show; }
  // Adds "Titlebar", "Menubar" and "Toolbars".
  const TPublishedProps& Published() const override;

 private:
  bool titlebar_ = true, menubar_ = true, toolbars_ = true;
};

}  // namespace mv
