/*
 * Stores class and type library registrations as a tree of registry nodes and reads them back. A
 * class sits under its CLSID, with a reverse ProgID node that leads from the programmatic name to
 * it; a type library sits under its GUID and then its version. Both writers first remove the entry
 * they replace, and the removers keep the shared nodes, reverse names and library nodes,
 * consistent. These functions work on the root passed in, while the mutex guards only the
 * process-wide pointer to the host's root, not the tree behind it.
 */
#include "platform/host/uClassRegistry.h"

#include <mutex>

namespace mv {

namespace {
std::mutex g_registryMutex;
ComPtr<IRegistryNode> g_registry;

std::string ClassPath(const GUID& clsid) { return "CLSID\\" + GuidToString(clsid); }
std::string ProgIdPath(const std::string& progId) { return "ProgID\\" + progId; }
std::string TypeLibraryPath(const GUID& libid) { return "TypeLib\\" + GuidToString(libid); }

void SetChild(IRegistryNode& node, const std::string& name, const Variant& value) {
  node.CreateNode(name)->SetValue(value);
}

// A missing child reads as Null, which lets the readers fall back to defaults without testing each
// node.
Variant ChildValue(IRegistryNode& node, const std::string& name) {
  ComPtr<IRegistryNode> child = node.FindNode(name);
  return child ? child->Value() : Variant::Null();
}
}  // namespace

// A null root unsets the registry, after which HostClassRegistry throws again.
void SetHostClassRegistry(ComPtr<IRegistryNode> root) {
  std::lock_guard lock(g_registryMutex);
  g_registry = std::move(root);
}

// Throws instead of returning null, so callers may use the result directly. The returned pointer
// holds its own reference and outlasts a later change of root.
ComPtr<IRegistryNode> HostClassRegistry() {
  std::lock_guard lock(g_registryMutex);
  if (!g_registry) throw EComError(E_UNEXPECTED, "Хост не задал реестр классов");
  return g_registry;
}

void WriteClassEntry(IRegistryNode& root, const TClassEntry& entry) {
  // Optional children are written only when they have a value, so an old Description or Control
  // would survive an update in place. This also releases the former ProgID: after a change from
  // "App.One" to "App.Two", the first name no longer leads here.
  RemoveClassEntry(root, entry.clsid);
  ComPtr<IRegistryNode> node = root.CreateNode(ClassPath(entry.clsid));
  node->SetValue(Variant(entry.name));
  ComPtr<IRegistryNode> server = node->CreateNode("InprocServer32");
  server->SetValue(Variant(entry.serverPath));
  SetChild(*server, "ThreadingModel", Variant(entry.threadingModel));
  if (!entry.progId.empty()) {
    SetChild(*node, "ProgID", Variant(entry.progId));
    // The class written last owns the name. An earlier owner keeps its ProgID child, which is why
    // RemoveClassEntry checks who the name leads to.
    root.CreateNode(ProgIdPath(entry.progId))->SetValue(Variant(GuidToString(entry.clsid)));
  }
  if (!entry.description.empty()) SetChild(*node, "Description", Variant(entry.description));
  // For a class that is not a control, the bitmap, status and type library of the entry are not
  // stored even if set.
  if (entry.control) {
    SetChild(*node, "Control", Variant(true));
    SetChild(*node, "ToolboxBitmap32", Variant(entry.serverPath + "," + std::to_string(entry.toolboxBitmap)));
    SetChild(*node, "MiscStatus", Variant(entry.miscStatus));
    if (entry.typeLibrary) SetChild(*node, "TypeLib", Variant(GuidToString(*entry.typeLibrary)));
  }
}

void WriteTypeLibraryEntry(IRegistryNode& root, const TTypeLibraryEntry& entry) {
  // Replaces this version only; other versions of the library stay registered.
  RemoveTypeLibraryEntry(root, entry.libid, entry.version);
  ComPtr<IRegistryNode> node = root.CreateNode(TypeLibraryPath(entry.libid) + "\\" + entry.version);
  node->SetValue(Variant(entry.name));
  SetChild(*node, "Path", Variant(entry.path));
  if (!entry.helpString.empty()) SetChild(*node, "HelpString", Variant(entry.helpString));
}

void RemoveClassEntry(IRegistryNode& root, const GUID& clsid) {
  ComPtr<IRegistryNode> node = root.FindNode(ClassPath(clsid));
  if (!node) return;
  // Read before the node goes, since the name is kept in its child. In the check below, a name
  // with no reverse node gives nullopt, which equals no GUID, so there is nothing to remove.
  const std::string progId = ChildValue(*node, "ProgID").AsString();
  if (!progId.empty()) {
    // A programmatic name taken over by another class since stays with that class.
    if (FindClassByProgId(root, progId) == clsid) root.FindNode(ProgIdPath(progId))->Remove();
  }
  node->Remove();
}

void RemoveTypeLibraryEntry(IRegistryNode& root, const GUID& libid, const std::string& version) {
  ComPtr<IRegistryNode> library = root.FindNode(TypeLibraryPath(libid));
  if (!library) return;
  if (ComPtr<IRegistryNode> node = library->FindNode(version)) node->Remove();
  // The library node is shared by its versions: with "1.0" and "2.0" registered, removing "1.0"
  // keeps it and removing "2.0" then drops it.
  if (library->Children().empty()) library->Remove();
}

std::optional<TClassEntry> ReadClassEntry(IRegistryNode& root, const GUID& clsid) {
  ComPtr<IRegistryNode> node = root.FindNode(ClassPath(clsid));
  if (!node) return std::nullopt;
  TClassEntry entry;
  entry.clsid = clsid;
  entry.name = node->Value().AsString();
  entry.progId = ChildValue(*node, "ProgID").AsString();
  entry.description = ChildValue(*node, "Description").AsString();
  // Without a server node, the path and threading model keep the defaults of TClassEntry.
  if (ComPtr<IRegistryNode> server = node->FindNode("InprocServer32")) {
    entry.serverPath = server->Value().AsString();
    entry.threadingModel = ChildValue(*server, "ThreadingModel").AsString();
  }
  entry.control = ChildValue(*node, "Control").AsBoolOr(false);
  const std::string bitmap = ChildValue(*node, "ToolboxBitmap32").AsString();
  // The index follows the last comma, as the path may contain commas itself: "a,b.so,7" gives 7.
  // Without a comma the default index stays.
  if (const size_t comma = bitmap.rfind(','); comma != std::string::npos)
    entry.toolboxBitmap = Variant(bitmap.substr(comma + 1)).AsInt32Or(0);
  entry.miscStatus = ChildValue(*node, "MiscStatus").AsInt32Or(0);
  entry.typeLibrary = TryParseGuid(ChildValue(*node, "TypeLib").AsString());
  return entry;
}

std::optional<TTypeLibraryEntry> ReadTypeLibraryEntry(IRegistryNode& root, const GUID& libid,
                                                      const std::string& version) {
  ComPtr<IRegistryNode> node = root.FindNode(TypeLibraryPath(libid) + "\\" + version);
  if (!node) return std::nullopt;
  // Filled by position, so the values must follow the field order of TTypeLibraryEntry; swapping
  // two of the strings would still compile.
  return TTypeLibraryEntry{libid, node->Value().AsString(), version, ChildValue(*node, "HelpString").AsString(),
                           ChildValue(*node, "Path").AsString()};
}

// An unknown name and a node whose text is not a GUID both give nullopt, so callers cannot tell
// them apart.
std::optional<GUID> FindClassByProgId(IRegistryNode& root, const std::string& progId) {
  if (progId.empty()) return std::nullopt;
  ComPtr<IRegistryNode> node = root.FindNode(ProgIdPath(progId));
  return node ? TryParseGuid(node->Value().AsString()) : std::nullopt;
}

}  // namespace mv
