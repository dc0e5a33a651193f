/*
 * Builds a small in-memory set from lines and puts a grid on it, ready to be grouped. The
 * constructor defines the fields, loads and commits the lines, then adds the columns and connects
 * the grid. Grouping itself is left to the test: the members that read group rows need the fields
 * a grouping manager adds, so they may be called only once one has been created on the grid. Tree
 * reads the records beneath the view, while Cell and SectionOf go through the Qt model and see
 * what the user sees.
 */
#pragma once
// A grid over a set of lines (key, sub-key, amount, quantity, mark) for the grouping tests.

#include <QAbstractItemModel>
#include <string>
#include <tuple>
#include <vector>

#include "platform/tarvel5/uCoolTree.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "ui/layer/grouping/uGroupTree.h"

namespace mv::testing {

// The key is a Variant so that a line can also carry a null key or one of another type.
struct TLine {
  Variant key;
  const char* sub;
  double amount;
  int quantity;
};

class TGroupingGrid {
 public:
  explicit TGroupingGrid(const std::vector<TLine>& lines) {
    set.AddField("Ключ", FieldType::String, 10);
    set.AddField("Подключ", FieldType::String, 10);
    set.AddField("Сумма", FieldType::Float);
    set.AddField("Кол", FieldType::Integer);
    set.AddField("Отметка", FieldType::Integer);
    set.Open();
    for (const TLine& line : lines) {
      set.Append();
      set.FieldByName("Ключ").SetValue(line.key);
      set.FieldByName("Подключ").SetAsString(line.sub);
      set.FieldByName("Сумма").SetAsFloat(line.amount);
      set.FieldByName("Кол").SetAsInteger(line.quantity);
      set.FieldByName("Отметка").SetAsInteger(0);
      set.Post();
    }
    // Makes the loaded lines the saved state, so a test's change log starts out empty.
    set.CommitUpdates();
    AddColumn("Ключ", "Ключ", ColumnTotalKind::None);
    AddColumn("Подключ", "Подключ", ColumnTotalKind::None);
    AddColumn("Сумма", "Сумма", ColumnTotalKind::Sum);
    // The caption differs from the field name in this column alone; SectionOf has to be given the
    // caption.
    AddColumn("Кол", "Количество", ColumnTotalKind::Avg);
    IncludeOrdinal(AddColumn("Отметка", "Отметка", ColumnTotalKind::Sum).editStyle, 0);
    source.SetDataSet(&set);
    grid.SetDataSource(&source);
    grid.SetName("Грид");
    grid.Widget()->resize(600, 400);
  }

  TGridColumn& AddColumn(const std::string& field, const std::string& caption, ColumnTotalKind kind) {
    TGridColumn& column = grid.ColumnsInterface()->Add();
    column.fieldName = field;
    column.caption = caption;
    column.name = field;
    column.totalKind = kind;
    grid.GetActiveColumns().Changed();
    return column;
  }

  // Valid only after grouping has added the node field to the set.
  TSector Node() { return set.FieldByName(kGroupNodeField).Sector(); }
  bool Fictive(RecBuf record) { return Get_Data(Node(), record, TInfoType::Fictive) != 0; }

  // Every record in tree order: "[heading|counter]" for a group row, "key/sub" for a data record.
  std::vector<std::string> Tree() {
    std::vector<std::string> rows;
    const TSector key = set.FieldByName("Ключ").Sector();
    const TSector sub = set.FieldByName("Подключ").Sector();
    // Uses buffers in tree order, so the records of collapsed groups are listed and the cursor
    // stays where it is.
    for (RecBuf record : TGroupHelper::TreeOrder(set)) {
      if (Fictive(record))
        rows.push_back("[" + set.FieldByName(kGroupNoteField).Sector().AsString(record) + "|" +
                       set.FieldByName(kGroupCounterField).Sector().AsString(record) + "]");
      else
        rows.push_back(key.AsString(record) + "/" + sub.AsString(record));
    }
    return rows;
  }
  // The grid's shown text of a cell.
  std::string Cell(int row, int section) {
    QAbstractItemModel& model = *grid.View()->model();
    return model.data(model.index(row, section)).toString().toStdString();
  }
  // Compares with the header text, despite the parameter's name. Returns -1 if no header matches,
  // which gives an invalid model index.
  int SectionOf(const std::string& field) {
    QAbstractItemModel& model = *grid.View()->model();
    for (int section = 0; section < model.columnCount(); ++section)
      if (model.headerData(section, Qt::Horizontal).toString().toStdString() == field) return section;
    return -1;
  }
  // Goes to the visible group row whose heading is `heading`.
  bool GotoGroupRow(const std::string& heading) {
    return set.Locate(kGroupNoteField, Variant(heading));
  }

  // The source and the grid refer to the set, so it is declared first and destroyed last.
  TStaticSet set;
  TDataSource source;
  TCoolGrid grid;
};

}  // namespace mv::testing
