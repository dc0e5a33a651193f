#include "platform/zelmar5/qt/uGridFooter.h"

#include <QHeaderView>
#include <QLocale>
#include <QPainter>
#include <QTableView>
#include <algorithm>

#include "platform/zelmar5/qt/uCoolGrid.h"

namespace mv {

TGridFooter::TGridFooter(TCoolGrid& grid) : grid_(grid) { setAutoFillBackground(true); }

QSize TGridFooter::sizeHint() const { return {100, fontMetrics().height() + 8}; }

void TGridFooter::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Button));
  QHeaderView* header = grid_.View()->horizontalHeader();
  const int offset = grid_.View()->verticalHeader()->width() + grid_.View()->frameWidth();
  for (int section = 0; section < header->count(); ++section) {
    TCoolGridColumn* column = grid_.ColumnAtSection(section);
    if (!column || header->isSectionHidden(section)) continue;
    const QRect cell(offset + header->sectionViewportPosition(section), 0, header->sectionSize(section), height());
    painter.drawRect(cell.adjusted(0, 0, -1, -1));
    painter.drawText(cell.adjusted(4, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter,
                     QString::fromStdString(grid_.FooterText(*column)));
  }
}

std::string ColumnTotalText(TStaticSet& set, TField& field, ColumnTotalKind kind) {
  if (kind == ColumnTotalKind::None) return {};
  double sum = 0, minimum = 0, maximum = 0;
  int64_t count = 0;
  for (RecBuf record : set.ViewRecords()) {
    set.InitTempBuffer(record);
    const bool null = field.IsNull();
    const double value = null || !field.IsNumeric() ? 0 : field.AsFloat();
    set.DoneTempBuffer();
    if (null) continue;
    minimum = count ? std::min(minimum, value) : value;
    maximum = count ? std::max(maximum, value) : value;
    sum += value;
    ++count;
  }
  const QLocale locale(QLocale::Russian);
  switch (kind) {
    case ColumnTotalKind::Count: return std::to_string(count);
    case ColumnTotalKind::Avg: return locale.toString(count ? sum / count : 0, 'f', 2).toStdString();
    case ColumnTotalKind::Max: return locale.toString(maximum, 'f', 2).toStdString();
    case ColumnTotalKind::Min: return locale.toString(minimum, 'f', 2).toStdString();
    default: return locale.toString(sum, 'f', 2).toStdString();
  }
}

}  // namespace mv
