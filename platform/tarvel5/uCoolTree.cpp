/*
 * Reads and writes the items packed into a record's node word, and uses them to filter out group
 * rows and to open or close tree branches. FieldOf says where an item lies, the word overloads of
 * Get_Data and Set_Data apply that, and the record overloads run them on the stored field.
 * SetNodeState builds on the latter and relies on the levels already being in the words.
 */
#include "platform/tarvel5/uCoolTree.h"

#include <vector>

namespace mv {

namespace {

struct ItemField {
  int shift;
  int64_t mask;  // of the item's value, before shifting
};

ItemField FieldOf(TInfoType item) {
  switch (item) {
    case TInfoType::NodeState: return {0, kNodeStateMask};
    case TInfoType::Visible: return {16, 1};
    case TInfoType::Fictive: return {17, 1};
    case TInfoType::GroupingMark: return {18, 1};
    case TInfoType::Level: break;
  }
  return {kNodeLevelShift, (int64_t{1} << 40) - 1};
}

constexpr int kNodeExpanded = 2;

}  // namespace

int64_t Get_Data(int64_t word, TInfoType item) {
  const ItemField f = FieldOf(item);
  return (word >> f.shift) & f.mask;
}

// Bits of the value beyond the item's mask are dropped, so neighbouring items stay intact.
// Clearing Visible in 0x250003 gives 0x240003.
int64_t Set_Data(int64_t word, TInfoType item, int64_t value) {
  const ItemField f = FieldOf(item);
  return (word & ~(f.mask << f.shift)) | ((value & f.mask) << f.shift);
}

int64_t Get_Data(const TSector& node, RecBuf record, TInfoType item) {
  return node.IsNull(record) ? 0 : Get_Data(node.AsInteger(record), item);
}

void Set_Data(const TSector& node, RecBuf record, TInfoType item, int64_t value) {
  const int64_t word = node.IsNull(record) ? 0 : node.AsInteger(record);
  node.SetInteger(record, Set_Data(word, item, value));
}

bool FictiveNode(const Variant& nodeWord) {
  int64_t word = 0;
  return !nodeWord.IsNullOrEmpty() && nodeWord.TryAsInt64(word) && (word & kNodeFictive) != 0;
}

bool HasAutoGroupData(const TStaticSet& set) { return set.FindField(kGroupNodeField) != nullptr; }

// The earlier handler is returned even when nothing was replaced, so the caller can put it back in
// either case.
TStaticSet::FilterRecordHandler HookGroupDataFilter(TStaticSet& set) {
  TStaticSet::FilterRecordHandler saved = set.OnFilterRecord();
  if (HasAutoGroupData(set)) set.SetOnFilterRecord(&HideFictiveRecords);
  return saved;
}

bool HideFictiveRecords(TStaticSet& set, RecBuf record) {
  return !FictiveNode(set.FieldByName(kGroupNodeField).Sector().AsVariant(record));
}

void SetNodeState(const TSector& node, std::span<const RecBuf> treeOrder, size_t position, int state) {
  if (position >= treeOrder.size()) return;
  const RecBuf root = treeOrder[position];
  Set_Data(node, root, TInfoType::NodeState, state);
  const int64_t rootLevel = Get_Data(node, root, TInfoType::Level);
  // Ancestors on the path to the current record, each with whether its children show.
  struct Open {
    int64_t level;
    bool showsChildren;
  };
  // The first element is the record itself and is never popped, so back() is always valid. Take
  // levels 0, 1, 2, 1 with the level 0 record expanded: a collapsed level 1 shows but hides its
  // level 2, then the next level 1 pops both and shows.
  std::vector<Open> path{{rootLevel, state == kNodeExpanded}};
  for (size_t i = position + 1; i < treeOrder.size(); ++i) {
    const RecBuf record = treeOrder[i];
    const int64_t level = Get_Data(node, record, TInfoType::Level);
    // The first record that is not deeper belongs to another branch, so everything from there on
    // stays as it was.
    if (level <= rootLevel) break;
    while (path.size() > 1 && path.back().level >= level) path.pop_back();
    const bool visible = path.back().showsChildren;
    Set_Data(node, record, TInfoType::Visible, visible ? 1 : 0);
    path.push_back({level, visible && Get_Data(node, record, TInfoType::NodeState) == kNodeExpanded});
  }
}

}  // namespace mv
