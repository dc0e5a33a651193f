/*
 * Works out where a component's file lies and lays out its XML. A class name is matched against
 * the block descriptors to find the block folder, a dotted key is split into folders and a file
 * name, and PathInsideRoot joins the parts and refuses a result outside the root. For the layout,
 * FormatXMLDocument inserts line breaks, saves and re-reads the text and puts the re-read document
 * in place of the old one; SaveFormattedDocument then writes it.
 */
#include "sync/uComponentFiles.h"

#include "controllers/uRegistryExchangeControllers.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"

namespace mv {

namespace {

// Includes both slashes, so a sanitised key cannot bring in folder separators of its own; its dots
// remain and are split later.
constexpr std::string_view kForbiddenFileCharacters = "\"*/:>?\\|";
constexpr size_t kLongestName = 255;
constexpr int32_t kClientBlock = 1;
constexpr const char* kComponentsFolder = "Компоненты";
constexpr const char* kClientsFolder = "_Клиенты";
// The XML writer would keep a carriage return as a character reference: the breaks inserted are
// plain line feeds, and only the declaration line of the text answer ends in CR LF.
constexpr const char* kLineBreak = "\n";

[[noreturn]] void RefusePath(const std::filesystem::path& root, const std::string& key) {
  throw EIllegalArgumentException("ComponentFiles",
                                  "Путь компонента выходит за пределы папки " + root.string() + ": " + key, "Path");
}

bool AcceptablePart(const std::string& part) {
  return !part.empty() && part != "." && part != ".." && part.size() <= kLongestName &&
         part.find('\0') == std::string::npos && part.find('/') == std::string::npos;
}

}  // namespace

// The pointer leads into `blocks` and is valid only while that vector lives unchanged. With
// duplicate names the first one wins.
const TBlockFolderRule* FindComponentBlock(std::string_view name, const std::vector<TBlockFolderRule>& blocks) {
  for (const TBlockFolderRule& block : blocks)
    if (SameText(block.name, name)) return &block;
  return nullptr;
}

std::vector<std::string> BlockFolderParts(const TBlockFolderRule& block) {
  if (block.area != kClientBlock) return {block.name};
  const size_t dot = block.name.find('.');
  if (dot == std::string::npos) return {kClientsFolder, block.name};
  // Only the first dot splits: client block "A.B.C" gives "_Клиенты", "A", "B.C".
  return {kClientsFolder, block.name.substr(0, dot), block.name.substr(dot + 1)};
}

std::string SanitizeFileName(std::string_view text) {
  std::string result(text);
  for (char& c : result)
    if (kForbiddenFileCharacters.find(c) != std::string_view::npos) c = '_';
  return result;
}

TKeyPath NaturalKeyToPath(std::string_view key, std::string_view extension) {
  TKeyPath path;
  std::string_view rest = key;
  // A dot at the very end does not split. "A..B" gives the folders "A" and "" and the file
  // "B.xml"; PathInsideRoot later skips the empty folder.
  for (size_t dot = rest.find('.'); dot != std::string_view::npos && dot + 1 < rest.size(); dot = rest.find('.')) {
    path.folders.emplace_back(rest.substr(0, dot));
    rest.remove_prefix(dot + 1);
  }
  path.fileName = std::string(rest) + "." + std::string(extension);
  return path;
}

std::vector<TBlockFolderRule> ComponentBlocks() {
  std::vector<TBlockFolderRule> blocks;
  for (auto& [name, area] : BlockDescriptors()) blocks.push_back({std::move(name), area});
  return blocks;
}

std::vector<std::string> ComponentBlockFolder(std::string_view className, const std::vector<TBlockFolderRule>& blocks) {
  // The search runs from the right, so the longest prefix wins: for "A.B.C" it tries "A.B" first,
  // then "A".
  const TBlockFolderRule* block = nullptr;
  // The last character never counts as a dot: "A." is no prefix "A".
  for (size_t i = className.size() < 2 ? 0 : className.size() - 1; i-- > 0 && !block;)
    if (className[i] == '.') block = FindComponentBlock(className.substr(0, i), blocks);
  if (!block) return {kComponentsFolder};
  std::vector<std::string> parts = BlockFolderParts(*block);
  parts.push_back(kComponentsFolder);
  return parts;
}

std::filesystem::path PathInsideRoot(const std::filesystem::path& root, const std::vector<std::string>& parts,
                                     const std::string& key) {
  // The refusal shows the key only up to the NUL.
  if (key.find('\0') != std::string::npos) RefusePath(root, key.substr(0, key.find('\0')));
  std::filesystem::path path = root;
  for (const std::string& part : parts) {
    if (part.empty()) continue;  // "A..B": an empty key part adds no folder
    // Has to come before the join, because appending an absolute path would replace the root
    // instead of extending it.
    if (!AcceptablePart(part) || std::filesystem::path(part).is_absolute()) RefusePath(root, key);
    path /= part;
  }
  const std::filesystem::path normalRoot = root.lexically_normal();
  // Compares the paths as text, without looking at the disk. With root "/r", a joined "/r/../x"
  // normalises to "/x", whose relative path "../x" begins with ".." and is refused.
  const std::filesystem::path relative = path.lexically_normal().lexically_relative(normalRoot);
  if (relative.empty() || *relative.begin() == "..") RefusePath(root, key);
  return path;
}

std::filesystem::path ComponentImportFileName(ISynchronizationManager& manager, const std::string& naturalKey) {
  const std::filesystem::path root = manager.GetParameter("Путь").AsString();
  TKeyPath keyPath = NaturalKeyToPath(SanitizeFileName(naturalKey), "xml");
  // The file name joins the folders as the last part, so one call checks the whole path.
  keyPath.folders.push_back(keyPath.fileName);
  return PathInsideRoot(root, keyPath.folders, naturalKey);
}

void InsertText(TXmlDocument& document, TXmlNode node) {
  try {
    // Taken as a list before anything is inserted, so the loop does not meet its own line breaks.
    const std::vector<TXmlNode> children = node.Children();
    // A lone text child is the element's value, and a line break beside it would alter that value.
    if (children.empty() || (children.size() == 1 && !children.front().IsElement())) return;
    for (TXmlNode child : children) {
      if (child.IsElement()) InsertText(document, child);
      document.InsertBefore(node, document.CreateTextNode(kLineBreak), child);
    }
    // With the breaks before each child, two children end up with three breaks around them.
    document.AppendChild(node, document.CreateTextNode(kLineBreak));
  } catch (const std::exception& e) {
    // An error from a deeper level already carries the prefix and passes through unchanged, so the
    // prefix appears once however deep the recursion was.
    if (dynamic_cast<const EBaseException*>(&e) && std::string_view(e.what()).starts_with("InsertText.")) throw;
    throw EBaseException("InsertText", std::string("InsertText.Ошибка вставки текста новой строки. ") + e.what(),
                         "InsertText");
  }
}

std::string FormatXMLDocument(TXmlDocument& document) {
  try {
    if (!document.DocumentElement()) return {};
    InsertText(document, document.DocumentElement());
    // Re-read: the blank line breaks go, and the saved layout puts one element per line.
    TXmlDocument reread = TXmlDocument::LoadFromText(document.SaveToText("UTF-8"), "(компонент)");
    std::string body = reread.SaveToText("UTF-8", true);
    // Drops the writer's declaration line. Without a line feed, npos + 1 wraps to 0 and nothing is
    // erased.
    body.erase(0, body.find('\n') + 1);
    // Comes after the steps that parse and save, so a failure there does not replace the caller's
    // document. Nodes taken from it earlier must be fetched again.
    document = std::move(reread);
    return std::string("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n") + body;
  } catch (const std::exception&) {
    // Failures are reported only by the empty answer; the exception does not reach the caller.
    return {};
  }
}

void SaveFormattedDocument(const TXmlDocument& document, const std::filesystem::path& file) {
  document.SaveToFile(file.string(), "windows-1251", true);
}

}  // namespace mv
