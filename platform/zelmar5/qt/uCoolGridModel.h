#pragma once
// The table model of TCoolGrid: rows are the set's visible records (plus the new record while
// one is being inserted, shown last), columns the grid's visible columns. Cells are read at
// paint time with the set's fields pointed at the row's record; nothing is copied.

#include <QAbstractTableModel>
#include <optional>
#include <vector>

#include "platform/zelmar5/qt/uCoolGrid.h"
#include "platform/zelmar5/uSetScopes.h"

namespace mv {

class TCoolGridModel : public QAbstractTableModel {
 public:
  explicit TCoolGridModel(TCoolGrid& grid) : grid_(grid) {}

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  // Every role a view asks of a cell at once (a delegate drawing or measuring it): the column and
  // the rows are looked up once for all of them.
  void multiData(const QModelIndex& index, QModelRoleDataSpan roleDataSpan) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // Everything may have changed (rows, columns, fields).
  void Reset();
  // The cells of one row changed.
  void RowChanged(int row);
  TCoolGridColumn* ColumnAt(int section) const;
  int SectionOf(const TCoolGridColumn* column) const;
  TField* FieldAt(int section) const;
  // The row of the set's current record; -1 when there is none.
  int CurrentRow() const;
  // The record a row shows (the edit buffer for the row being edited or inserted).
  RecBuf RecordAt(int row) const;

  // Whether `x` (from the cell's left edge) falls on the node sign of a node column's cell.
  bool OnNodeSign(const QModelIndex& index, int x) const;

  // Marks: records by buffer, in marking order.
  std::vector<RecBuf> marks;
  bool Marked(RecBuf record) const;

 private:
  void Resolve() const;
  static int RowsOf(const TStaticSet* set);
  static int CurrentRowOf(const TStaticSet* set);
  static RecBuf RecordOf(TStaticSet& set, int row);
  // Runs `read` with the set's fields reading the row's record.
  template <class Read>
  auto ReadRow(int row, Read read) const;
  // The colours the grid's row-drawing handler gives the row and its text; -1 none.
  struct TRowColors {
    int32_t background = -1;
    int32_t font = -1;
  };
  // A cell being read for a view, its set's fields on the row's record; the colours its handlers
  // give are asked once, by the first role that shows them.
  struct TCellRead {
    int row;
    TCoolGridColumn& column;
    TField* field;
    TStaticSet& set;
    std::optional<TCellColors> colors;
    std::optional<TRowColors> rowColors;
  };
  QVariant CellData(TCellRead& cell, int role) const;
  const TCellColors& CellColorsOf(TCellRead& cell) const;
  const TRowColors& RowColorsOf(TCellRead& cell) const;
  QVariant IndicatorData(int row, int role) const;
  // The indentation and node sign of a node column's cell; "" elsewhere and in plane view.
  QString NodePrefix(TCoolGridColumn& column, TStaticSet& set) const;
  TRowColors RowColors(int row) const;
  // Writes the cell at `row` and view section `section`; a check box the grid's owner refuses
  // (OnCellEditRefusal) stays as it is, the refusal reported.
  bool WriteCell(int row, int section, TCoolGridColumn& column, TField& field, const QVariant& value, int role);

  TCoolGrid& grid_;
  mutable bool resolved_ = false;
  mutable std::vector<TCoolGridColumn*> visible_;
  mutable std::vector<TField*> fields_;
};

}  // namespace mv
