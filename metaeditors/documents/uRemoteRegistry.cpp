/*
 * Reads and writes single named values below a registry node, which callers first obtain from
 * RemoteRegistryRoot and then pass to the other functions.
 */
#include "metaeditors/documents/uRemoteRegistry.h"

#include "platform/belmaro/uBaseExceptions.h"

namespace mv::documents {

namespace {

constexpr const char* kSender = "TRemoteRegistry";

bool IsPlainValueName(const std::string& name) { return !name.empty() && name.find('\\') == std::string::npos; }

}  // namespace

ComPtr<IRegistryNode> RemoteRegistryRoot(IUnknown* project) {
  ComPtr<IRegistry> registry = QueryAs<IRegistry>(project);
  if (!registry) throw EBaseException(kSender, "Невозможно получить доступ к удаленному реестру", "RemoteRegistryRoot");
  ComPtr<IRegistryNode> root = registry->Root();
  if (!root) throw EBaseException(kSender, "Невозможно получить доступ к \"/\" удаленного реестра", "RemoteRegistryRoot");
  return root;
}

std::optional<std::string> ReadRegistryValue(IRegistryNode& root, const std::string& key, const std::string& name) {
  if (!IsPlainValueName(name)) return std::nullopt;
  // The key and the name are looked up in two steps, so a missing node at either step ends in
  // nullopt.
  ComPtr<IRegistryNode> node = root.FindNode(key);
  if (node) node = node->FindNode(name);
  if (!node) return std::nullopt;
  const Variant value = node->Value();
  if (value.IsNullOrEmpty()) return std::nullopt;
  return value.AsString();
}

void WriteRegistryStream(IRegistryNode& root, const std::string& key, const std::string& name, const std::string& bytes) {
  // Reading answers nullopt for such a name, but a write has to raise, or the data would be lost
  // unnoticed.
  if (!IsPlainValueName(name))
    throw EIllegalArgumentException(kSender, "Недопустимое имя значения реестра: " + name, "WriteRegistryStream");
  // The name is joined to the path, which is why it is checked first: "C\D" would otherwise create
  // a node two levels below the key.
  ComPtr<IRegistryNode> node = root.CreateNode(key + "\\" + name);
  node->SetValueType(rvtMacro);
  node->SetValue(Variant(bytes));
}

}  // namespace mv::documents
