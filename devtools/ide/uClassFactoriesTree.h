#pragma once
// The tree of registered class names that the developers' class browser shows: every dotted name
// served by a child factory of the object factory becomes a leaf under one group node per leading
// part ("Платформа.Слои.X" → group "Платформа", group "Слои", leaf "X"). Names are placed one after
// another in sorted order, each starting from the leaf placed last, so equal leading parts share
// their groups. A node that stands for a name never serves as a group: a name that is the prefix
// of a later one gets a group node of the same text, placed before it.
//
// Images (of the image list "Представления.Ресурсы.Картинки.Кнопки"): a group 28; a leaf served by
// one factory 24, by several 25, and then every group above it 29.
//
// Plain data, no screen: the class browser's window draws it. Threads: any, one tree per caller.

#include <memory>
#include <string>
#include <vector>

#include "platform/belmaro/uBelmaroItf.h"

namespace mv {

namespace ClassTreeImage {
inline constexpr int Group = 28;
inline constexpr int SingleFactory = 24;
inline constexpr int SeveralFactories = 25;
inline constexpr int GroupOfSeveral = 29;
}  // namespace ClassTreeImage

struct TClassTreeNode {
  std::string text;
  int image = ClassTreeImage::Group;
  // The full registered name, for a leaf; empty for a group.
  std::string name;
  TClassTreeNode* parent = nullptr;
  std::vector<std::unique_ptr<TClassTreeNode>> children;

  bool IsLeaf() const { return !name.empty(); }
  // 0 for a root node.
  int Level() const;
};

class TClassFactoriesTree {
 public:
  // Places `name` served by `factoryCount` factories (see the header's rules).
  void Place(const std::string& name, int factoryCount);
  const std::vector<std::unique_ptr<TClassTreeNode>>& Roots() const { return roots_; }

 private:
  std::vector<std::unique_ptr<TClassTreeNode>>& ChildrenOf(TClassTreeNode* parent);
  TClassTreeNode* AddGroup(TClassTreeNode* parent, const std::string& text);
  TClassTreeNode* AddLeaf(TClassTreeNode* parent, const std::string& text, const std::string& name, int factoryCount);

  std::vector<std::unique_ptr<TClassTreeNode>> roots_;
  TClassTreeNode* last_ = nullptr;
};

// The names of a class-factories map (name → IList of factories), ascending, case-insensitively;
// a name equal to one already listed goes after it.
std::vector<std::string> SortedClassNames(IStringKeyMap& map);

// The browser's memo for a selected name: "Name: <name>", an empty line, then "Factory: <text>" for
// one factory, or "Factory: " and one numbered line ("1) <text>", ...) per factory.
std::vector<std::string> ClassNameMemoLines(IStringKeyMap& map, const std::string& name);

// The whole tree of a map's sorted names.
std::unique_ptr<TClassFactoriesTree> BuildClassFactoriesTree(IStringKeyMap& map);

}  // namespace mv
