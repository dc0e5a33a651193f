/*
 * Creates the editors of grid cells, loads them and writes their values back. createEditor picks a
 * kind from the column and its field and stores it on the widget as a property together with the
 * cell; setEditorData, WriteValue and eventFilter work from those properties, so a new kind needs
 * a branch in the creating, loading and writing switches alike. Enter and the Tab keys are handled
 * in eventFilter, which writes the value itself to learn whether the cell took it. The typing list
 * and the text dialog are helpers beside this path.
 */
#include "platform/zelmar5/qt/uCellEditors.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStringListModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/com/uDateTime.h"
#include "platform/zelmar5/qt/uCoolGrid.h"

namespace mv {

namespace {

// Holds the EditorKind given by createEditor. The static casts in setEditorData and WriteValue
// rely on it matching the widget's real class.
constexpr const char* kEditorKind = "mvEditorKind";
// The cell an editor edits, whether its value is being written and whether the cell refused the
// value it holds.
constexpr const char* kEditedCell = "mvEditedCell";
constexpr const char* kWriting = "mvWriting";
// Set anew by each write from the keyboard. While it is true, setEditorData leaves the editor
// alone and loss of focus does not end the edit.
constexpr const char* kRefused = "mvRefused";
// kLine is 0, which is also what a widget without the kind property reads as, so such a widget
// takes the default branches.
enum EditorKind { kLine, kPick, kEllipsis, kCalendar, kUpDown };

// Days since 1899-12-30 and Qt's dates.
const QDate kDayZero(1899, 12, 30);

// A line with a button that runs the grid's edit button of the column.
class TEllipsisEditor : public QWidget {
 public:
  TEllipsisEditor(TCoolGrid& grid, TCoolGridColumn& column, QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    line = new QLineEdit(this);
    auto* button = new QToolButton(this);
    button->setText("…");
    layout->addWidget(line);
    layout->addWidget(button);
    // Focus given to the composite goes on to the line, so typing works as soon as the editor
    // opens.
    setFocusProxy(line);
    // The lambda holds references, so the grid and the column must outlive the editor; the
    // connection itself ends with the editor.
    QObject::connect(button, &QToolButton::clicked, this, [&grid, &column] { grid.EditButtonClick(column); });
  }
  QLineEdit* line;
};

// The drop-down list of a column that lists values while the user types (its editChange): the
// column's handler loads it on the first keystroke; each keystroke points it at the first item
// that matches. Choosing an item puts its value into the line. The list is the line's child.
class TTypingList : public QObject {
 public:
  TTypingList(TCoolGrid& grid, TCoolGridColumn& column, QLineEdit* line)
      : QObject(line), grid_(grid), column_(column), line_(line) {
    completer_ = new QCompleter(this);
    completer_->setModel(new QStringListModel(completer_));
    // The popup shows the whole list whatever was typed; finding the matching item is left to
    // FindEditDropDownItem.
    completer_->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    completer_->setCaseSensitivity(Qt::CaseInsensitive);
    // Only the widget, not QLineEdit::setCompleter: the line must take the item's value, not
    // the whole item.
    completer_->setWidget(line);
    // textEdited fires for the user's typing but not for setText, so the value put in by Choose
    // does not open the list again.
    QObject::connect(line, &QLineEdit::textEdited, this, [this](const QString& text) { TextEdited(text); });
    QObject::connect(completer_, qOverload<const QString&>(&QCompleter::activated), this,
                     [this](const QString& item) { Choose(item); });
  }

 private:
  void TextEdited(const QString& text) {
    list_.text = text.toStdString();
    // Taken before the handler runs, since the handler may load the list in this very call. The
    // items are copied into the model only on that change from unloaded to loaded.
    const bool loaded = list_.loaded;
    // No list drops down if Guard answers false or the handler has not loaded the items yet; the
    // next keystroke tries again.
    if (!grid_.Guard([&] { column_.description.editChange(list_); }) || !list_.loaded) return;
    auto* model = static_cast<QStringListModel*>(completer_->model());
    if (!loaded) {
      QStringList items;
      for (const std::string& item : list_.items) items << QString::fromStdString(item);
      model->setStringList(items);
    }
    // When nothing matches, the earlier selection stays instead of being reset to -1.
    if (const int found = FindEditDropDownItem(list_); found >= 0) list_.selected = found;
    completer_->complete();
    if (list_.selected >= 0) {
      completer_->popup()->setCurrentIndex(model->index(list_.selected, 0));
      completer_->popup()->scrollTo(model->index(list_.selected, 0));
    }
  }
  void Choose(const QString& item) {
    // The item "12 - Bolts" puts "12" into the line. setText clears the line's modified flag, so
    // setModified has to come after it.
    line_->setText(QString::fromStdString(EditDropDownValue(item.toStdString())));
    line_->setModified(true);
  }

  TCoolGrid& grid_;
  TCoolGridColumn& column_;
  QLineEdit* line_;
  QCompleter* completer_;
  TEditDropDown list_;
};

// The up-down box of a whole number. Text left empty stays empty when Enter ends the edit: the
// box would otherwise put back its last number before the cell takes the text.
class TUpDownEditor : public QSpinBox {
 public:
  using QSpinBox::QSpinBox;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && text().isEmpty()) return event->accept();
    QSpinBox::keyPressEvent(event);
  }
};

// The order of the tests is the precedence: a drop-down style beats an ellipsis or memo, and those
// beat the calendar, so a date field with edit style 2 gets the ellipsis editor. The field's type
// counts only when no style has decided, and a null field leaves the style alone to choose, with a
// plain line as the fallback.
int KindOf(const TGridColumn& description, const TField* field) {
  if (HasOrdinal(description.editStyle, 1) || HasOrdinal(description.editStyle, 4)) return kPick;
  if (HasOrdinal(description.editStyle, 2) || description.memo) return kEllipsis;
  if (HasOrdinal(description.editStyle, 7) || (field && (field->DataType() == FieldType::Date))) return kCalendar;
  if (field && (field->DataType() == FieldType::Integer)) return kUpDown;
  return kLine;
}

}  // namespace

// A dropDown handler counts even while the list is empty, because the list is filled only when the
// editor opens.
bool OffersPickList(const TGridColumn& column) { return !column.pickList.empty() || column.dropDown != nullptr; }

QWidget* TCellEditorDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                           const QModelIndex& index) const {
  TCoolGridColumn* column = grid_.ColumnAtSection(index.column());
  TStaticSet* set = grid_.GetActiveDataSet();
  if (!column || !set) return nullptr;
  const TField* field = set->FindField(column->FieldName());
  const int kind = KindOf(column->description, field);
  QWidget* editor = nullptr;
  switch (kind) {
    case kPick: {
      // The editor opens on the current record: the column's owner fills the list for it.
      if (column->description.dropDown)
        if (TField* current = set->FindField(column->FieldName()))
          grid_.Guard([&] { column->description.dropDown(column->description, *current); });
      auto* combo = new QComboBox(parent);
      for (const TPickItem& item : column->description.pickList) combo->addItem(QString::fromStdString(item.text));
      // Decided after the dropDown handler has run: with items the user can only choose among
      // them, with none the box takes free text.
      combo->setEditable(column->description.pickList.empty());
      editor = combo;
      break;
    }
    case kEllipsis: editor = new TEllipsisEditor(grid_, *column, parent); break;
    case kCalendar: {
      auto* date = new QDateEdit(parent);
      date->setCalendarPopup(true);
      date->setDisplayFormat("dd.MM.yyyy");
      editor = date;
      break;
    }
    case kUpDown: {
      auto* spin = new TUpDownEditor(parent);
      // A spin box starts with the range 0 to 99 and would clamp values outside it, so it is
      // opened to the full int range.
      spin->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
      editor = spin;
      break;
    }
    default: editor = QStyledItemDelegate::createEditor(parent, option, index);
  }
  if (!editor) return nullptr;
  editor->setProperty(kEditorKind, kind);
  // A persistent index follows its cell when rows are inserted or removed, and turns invalid if
  // the cell goes away; eventFilter then leaves the event to the base class.
  editor->setProperty(kEditedCell, QVariant::fromValue(QPersistentModelIndex(index)));
  if (column->description.editChange) {
    // The cast gives null for the combo, calendar and up-down editors, so only a plain line or the
    // line of an ellipsis editor gets a typing list.
    QLineEdit* line = kind == kEllipsis ? static_cast<TEllipsisEditor*>(editor)->line : qobject_cast<QLineEdit*>(editor);
    if (line) new TTypingList(grid_, *column, line);
  }
  return editor;
}

void TCellEditorDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  // The row's cells change while the editor's value is written (the record starts its edit): what
  // was typed stays, above all a value the cell refused.
  if (editor->property(kWriting).toBool() || editor->property(kRefused).toBool()) return;
  const QString text = index.data(Qt::EditRole).toString();
  switch (editor->property(kEditorKind).toInt()) {
    case kPick: {
      auto* combo = static_cast<QComboBox*>(editor);
      const QString shown = index.data(Qt::DisplayRole).toString();
      // The combo holds item texts, so the search uses what the cell displays; the edit text
      // serves only when no item matches.
      const int found = combo->findText(shown);
      if (found >= 0) combo->setCurrentIndex(found);
      else combo->setEditText(text);
      return;
    }
    case kEllipsis: static_cast<TEllipsisEditor*>(editor)->line->setText(text); return;
    case kCalendar: {
      TStaticSet* set = grid_.GetActiveDataSet();
      TCoolGridColumn* column = grid_.ColumnAtSection(index.column());
      // The value comes from the set's current record, not from the index's row, so this relies on
      // the editor being opened on the current record.
      TField* field = set && column ? set->FindField(column->FieldName()) : nullptr;
      auto* date = static_cast<QDateEdit*>(editor);
      // The cast keeps whole days, so 45000.75 counts as 45000 and gives 15 March 2023. A null or
      // missing field starts the calendar at today.
      date->setDate(field && !field->IsNull() ? kDayZero.addDays(static_cast<qint64>(field->AsDateTime()))
                                              : QDate::currentDate());
      return;
    }
    case kUpDown: {
      auto* spin = static_cast<QSpinBox*>(editor);
      if (text.isEmpty()) spin->clear();  // an empty cell is not 0
      else spin->setValue(text.toInt());
      return;
    }
    default: QStyledItemDelegate::setEditorData(editor, index);
  }
}

// This is the route by which Qt's own commits arrive, and it has no way to return a refusal.
// eventFilter needs that answer and calls WriteValue directly.
void TCellEditorDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
  WriteValue(editor, model, index);
}

bool TCellEditorDelegate::WriteValue(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
  switch (editor->property(kEditorKind).toInt()) {
    case kPick: return model->setData(index, static_cast<QComboBox*>(editor)->currentText(), Qt::EditRole);
    case kEllipsis: return model->setData(index, static_cast<TEllipsisEditor*>(editor)->line->text(), Qt::EditRole);
    // The date goes to the model as text in the display format, for example "15.03.2023".
    case kCalendar: return model->setData(index, static_cast<QDateEdit*>(editor)->date().toString("dd.MM.yyyy"), Qt::EditRole);
    case kUpDown: {
      // Text left empty empties the cell; an empty cell left so is not written at all.
      auto* spin = static_cast<QSpinBox*>(editor);
      // The text is tested before the number because value() still gives the last number after the
      // box has been emptied.
      if (!spin->cleanText().isEmpty()) return model->setData(index, QString::number(spin->value()), Qt::EditRole);
      if (!index.data(Qt::EditRole).toString().isEmpty()) return model->setData(index, QString(), Qt::EditRole);
      // True although nothing was written: there was nothing to refuse, so the editor may close.
      return true;
    }
    default: {
      // Qt marks one property of an editor class as its user property, the one that holds the
      // edited value; "text" stands in where a class names none.
      const QByteArray property = editor->metaObject()->userProperty().name();
      return model->setData(index, editor->property(property.isEmpty() ? "text" : property.constData()), Qt::EditRole);
    }
  }
}

bool TCellEditorDelegate::eventFilter(QObject* object, QEvent* event) {
  auto* editor = qobject_cast<QWidget*>(object);
  const auto cell = editor ? editor->property(kEditedCell).value<QPersistentModelIndex>() : QPersistentModelIndex();
  // Objects that createEditor did not tag, and editors whose cell is gone, get the standard
  // behaviour.
  if (!cell.isValid()) return QStyledItemDelegate::eventFilter(object, event);
  // The report of a refusal takes the focus: the editor stays open under it with the typed value.
  if (event->type() == QEvent::FocusOut && editor->property(kRefused).toBool()) return true;
  if (event->type() != QEvent::KeyPress) return QStyledItemDelegate::eventFilter(object, event);
  QAbstractItemDelegate::EndEditHint hint;
  switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: hint = QAbstractItemDelegate::SubmitModelCache; break;
    case Qt::Key_Tab: hint = QAbstractItemDelegate::EditNextItem; break;
    case Qt::Key_Backtab: hint = QAbstractItemDelegate::EditPreviousItem; break;
    // Other keys, Esc among them, keep the standard handling.
    default: return QStyledItemDelegate::eventFilter(object, event);
  }
  // Writing can make the view refresh its editors before setData returns. The flag makes
  // setEditorData skip this one for that time, so the typed value is not overwritten halfway.
  editor->setProperty(kWriting, true);
  const bool written = WriteValue(editor, const_cast<QAbstractItemModel*>(cell.model()), cell);
  editor->setProperty(kWriting, false);
  // After a refusal the editor stays open and protected from reloading until a later write
  // succeeds and clears the mark.
  editor->setProperty(kRefused, !written);
  // Only the close is signalled, without commitData, since the value is already in the cell and
  // would be written a second time.
  if (written) Q_EMIT closeEditor(editor, hint);
  return true;
}

std::string EditDropDownValue(const std::string& item) {
  // Only a dash with a space on both sides separates, and the first one counts: "A-1 - Red -
  // large" gives "A-1". An item without one is taken whole.
  const size_t dash = item.find(" - ");
  return dash == std::string::npos ? item : item.substr(0, dash);
}

// Any matchMode other than 2 compares beginnings. An empty search text then matches the first
// item, while as a mask it matches only an empty item.
int FindEditDropDownItem(const TEditDropDown& list) {
  const QString search = QString::fromStdString(list.searchText);
  // '?' stands for one character and '*' for any run, '/' included.
  QString pattern;
  for (const QChar c : search)
    pattern += c == '?' ? QString(".") : c == '*' ? QString(".*") : QRegularExpression::escape(QString(c));
  const QRegularExpression mask(QRegularExpression::anchoredPattern(pattern), QRegularExpression::CaseInsensitiveOption);
  for (size_t i = 0; i < list.items.size(); ++i) {
    const QString item = QString::fromStdString(list.items[i]);
    const bool matches = list.matchMode == 2 ? mask.match(item).hasMatch() : item.startsWith(search, Qt::CaseInsensitive);
    if (matches) return static_cast<int>(i);
  }
  return -1;
}

bool EditTextInDialog(TCoolGrid& grid, TCoolGridColumn& column) {
  TStaticSet* set = grid.GetActiveDataSet();
  TField* field = set ? set->FindField(column.FieldName()) : nullptr;
  if (!field) return false;
  QDialog dialog(grid.Widget());
  dialog.setWindowTitle("Редактирование: " + QString::fromStdString(column.description.caption));
  auto* text = new QPlainTextEdit(&dialog);
  text->setPlainText(QString::fromStdString(field->Text()));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(text);
  layout->addWidget(buttons);
  dialog.resize(480, 320);
  // The dialog and its children live until the function returns, so the text can still be read
  // after exec has closed it.
  if (dialog.exec() != QDialog::Accepted) return false;
  // Editing starts only after OK, so cancelling leaves the record untouched. A set in another
  // state than Browse is not switched, and the new text joins whatever change is under way.
  if (set->State() == DataSetState::Browse) set->Edit();
  field->SetText(text->toPlainText().toStdString());
  return true;
}

}  // namespace mv
