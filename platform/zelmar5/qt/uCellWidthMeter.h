#pragma once
// The width a view's cells need, as its delegate would answer it, measured cheaply for the common
// cell: one line of text in the view's font, without a check box or an icon. Such a cell needs its
// text's advance and the margins the delegate puts about a text, which are taken once per meter
// from the delegate's answer for the first such cell; every other cell is asked of the delegate.
// (Grids fit their columns to a hundred rows at each reading of their set: a style option built
// and laid out per cell was most of what a reading cost.)
//
// A plain cell's width may exceed the delegate's by a pixel (its advance is not rounded alone),
// never fall short of it. GUI thread only; a meter lives while one column is measured.

#include <QAbstractItemDelegate>
#include <QFontMetricsF>
#include <QModelIndex>
#include <QStyleOptionViewItem>
#include <optional>

namespace mv {

class TCellWidthMeter {
 public:
  // `option`: the view's item option, whose font plain cells are drawn in.
  TCellWidthMeter(const QAbstractItemDelegate& delegate, const QStyleOptionViewItem& option);

  // The width the cell at `index` needs.
  int Width(const QModelIndex& index);

 private:
  int DelegateWidth(const QModelIndex& index) const;

  const QAbstractItemDelegate& delegate_;
  const QStyleOptionViewItem& option_;
  QFontMetricsF metrics_;
  std::optional<qreal> textMargins_;  // the delegate's width of a plain cell less its text's advance
};

}  // namespace mv
