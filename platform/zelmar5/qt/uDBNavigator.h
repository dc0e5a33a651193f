#pragma once
// TDBNavigatorEx: the row of buttons that moves through a dataset and edits it (first, prior,
// next, last, insert, delete, edit, post, cancel, refresh; bits 0 to 9 of the button sets), as
// wide as its shown buttons need.
// Delete acts once the user agrees (AskDeleteRecord).
// A button is enabled when the set's state allows it, it is in the enabled set and not in the
// disabled set, and OnCanAction (the layer's answer) does not refuse it; a failing action is
// reported through OnError. Threads: the GUI thread.

#include <QToolButton>
#include <array>
#include <functional>
#include <string>

#include "platform/zelmar5/qt/uDataSource.h"
#include "platform/controls/uControls.h"

namespace mv {

namespace NavButton {
inline constexpr int First = 0, Prior = 1, Next = 2, Last = 3, Insert = 4, Delete = 5, Edit = 6, Post = 7,
                     Cancel = 8, Refresh = 9, Count = 10;
inline constexpr uint32_t All = (1u << Count) - 1;
}  // namespace NavButton

// Asks the user whether to delete the current record: "Удалить запись?" with Yes and No (No the
// default) over `parent`, titled with its window's caption. Answers Yes.
bool AskDeleteRecord(QWidget* parent);

class TDBNavigatorEx : public TWinControl {
 public:
  explicit TDBNavigatorEx(TWinControl* parent = nullptr);
  ~TDBNavigatorEx() override;

  void SetDataSource(TDataSource* source);
  TDataSource* GetDataSource() const { return source_; }

  uint32_t VisibleButtons() const { return visible_; }
  void SetVisibleButtons(uint32_t buttons);
  uint32_t EnabledButtons() const { return enabled_; }
  void SetEnabledButtons(uint32_t buttons);
  uint32_t DisabledButtons() const { return disabled_; }
  void SetDisabledButtons(uint32_t buttons);
  bool Flat() const { return flat_; }
  void SetFlat(bool flat);
  QToolButton* Button(int button) const { return buttons_[button]; }
  const TPublishedProps& Published() const override;

  // Does what the button does (as a click would, when it is enabled).
  void BtnClick(int button);
  // Whether a button can act now.
  bool ButtonEnabled(int button) const;

  // The layer's answer whether an action may be done now (GridAction codes via the button).
  std::function<bool(TDBNavigatorEx&, int button)> OnCanAction;
  // Refresh: what reloading the data means is its owner's (nothing happens without a handler).
  std::function<void(TDBNavigatorEx&)> OnRefresh;
  std::function<void(TDBNavigatorEx&, const std::string& message)> OnError;

 private:
  void UpdateButtons();
  void FitWidth();
  void Act(int button);

  TDataSource* source_ = nullptr;
  int subscription_ = 0;
  std::array<QToolButton*, NavButton::Count> buttons_{};
  uint32_t visible_ = NavButton::All;
  uint32_t enabled_ = NavButton::All;
  uint32_t disabled_ = 0;
  bool flat_ = true;
};

}  // namespace mv
