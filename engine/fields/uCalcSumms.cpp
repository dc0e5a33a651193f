/*
 * Sums chosen columns of a dataset into totals that exist between InitTotals and ReleaseTotals.
 * Column names, their sectors and the totals are parallel lists matched by index, so AddField
 * refuses new columns while totals exist.
 */
#include "engine/fields/uCalcSumms.h"

#include "platform/belmaro/uText.h"

namespace mv {

void TCalcSumms::AddField(const std::string& name) {
  if (totals_ || !data_ || !data_->FindField(name)) return;
  for (const auto& listed : names_)
    if (SameText(listed, name)) return;
  names_.push_back(name);
  sectors_.push_back(data_->SectorByName(name));
}

void TCalcSumms::InitTotals() {
  if (!data_ || names_.empty()) return;
  totals_.emplace(names_.size(), 0.0);
}

void TCalcSumms::AddSelectedRow(RecBuf row) {
  // Rows met before InitTotals are ignored, as is the absence of a current record.
  if (!totals_ || row == kNoBuffer) return;
  for (size_t i = 0; i < sectors_.size(); ++i)
    if (!sectors_[i].IsNull(row)) (*totals_)[i] += sectors_[i].AsFloat(row);
}

void TCalcSumms::AddCurrentRecord() {
  if (data_) AddSelectedRow(data_->ActiveBuffer());
}

ComPtr<IParamValues> TCalcSumms::SumSelection(const std::vector<RecBuf>& selectedRows) {
  if (selectedRows.empty()) return nullptr;
  // Restarts from zero, so sums already being gathered are lost, and the release below ends them.
  InitTotals();
  for (RecBuf row : selectedRows) AddSelectedRow(row);
  auto params = MakeCom<TParamValues>();
  for (const auto& name : names_) params->Set_AsFloat(name, Total(name));
  ReleaseTotals();
  return params;
}

double TCalcSumms::Total(const std::string& name) const {
  if (!totals_) return 0;
  for (size_t i = 0; i < names_.size(); ++i)
    if (SameText(names_[i], name)) return (*totals_)[i];
  return 0;
}

void TCalcSumms::WriteTotals(TStaticSet& target) const {
  target.Close();
  target.Open();
  target.Append();
  for (int i = 0; i < target.FieldCount(); ++i) {
    TField& field = target.Fields(i);
    // Without totals the loop is skipped and the record is posted with no sums.
    for (size_t column = 0; totals_ && column < names_.size(); ++column)
      if (SameText(names_[column], field.FieldName())) field.SetAsFloat((*totals_)[column]);
  }
  target.Post();
}

}  // namespace mv
