#pragma once
// The parameter inspector: a tree-table of named rows (TParamsProperty), each with a caption,
// a value, a check mark, a nesting level and an editor chosen by its editor-button style. A row
// nests under the nearest row above it with a smaller level; a row with rows nested under it can
// be collapsed.
//
// Ownership: the inspector owns its rows (they are no Qt objects, so Qt's parent-child deletion
// never frees one). A row is freed by DeleteRow, or with the inspector; whoever else keeps a row
// keeps its object handle and asks IsLiveRow before touching it.
//
// Hooks of a row are asked while the inspector shows or edits it: the value and the check mark
// shown come from OnGetValue / OnGetChecked / OnGetCheckState when set; the user's changes go to
// OnSetValue / OnSetChecked / OnSetCheckState (the row keeps the change unless the hook
// decides otherwise); a pick list is filled by OnDropDown and its choice offered to OnCloseUp,
// which answers whether it handled it (else the chosen item becomes the value); the ellipsis
// button runs OnEdit, a click into the value OnClickEdit; the user's collapse or expand runs
// OnCollapse with the kind ckToggle. Threads: the GUI thread.

#include <QTreeWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/uControls.h"
#include "platform/controls/uListControls.h"
#include "platform/zelmar5/uInspectorLineItf.h"

namespace mv {

class TParamsObjectInspector;

// The check states of a row, in their order (0..10).
enum TMultiCheckState : int {
  mcsUnchecked, mcsChecked, mcsLeftArrow, mcsUpArrow, mcsHorizontal, mcsVertical,
  mcsRightArrow, mcsDownArrow, mcsBullet, mcsRequired, mcsCancel
};

// Editor buttons of a row (bits of its edit style).
enum TEditButtonStyle : int {
  ebsCheck = 1, ebsPickList = 2, ebsEllipsis = 4, ebsUpDown = 8, ebsCheckList = 16,
  ebsAutoSearch = 32, ebsEditList = 64, ebsCalendar = 128, ebsColorBox = 256, ebsDrawList = 512
};

// Options of a row (bits).
enum TPropertyOption : int {
  poUseDefault = 1, poCheckType = 2, poPickListNames = 4, poMarkable = 8, poLocked = 16, poAccumulating = 32
};

enum TPropertyValueType : int { ptString, ptInteger, ptFloat, ptMemo, ptDate };

// Font style bits of a row's caption.
enum TFontStyle : int { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

// A caption colour that leaves the inspector's own.
inline constexpr int kDefaultNameColor = -1;

// How a row was collapsed or expanded: by a program (ckCollapse, ckExpand) or by the user.
enum TCollapseKind : int { ckCollapse, ckExpand, ckToggle };

class TParamsProperty : public HandleOwner, public IInspectorLine {
 public:
  explicit TParamsProperty(TParamsObjectInspector& inspector);
  virtual ~TParamsProperty();
  TParamsProperty(const TParamsProperty&) = delete;
  TParamsProperty& operator=(const TParamsProperty&) = delete;

  TParamsObjectInspector& Inspector() const { return inspector_; }
  // The caption shown (Name) and the key the inspector finds the row by (Tab).
  const std::string& Name() const { return name_; }
  void SetName(const std::string& name);
  const std::string& Tab() const { return tab_; }
  void SetTab(const std::string& tab) { tab_ = tab; }
  // The value as text: OnGetValue's answer when set.
  std::string Value();
  void SetValue(const std::string& value);
  int Level() const { return level_; }
  void SetLevel(int level);
  TStringList& PickList() { return pickList_; }
  // The row's index in the inspector's rows; setting moves it there.
  int Index() const override;
  void SetIndex(int index);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // The check mark: OnGetChecked's answer when set.
  bool Checked();
  void SetChecked(bool checked);
  bool Collapsed() const { return collapsed_; }
  void SetCollapsed(bool collapsed);
  // The check state: OnGetCheckState's answer when set.
  int CheckState();
  void SetCheckState(int state);
  const std::string& EditMask() const { return editMask_; }
  void SetEditMask(const std::string& mask) { editMask_ = mask; }
  int EditStyle() const { return editStyle_; }
  void SetEditStyle(int style);
  int Options() const { return options_; }
  void SetOptions(int options) { options_ = options; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly);
  int ValueType() const { return valueType_; }
  void SetValueType(int type) { valueType_ = type; }
  // The caption's font style (TFontStyle bits) and colour (a BGR number, as metadata writes
  // colours; kDefaultNameColor: the inspector's own).
  int NameStyle() const { return nameStyle_; }
  void SetNameStyle(int style);
  int NameColor() const { return nameColor_; }
  void SetNameColor(int color);
  // Whether rows are nested under this one.
  virtual bool HasChildren() const;
  // The editor the row is edited in now; nullptr when it is not being edited.
  QWidget* Editor() const;
  QTreeWidgetItem* Item() const { return item_; }
  // Shows the row's caption, value and check mark again.
  void Refresh();

  std::function<void(TParamsProperty&, std::string& result)> OnGetResult;
  std::function<void(TParamsProperty&, TStrings& list)> OnDropDown;
  std::function<bool(TParamsProperty&, TStrings& list, int index)> OnCloseUp;
  std::function<void(TParamsProperty&, int& state)> OnGetCheckState;
  std::function<void(TParamsProperty&, int state)> OnSetCheckState;
  std::function<void(TParamsProperty&, bool& checked)> OnGetChecked;
  std::function<void(TParamsProperty&, bool checked)> OnSetChecked;
  std::function<void(TParamsProperty&, std::string& text)> OnGetValue;
  std::function<void(TParamsProperty&, std::string& text)> OnSetValue;
  std::function<void(TParamsProperty&)> OnClickEdit;
  std::function<void(TParamsProperty&)> OnEdit;
  std::function<void(TParamsProperty&, int kind)> OnCollapse;

  // The user's side, as the inspector's widget reports it.
  void UserSetValue(std::string text);
  void UserSetChecked(bool checked);
  // The pick list dropped down and closed with the item at `index` (-1 none chosen).
  void UserPick(int index);
  void UserCollapse(bool collapsed);
  // The result the row gives its parameter: OnGetResult's answer, else the value.
  std::string Result();

 private:
  friend class TParamsObjectInspector;
  TParamsObjectInspector& inspector_;
  QTreeWidgetItem* item_;
  std::string name_, tab_, value_, editMask_;
  int level_ = 0;
  TStringList pickList_;
  bool enabled_ = true, checked_ = false, collapsed_ = false, readOnly_ = false;
  int checkState_ = mcsUnchecked, editStyle_ = 0, options_ = 0, valueType_ = ptString;
  int nameStyle_ = 0, nameColor_ = kDefaultNameColor;
};

class TParamsObjectInspector : public TWinControl {
 public:
  explicit TParamsObjectInspector(TWinControl* parent = nullptr);
  ~TParamsObjectInspector() override;
  QTreeWidget* Tree() const { return static_cast<QTreeWidget*>(Widget()); }
  QWidget* InputWidget() const override;

  // A new row at the end (of the inspector's row class).
  TParamsProperty& AddRow();
  // Frees the row; nothing for a row of another inspector or one already freed.
  void DeleteRow(TParamsProperty* row);
  int RowCount() const { return static_cast<int>(rows_.size()); }
  TParamsProperty& Row(int index) const { return *rows_.at(index); }
  int IndexOf(const TParamsProperty* row) const;
  void MoveRow(TParamsProperty* row, int index);
  // The first row whose Tab is `tab` (exactly), or nullptr.
  TParamsProperty* FindRow(const std::string& tab) const;
  // Whether the handle is that of a row of a live inspector.
  static bool IsLiveRow(int64_t handle);

  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly);
  int Options() const { return options_; }
  void SetOptions(int options) { options_ = options; }
  // The caption column's width.
  int SplitSize() const { return Tree()->columnWidth(0); }
  void SetSplitSize(int size) { Tree()->setColumnWidth(0, size); }
  int RowHeight() const { return rowHeight_; }
  void SetRowHeight(int height);
  // Adds "ReadOnly", "Options", "SplitSize" and "RowHeight".
  const TPublishedProps& Published() const override;

  // Brackets of many changes: the tree is rebuilt once at the outermost end.
  void BeginUpdate();
  void EndUpdate();
  // Closes and opens again the in-place editor of the current row (argument 0: the current).
  void UpdateEditor(int row);
  // Gives the row the focus: through OnPropertyFocus when set, else the row's editor.
  void FocusProperty(TParamsProperty& row);
  TParamsProperty* CurrentRow() const;

  std::function<void(TParamsObjectInspector&, TParamsProperty&)> OnPropertyFocus;

 protected:
  // The row class of the inspector's collection.
  virtual std::unique_ptr<TParamsProperty> NewRow();

 private:
  friend class TParamsProperty;
  class TRowDelegate;
  TParamsProperty* RowOfItem(const QTreeWidgetItem* item) const;
  // Nests every row's item under its parent row's item, in row order.
  void Rebuild();
  void RowsChanged();

  // Set once the tree freed its items (the control may outlive its widget while Qt deletes the
  // widget's children); the rows then leave them alone.
  bool itemsGone_ = false;
  std::vector<std::unique_ptr<TParamsProperty>> rows_;
  bool readOnly_ = false;
  int options_ = 0;
  int rowHeight_ = 0;
  int updating_ = 0;
  bool dirty_ = false;
  bool rebuilding_ = false;
};

}  // namespace mv
