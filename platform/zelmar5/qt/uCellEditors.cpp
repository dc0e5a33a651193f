#include "platform/zelmar5/qt/uCellEditors.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/com/uDateTime.h"
#include "platform/zelmar5/qt/uCoolGrid.h"

namespace mv {

namespace {

constexpr const char* kEditorKind = "mvEditorKind";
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
    setFocusProxy(line);
    QObject::connect(button, &QToolButton::clicked, this, [&grid, &column] { grid.EditButtonClick(column); });
  }
  QLineEdit* line;
};

int KindOf(const TGridColumn& description, const TField* field) {
  if (HasOrdinal(description.editStyle, 1) || HasOrdinal(description.editStyle, 4)) return kPick;
  if (HasOrdinal(description.editStyle, 2) || description.memo) return kEllipsis;
  if (HasOrdinal(description.editStyle, 7) || (field && (field->DataType() == FieldType::Date))) return kCalendar;
  if (field && (field->DataType() == FieldType::Integer)) return kUpDown;
  return kLine;
}

}  // namespace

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
      auto* combo = new QComboBox(parent);
      for (const TPickItem& item : column->description.pickList) combo->addItem(QString::fromStdString(item.text));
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
      auto* spin = new QSpinBox(parent);
      spin->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
      editor = spin;
      break;
    }
    default: editor = QStyledItemDelegate::createEditor(parent, option, index);
  }
  if (editor) editor->setProperty(kEditorKind, kind);
  return editor;
}

void TCellEditorDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  const QString text = index.data(Qt::EditRole).toString();
  switch (editor->property(kEditorKind).toInt()) {
    case kPick: {
      auto* combo = static_cast<QComboBox*>(editor);
      const QString shown = index.data(Qt::DisplayRole).toString();
      const int found = combo->findText(shown);
      if (found >= 0) combo->setCurrentIndex(found);
      else combo->setEditText(text);
      return;
    }
    case kEllipsis: static_cast<TEllipsisEditor*>(editor)->line->setText(text); return;
    case kCalendar: {
      TStaticSet* set = grid_.GetActiveDataSet();
      TCoolGridColumn* column = grid_.ColumnAtSection(index.column());
      TField* field = set && column ? set->FindField(column->FieldName()) : nullptr;
      auto* date = static_cast<QDateEdit*>(editor);
      date->setDate(field && !field->IsNull() ? kDayZero.addDays(static_cast<qint64>(field->AsDateTime()))
                                              : QDate::currentDate());
      return;
    }
    case kUpDown: static_cast<QSpinBox*>(editor)->setValue(text.toInt()); return;
    default: QStyledItemDelegate::setEditorData(editor, index);
  }
}

void TCellEditorDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
  switch (editor->property(kEditorKind).toInt()) {
    case kPick: model->setData(index, static_cast<QComboBox*>(editor)->currentText(), Qt::EditRole); return;
    case kEllipsis:
      model->setData(index, static_cast<TEllipsisEditor*>(editor)->line->text(), Qt::EditRole);
      return;
    case kCalendar:
      model->setData(index, static_cast<QDateEdit*>(editor)->date().toString("dd.MM.yyyy"), Qt::EditRole);
      return;
    case kUpDown: model->setData(index, QString::number(static_cast<QSpinBox*>(editor)->value()), Qt::EditRole); return;
    default: QStyledItemDelegate::setModelData(editor, model, index);
  }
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
  if (dialog.exec() != QDialog::Accepted) return false;
  if (set->State() == DataSetState::Browse) set->Edit();
  field->SetText(text->toPlainText().toStdString());
  return true;
}

}  // namespace mv
