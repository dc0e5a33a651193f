/*
 * Reads five of a cell's roles in one call and either adds the remembered margins to the text's
 * advance or, for a cell that is not plain, asks the delegate.
 */
#include "platform/zelmar5/qt/uCellWidthMeter.h"

#include <QAbstractItemModel>
#include <QtMath>
#include <array>

namespace mv {

TCellWidthMeter::TCellWidthMeter(const QAbstractItemDelegate& delegate, const QStyleOptionViewItem& option)
    : delegate_(delegate), option_(option), metrics_(option.font) {}

int TCellWidthMeter::Width(const QModelIndex& index) {
  // The roles that change what a delegate lays out besides the text; a size the model gives
  // itself is the delegate's answer.
  std::array<QModelRoleData, 5> roles{QModelRoleData(Qt::DisplayRole), QModelRoleData(Qt::FontRole),
                                      QModelRoleData(Qt::CheckStateRole), QModelRoleData(Qt::DecorationRole),
                                      QModelRoleData(Qt::SizeHintRole)};
  index.model()->multiData(index, roles);
  const QVariant& display = roles[0].data();
  const bool plain = display.typeId() == QMetaType::QString && !display.isNull() && !roles[1].data().isValid() &&
                     !roles[2].data().isValid() && !roles[3].data().isValid() && !roles[4].data().isValid();
  if (!plain) return DelegateWidth(index);
  const QString text = display.toString();
  if (text.contains(u'\n') || text.contains(QChar::LineSeparator)) return DelegateWidth(index);
  const qreal advance = metrics_.horizontalAdvance(text);
  // The first plain cell pays for one delegate call: an answer of 57 for an advance of 50.4 leaves
  // margins of 6.6, so a later advance of 30.2 gives 36.8, rounded up to 37.
  if (!textMargins_) textMargins_ = DelegateWidth(index) - advance;
  return qCeil(advance + *textMargins_);
}

int TCellWidthMeter::DelegateWidth(const QModelIndex& index) const { return delegate_.sizeHint(option_, index).width(); }

}  // namespace mv
