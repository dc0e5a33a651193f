#pragma once
// TCalcSumms: column sums over one dataset, record by record or over chosen rows (a grid's
// selection), written as one record of totals into another dataset.
//
//   TCalcSumms sums(data); sums.AddField("Сумма"); sums.InitTotals();
//   for each record: sums.AddCurrentRecord();  sums.WriteTotals(result); sums.ReleaseTotals();
//
// Values are read as floats (null as 0) straight from the record buffers, without moving the
// dataset's cursor. Threads: one. Errors: none of its own; the dataset's propagate.

#include <optional>
#include <string>
#include <vector>

#include "platform/belmaro/uParamValues.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

class TCalcSumms {
 public:
  explicit TCalcSumms(TStaticSet* data) : data_(data) {}

  // Lists a column of the dataset: only before InitTotals, only a field the dataset has, once.
  void AddField(const std::string& name);
  const std::vector<std::string>& Columns() const { return names_; }
  // Every listed column's total becomes 0 (nothing when no column is listed).
  void InitTotals();
  bool HasTotals() const { return totals_.has_value(); }
  void AddCurrentRecord();
  void AddSelectedRow(RecBuf row);
  // The totals of the chosen rows as a parameter collection (one float per column name); nil
  // when nothing is chosen. The totals are released afterwards.
  ComPtr<IParamValues> SumSelection(const std::vector<RecBuf>& selectedRows);
  // The total of a listed column; 0 for a column that is not listed.
  double Total(const std::string& name) const;
  // The dataset is reopened with one record: each of its fields that has a listed column of the
  // same name gets that total; its other fields stay null.
  void WriteTotals(TStaticSet& target) const;
  void ReleaseTotals() { totals_.reset(); }

 private:
  TStaticSet* data_;
  std::vector<std::string> names_;
  std::vector<TSector> sectors_;
  std::optional<std::vector<double>> totals_;
};

}  // namespace mv
