#pragma once
// The band under a grid's rows, drawn under the columns' titles: the columns' fixed rows (totals
// rows, grid option 28), then the footer line with each column's total or the caption set for
// it (grid option 23).

#include <QWidget>
#include <string>

#include "platform/zelmar5/uGridColumnItf.h"

namespace mv {

class TCoolGrid;

class TGridFooter : public QWidget {
 public:
  explicit TGridFooter(TCoolGrid& grid);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int LineHeight() const { return fontMetrics().height() + 8; }
  // The number of fixed rows shown: the most any visible column has, while option 28 is set.
  int FixedRowCount() const;

  TCoolGrid& grid_;
};

// The total of a field over the set's visible records, as text: average, count, maximum,
// minimum or sum (ColumnTotalKind); "" for None. Null values are left out (count counts them not).
// A field with a display format shows its totals in it, any other as TotalNumberText.
std::string ColumnTotalText(TStaticSet& set, TField& field, ColumnTotalKind kind);
// A total as the grid shows it: two decimals and thousands in groups, as FormatNumber writes them.
std::string TotalNumberText(double value);

}  // namespace mv
