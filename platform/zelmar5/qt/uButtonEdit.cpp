/*
 * Joins a line edit, a row of buttons rebuilt from the style bits and a separate popup list into
 * one control. Picking an item, pressing the drop button again and clicking outside the list all
 * end in CloseUp, which hides the list, asks the hook and may then set the text. Two flags tell
 * the control's own actions from the user's: filling_ while DropDown sets check marks, closing_
 * while CloseUp hides the list.
 */
#include "platform/zelmar5/qt/uButtonEdit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QToolButton>

namespace mv {

namespace {

struct ButtonLook {
  int bit;
  const char* text;
};
// The order here is the order of the buttons from left to right; the down button of ebUpDown is
// added separately by RebuildButtons.
constexpr ButtonLook kButtons[] = {{ebCheck, "\u2713"},     {ebPickList, "\u25be"}, {ebEllipsis, "\u2026"},
                                   {ebUpDown, "\u25b4"},    {ebCheckList, "\u2630"}, {ebCalendar, "\u25a6"}};

// Must stay the inverse of StateOfCheck for 0, 1 and 2; any other state counts as unchecked.
Qt::CheckState CheckStateOf(int state) {
  return state == 1 ? Qt::Checked : state == 2 ? Qt::PartiallyChecked : Qt::Unchecked;
}

int StateOfCheck(Qt::CheckState state) { return state == Qt::Checked ? 1 : state == Qt::PartiallyChecked ? 2 : 0; }

}  // namespace

TButtonEdit::TButtonEdit(TWinControl* parent) : TControl(new QWidget()) {
  SetClassName("TButtonEdit");
  auto* layout = new QHBoxLayout(Widget());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  edit_ = new QLineEdit(Widget());
  buttons_ = new QWidget(Widget());
  new QHBoxLayout(buttons_);
  buttons_->layout()->setContentsMargins(0, 0, 0, 0);
  buttons_->layout()->setSpacing(0);
  layout->addWidget(edit_, 1);
  layout->addWidget(buttons_);
  list_ = new TListBox();
  list_->Widget()->setWindowFlags(Qt::Popup);
  // In check-list style a click leaves the list open, so that several marks can be changed in one
  // go.
  QObject::connect(list_->List(), &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    if (!(style_ & ebCheckList)) CloseUp(list_->List()->row(item));
  });
  // itemChanged also fires when code changes an item, so filling_ keeps DropDown's own marks from
  // being reported as the user's.
  QObject::connect(list_->List(), &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    if (!filling_ && (style_ & ebCheckList) && OnSetCheckState)
      OnSetCheckState(*this, *list_, list_->List()->row(item), StateOfCheck(item->checkState()));
  });
  list_->Widget()->installEventFilter(this);
  if (parent) SetParent(parent);
}

TButtonEdit::~TButtonEdit() {
  // The filter comes off first, so that a Hide event sent while the list is deleted cannot run
  // CloseUp and its hook during destruction.
  list_->Widget()->removeEventFilter(this);
  delete list_->Widget();
}

void TButtonEdit::SetEditStyle(int style) {
  style_ = style;
  RebuildButtons();
}

void TButtonEdit::RebuildButtons() {
  for (QToolButton* old : buttons_->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly)) delete old;
  for (const ButtonLook& look : kButtons) {
    if (!(style_ & look.bit)) continue;
    auto* button = new QToolButton(buttons_);
    button->setText(QString::fromUtf8(look.text));
    buttons_->layout()->addWidget(button);
    if (look.bit == ebPickList || look.bit == ebCheckList)
      QObject::connect(button, &QToolButton::clicked, this, [this] { DroppedDown() ? CloseUp(-1) : DropDown(); });
    if (look.bit == ebUpDown) {
      QObject::connect(button, &QToolButton::clicked, this, [this] { UpDown(1); });
      auto* down = new QToolButton(buttons_);
      down->setText(QString::fromUtf8("\u25be"));
      buttons_->layout()->addWidget(down);
      QObject::connect(down, &QToolButton::clicked, this, [this] { UpDown(-1); });
    }
  }
}

void TButtonEdit::UpDown(int step) {
  if (OnUpDown) OnUpDown(*this, step);
}

bool TButtonEdit::DroppedDown() const { return list_->Widget()->isVisible(); }

void TButtonEdit::DropDown() {
  QListWidget& list = *list_->List();
  const bool checks = style_ & ebCheckList;
  filling_ = true;
  for (int i = 0; i < list.count(); ++i) {
    QListWidgetItem* item = list.item(i);
    if (!checks) {
      item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
      // An item with any check state still draws a box, so the state is removed along with the
      // flag.
      item->setData(Qt::CheckStateRole, QVariant());
      continue;
    }
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(CheckStateOf(OnGetCheckState ? OnGetCheckState(*this, *list_, i) : 0));
  }
  filling_ = false;
  // The popup is a window of its own and needs screen coordinates. An edit 60 wide gets a list 100
  // wide, one 240 wide a list of 240.
  list.move(Widget()->mapToGlobal(QPoint(0, Widget()->height())));
  list.resize(std::max(Widget()->width(), 100), 150);
  list.show();
}

bool TButtonEdit::eventFilter(QObject* watched, QEvent* event) {
  // Catches the popup hiding by itself. Without the closing_ test, the hide inside CloseUp would
  // come back here and run the hook twice.
  if (list_ && watched == list_->Widget() && event->type() == QEvent::Hide && !closing_) CloseUp(-1);
  return TControl::eventFilter(watched, event);
}

void TButtonEdit::CloseUp(int index) {
  closing_ = true;
  list_->Widget()->hide();
  closing_ = false;
  // The hook runs after the list is hidden and for closes without a pick too, with index -1. The
  // index is checked against the count only afterwards, so items the hook removed are not read.
  const bool handled = OnCloseUp && OnCloseUp(*this, *list_, index);
  if (!handled && !(style_ & ebCheckList) && index >= 0 && index < list_->List()->count())
    SetText(list_->List()->item(index)->text());
}

const TPublishedProps& TButtonEdit::Published() const {
  static const TPublishedProps table = TPublishedProps(&TControl::Published())
      .Add<TButtonEdit>("Text", pkString, [](TButtonEdit& e) { return e.Text().toStdString(); },
                        [](TButtonEdit& e, const Variant& v) { e.SetText(QString::fromStdString(v.AsString())); })
      .Add<TButtonEdit>("EditStyle", pkInteger, [](TButtonEdit& e) { return e.EditStyle(); },
                        [](TButtonEdit& e, const Variant& v) { e.SetEditStyle(v.AsInt32()); });
  return table;
}

}  // namespace mv
