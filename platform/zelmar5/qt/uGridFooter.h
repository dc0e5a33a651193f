#pragma once
// The footer of a grid: one line under the rows with each column's total (or the caption set
// for it), drawn under the column's title.

#include <QWidget>
#include <string>

#include "engine/fields/uGridColumnItf.h"

namespace mv {

class TCoolGrid;

class TGridFooter : public QWidget {
 public:
  explicit TGridFooter(TCoolGrid& grid);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TCoolGrid& grid_;
};

// The total of a field over the set's visible records, as text: average, count, maximum,
// minimum or sum (ColumnTotalKind); "" for None. Null values are left out (count counts them not).
std::string ColumnTotalText(TStaticSet& set, TField& field, ColumnTotalKind kind);

}  // namespace mv
