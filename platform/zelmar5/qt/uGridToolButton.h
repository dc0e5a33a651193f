#pragma once
// TGridToolButton: a tool button bound to a grid and the datasets whose changes it saves or
// drops. Its kind says what a click does: save (BeforeSave, then OnSave, then AfterSave with the
// failure flag), accept (BeforeApply, then every linked set's CommitUpdates), cancel (BeforeCancel,
// every linked set's CancelUpdates, AfterCancel), or the emergency save and load of pending
// changes (EmergencySave, EmergencyLoad: what they do is their handlers'). The button shows
// whether changes are pending. A failing action is reported through OnError.
// Events: one handler each; assigning replaces. Threads: the GUI thread.

#include <QToolButton>
#include <functional>
#include <string>
#include <vector>

#include "platform/zelmar5/uStaticSet.h"
#include "platform/controls/uControls.h"

namespace mv {

class TCoolGrid;

enum class TGridToolKind { Save = 0, Apply = 1, Cancel = 2, EmergencySave = 3, EmergencyLoad = 4 };

class TGridToolButton : public TControl {
 public:
  explicit TGridToolButton(TWinControl* parent = nullptr);
  QToolButton* Button() const { return static_cast<QToolButton*>(Widget()); }

  TCoolGrid* Grid() const;
  void SetGrid(TCoolGrid* grid);
  // The button's picture: picture `index` (-1 none) of the button images of its grid (the grid
  // it is bound to, else the grid it is laid out in). RefreshImage shows it again.
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int index);
  void RefreshImage();
  TGridToolKind ToolKind() const { return kind_; }
  void SetToolKind(TGridToolKind kind);
  bool UpdatesPending() const { return pending_; }
  void SetUpdatesPending(bool pending);
  // The linked datasets (held by handle: a set that goes is skipped).
  int DataSetCount() const { return static_cast<int>(sets_.size()); }
  void AddDataSet(TStaticSet* set);
  void SetDataSet(int index, TStaticSet* set);
  TStaticSet* DataSet(int index) const;
  const TPublishedProps& Published() const override;
  void Click() { Button()->click(); }

  std::function<void(TControl&)> OnClick, BeforeSave, BeforeApply, BeforeCancel, AfterCancel, EmergencySave,
      EmergencyLoad;
  // The save itself (raising means it failed).
  std::function<void(TGridToolButton&)> OnSave;
  std::function<void(TControl&, bool failed)> AfterSave;
  std::function<void(TGridToolButton&, const std::string& message)> OnError;

 private:
  void Act();
  void Fire(const std::function<void(TControl&)>& handler) {
    if (handler) handler(*this);
  }

  int32_t gridHandle_ = 0;
  TGridToolKind kind_ = TGridToolKind::Save;
  bool pending_ = false;
  int imageIndex_ = -1;
  std::vector<int32_t> sets_;
};

}  // namespace mv
