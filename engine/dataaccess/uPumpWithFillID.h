#pragma once
// Moves every row of a result that has no "ID" column into a layer dataset, numbering the rows
// 1, 2, 3 ... in result order into the target's "ID" field.

#include <string>

namespace mv {

class TStaticSet;

// `mapping` holds the "target=source" items of TStaticSet::GroupData, without a keys item: the
// row number is the key, so rows whose values are all equal still arrive one by one. The source
// is left as it was, also when the grouping raises.
void PumpWithFillID(TStaticSet& source, TStaticSet& target, const std::string& mapping);

}  // namespace mv
