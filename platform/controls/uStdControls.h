#pragma once
// The standard controls of screens built from metadata, over Qt widgets: buttons, the status
// bar, the tab control and labels (tool bars and their buttons: uToolBar.h). Captions and texts
// always show as plain text. Events: one handler each; assigning replaces.

#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <functional>
#include <vector>

#include "platform/controls/uImageList.h"
#include "platform/controls/uPanel.h"

namespace mv {

class TButton : public TControl {
 public:
  explicit TButton(TWinControl* parent = nullptr);
  QPushButton* Button() const { return static_cast<QPushButton*>(Widget()); }
  QString Caption() const { return Button()->text(); }
  void SetCaption(const QString& caption) { Button()->setText(caption); }
  // The modal result a click gives the button's form after OnClick, ending a modal show of the
  // form (0 none).
  int ModalResult() const { return modalResult_; }
  void SetModalResult(int result) { modalResult_ = result; }
  // Enter in the button's form clicks its default button, Esc its cancel button (TForm).
  bool Default() const { return Button()->isDefault(); }
  void SetDefault(bool value) { Button()->setDefault(value); }
  bool Cancel() const { return cancel_; }
  void SetCancel(bool value) { cancel_ = value; }
  // Adds "Caption", "ModalResult", "Default" and "Cancel".
  const TPublishedProps& Published() const override;
  // Clicks the button as the user would.
  void Click() { Button()->click(); }

  std::function<void(TControl&)> OnClick;

 private:
  int modalResult_ = 0;
  bool cancel_ = false;
};

// A row of text panels, as high as a line of their text when made.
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

enum class TTabStyle { tsTabs, tsButtons, tsFlatButtons };
enum class TTabPosition { tpTop, tpBottom, tpLeft, tpRight };

// A row of tabs over a client area. A tab may carry an object, kept as the object's handle: the
// tab neither keeps the object alive nor frees it, and reads 0 once the object is gone. A tab
// shows the picture of the image list at its own index unless OnGetImageIndex picks another
// (RefreshImages asks again). OnDrawTab paints over each tab after the default look.
class TTabControl : public TWinControl {
 public:
  explicit TTabControl(TWinControl* parent = nullptr);
  QTabBar* Tabs() const { return tabs_; }
  QWidget* InputWidget() const override { return tabs_; }
  int TabIndex() const { return tabs_->currentIndex(); }
  // Changes the tab without asking OnChanging (programs do; users go through the handlers).
  void SetTabIndex(int index);
  int TabCount() const { return tabs_->count(); }
  QString TabText(int index) const { return tabs_->tabText(index); }
  QStringList TabTexts() const;
  // Replaces every tab (their objects go with them); the current tab stays by index.
  void SetTabTexts(const QStringList& texts);
  // Appends a tab; answers its index.
  int AddTab(const QString& text, int32_t objectHandle = 0);
  // The first tab of that text without regard to case, or -1.
  int IndexOfTab(const QString& text) const;
  // The handle of the tab's object; 0 for none, for an object that is gone or a tab that is not.
  int32_t TabObject(int index) const;
  void SetTabObject(int index, int32_t objectHandle);
  // A highlighted tab shows its text in the highlight colour.
  void HighlightTab(int index, bool highlight);
  bool TabHighlighted(int index) const;

  TTabStyle Style() const { return style_; }
  void SetStyle(TTabStyle style);
  TTabPosition TabPosition() const { return position_; }
  void SetTabPosition(TTabPosition position);
  bool MultiLine() const { return multiLine_; }
  void SetMultiLine(bool multiLine);
  bool MultiSelect() const { return multiSelect_; }
  void SetMultiSelect(bool multiSelect) { multiSelect_ = multiSelect; }
  // 0: as the texts need.
  int TabHeight() const { return tabHeight_; }
  int TabWidth() const { return tabWidth_; }
  void SetTabSize(int width, int height);
  IImageList* Images() const { return images_.Get(); }
  void SetImages(ComPtr<IImageList> images);
  void RefreshImages();
  // Adds "MultiLine", "MultiSelect", "Style" and "TabPosition" (ordinals), "TabHeight",
  // "TabWidth", "TabIndex", "Tabs" (the texts, one a line) and "Images" (an image list's handle).
  const TPublishedProps& Published() const override;

  // Asked before a change: clearing `allow` keeps the tab.
  std::function<void(TTabControl&, bool& allow)> OnChanging;
  std::function<void(TTabControl&)> OnChange;
  std::function<void(TTabControl&, int tab, int& imageIndex)> OnGetImageIndex;
  std::function<void(TTabControl&, int tab, const QRect& rect, bool active)> OnDrawTab;

 protected:
  void PlaceUnaligned() override;

 private:
  class TTabBar;
  // Keeps the client area clear of the bar, on the side the tabs are.
  void PlaceBar();
  QTabBar* tabs_;
  bool changing_ = false;
  int shownTab_ = -1;
  TTabStyle style_ = TTabStyle::tsTabs;
  TTabPosition position_ = TTabPosition::tpTop;
  bool multiLine_ = false, multiSelect_ = false;
  int tabHeight_ = 0, tabWidth_ = 0;
  ComPtr<IImageList> images_;
};

class TLabel : public TControl {
 public:
  explicit TLabel(TWinControl* parent = nullptr);
  QLabel* Label() const { return static_cast<QLabel*>(Widget()); }
  const TPublishedProps& Published() const override;
};

}  // namespace mv
