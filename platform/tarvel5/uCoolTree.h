#pragma once
// The node word of a grouped grid's records: the integer a grouped set keeps in its field
// "_AutoGroupData" for every record, packing the record's tree-node information. Group rows
// (the headings and summaries a grouped grid adds above each group) are fictive records of the
// same set; everything that sums or saves a grouped set's records skips them by this word.
//
// Of the word this unit pins the fictive flag, bit 17: free in the words a grouping writes whole
// for data records (levels × 2^20 + 0x40003 when built, + 0x50003 when posted).

#include <cstdint>

#include "platform/com/uVariant.h"

namespace mv {

inline constexpr int64_t kNodeFictive = int64_t{1} << 17;

// Whether the node word marks a fictive (group) row; false for null or a non-number.
bool FictiveNode(const Variant& nodeWord);

}  // namespace mv
