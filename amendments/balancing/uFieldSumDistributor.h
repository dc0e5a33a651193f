#pragma once
// Spreading an amount of money over the rows of a dataset, in cents. Every operation adds to the
// present value of `field` (an empty value counts as 0), walks the rows in the set's current
// order, and makes the shares add up to the amount rounded to the cent, exactly: an amount with a
// fraction of a cent is rounded first.
//
//   DistributeEqually: each row gets the amount ÷ rows rounded to the cent; the cents this leaves
//     over or short are then given (or taken) one per row from the first row on.
//   DistributeByWeight: each row gets the amount × its weight rounded to the cent (a row of zero
//     weight gets nothing); what is left is corrected by the weights again, one pass per cent of
//     the remainder at most, and what even those passes leave goes to the heaviest row. Nothing
//     is distributed when every weight is zero. Answers whether anything was distributed.
//
// Threads: any. Errors: the fields' (a missing or non-numeric field).

#include <string>

namespace mv {

class TStaticSet;

class TFieldSumDistributor {
 public:
  static void DistributeEqually(TStaticSet& data, const std::string& field, double amount);
  static bool DistributeByWeight(TStaticSet& data, const std::string& field, double amount, const std::string& weight);
};

}  // namespace mv
