#pragma once
// Where metadata components live on disk and how their documents are laid out.
//
// A component is one exchange document per file, in a tree below an export root:
//   root / block folder / key folders / last key part + ".xml"
// The block folder follows from the component's class and the block descriptors
// ("Платформа.ДескрипторыБлоков"): "<block>/Компоненты", "_Клиенты/<block with its first dot as a
// folder>/Компоненты" for a client block (area of application 1), or "Компоненты" alone. The
// dotted parts of a natural key become folders ("A.B.C" → "A/B/C.xml"). On import the file of a
// key is looked for without the block folder.
//
// Names from outside (natural keys, block names, document contents) never leave the root: every
// path is joined part by part, a part that is empty, ".", "..", absolute, holds a NUL or is longer
// than 255 bytes is refused, and the joined path must still lie below the root once normalised.
// Refusals raise EIllegalArgumentException "Путь компонента выходит за пределы папки <root>: <key>".
//
// Threads: the caller's.

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/tarvel5/uXmlDocument.h"
#include "sync/uSynchronizationManagerItf.h"

namespace mv {

// The owner written as "Владелец" into every component file.
inline constexpr const char* kComponentOwner = "Marvesta";
// The system property holding the developers' export root of components and block descriptors.
inline constexpr const char* kComponentExportPathProperty = "Платформа.Разработка.ПутьЭкспортаОписанийКомпонентов";

// Every character of " * / : > ? \ | replaced by "_" ("<" stays).
std::string SanitizeFileName(std::string_view text);

struct TKeyPath {
  std::vector<std::string> folders;
  std::string fileName;
};
// "A.B.C" with "xml" → folders {"A", "B"}, "C.xml"; a key without a dot is the file name alone;
// a key ending in a dot keeps that dot in its file name ("A." → "A..xml").
TKeyPath NaturalKeyToPath(std::string_view key, std::string_view extension);

// A block descriptor as the folder rules read it.
struct TBlockFolderRule {
  std::string name;
  int32_t area = 0;  // 1: a client block
};
// The block descriptors of the system (none without a layers manager or without the layer).
std::vector<TBlockFolderRule> ComponentBlocks();
// The block named `name` (compared without regard to case); null when there is none.
const TBlockFolderRule* FindComponentBlock(std::string_view name, const std::vector<TBlockFolderRule>& blocks);
// The folder of a block's files, as relative parts: the block's name, or for a client block
// "_Клиенты" and its name with the first dot as a folder.
std::vector<std::string> BlockFolderParts(const TBlockFolderRule& block);
// The block folder of a component class, as relative parts: the longest dotted prefix of the
// class that names a block decides.
std::vector<std::string> ComponentBlockFolder(std::string_view className, const std::vector<TBlockFolderRule>& blocks);

// `parts` joined below `root`; refused (see above) when a part or the result leaves it. `key`
// names the input in the refusal.
std::filesystem::path PathInsideRoot(const std::filesystem::path& root, const std::vector<std::string>& parts,
                                     const std::string& key);

// The manager's "Путь" + the key folders + the file of the sanitised key: where the import looks
// for the component `naturalKey`.
std::filesystem::path ComponentImportFileName(ISynchronizationManager& manager, const std::string& naturalKey);

// Puts a line-break text node ("\n") before every child of `node` and after the last one,
// recursively into element children; nothing below a node without children or with a single
// text child. Raises "InsertText.Ошибка вставки текста новой строки. <cause>".
void InsertText(TXmlDocument& document, TXmlNode node);

// Gives the document its line breaks and replaces it by the re-read document. The answer is
// "<?xml version="1.0" encoding="windows-1251"?>\r\n" and the root element's XML, one element
// per line; empty (the document left as it was) when the document has no root or anything fails.
std::string FormatXMLDocument(TXmlDocument& document);

// Saves a formatted document: one element per line after the declaration.
void SaveFormattedDocument(const TXmlDocument& document, const std::filesystem::path& file);

}  // namespace mv
