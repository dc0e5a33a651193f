/*
 * Shows a section's menu, tool buttons and status panels in the host's frame while the section is
 * active. The project manager obtained at haInit is the way to the frame; without it the merging
 * methods do nothing. Activation and deactivation call those methods for all three parts, and the
 * setters call them again when a part changes on an active section. menuID_ records whether a menu
 * is merged.
 */
#include "com/uDecoratedProjectSection.h"

namespace mv {

TDecoratedProjectSection::~TDecoratedProjectSection() { LetGoOfButtons(); }

void TDecoratedProjectSection::SetMainMenu(std::shared_ptr<TMainMenu> menu) {
  mainMenu_ = std::move(menu);
  if (Active()) MergeMenu(false);
}

void TDecoratedProjectSection::SetToolButtonList(ComPtr<IToolButtonList> buttons) {
  // The old list must leave the frame while toolButtons_ still refers to it; only then is its
  // owner cleared and the new list taken.
  if (Active()) RemoveButtons();
  LetGoOfButtons();
  toolButtons_ = std::move(buttons);
  if (toolButtons_) toolButtons_->SetOwner(static_cast<IHostItem*>(this));
  if (Active()) AddButtons();
}

void TDecoratedProjectSection::SetStatusBarWrapper(std::shared_ptr<TStatusBarWrapper> statusBar) {
  statusBar_ = std::move(statusBar);
  if (Active()) MergeStatusBar(false);
}

Variant TDecoratedProjectSection::PerformAction(int32_t action, const Variant& parameter) {
  // The base runs first, so at haDone the project manager is still held while the base finishes.
  Variant result = TProjectSection::PerformAction(action, parameter);
  switch (action) {
    case haInit:
      projectManager_ = QueryAs<IProjectManager>(Project());
      break;
    case haDone:
      projectManager_.Reset();
      break;
    case kMenuCommandAction:
      result = Variant(mainMenu_ && mainMenu_->DispatchCommand(parameter.AsInt32()));
      break;
    default:
      break;
  }
  return result;
}

void TDecoratedProjectSection::DoActivate(const Variant& data) {
  MergeMenu(false);
  AddButtons();
  // A section without panels leaves the status bar as it is, whereas deactivation clears it in
  // either case.
  if (statusBar_) MergeStatusBar(false);
  TProjectSection::DoActivate(data);
}

void TDecoratedProjectSection::DoDeactivate(const Variant& data) {
  MergeMenu(true);
  RemoveButtons();
  MergeStatusBar(true);
  TProjectSection::DoDeactivate(data);
}

void TDecoratedProjectSection::MergeMenu(bool removing) {
  if (!projectManager_) return;
  if (removing || !mainMenu_) {
    // The ID is forgotten only after the removal succeeds. If AddMenu gave 7, a new menu replaces
    // 7, and deactivation removes 7 and returns to 0.
    if (menuID_ != 0) CheckHResult(projectManager_->RemoveMenu(Variant(menuID_)));
    menuID_ = 0;
    return;
  }
  Variant menu = mainMenu_->MenuArray();
  if (menuID_ != 0) {
    CheckHResult(projectManager_->ReplaceMenu(this, menu, menuID_));
  } else {
    int32_t newID = 0;
    CheckHResult(projectManager_->AddMenu(this, menu, newID));
    menuID_ = newID;
  }
}

void TDecoratedProjectSection::MergeStatusBar(bool removing) {
  if (!projectManager_) return;
  CheckHResult(projectManager_->SetStatusBar(removing || !statusBar_ ? Variant::Null() : statusBar_->PanelArray()));
}

void TDecoratedProjectSection::AddButtons() {
  if (!projectManager_ || !toolButtons_) return;
  // Claims the list again, as its owner may have changed since it was set.
  toolButtons_->SetOwner(static_cast<IHostItem*>(this));
  CheckHResult(projectManager_->AddToolButtons(toolButtons_.Get()));
}

void TDecoratedProjectSection::RemoveButtons() {
  if (projectManager_ && toolButtons_) CheckHResult(projectManager_->RemoveToolButtons(toolButtons_.Get()));
}

// The list keeps its owner without a reference: a list that outlives the section must not
// point at it.
void TDecoratedProjectSection::LetGoOfButtons() {
  // The owner is cleared only if it is still this section, so a list since given to another owner
  // keeps it. The cast goes through IHostItem, the interface passed to SetOwner.
  if (toolButtons_ && toolButtons_->Owner() == static_cast<IUnknown*>(static_cast<IHostItem*>(this)))
    toolButtons_->SetOwner(nullptr);
}

}  // namespace mv
