/*
 * Paints the band below a grid's rows and computes column totals as text. Painting follows the
 * grid's horizontal header: each shown section gets its column's fixed rows from the top down,
 * then one footer line if that option is on. The size hint and the painting both count lines
 * through FixedRowCount, so the height asked for matches what is drawn. The footer text comes
 * ready from the grid, while ColumnTotalText works apart from the widget, from a set and a field
 * alone.
 */
#include "platform/zelmar5/qt/uGridFooter.h"

#include <QHeaderView>
#include <QPainter>
#include <QTableView>
#include <algorithm>

#include "platform/zelmar5/qt/uCoolGrid.h"
#include "platform/zelmar5/uNumberFormat.h"

namespace mv {

TGridFooter::TGridFooter(TCoolGrid& grid) : grid_(grid) {
  setAutoFillBackground(true);
  // The band keeps its height when the grid is short: the rows above it scroll instead.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize TGridFooter::sizeHint() const {
  // With two fixed rows and the footer on this gives 3 lines; with neither option on the band
  // still asks for one line, not zero height.
  const int lines = FixedRowCount() + (grid_.Option(GridOption::Footer) ? 1 : 0);
  return {100, std::max(1, lines) * LineHeight()};
}

int TGridFooter::FixedRowCount() const {
  if (!grid_.Option(GridOption::TotalsRows)) return 0;
  size_t rows = 0;
  // The loop ends at the first section without a column.
  for (int section = 0; TCoolGridColumn* column = grid_.ColumnAtSection(section); ++section)
    rows = std::max(rows, column->fixedRows.size());
  return static_cast<int>(rows);
}

void TGridFooter::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Button));
  QHeaderView* header = grid_.View()->horizontalHeader();
  // Section positions count from the header's own left edge, which lies right of the row header
  // and the frame.
  const int offset = grid_.View()->verticalHeader()->width() + grid_.View()->frameWidth();
  const int fixedRows = FixedRowCount();
  const int line = LineHeight();
  const QFont plain = painter.font();
  for (int section = 0; section < header->count(); ++section) {
    TCoolGridColumn* column = grid_.ColumnAtSection(section);
    if (!column || header->isSectionHidden(section)) continue;
    const int left = offset + header->sectionViewportPosition(section);
    // A column with fewer fixed rows than the tallest one leaves its lower cells as plain
    // background.
    for (int row = 0; row < fixedRows && row < static_cast<int>(column->fixedRows.size()); ++row) {
      const TFixedRow& fixed = column->fixedRows[row];
      const QRect cell(left, row * line, header->sectionSize(section), line);
      // A colour of -1 means none was set: the band's background or the palette's text colour
      // stays.
      if (fixed.color != -1) painter.fillRect(cell, ColorOfWindowsValue(fixed.color));
      painter.setPen(fixed.fontColor != -1 ? ColorOfWindowsValue(fixed.fontColor) : palette().color(QPalette::ButtonText));
      QFont font = plain;
      font.setBold(fixed.bold);
      painter.setFont(font);
      const Qt::Alignment align = fixed.alignment == ColumnAlignment::Left     ? Qt::AlignLeft
                                  : fixed.alignment == ColumnAlignment::Center ? Qt::AlignHCenter
                                                                               : Qt::AlignRight;
      painter.drawText(cell.adjusted(4, 0, -4, 0), align | Qt::AlignVCenter, QString::fromStdString(fixed.text));
      painter.setPen(palette().color(QPalette::Mid));
      painter.drawRect(cell.adjusted(0, 0, -1, -1));
    }
    // The fixed rows may have left a bold font and another pen behind.
    painter.setFont(plain);
    painter.setPen(palette().color(QPalette::ButtonText));
    if (!grid_.Option(GridOption::Footer)) continue;
    const QRect cell(left, fixedRows * line, header->sectionSize(section), line);
    painter.drawRect(cell.adjusted(0, 0, -1, -1));
    painter.drawText(cell.adjusted(4, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter,
                     QString::fromStdString(grid_.FooterText(*column)));
  }
}

// Reads the field of each visible record between InitTempBuffer and DoneTempBuffer, so every pass
// must reach DoneTempBuffer, even for a null. Values 5, null and 3 give count 2, sum 8, average 4,
// minimum 3 and maximum 5.
std::string ColumnTotalText(TStaticSet& set, TField& field, ColumnTotalKind kind) {
  if (kind == ColumnTotalKind::None) return {};
  double sum = 0, minimum = 0, maximum = 0;
  int64_t count = 0;
  for (RecBuf record : set.ViewRecords()) {
    set.InitTempBuffer(record);
    const bool null = field.IsNull();
    // A field that is not numeric adds 0 but is still counted, so Count works for text fields too.
    const double value = null || !field.IsNumeric() ? 0 : field.AsFloat();
    set.DoneTempBuffer();
    if (null) continue;
    // The first value replaces the starting 0, which would otherwise win as the minimum of
    // positive values.
    minimum = count ? std::min(minimum, value) : value;
    maximum = count ? std::max(maximum, value) : value;
    sum += value;
    ++count;
  }
  // A field with a display format shows its totals as it shows its values.
  auto text = [&](double value) {
    return field.DisplayFormat().empty() ? TotalNumberText(value) : FormatNumber(value, field.DisplayFormat());
  };
  switch (kind) {
    case ColumnTotalKind::Count: return std::to_string(count);
    // With no values the average is 0 rather than a division by zero.
    case ColumnTotalKind::Avg: return text(count ? sum / count : 0);
    case ColumnTotalKind::Max: return text(maximum);
    case ColumnTotalKind::Min: return text(minimum);
    default: return text(sum);
  }
}

std::string TotalNumberText(double value) { return FormatNumber(value, ",0.00"); }

}  // namespace mv
