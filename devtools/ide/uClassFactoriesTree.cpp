/*
 * Turns registered dotted class names into a tree by placing them one at a time.
 * BuildClassFactoriesTree sorts the map's names, counts the factories of each and hands both to
 * Place, which climbs from the leaf placed last to a group it can reuse, adds the groups still
 * lacking and then the leaf. last_ carries that starting point from call to call, so names must
 * arrive sorted for groups to be shared. ClassNameMemoLines stands apart from the tree and reads
 * the map directly.
 */
#include "devtools/ide/uClassFactoriesTree.h"

#include <algorithm>

#include "platform/belmaro/uText.h"

namespace mv {

namespace {

ComPtr<IList> FactoriesOf(IStringKeyMap& map, const std::string& name) { return QueryAs<IList>(map.Get(name)); }

// The parts of a dotted name; an empty part counts.
std::vector<std::string> NameParts(const std::string& name) {
  std::vector<std::string> parts = SplitText(name, '.');
  // Keeps at least one part, since Place takes the leaf's text from parts.back().
  if (parts.empty()) parts.emplace_back();
  return parts;
}

}  // namespace

int TClassTreeNode::Level() const {
  int level = 0;
  for (const TClassTreeNode* node = parent; node; node = node->parent) ++level;
  return level;
}

std::vector<std::unique_ptr<TClassTreeNode>>& TClassFactoriesTree::ChildrenOf(TClassTreeNode* parent) {
  return parent ? parent->children : roots_;
}

// A group goes before the first sibling without children, so groups gather above the leaves.
TClassTreeNode* TClassFactoriesTree::AddGroup(TClassTreeNode* parent, const std::string& text) {
  auto node = std::make_unique<TClassTreeNode>();
  node->text = text;
  node->parent = parent;
  auto& siblings = ChildrenOf(parent);
  auto at = std::find_if(siblings.begin(), siblings.end(), [](const auto& s) { return s->children.empty(); });
  // Insertion moves only the owning pointers, the nodes stay where they are, so last_ and the
  // parent links remain good.
  return siblings.insert(at, std::move(node))->get();
}

TClassTreeNode* TClassFactoriesTree::AddLeaf(TClassTreeNode* parent, const std::string& text, const std::string& name,
                                            int factoryCount) {
  auto node = std::make_unique<TClassTreeNode>();
  node->text = text;
  node->name = name;
  node->parent = parent;
  node->image = factoryCount == 1 ? ClassTreeImage::SingleFactory : ClassTreeImage::SeveralFactories;
  // Zero factories take this branch too. The mark climbs to the root node, and a later
  // single-factory leaf does not reset it.
  if (factoryCount != 1)
    for (TClassTreeNode* up = parent; up; up = up->parent) up->image = ClassTreeImage::GroupOfSeveral;
  auto& siblings = ChildrenOf(parent);
  siblings.push_back(std::move(node));
  return siblings.back().get();
}

void TClassFactoriesTree::Place(const std::string& name, int factoryCount) {
  const std::vector<std::string> parts = NameParts(name);
  const int partCount = static_cast<int>(parts.size());
  TClassTreeNode* node = last_;
  int level = node ? node->Level() : -1;
  // Climb from the last leaf to where the name's own leading parts could start matching.
  while (node && level > partCount - 2) {
    // Groups of a name with n parts sit at levels 0 to n - 2: after "A.B.X", whose leaf is at
    // level 2, "A.Z" climbs to "A" at level 0, and a one-part name climbs past the root.
    node = node->parent;
    --level;
  }
  // The nearest group upwards whose text is the name's part at its level.
  while (node && !(SameText(node->text, parts[level]) && !node->IsLeaf())) {
    node = node->parent;
    --level;
  }
  if (!node) level = -1;
  // Starts one level below the group found: "A.B.C.Y" after "A.B.X" reuses "B" and adds only "C".
  for (int part = level + 1; part < partCount - 1; ++part) node = AddGroup(node, parts[part]);
  last_ = AddLeaf(node, parts.back(), name, factoryCount);
}

std::vector<std::string> SortedClassNames(IStringKeyMap& map) {
  std::vector<std::string> names = map.Keys();
  std::stable_sort(names.begin(), names.end(),
                   [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
  return names;
}

std::vector<std::string> ClassNameMemoLines(IStringKeyMap& map, const std::string& name) {
  std::vector<std::string> lines{"Name: " + name, ""};
  ComPtr<IList> factories = FactoriesOf(map, name);
  // A name without a list counts as zero and gets just the two opening lines, so text() never
  // meets a null list.
  const int32_t count = factories ? factories->Size() : 0;
  auto text = [&](int32_t i) {
    auto factory = QueryAs<IObject>(factories->Get(i));
    return factory ? factory->ToString() : std::string();
  };
  if (count == 1) {
    lines.push_back("Factory: " + text(0));
  } else if (count > 1) {
    lines.push_back("Factory: ");
    for (int32_t i = 0; i < count; ++i) lines.push_back(std::to_string(i + 1) + ") " + text(i));
  }
  return lines;
}

std::unique_ptr<TClassFactoriesTree> BuildClassFactoriesTree(IStringKeyMap& map) {
  auto tree = std::make_unique<TClassFactoriesTree>();
  for (const std::string& name : SortedClassNames(map)) {
    ComPtr<IList> factories = FactoriesOf(map, name);
    tree->Place(name, factories ? factories->Size() : 0);
  }
  return tree;
}

}  // namespace mv
