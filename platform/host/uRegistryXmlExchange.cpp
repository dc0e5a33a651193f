/*
 * Writes nodes of a settings registry to XML and merges such XML back into a registry. An export
 * finds one node, puts it into a new branch element that carries the path it belongs under, and
 * saves a new document or the extended existing one. An import first turns the whole input into
 * checked TFileNode trees, raising at the first fault, and touches the registry only after that.
 * TBranchNodes then finds or creates the parent of each branch, and ApplyNode merges the trees
 * below it.
 */
#include "platform/host/uRegistryXmlExchange.h"

#include <charconv>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"
#include "platform/com/uHResult.h"
#include "platform/tarvel5/uXmlDocument.h"

namespace mv {

namespace {

constexpr const char* kSender = "TRegistryXmlExchange";
// Counts the names of the branch path and the nested nodes together, and so also bounds the
// recursion of ReadNode and ApplyNode.
constexpr int kMaxDepth = 64;
constexpr size_t kMaxNodes = 100000;
constexpr size_t kMaxNameLength = 255;

// One node read from a file, checked and converted before anything is written.
struct TFileNode {
  std::string name;
  int32_t type = rvtNone;
  // Empty when the file has no "value" attribute; ApplyNode then writes Null.
  std::optional<Variant> value;
  std::vector<TFileNode> children;
};

struct TFileBranch {
  // The names of the branch path, outermost first.
  std::vector<std::string> path;
  std::vector<TFileNode> nodes;
};

bool IsElement(TXmlNode node, const char* name) { return node.IsElement() && node.Name() == name; }

// A node of the registry named by its parent's entry and its name in folded case; entries are
// numbered in the order they were first met, the root being none.
using TPathKey = std::pair<size_t, std::string>;
// Real entries are numbered from 1 (map size plus one), so 0 never collides with one of them.
constexpr size_t kRootEntry = 0;

// --- values as text ---

std::string ToHex(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(bytes.size() * 2);
  // Read as unsigned, so that bytes from 0x80 up do not become negative indexes; 0xAF gives the
  // digits 10 and 15, "AF".
  for (unsigned char c : bytes) {
    text += kDigits[c >> 4];
    text += kDigits[c & 15];
  }
  return text;
}

std::optional<std::string> FromHex(std::string_view text) {
  if (text.size() % 2 != 0) return std::nullopt;
  std::string bytes(text.size() / 2, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data() + 2 * i, text.data() + 2 * i + 2, value, 16);
    // Both characters must be consumed: "1G" reads as 1 but stops after one character, so it is
    // rejected.
    if (error != std::errc() || end != text.data() + 2 * i + 2) return std::nullopt;
    bytes[i] = static_cast<char>(value);
  }
  return bytes;
}

// Accepts a text only when all of it is the number. "12x" and "12 " leave a rest, a leading "+" is
// not read at all, and a number outside the range of T reports an error; each gives nullopt.
template <class T>
std::optional<T> FromDecimal(std::string_view text) {
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

std::string ValueText(int32_t type, const Variant& value, const std::string& path) {
  switch (type) {
    case rvtInteger:
      return std::to_string(value.AsInt32());
    case rvtFloat: {
      char buffer[64];
      // Without a precision, to_chars writes the shortest text that reads back to the same double,
      // such as "0.1", whatever the locale. It adds no terminating zero, so the returned end
      // pointer sets the length.
      return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value.AsDouble()).ptr);
    }
    case rvtBoolean:
      return value.AsBool() ? "1" : "0";
    case rvtString:
    case rvtText:
      return value.AsString();
    case rvtBytes:
    case rvtMacro:
      // Raw bytes may hold characters that XML cannot carry, hence the hexadecimal form.
      return ToHex(value.AsString());
    default:
      throw EBaseException(kSender, "Неизвестный тип значения " + std::to_string(type) + " в узле реестра " + path,
                           "ExportNode");
  }
}

// Reverses ValueText; nullopt means that the text does not fit the type, and ReadNode then refuses
// the file. A node of type rvtNone reaches the default case, so giving it a "value" attribute
// refuses the file too.
std::optional<Variant> ValueFromText(int32_t type, const std::string& text) {
  switch (type) {
    case rvtInteger:
      if (auto value = FromDecimal<int32_t>(text)) return Variant(*value);
      return std::nullopt;
    case rvtFloat:
      if (auto value = FromDecimal<double>(text)) return Variant(*value);
      return std::nullopt;
    case rvtBoolean:
      if (text == "0" || text == "1") return Variant(text == "1");
      return std::nullopt;
    case rvtString:
    case rvtText:
      return Variant(text);
    case rvtBytes:
    case rvtMacro:
      if (auto bytes = FromHex(text)) return Variant(*bytes);
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

// --- writing ---

void WriteNode(TXmlDocument& doc, TXmlNode parent, IRegistryNode& node, bool withSubnodes) {
  TXmlNode element = doc.CreateElement("node");
  doc.AppendChild(parent, element);
  element.SetAttribute("name", node.Name());
  const int32_t type = node.ValueType();
  element.SetAttribute("type", std::to_string(type));
  if (type != rvtNone) {
    const Variant value = node.Value();
    // A null or empty value leaves the attribute out, which an import reads back as Null.
    if (!value.IsNullOrEmpty()) element.SetAttribute("value", ValueText(type, value, node.Path()));
  }
  if (withSubnodes)
    for (const ComPtr<IRegistryNode>& child : node.Children()) WriteNode(doc, element, *child, true);
}

// "A\B\C" gives "A\B", and a top-level "A" gives an empty path, which an import resolves to the
// root.
std::string ParentPath(const std::string& path) {
  const size_t split = path.rfind('\\');
  return split == std::string::npos ? std::string() : path.substr(0, split);
}

// --- reading ---

class TFileReader {
 public:
  explicit TFileReader(std::string source) : source_(std::move(source)) {}

  // Being noreturn lets callers such as Parse end on a refusal without returning a value.
  [[noreturn]] void Refuse(const std::string& reason) const {
    throw EBaseException(kSender, "Файл реестра " + source_ + " отклонён: " + reason, "Import");
  }

  // The text, or the file when no text is given, under the system's reading rules; the
  // registry's own nesting is counted by ReadNode (a branch's path counts too).
  TXmlDocument Parse(const std::optional<std::string>& content) const {
    TXmlLimits limits;
    limits.maxDepth = kMaxDepth + 2;  // "registry" and "branch" above the nodes
    try {
      TXmlDocument doc = content ? TXmlDocument::LoadFromText(*content, source_, limits)
                                 : TXmlDocument::LoadFromFile(source_, limits);
      if (!IsElement(doc.DocumentElement(), "registry")) Refuse("нет корневого элемента registry");
      return doc;
    } catch (const EXmlRefused& e) {
      // Turns the XML reader's own exception into the same message that the registry checks give.
      Refuse(e.Reason());
    }
  }

  std::vector<TFileBranch> Read(const std::optional<std::string>& content) {
    TXmlDocument doc = Parse(content);
    std::vector<TFileBranch> branches;
    for (TXmlNode child = doc.DocumentElement().FirstChild(); child; child = child.NextSibling()) {
      // Text and comments between the elements are skipped, not refused.
      if (!child.IsElement()) continue;
      if (!IsElement(child, "branch")) Refuse("неизвестный элемент " + child.Name());
      branches.push_back(ReadBranch(child));
    }
    return branches;
  }

 private:
  // Every node a branch path may create counts against the limits as a <node> element does:
  // the path is as deep as its names, and each node it names counts once however many branches
  // share it.
  TFileBranch ReadBranch(TXmlNode element) {
    TFileBranch branch;
    size_t entry = kRootEntry;
    // Empty pieces are dropped, so leading, trailing and doubled separators do not matter, and an
    // empty or absent path means the root.
    for (std::string& name : SplitText(element.Attribute("path").value_or(""), '\\'))
      if (!name.empty()) {
        CheckName(name);
        // Tested before the name is added: 64 names pass and the 65th is refused.
        if (static_cast<int>(branch.path.size()) >= kMaxDepth) RefuseDepth();
        // For the paths "A\B" and "a\C", A becomes entry 1 and B entry 2; "a" folds to the key of
        // A and is not counted again, and C becomes entry 3. Three nodes are counted in all.
        const auto [known, added] = pathEntries_.try_emplace(TPathKey{entry, FoldCase(name)}, pathEntries_.size() + 1);
        if (added) CountNode();
        entry = known->second;
        branch.path.push_back(std::move(name));
      }
    const int depth = static_cast<int>(branch.path.size());
    // The nodes start one level below the path: under a path of two names the first is at depth 3.
    for (TXmlNode child = element.FirstChild(); child; child = child.NextSibling())
      if (child.IsElement()) branch.nodes.push_back(ReadNode(child, depth + 1));
    return branch;
  }

  void RefuseDepth() const { Refuse("вложенность больше " + std::to_string(kMaxDepth) + " узлов"); }
  void CountNode() {
    // Counts first and compares after, so exactly 100,000 nodes still pass.
    if (++nodes_ > kMaxNodes) Refuse("больше " + std::to_string(kMaxNodes) + " узлов");
  }

  TFileNode ReadNode(TXmlNode element, int depth) {
    // Checked on entry, before any child is visited, so the recursion stops at the limit.
    if (depth > kMaxDepth) RefuseDepth();
    CountNode();
    if (!IsElement(element, "node")) Refuse("неизвестный элемент " + element.Name());
    TFileNode node;
    node.name = element.Attribute("name").value_or("");
    CheckName(node.name);
    // A missing "type" reads as 0, while one that is present but not a whole number in range is
    // refused.
    const std::optional<int32_t> type = FromDecimal<int32_t>(element.Attribute("type").value_or("0"));
    if (!type || (*type != rvtNone && !IsKnownType(*type)))
      Refuse("неизвестный тип значения узла " + node.name);
    node.type = *type;
    if (std::optional<std::string> text = element.Attribute("value")) {
      node.value = ValueFromText(node.type, *text);
      if (!node.value) Refuse("значение узла " + node.name + " не соответствует его типу");
    }
    for (TXmlNode child = element.FirstChild(); child; child = child.NextSibling())
      if (child.IsElement()) node.children.push_back(ReadNode(child, depth + 1));
    return node;
  }

  // Has to list the same types as ValueText and ValueFromText. rvtNone is left out because it
  // carries no value; ReadNode lets it through separately.
  static bool IsKnownType(int32_t type) {
    switch (type) {
      case rvtInteger:
      case rvtFloat:
      case rvtString:
      case rvtBoolean:
      case rvtBytes:
      case rvtMacro:
      case rvtText:
        return true;
      default:
        return false;
    }
  }

  void CheckName(const std::string& name) const {
    if (name.empty()) Refuse("пустое имя узла");
    if (CharacterCount(name) > kMaxNameLength) Refuse("имя узла длиннее 255 символов");
    // Goes through bytes, while the length above is counted in characters. Unsigned matters here:
    // as negative chars, the bytes of a multi-byte letter would pass for control characters.
    for (unsigned char c : name)
      if (c < 0x20 || c == '\\' || c == 0x7F) Refuse("недопустимый символ в имени узла " + name);
  }

  std::string source_;
  // Runs on over all branches, so the limit holds for the whole file and a reader serves one file
  // only.
  size_t nodes_ = 0;
  std::map<TPathKey, size_t> pathEntries_;
};

// --- applying ---

struct TImportParts {
  // Whether missing nodes may be created; without it the import reaches only those that exist.
  bool nodes;
  bool values;
  // When off, only a node that has no type yet takes the type and value from the file.
  bool replace;
};

// The nodes the branch paths of one import name, each looked up (or created) once however many
// branches share it, so the import's work grows with the nodes of the file, not with its branches.
class TBranchNodes {
 public:
  TBranchNodes(ComPtr<IRegistryNode> root, bool create) : root_(std::move(root)), create_(create) {}

  // Walks from the root one name at a time, so an empty path gives the root itself. Returns null
  // when a name is missing and may not be created.
  ComPtr<IRegistryNode> Resolve(const std::vector<std::string>& path) {
    ComPtr<IRegistryNode> node = root_;
    for (const std::string& name : path) {
      const auto [known, added] = nodes_.try_emplace(TKey{node.Get(), FoldCase(name)});
      // A failed lookup is stored as well, as a null, so later branches below the same missing
      // node end here without asking the registry again.
      if (added) known->second = create_ ? node->CreateNode(name) : node->FindNode(name);
      if (!known->second) return {};
      node = known->second;
    }
    return node;
  }

 private:
  using TKey = std::pair<IRegistryNode*, std::string>;
  ComPtr<IRegistryNode> root_;
  bool create_;
  // The parents of the keys are held by the values of earlier entries (or are the root).
  std::map<TKey, ComPtr<IRegistryNode>> nodes_;
};

// Merges one file node into the registry and never deletes anything: children of the target that
// the file does not name stay. If the node is missing and may not be created, its whole subtree is
// skipped.
void ApplyNode(IRegistryNode& parent, const TFileNode& node, const TImportParts& parts) {
  ComPtr<IRegistryNode> target = parent.FindNode(node.name);
  if (!target && parts.nodes) target = parent.CreateNode(node.name);
  if (!target) return;
  // A node given a type takes the file's value with it, none when the file has none (as an empty
  // value is written): a value kept from before would not read in the new type.
  if (parts.values && node.type != rvtNone && (parts.replace || target->ValueType() == rvtNone)) {
    target->SetValueType(node.type);
    target->SetValue(node.value.value_or(Variant::Null()));
  }
  // The children are merged even when this node kept its own value, since each is judged by its
  // own type.
  for (const TFileNode& child : node.children) ApplyNode(*target, child, parts);
}

}  // namespace

HRESULT TRegistryXmlExchange::ExportNode(const std::string& fileName, const std::string& nodePath,
                                         const Variant& valueName, int32_t flags) {
  return ComBoundary([&] {
    ComPtr<IRegistryNode> node = registry_->Root()->FindNode(nodePath);
    if (!node) throw EBaseException(kSender, "Узел реестра не найден: " + nodePath, "ExportNode");
    // Taken from the node itself, so that importing the branch puts the node back under the same
    // parent.
    std::string branchPath = ParentPath(node->Path());
    if (flags & RegistryExchangeFlags::SingleValue) {
      const std::string name = valueName.AsString();
      ComPtr<IRegistryNode> value = name.empty() ? ComPtr<IRegistryNode>() : node->FindNode(name);
      // An empty name counts as not found, and so does a subnode without a type, as it has no
      // value to export.
      if (!value || value->ValueType() == rvtNone)
        throw EBaseException(kSender, "Значение " + name + " не найдено в узле реестра " + nodePath, "ExportNode");
      // The branch now points at the node and the value becomes the exported element. For node
      // "A\B" and value C the path is "A\B" with C inside; a plain export of "A\B" has the path
      // "A" with B inside.
      branchPath = node->Path();
      node = value;
    }
    TXmlDocument doc;
    if ((flags & RegistryExchangeFlags::AddToFile) && std::filesystem::exists(fileName)) {
      // Checks the XML and its root element only; the branches already there are carried over
      // without their values being converted. When the file does not exist, the flag has no effect
      // and a new document is started.
      doc = TFileReader(fileName).Parse(std::nullopt);
    } else {
      doc.SetDocumentElement(doc.CreateElement("registry"));
      doc.DocumentElement().SetAttribute("version", "1");
    }
    TXmlNode branch = doc.CreateElement("branch");
    doc.AppendChild(doc.DocumentElement(), branch);
    branch.SetAttribute("path", branchPath);
    WriteNode(doc, branch, *node, (flags & RegistryExchangeFlags::WithSubnodes) != 0);
    doc.SaveToFile(fileName, "UTF-8", true);
  });
}

HRESULT TRegistryXmlExchange::ImportFile(const std::string& fileName, const std::string& parts, int32_t,
                                         int32_t flags) {
  return ComBoundary([&] {
    Import(std::nullopt, fileName, parts, (flags & RegistryExchangeFlags::ReplaceValues) != 0);
  });
}

// Imports nodes and values and replaces existing values. The bracketed source name serves only for
// messages, because the content is given. Exceptions go straight to the caller, not through
// ComBoundary as in ImportFile.
void TRegistryXmlExchange::ImportStream(const std::string& stream, int32_t, int32_t) {
  Import(stream, "(поток)", "12", true);
}

void TRegistryXmlExchange::Import(const std::optional<std::string>& content, const std::string& source,
                                  const std::string& parts, bool replace) {
  // Must finish before the first registry call below: a refusal raised here leaves the registry
  // unchanged.
  const std::vector<TFileBranch> branches = TFileReader(source).Read(content);
  // `parts` is searched for characters, so "12" and "21" mean the same; a text with neither digit
  // changes nothing.
  const TImportParts what{parts.find('1') != std::string::npos, parts.find('2') != std::string::npos, replace};
  TBranchNodes branchNodes(registry_->Root(), what.nodes);
  for (const TFileBranch& branch : branches) {
    // Done for a branch without nodes too, so its path alone is created when nodes may be.
    ComPtr<IRegistryNode> parent = branchNodes.Resolve(branch.path);
    if (!parent) continue;
    for (const TFileNode& node : branch.nodes) ApplyNode(*parent, node, what);
  }
}

}  // namespace mv
