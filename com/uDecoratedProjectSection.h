#pragma once
// A section that shows more than its own window: its main menu, its tool buttons and its
// status-bar panels, merged into the host's frame through the project's IProjectManager
// (platform/host/uHostItf.h) while the section is active.
//
// Action 2 takes the project's IProjectManager (none when the project lacks it: then nothing is
// merged), action 3 lets it go. Activation merges the menu (added, its ID kept), gives the
// button list the section as owner and adds its buttons, and shows the panels; deactivation
// removes the menu (the ID forgotten: the next activation adds it under a new ID), removes the
// buttons and clears the status bar. While active, a new menu replaces the merged one under the
// same ID, a new button list takes the old one's place and new panels are shown at once. Action
// 20 is the host reporting a click on a merged menu item: it runs the item with the command ID
// in the parameter and answers whether the menu has one. A failed merge fails the action or the
// setter that caused it. Host thread.

#include <memory>

#include "com/uProjectSection.h"
#include "com/uSectionMenu.h"
#include "com/uSectionStatusBar.h"

namespace mv {

inline constexpr int32_t kMenuCommandAction = 20;

class TDecoratedProjectSection : public ComImplements<TProjectSection> {
 public:
  ~TDecoratedProjectSection() override;

  const std::shared_ptr<TMainMenu>& MainMenu() const { return mainMenu_; }
  void SetMainMenu(std::shared_ptr<TMainMenu> menu);
  const ComPtr<IToolButtonList>& ToolButtonList() const { return toolButtons_; }
  void SetToolButtonList(ComPtr<IToolButtonList> buttons);
  const std::shared_ptr<TStatusBarWrapper>& StatusBarWrapper() const { return statusBar_; }
  void SetStatusBarWrapper(std::shared_ptr<TStatusBarWrapper> statusBar);

  // The ID of the merged menu; 0 when none is merged.
  int32_t MergedMenuID() const { return menuID_; }

 protected:
  std::string ClassName() const override { return "TDecoratedProjectSection"; }
  Variant PerformAction(int32_t action, const Variant& parameter) override;
  void DoActivate(const Variant& data) override;
  void DoDeactivate(const Variant& data) override;

 private:
  void MergeMenu(bool removing);
  void MergeStatusBar(bool removing);
  void AddButtons();
  void RemoveButtons();
  void LetGoOfButtons();

  std::shared_ptr<TMainMenu> mainMenu_;
  int32_t menuID_ = 0;
  ComPtr<IProjectManager> projectManager_;  // held while initialised
  ComPtr<IToolButtonList> toolButtons_;
  std::shared_ptr<TStatusBarWrapper> statusBar_;
};

}  // namespace mv
