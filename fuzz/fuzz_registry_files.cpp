// Registry exchange files: any text is imported into a registry kept in memory or refused before
// the registry changes; what was imported exports and imports again as the same tree.

#include <unistd.h>

#include <filesystem>
#include <map>

#include "fuzz/uFuzzInput.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"
#include "platform/host/uRegistryXmlExchange.h"

using namespace mv;

namespace {

// A registry node in memory: names unique per parent without regard to case, as the database's.
class TMemoryNode : public ComImplements<TBaseObject, IRegistryNode> {
 public:
  TMemoryNode(std::string name, std::string path) : name_(std::move(name)), path_(std::move(path)) {}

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
  void Remove() override { throw EBaseException("TMemoryNode", "Узлы не удаляются", "Remove"); }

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
      }
      node = found->second;
    }
    return node;
  }

  std::string name_, path_;
  int32_t type_ = rvtNone;
  Variant value_;
  std::map<std::string, ComPtr<TMemoryNode>> children_;
};

class TMemoryRegistry : public ComImplements<TBaseObject, IRegistry> {
 public:
  ComPtr<IRegistryNode> Root() override { return root; }
  ComPtr<TMemoryNode> root = MakeCom<TMemoryNode>("", "");
};

std::string Tree(TMemoryRegistry& registry) {
  std::string out;
  registry.root->Dump(out);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("fuzz_registry_files_" + std::to_string(::getpid()) + ".xml");
  auto registry = MakeCom<TMemoryRegistry>();
  bool imported = false;
  fuzz::Refusable([&] {
    MakeCom<TRegistryXmlExchange>(ComPtr<IRegistry>(registry))->ImportStream(fuzz::InputText(data, size), 0, 0);
    imported = true;
  });
  if (!imported) {
    if (!Tree(*registry).empty()) __builtin_trap();  // a refused file changed the registry
    return 0;
  }
  // What was imported comes back whole through a file.
  const std::vector<ComPtr<IRegistryNode>> top = registry->root->Children();
  if (top.empty()) return 0;
  auto exchange = MakeCom<TRegistryXmlExchange>(ComPtr<IRegistry>(registry));
  for (size_t i = 0; i < top.size(); ++i)
    CheckHResult(exchange->ExportNode(file.string(), top[i]->Name(), Variant::Null(),
                                      RegistryExchangeFlags::WithSubnodes |
                                          (i == 0 ? 0 : RegistryExchangeFlags::AddToFile)));
  auto again = MakeCom<TMemoryRegistry>();
  CheckHResult(MakeCom<TRegistryXmlExchange>(ComPtr<IRegistry>(again))->ImportFile(file.string(), "12", 0,
                                                                                   RegistryExchangeFlags::ReplaceValues));
  if (Tree(*again) != Tree(*registry)) __builtin_trap();
  return 0;
}
