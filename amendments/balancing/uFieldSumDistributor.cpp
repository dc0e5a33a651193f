#include "amendments/balancing/uFieldSumDistributor.h"

#include <algorithm>
#include <cmath>

#include "engine/fields/uCommonUtils.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

namespace {

constexpr double kCent = 0.01;

double Amount(const TField& field) { return field.IsNull() ? 0.0 : field.AsFloat(); }

// Adds `share` to the current row's field, kept to the cent.
void AddShare(TStaticSet& data, TField& field, double share) {
  data.Edit();
  field.SetAsFloat(RoundMoney(Amount(field) + share));
  data.Post();
}

// One pass of cents from the first row on, until `distributed` reaches `amount`.
void CorrectEqualRemainder(TStaticSet& data, TField& field, double amount, double& distributed) {
  const double step = amount > distributed ? kCent : -kCent;
  for (data.First(); !data.Eof() && !IsZeroMoney(distributed - amount); data.Next()) {
    AddShare(data, field, step);
    distributed = RoundMoney(distributed + step);
  }
}

// One pass of the remainder spread by the weights (a cent to a row whose share rounds to nothing).
void CorrectWeightedPass(TStaticSet& data, TField& field, const TField& weight, double amount, double& distributed) {
  const double remainder = amount - distributed;
  const double step = amount > distributed ? kCent : -kCent;
  for (data.First(); !data.Eof() && !IsZeroMoney(distributed - amount); data.Next()) {
    const double w = Amount(weight);
    if (IsZeroMoney(w)) continue;
    double share = RoundMoney(remainder * w);
    if (IsZeroMoney(share)) share = step;
    AddShare(data, field, share);
    distributed = RoundMoney(distributed + share);
  }
}

// The row of the greatest weight made current.
void GoToHeaviest(TStaticSet& data, const TField& weight) {
  TBookmark heaviest;
  double most = 0;
  for (data.First(); !data.Eof(); data.Next())
    if (heaviest.Empty() || Amount(weight) > most) {
      most = Amount(weight);
      heaviest = data.GetBookmark();
    }
  data.GotoBookmark(heaviest);
}

}  // namespace

void TFieldSumDistributor::DistributeEqually(TStaticSet& data, const std::string& fieldName, double amount) {
  TField& field = data.FieldByName(fieldName);
  const int rows = data.RecordCount();
  if (rows == 0) return;
  amount = RoundMoney(amount);
  double distributed = 0;
  const double share = RoundMoney(amount / rows);
  for (data.First(); !data.Eof(); data.Next()) {
    AddShare(data, field, share);
    distributed = RoundMoney(distributed + share);
  }
  // Rounding leaves at most half a cent per row, so one pass of cents always suffices.
  if (!IsZeroMoney(distributed - amount)) CorrectEqualRemainder(data, field, amount, distributed);
}

bool TFieldSumDistributor::DistributeByWeight(TStaticSet& data, const std::string& fieldName, double amount,
                                              const std::string& weightName) {
  TField& field = data.FieldByName(fieldName);
  const TField& weight = data.FieldByName(weightName);
  amount = RoundMoney(amount);
  bool anyWeight = false;
  double distributed = 0;
  for (data.First(); !data.Eof(); data.Next()) {
    const double share = RoundMoney(amount * Amount(weight));
    anyWeight = anyWeight || Amount(weight) != 0;
    AddShare(data, field, share);
    distributed = RoundMoney(distributed + share);
  }
  if (!anyWeight) return false;
  // Each pass brings the remainder down; bounded by the cents of the remainder, whatever weights
  // too small to carry a cent would otherwise leave; a pass that moves nothing ends them.
  const double passes = std::min(std::fabs(amount - distributed) / kCent + 1, 1e6);
  for (double pass = 0; pass < passes && !IsZeroMoney(distributed - amount); ++pass) {
    const double before = distributed;
    CorrectWeightedPass(data, field, weight, amount, distributed);
    if (distributed == before) break;
  }
  if (!IsZeroMoney(distributed - amount)) {
    GoToHeaviest(data, weight);
    AddShare(data, field, amount - distributed);
  }
  return true;
}

}  // namespace mv
