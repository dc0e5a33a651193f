#pragma once
// A settings registry kept in memory, for tests and fuzz targets: nodes named without regard to
// case per parent, as the database's, with a value type and a value each. A removed node leaves
// its parent, with the nodes below it.

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/belmaro/uText.h"
#include "platform/host/uHostItf.h"

namespace mv::testing {

class TMemoryNode : public ComImplements<TBaseObject, IRegistryNode> {
 public:
  TMemoryNode(std::string name, std::string path) : name_(std::move(name)), path_(std::move(path)) {}
  ~TMemoryNode() override {
    for (auto& [key, child] : children_) child->parent_ = nullptr;
  }

  std::string Name() override { return name_; }
  std::string Path() override { return path_; }
  std::vector<ComPtr<IRegistryNode>> Children() override {
    std::vector<ComPtr<IRegistryNode>> children;
    for (const auto& [key, child] : children_) children.emplace_back(child);
    return children;
  }
  ComPtr<IRegistryNode> FindNode(std::string_view path) override { return Walk(path, false); }
  ComPtr<IRegistryNode> CreateNode(std::string_view path) override { return Walk(path, true); }
  int32_t ValueType() override { return type_; }
  void SetValueType(int32_t type) override { type_ = type; }
  Variant Value() override { return value_; }
  void SetValue(const Variant& value) override { value_ = value; }
  void Remove() override {
    if (TMemoryNode* parent = std::exchange(parent_, nullptr)) parent->children_.erase(FoldCase(name_));
  }

  // Every node below as "path type=value" lines.
  void Dump(std::string& out) {
    for (const auto& [key, child] : children_) {
      out += child->path_ + " " + std::to_string(child->type_) + "=" +
             (child->value_.IsNull() ? std::string() : child->value_.AsString()) + "\n";
      child->Dump(out);
    }
  }

 private:
  ComPtr<IRegistryNode> Walk(std::string_view path, bool create) {
    ComPtr<TMemoryNode> node(this);
    for (const std::string& name : SplitText(path, '\\')) {
      if (name.empty()) continue;
      auto found = node->children_.find(FoldCase(name));
      if (found == node->children_.end()) {
        if (!create) return {};
        const std::string childPath = node->path_.empty() ? name : node->path_ + "\\" + name;
        found = node->children_.emplace(FoldCase(name), MakeCom<TMemoryNode>(name, childPath)).first;
        found->second->parent_ = node.Get();
      }
      node = found->second;
    }
    return node;
  }

  std::string name_, path_;
  // The node this one is a child of; nil for the root and once removed.
  TMemoryNode* parent_ = nullptr;
  int32_t type_ = rvtNone;
  Variant value_;
  std::map<std::string, ComPtr<TMemoryNode>> children_;
};

class TMemoryRegistry : public ComImplements<TBaseObject, IRegistry> {
 public:
  ComPtr<IRegistryNode> Root() override { return root; }
  ComPtr<TMemoryNode> root = MakeCom<TMemoryNode>("", "");
};

}  // namespace mv::testing
