#pragma once
// Lists of texts: the string list that travels as an object handle (TStrings, TStringList), the
// list box (TListBox), the list box with check marks (TCheckListBox) and the combo box
// (TComboBox). Item texts are plain.

#include <QComboBox>
#include <QListWidget>
#include <QStringList>
#include <functional>
#include <memory>

#include "platform/controls/uControls.h"

namespace mv {

// Texts by index; controls hand out their items as one of these.
class TStrings : public HandleOwner {
 public:
  virtual int Count() const = 0;
  virtual QString Get(int index) const = 0;
  virtual void Add(const QString& text) = 0;
  virtual void Clear() = 0;
  QStringList Texts() const;
  // Replaces every text.
  void Assign(const QStringList& texts);
  // The first index of `text` without regard to case, or -1.
  int IndexOf(const QString& text) const;
};

class TStringList : public TStrings {
 public:
  int Count() const override { return static_cast<int>(texts_.size()); }
  QString Get(int index) const override { return texts_.at(index); }
  void Add(const QString& text) override { texts_.append(text); }
  void Clear() override { texts_.clear(); }

 private:
  QStringList texts_;
};

class TListBox : public TWinControl {
 public:
  explicit TListBox(TWinControl* parent = nullptr);
  ~TListBox() override;
  QListWidget* List() const { return static_cast<QListWidget*>(Widget()); }
  TStrings& Items() const;
  // -1: no current item.
  int ItemIndex() const { return List()->currentRow(); }
  void SetItemIndex(int index) { List()->setCurrentRow(index); }
  bool Selected(int index) const;
  void SetSelected(int index, bool selected);
  bool MultiSelect() const { return List()->selectionMode() == QAbstractItemView::ExtendedSelection; }
  void SetMultiSelect(bool multi);
  // Adds "ItemIndex", "MultiSelect" and "Items" (the items' handle, read-only).
  const TPublishedProps& Published() const override;

 protected:
  // Sets up an item the list has just got.
  virtual void ItemAdded(QListWidgetItem&) {}

 private:
  class TItems;
  std::unique_ptr<TItems> items_;
};

enum class TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

class TCheckListBox : public TListBox {
 public:
  explicit TCheckListBox(TWinControl* parent = nullptr);
  bool Checked(int index) const { return State(index) == TCheckBoxState::cbChecked; }
  void SetChecked(int index, bool checked);
  TCheckBoxState State(int index) const;
  void SetState(int index, TCheckBoxState state);
  // The user changed an item's check mark (not a program).
  std::function<void(TControl&)> OnClickCheck;

 protected:
  void ItemAdded(QListWidgetItem& item) override;

 private:
  bool settingState_ = false;
};

class TComboBox : public TControl {
 public:
  explicit TComboBox(TWinControl* parent = nullptr);
  ~TComboBox() override;
  QComboBox* Combo() const { return static_cast<QComboBox*>(Widget()); }
  TStrings& Items() const;
  int ItemIndex() const { return Combo()->currentIndex(); }
  void SetItemIndex(int index) { Combo()->setCurrentIndex(index); }
  QString Text() const { return Combo()->currentText(); }
  // Adds "ItemIndex", "Text" and "Items" (the items' handle, read-only).
  const TPublishedProps& Published() const override;

  // The user picked an item: OnClick, then OnChange. Typing runs OnChange.
  std::function<void(TControl&)> OnClick;
  std::function<void(TControl&)> OnChange;

 private:
  class TItems;
  std::unique_ptr<TItems> items_;
};

}  // namespace mv
