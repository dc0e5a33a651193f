#pragma once
// The node word of a grouped grid's records: the integer a grouped set keeps in its field
// "_AutoGroupData" for every record, packing the record's tree-node information. Group rows
// (the headings and summaries a grouped grid adds above each group) are fictive records of the
// same set; everything that sums or saves a grouped set's records skips them by this word.
//
// Layout of the word (the level sits highest, so sorting by the word sorts by level first):
//   bits 0-3   node state (NodeState: 1 collapsed, 2 expanded, 3 leaf)
//   bit 16     visible: the grouped set's record filter shows the record
//   bit 17     fictive: a group row
//   bit 18     grouping mark: the record belongs to a grouped set (group rows and data records)
//   bits 20-   level: a group row's level (0 the outermost), a data record's = number of levels
// A data record gets the whole word levels × 2^20 + 0x40003 when the groups are built (leaf,
// hidden, marked) and levels × 2^20 + 0x50003 when it is posted (the same, visible).

#include <cstdint>
#include <span>

#include "platform/com/uVariant.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

inline constexpr const char* kGroupNodeField = "_AutoGroupData";

// The information items of the word.
enum class TInfoType : int { NodeState = 0, Fictive = 1, Visible = 2, Level = 3, GroupingMark = 4 };

inline constexpr int64_t kNodeStateMask = 0xF;
inline constexpr int64_t kNodeVisible = int64_t{1} << 16;
inline constexpr int64_t kNodeFictive = int64_t{1} << 17;
inline constexpr int64_t kNodeGroupingMark = int64_t{1} << 18;
inline constexpr int kNodeLevelShift = 20;

inline constexpr int64_t BuiltDataNodeWord(int levels) { return (int64_t{levels} << kNodeLevelShift) + 0x40003; }
inline constexpr int64_t PostedDataNodeWord(int levels) { return (int64_t{levels} << kNodeLevelShift) + 0x50003; }

// One item of a word, and the word with one item replaced (flags take 0 or 1).
int64_t Get_Data(int64_t word, TInfoType item);
int64_t Set_Data(int64_t word, TInfoType item, int64_t value);
// The same on a record's value of the node field; a null word reads as 0.
int64_t Get_Data(const TSector& node, RecBuf record, TInfoType item);
void Set_Data(const TSector& node, RecBuf record, TInfoType item, int64_t value);

// Whether the node word marks a fictive (group) row; false for null or a non-number.
bool FictiveNode(const Variant& nodeWord);

// Whether the set carries node words (a field "_AutoGroupData").
bool HasAutoGroupData(const TStaticSet& set);
// Answers the set's record filter, to be put back by the caller; when the set carries node words
// it gets HideFictiveRecords instead, so totals and copies see its data records only.
TStaticSet::FilterRecordHandler HookGroupDataFilter(TStaticSet& set);
bool HideFictiveRecords(TStaticSet& set, RecBuf record);

// Sets the node state of the record at `position` of `treeOrder` (every record of the grouped
// set in tree order, hidden ones included) and shows or hides its descendants, the records after
// it of a deeper level: a descendant is visible when every ancestor between is expanded.
void SetNodeState(const TSector& node, std::span<const RecBuf> treeOrder, size_t position, int state);

}  // namespace mv
