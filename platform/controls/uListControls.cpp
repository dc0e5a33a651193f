/*
 * Puts Qt's list and combo widgets behind one TStrings interface. Each control owns a TItems
 * adapter that stores no texts itself but reads and writes the widget, and TStrings builds Texts,
 * Assign and IndexOf on the adapter's Count, Get, Add and Clear. The check list gives new items
 * their check box in ItemAdded and mutes OnClickCheck while code changes a state.
 */
#include "platform/controls/uListControls.h"

#include <QLineEdit>

namespace mv {

// --- TStrings ---

QStringList TStrings::Texts() const {
  QStringList texts;
  for (int i = 0; i < Count(); ++i) texts.append(Get(i));
  return texts;
}

void TStrings::Assign(const QStringList& texts) {
  Clear();
  for (const QString& text : texts) Add(text);
}

// Answers the first match in any letter case: with "One" and "one" in the list, "ONE" gives 0. No
// match gives -1.
int TStrings::IndexOf(const QString& text) const {
  for (int i = 0; i < Count(); ++i)
    if (Get(i).compare(text, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

// --- TListBox ---

class TListBox::TItems : public TStrings {
 public:
  explicit TItems(TListBox& box) : box_(box) {}
  int Count() const override { return box_.List()->count(); }
  // The index must lie between 0 and Count() - 1, as item() answers null outside that range.
  QString Get(int index) const override { return box_.List()->item(index)->text(); }
  void Add(const QString& text) override {
    // Constructing the item with the list as parent appends it and makes the list its owner, so
    // nothing here deletes it.
    auto* item = new QListWidgetItem(text, box_.List());
    box_.ItemAdded(*item);
  }
  void Clear() override { box_.List()->clear(); }

 private:
  TListBox& box_;
};

// The base constructor has created the widget by the time the adapter is made; the adapter only
// keeps a reference to this box.
TListBox::TListBox(TWinControl* parent) : TWinControl(new QListWidget()), items_(std::make_unique<TItems>(*this)) {
  SetClassName("TListBox");
  if (parent) SetParent(parent);
}

// Defined here because the unique_ptr needs the complete TItems to delete it.
TListBox::~TListBox() = default;

TStrings& TListBox::Items() const { return *items_; }

// An index outside the list counts as not selected.
bool TListBox::Selected(int index) const {
  QListWidgetItem* item = List()->item(index);
  return item && item->isSelected();
}

void TListBox::SetSelected(int index, bool selected) {
  if (QListWidgetItem* item = List()->item(index)) item->setSelected(selected);
}

void TListBox::SetMultiSelect(bool multi) {
  // Extended selection lets Ctrl and Shift add to the selection; a plain click still replaces it.
  List()->setSelectionMode(multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

const TPublishedProps& TListBox::Published() const {
  static const TPublishedProps table = TPublishedProps(&TControl::Published())
      .Add<TListBox>("ItemIndex", pkInteger, [](TListBox& b) { return b.ItemIndex(); },
                     [](TListBox& b, const Variant& v) { b.SetItemIndex(v.AsInt32()); })
      .Add<TListBox>("MultiSelect", pkBoolean, [](TListBox& b) { return b.MultiSelect(); },
                     [](TListBox& b, const Variant& v) { b.SetMultiSelect(v.AsBool()); })
      .AddReadOnly<TListBox>("Items", pkObjectRef, [](TListBox& b) { return b.Items().ObjectHandle(); });
  return table;
}

// --- TCheckListBox ---

TCheckListBox::TCheckListBox(TWinControl* parent) : TListBox(parent) {
  SetClassName("TCheckListBox");
  // Qt emits itemChanged for changes made by code as well as by the user, so settingState_ tells
  // them apart.
  QObject::connect(List(), &QListWidget::itemChanged, this, [this](QListWidgetItem*) {
    if (!settingState_ && OnClickCheck) OnClickCheck(*this);
  });
}

void TCheckListBox::ItemAdded(QListWidgetItem& item) {
  // The item is already in the list, so both calls below emit itemChanged; the flag keeps
  // OnClickCheck quiet.
  settingState_ = true;
  item.setFlags(item.flags() | Qt::ItemIsUserCheckable);
  // Qt draws no check box until an item has a check state, so the checkable flag alone is not
  // enough.
  item.setCheckState(Qt::Unchecked);
  settingState_ = false;
}

void TCheckListBox::SetChecked(int index, bool checked) {
  SetState(index, checked ? TCheckBoxState::cbChecked : TCheckBoxState::cbUnchecked);
}

TCheckBoxState TCheckListBox::State(int index) const {
  QListWidgetItem* item = List()->item(index);
  // An index outside the list reads as unchecked.
  if (!item) return TCheckBoxState::cbUnchecked;
  switch (item->checkState()) {
    case Qt::Checked: return TCheckBoxState::cbChecked;
    case Qt::PartiallyChecked: return TCheckBoxState::cbGrayed;
    default: return TCheckBoxState::cbUnchecked;
  }
}

void TCheckListBox::SetState(int index, TCheckBoxState state) {
  QListWidgetItem* item = List()->item(index);
  if (!item) return;
  // The signal arrives during setCheckState, so the flag needs to cover only that call.
  settingState_ = true;
  item->setCheckState(state == TCheckBoxState::cbChecked  ? Qt::Checked
                      : state == TCheckBoxState::cbGrayed ? Qt::PartiallyChecked
                                                          : Qt::Unchecked);
  settingState_ = false;
}

// --- TComboBox ---

class TComboBox::TItems : public TStrings {
 public:
  explicit TItems(TComboBox& box) : box_(box) {}
  int Count() const override { return box_.Combo()->count(); }
  QString Get(int index) const override { return box_.Combo()->itemText(index); }
  void Add(const QString& text) override { box_.Combo()->addItem(text); }
  void Clear() override { box_.Combo()->clear(); }

 private:
  TComboBox& box_;
};

TComboBox::TComboBox(TWinControl* parent) : TControl(new QComboBox()), items_(std::make_unique<TItems>(*this)) {
  SetClassName("TComboBox");
  // Must come before the lineEdit() connection below: a combo box that is not editable has no line
  // edit.
  Combo()->setEditable(true);
  // Text typed and confirmed with Enter stays in the edit line and is not added to the items.
  Combo()->setInsertPolicy(QComboBox::NoInsert);
  // Qt emits activated only for a choice by the user, also when the same item is picked again;
  // changing the index from code does not run these handlers.
  QObject::connect(Combo(), &QComboBox::activated, this, [this] {
    if (OnClick) OnClick(*this);
    if (OnChange) OnChange(*this);
  });
  // textEdited reports typing but not text set by code, so writing the "Text" property does not
  // run OnChange from here.
  QObject::connect(Combo()->lineEdit(), &QLineEdit::textEdited, this, [this] {
    if (OnChange) OnChange(*this);
  });
  if (parent) SetParent(parent);
}

TComboBox::~TComboBox() = default;

TStrings& TComboBox::Items() const { return *items_; }

const TPublishedProps& TComboBox::Published() const {
  // "Text" writes the edit line without selecting an item, so it may hold a text that is not in
  // the list. "Items" hands out the handle of the live adapter; its contents are changed through
  // that object.
  static const TPublishedProps table = TPublishedProps(&TControl::Published())
      .Add<TComboBox>("ItemIndex", pkInteger, [](TComboBox& b) { return b.ItemIndex(); },
                      [](TComboBox& b, const Variant& v) { b.SetItemIndex(v.AsInt32()); })
      .Add<TComboBox>("Text", pkString, [](TComboBox& b) { return b.Text().toStdString(); },
                      [](TComboBox& b, const Variant& v) { b.Combo()->setEditText(QString::fromStdString(v.AsString())); })
      .AddReadOnly<TComboBox>("Items", pkObjectRef, [](TComboBox& b) { return b.Items().ObjectHandle(); });
  return table;
}

}  // namespace mv
