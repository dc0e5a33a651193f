#pragma once
// The button edit: a one-line text box with editor buttons chosen by its style, a set of
// TEditButton bits. The pick-list and check-list buttons drop a list down under the box (List);
// in check-list style its items carry check marks, asked for item by item through
// OnGetCheckState when the list drops down and told through OnSetCheckState when the user
// changes one. Closing the list (CloseUp, with the picked item's index or -1) asks OnCloseUp
// first; unless it answers that it handled the close, a picked item of a pick list becomes the
// text. The up-down style shows an up and a down button, each telling OnUpDown its step (+1 up,
// -1 down). The other buttons are shown for their look. Texts are plain. Hooks: one each.

#include <QLineEdit>
#include <functional>

#include "platform/controls/uControls.h"
#include "platform/controls/uListControls.h"

namespace mv {

enum TEditButton : int {
  ebCheck = 1, ebPickList = 2, ebEllipsis = 4, ebUpDown = 8, ebCheckList = 16, ebCalendar = 128
};

class TButtonEdit : public TControl {
 public:
  explicit TButtonEdit(TWinControl* parent = nullptr);
  ~TButtonEdit() override;
  QLineEdit* Edit() const { return edit_; }
  QString Text() const { return edit_->text(); }
  void SetText(const QString& text) { edit_->setText(text); }
  int EditStyle() const { return style_; }
  void SetEditStyle(int style);
  // The drop-down list; its items are the owner's to fill.
  TListBox& List() const { return *list_; }
  bool DroppedDown() const;
  void DropDown();
  void CloseUp(int index);
  // The up (+1) or down (-1) button was pressed: runs OnUpDown.
  void UpDown(int step);
  // Adds "Text" and "EditStyle".
  const TPublishedProps& Published() const override;

  // 0 unchecked, 1 checked, 2 grayed.
  std::function<int(TButtonEdit&, TListBox& list, int index)> OnGetCheckState;
  std::function<void(TButtonEdit&, TListBox& list, int index, int state)> OnSetCheckState;
  // True: the close was handled.
  std::function<bool(TButtonEdit&, TListBox& list, int index)> OnCloseUp;
  std::function<void(TButtonEdit&, int step)> OnUpDown;

 protected:
  // A list the user closes by clicking elsewhere closes up as CloseUp(-1) would.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void RebuildButtons();
  QLineEdit* edit_ = nullptr;
  QWidget* buttons_ = nullptr;
  TListBox* list_ = nullptr;
  int style_ = 0;
  bool filling_ = false;  // the list's check marks are being set from OnGetCheckState
  bool closing_ = false;
};

}  // namespace mv
