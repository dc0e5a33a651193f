/*
 * Builds a row of tool buttons that act on the dataset behind a data source, and keeps each button
 * enabled only while it can act. Notifications from the source, changes of the enabled and
 * disabled sets and finished clicks lead to UpdateButtons, which puts the question to
 * ButtonEnabled. BtnClick asks it once more before Act makes the dataset call. A button's number
 * is at once its index in the look table and the button array and its bit in the three button
 * sets. Assigning OnCanAction or OnRefresh refreshes nothing by itself; it shows at the next
 * update.
 */
#include "platform/zelmar5/qt/uDBNavigator.h"

#include <QHBoxLayout>
#include <QMessageBox>

namespace mv {

namespace {

struct TButtonLook {
  const char* text;
  const char* hint;
};
// Listed in the order of the NavButton numbers: entry 4, "+", belongs to Insert = 4. A new button
// needs its entry at the matching place, as a missing one would leave null texts.
constexpr TButtonLook kLooks[NavButton::Count] = {
    {"|◀", "В начало"}, {"◀", "Предыдущая"},     {"▶", "Следующая"},  {"▶|", "В конец"}, {"+", "Вставка"},
    {"−", "Удаление"},  {"✎", "Редактирование"}, {"✔", "Сохранение"}, {"✖", "Отмена"},  {"⟳", "Обновление"}};

}  // namespace

TDBNavigatorEx::TDBNavigatorEx(TWinControl* parent) : TWinControl(new QWidget()) {
  SetClassName("TDBNavigatorEx");
  auto* layout = new QHBoxLayout(Widget());
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(1);
  for (int button = 0; button < NavButton::Count; ++button) {
    auto* tool = new QToolButton(Widget());
    tool->setText(kLooks[button].text);
    tool->setToolTip(kLooks[button].hint);
    tool->setAutoRaise(flat_);
    tool->setMinimumWidth(28);
    // The number is captured by value, because the loop variable is gone by the time of a click.
    QObject::connect(tool, &QToolButton::clicked, this, [this, button] { BtnClick(button); });
    layout->addWidget(tool);
    buttons_[button] = tool;
  }
  layout->addStretch();
  // Has to follow the loop, since it touches each entry of buttons_. With no source yet, it
  // disables them all.
  UpdateButtons();
  FitWidth();
  if (parent) SetParent(parent);
}

// Ends the subscription, whose callback holds `this` and must not outlive the navigator.
TDBNavigatorEx::~TDBNavigatorEx() { SetDataSource(nullptr); }

// The source is borrowed: it has to live until it is replaced here or the navigator is destroyed,
// because Unsubscribe is called on it then.
void TDBNavigatorEx::SetDataSource(TDataSource* source) {
  if (source == source_) return;
  // The subscription number belongs to the old source, so it is given back before source_ changes.
  if (source_) source_->Unsubscribe(subscription_);
  source_ = source;
  subscription_ = source ? source->Subscribe([this](int) { UpdateButtons(); }) : 0;
  UpdateButtons();
}

void TDBNavigatorEx::SetVisibleButtons(uint32_t buttons) {
  visible_ = buttons & NavButton::All;
  // Bit n shows button n: a value of 3 leaves First and Prior. FitWidth has to come after, as
  // hidden buttons no longer count in the layout's size.
  for (int button = 0; button < NavButton::Count; ++button) buttons_[button]->setVisible((visible_ >> button) & 1u);
  FitWidth();
}

// As wide as the shown buttons need: narrower, they would overlap and cut their captions.
void TDBNavigatorEx::FitWidth() {
  // Drops the size the layout has cached, so that the hint below reflects buttons just shown or
  // hidden. Position and height stay as they are.
  Widget()->layout()->invalidate();
  const QRect bounds = BoundsRect();
  SetBounds(bounds.left(), bounds.top(), Widget()->layout()->sizeHint().width(), bounds.height());
}

void TDBNavigatorEx::SetEnabledButtons(uint32_t buttons) {
  enabled_ = buttons & NavButton::All;
  UpdateButtons();
}

void TDBNavigatorEx::SetDisabledButtons(uint32_t buttons) {
  // Independent of the enabled set; a button in both sets is disabled.
  disabled_ = buttons & NavButton::All;
  UpdateButtons();
}

void TDBNavigatorEx::SetFlat(bool flat) {
  flat_ = flat;
  for (QToolButton* button : buttons_) button->setAutoRaise(flat);
}

const TPublishedProps& TDBNavigatorEx::Published() const {
  // Built on the first call and shared by all navigators; it extends the base class's table.
  static const TPublishedProps table = TPublishedProps(&TWinControl::Published())
      .Add<TDBNavigatorEx>("Flat", pkBoolean, [](TDBNavigatorEx& n) { return n.Flat(); },
                           [](TDBNavigatorEx& n, const Variant& v) { n.SetFlat(v.AsBool()); });
  return table;
}

// The set's state and the button sets decide first; OnCanAction is asked only when they allow the
// action, so it can refuse but not permit. First, for example, is off at the start of the set
// whatever the handler says.
bool TDBNavigatorEx::ButtonEnabled(int button) const {
  TStaticSet* set = source_ ? source_->DataSet() : nullptr;
  if (!set || !set->Active() || !((enabled_ >> button) & 1u) || ((disabled_ >> button) & 1u)) return false;
  const bool browsing = set->State() == DataSetState::Browse;
  const bool editing = set->State() == DataSetState::Edit || set->State() == DataSetState::Insert;
  bool allowed = true;
  switch (button) {
    case NavButton::First:
    case NavButton::Prior: allowed = browsing && !set->Bof(); break;
    case NavButton::Next:
    case NavButton::Last: allowed = browsing && !set->Eof(); break;
    // Unlike Delete and Edit, Insert doesn't require browsing, so it is also available during an
    // edit.
    case NavButton::Insert: allowed = !set->ReadOnly(); break;
    case NavButton::Delete:
    case NavButton::Edit: allowed = !set->ReadOnly() && browsing && !set->IsEmpty(); break;
    case NavButton::Post:
    case NavButton::Cancel: allowed = editing; break;
    case NavButton::Refresh: allowed = OnRefresh != nullptr; break;
  }
  // The cast is there because the handler takes a non-const navigator while this query is const.
  return allowed && (!OnCanAction || OnCanAction(const_cast<TDBNavigatorEx&>(*this), button));
}

void TDBNavigatorEx::UpdateButtons() {
  for (int button = 0; button < NavButton::Count; ++button) buttons_[button]->setEnabled(ButtonEnabled(button));
}

void TDBNavigatorEx::BtnClick(int button) {
  // Asked again because code can call this directly and the state may have changed since the last
  // update. Act relies on it for a non-null source and set.
  if (!ButtonEnabled(button)) return;
  try {
    Act(button);
  } catch (const std::exception& e) {
    if (OnError) {
      OnError(*this, e.what());
    } else {
      auto* box = new QMessageBox(QMessageBox::Warning, QString(), QString::fromStdString(e.what()), QMessageBox::Ok,
                                  Widget());
      // Plain text, so that markup in an error message is shown and not interpreted. The box is
      // opened without waiting and deletes itself when closed.
      box->setTextFormat(Qt::PlainText);
      box->setAttribute(Qt::WA_DeleteOnClose);
      box->show();
    }
  }
  // Runs after a failure too, since the action may have changed the set's state before it threw.
  UpdateButtons();
}

bool AskDeleteRecord(QWidget* parent) {
  QMessageBox box(QMessageBox::Question, parent ? parent->window()->windowTitle() : QString(),
                  QString::fromUtf8("Удалить запись?"), QMessageBox::Yes | QMessageBox::No, parent);
  box.setDefaultButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

void TDBNavigatorEx::Act(int button) {
  TStaticSet& set = *source_->DataSet();
  switch (button) {
    case NavButton::First: set.First(); break;
    case NavButton::Prior: set.Prior(); break;
    case NavButton::Next: set.Next(); break;
    case NavButton::Last: set.Last(); break;
    // Insert appends, so the new record is added at the end and not before the current one.
    case NavButton::Insert: set.Append(); break;
    case NavButton::Delete:
      if (AskDeleteRecord(Widget())) set.Delete();
      break;
    case NavButton::Edit: set.Edit(); break;
    case NavButton::Post: set.Post(); break;
    case NavButton::Cancel: set.Cancel(); break;
    // The handler is known to be set: ButtonEnabled refuses Refresh without one.
    case NavButton::Refresh: OnRefresh(*this); break;
  }
}

}  // namespace mv
