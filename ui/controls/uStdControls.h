#pragma once
// The standard controls of screens built from metadata, over Qt widgets: buttons, the status
// bar, the tab control and labels (tool bars and their buttons: uToolBar.h). Captions and texts
// always show as plain text. Events: one handler each; assigning replaces.

#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <functional>
#include <vector>

#include "ui/controls/uPanel.h"

namespace mv {

class TButton : public TControl {
 public:
  explicit TButton(TWinControl* parent = nullptr);
  QPushButton* Button() const { return static_cast<QPushButton*>(Widget()); }
  QString Caption() const { return Button()->text(); }
  void SetCaption(const QString& caption) { Button()->setText(caption); }
  // The modal result a click gives the button's form (0 none).
  int ModalResult() const { return modalResult_; }
  void SetModalResult(int result) { modalResult_ = result; }
  const TPublishedProps& Published() const override;
  // Clicks the button as the user would.
  void Click() { Button()->click(); }

  std::function<void(TControl&)> OnClick;

 private:
  int modalResult_ = 0;
};

class TStatusBar : public TWinControl {
 public:
  explicit TStatusBar(TWinControl* parent = nullptr);
  int PanelCount() const { return static_cast<int>(panels_.size()); }
  void AddPanel();
  void DeleteLastPanel();
  QString PanelText(int index) const { return panels_.at(index)->text(); }
  void SetPanelText(int index, const QString& text) { panels_.at(index)->setText(text); }
  int PanelWidth(int index) const { return panels_.at(index)->width(); }
  void SetPanelWidth(int index, int width) { panels_.at(index)->setFixedWidth(width); }

 private:
  std::vector<QLabel*> panels_;
};

class TTabControl : public TWinControl {
 public:
  explicit TTabControl(TWinControl* parent = nullptr);
  QTabBar* Tabs() const { return tabs_; }
  int TabIndex() const { return tabs_->currentIndex(); }
  // Changes the tab without asking OnChanging (programs do; users go through the handlers).
  void SetTabIndex(int index);
  int TabCount() const { return tabs_->count(); }
  // Asked before a change: clearing `allow` keeps the tab.
  std::function<void(TTabControl&, bool& allow)> OnChanging;
  std::function<void(TTabControl&)> OnChange;

 private:
  QTabBar* tabs_;
  bool changing_ = false;
  int shownTab_ = -1;
};

class TLabel : public TControl {
 public:
  explicit TLabel(TWinControl* parent = nullptr);
  QLabel* Label() const { return static_cast<QLabel*>(Widget()); }
  const TPublishedProps& Published() const override;
};

}  // namespace mv
