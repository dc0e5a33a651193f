/*
 * Writes one value, or shares of a total, into a grid's selection, one posted edit per record. The
 * splitting methods count the selection first, write rounded shares while summing what the field
 * returns after each post, then pass that sum to SettleResidue, which corrects records until the
 * sum meets the total or its passes run out.
 */
#include "ui/layer/grouping/uRecordValueRedistributor.h"

#include <cmath>
#include <cstdlib>

#include "engine/fields/uCommonUtils.h"

namespace mv {

namespace {

// Shares a residue out in at most this many passes: one suffices unless the field cannot hold
// cents (an integer field), which must not loop for ever.
constexpr int kMaxResiduePasses = 4;

TField& ColumnField(TCoolGrid& grid, const TCoolGridColumn& column) {
  return grid.GetActiveDataSet()->FieldByName(column.FieldName());
}

void Write(TStaticSet& set, TField& field, const Variant& value) {
  set.Edit();
  field.SetValue(value);
  set.Post();
}

int CountRecords(TCoolGrid& grid) {
  int count = 0;
  grid.ForSelection(true, [&](TStaticSet&) { ++count; });
  return count;
}

// Spreads newTotal − running over the records, cents first to the first records.
void SettleResidue(TCoolGrid& grid, TField& field, double newTotal, double running, int count) {
  for (int pass = 0; pass < kMaxResiduePasses && count > 0 && !IsZeroMoney(newTotal - running); ++pass) {
    // Rounding matters here: a float difference of 0.0099999 must become 1 cent, where a plain
    // cast would give 0.
    const auto cents = static_cast<int64_t>(std::llround((newTotal - running) * 100));
    // Division truncates toward zero and the remainder goes out one cent each: -5 cents over 3
    // records gives steps of -2, -2 and -1.
    const int64_t share = cents / count;
    const int64_t odd = std::llabs(cents % count);
    const int64_t sign = cents < 0 ? -1 : 1;
    int64_t index = 0;
    grid.ForSelection(true, [&](TStaticSet& set) {
      const int64_t step = share + (index++ < odd ? sign : 0);
      if (step == 0) return;
      const double before = field.AsFloat();
      Write(set, field, Variant(RoundMoney(before + static_cast<double>(step) / 100)));
      // Adds the change the field really took, which can differ from the step, so the next pass
      // sees the true remainder.
      running += field.AsFloat() - before;
    });
  }
}

}  // namespace

void TRecordValueRedistributor::SetValue(TCoolGrid& grid, const TCoolGridColumn& column, const Variant& value) {
  TField& field = ColumnField(grid, column);
  grid.ForSelection(true, [&](TStaticSet& set) { Write(set, field, value); });
}

void TRecordValueRedistributor::ClearSelection(TCoolGrid& grid, const TCoolGridColumn& column) {
  SetValue(grid, column, Variant::Null());
}

void TRecordValueRedistributor::SplitEqually(TCoolGrid& grid, const TCoolGridColumn& column, double newTotal) {
  TField& field = ColumnField(grid, column);
  const int count = CountRecords(grid);
  if (count == 0) return;
  double running = 0;
  grid.ForSelection(true, [&](TStaticSet& set) {
    // 100 over 3 records writes 33.33 each; the sum is 99.99, and the first record then becomes
    // 33.34.
    Write(set, field, Variant(RoundMoney(newTotal / count)));
    running += field.AsFloat();
  });
  SettleResidue(grid, field, newTotal, running, count);
}

void TRecordValueRedistributor::Redistribute(TCoolGrid& grid, const TCoolGridColumn& column, TField& weight,
                                             double oldTotal, double newTotal) {
  TField& field = ColumnField(grid, column);
  const int count = CountRecords(grid);
  if (count == 0) return;
  // An old total that rounds to zero cannot serve as divisor, so equal shares are used.
  const bool byWeight = RoundMoney(oldTotal) != 0;
  double running = 0;
  grid.ForSelection(true, [&](TStaticSet& set) {
    // The weight is read before the write, so it may be the edited field itself. Old total 200,
    // new total 300 and weight 50 give 75.
    const double value = byWeight ? newTotal * (weight.AsFloat() / oldTotal) : newTotal / count;
    Write(set, field, Variant(RoundMoney(value)));
    running += field.AsFloat();
  });
  SettleResidue(grid, field, newTotal, running, count);
}

}  // namespace mv
