#pragma once
// TGridToolButton: a tool button bound to a grid and the datasets whose changes it saves or
// drops. Its kind says what a click does: save (BeforeSave, then OnSave, then AfterSave with the
// failure flag), accept (BeforeApply, then every linked set's CommitUpdates, then AfterApply),
// cancel (BeforeCancel, every linked set's CancelUpdates, AfterCancel), or the emergency save and
// load of pending changes (EmergencySave, EmergencyLoad: what they do is their handlers'). The
// button shows whether changes are pending. A failing action is reported through OnError.
//
// The grid's own tools act on the bound grid (nothing without one):
// - updates: pops up its menu "Принять изменения" (the accept above) and "Отменить изменения"
//   (the cancel above);
// - bookmarks: pops up its menu "Поставить закладку" (the current record of the grid's set),
//   an item per bookmark of that set going back to its record (disabled once the record is gone
//   or filtered out) and "Удалить закладки"; the bookmarks are forgotten when the grid shows
//   another set;
// - rotation (a check button): shows the grid in its single-record view while down;
// - columns: pops up its menu of the grid's columns, checked while shown; choosing one shows or
//   hides it;
// - editing (a check button): the grid takes edits while down, is read-only while up.
// Menus pop up under the button without waiting (Menu() while shown). Check buttons follow their
// grid again on SyncWithGrid.
// Events: one handler each; assigning replaces. Threads: the GUI thread.

#include <QMenu>
#include <QToolButton>
#include <functional>
#include <string>
#include <vector>

#include "platform/zelmar5/uStaticSet.h"
#include "platform/controls/uControls.h"

namespace mv {

class TCoolGrid;

enum class TGridToolKind {
  Save = 0,
  Apply = 1,
  Cancel = 2,
  EmergencySave = 3,
  EmergencyLoad = 4,
  Updates = 5,
  Bookmarks = 6,
  Rotation = 7,
  Columns = 8,
  Editing = 9
};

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
  // The pop-up menu of the updates, bookmarks and columns kinds (empty until first shown).
  QMenu& Menu() { return menu_; }
  // A rotation or editing button takes its grid's state (single-record view, editing).
  void SyncWithGrid();

  std::function<void(TControl&)> OnClick, BeforeSave, BeforeApply, AfterApply, BeforeCancel, AfterCancel, EmergencySave,
      EmergencyLoad;
  // The save itself (raising means it failed).
  std::function<void(TGridToolButton&)> OnSave;
  std::function<void(TControl&, bool failed)> AfterSave;
  std::function<void(TGridToolButton&, const std::string& message)> OnError;

 private:
  void Act();
  // Runs a command of the button; a failure goes to OnError, else to a message box.
  void Guarded(const std::function<void()>& action);
  void AddMenuItem(QAction* item, std::function<void()> run);
  void ApplyUpdates();
  void CancelUpdates();
  void PopupMenu(const std::function<void(TCoolGrid&)>& fill);
  void FillBookmarks(TCoolGrid& grid);
  void FillColumns(TCoolGrid& grid);
  void Fire(const std::function<void(TControl&)>& handler) {
    if (handler) handler(*this);
  }

  int32_t gridHandle_ = 0;
  TGridToolKind kind_ = TGridToolKind::Save;
  bool pending_ = false;
  int imageIndex_ = -1;
  std::vector<int32_t> sets_;
  QMenu menu_;
  // The bookmarks of the set `bookmarkSet_` (a handle), in the order they were put.
  int32_t bookmarkSet_ = 0;
  std::vector<TBookmark> bookmarks_;
};

}  // namespace mv
