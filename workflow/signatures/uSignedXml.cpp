/*
 * Prepares the XML text that is signed and brings a fresh text into the shape of one already
 * signed. SignatureExclusions supplies the attribute names to leave out, RemoveExcludedAttributes
 * strips them from the elements, and AlignSignedXml uses such a set to put stored values back
 * before formatting the result through SignedTextOf.
 */
#include "workflow/signatures/uSignedXml.h"

#include <vector>

#include "platform/belmaro/uProperties.h"
#include "sync/uComponentFiles.h"

namespace mv {

namespace {

constexpr const char* kObjectElement = "Объект";
constexpr const char* kSyncVersion = "ВерсияСинхронизатора";

// Every element below `node` (itself included), in document order; the reader's depth limit
// bounds the recursion.
void CollectElements(TXmlNode node, std::vector<TXmlNode>& elements) {
  if (!node.IsElement()) return;
  elements.push_back(node);
  for (TXmlNode child = node.FirstChild(); child; child = child.NextSibling()) CollectElements(child, elements);
}

std::vector<TXmlNode> ElementsOf(const TXmlDocument& document) {
  std::vector<TXmlNode> elements;
  if (TXmlNode root = document.DocumentElement()) CollectElements(root, elements);
  return elements;
}

std::vector<TXmlNode> ObjectsOf(const TXmlDocument& document) {
  std::vector<TXmlNode> objects;
  for (TXmlNode element : ElementsOf(document))
    if (element.NameIs(kObjectElement)) objects.push_back(element);
  return objects;
}

// A signed text is held in memory as the exchange formats it: UTF-8 inside, under the
// declaration the file would carry. The declaration is left out, so the text reads as the
// UTF-8 it is.
TXmlDocument Load(const std::string& text, const char* source) {
  TXmlLimits limits;
  limits.maxBytes = kMaxSignedXmlBytes;
  std::string_view body = text;
  // In a declaration of 21 characters "?>" stands at 19, so 19 + 2 characters are cut; without a
  // closing "?>" the text goes to the parser whole.
  if (body.starts_with("<?xml"))
    if (const size_t end = body.find("?>"); end != std::string_view::npos) body.remove_prefix(end + 2);
  return TXmlDocument::LoadFromText(body, source, limits);
}

}  // namespace

TAttributeNames SignatureExclusions() {
  const std::optional<std::string> configured = SystemProperties().Find("Платформа.ПоляИсключенияЭЦП");
  // The default applies only when the property is absent; a configured but empty list excludes
  // nothing.
  const std::string list = configured ? *configured : kDefaultSignatureExclusions;
  TAttributeNames names;
  size_t start = 0;
  while (start <= list.size()) {
    // For "A, B" the stops are 1 and 4, giving "A" and, once trimmed, "B"; start then becomes 5,
    // past the size of 4, and the loop ends.
    const size_t stop = std::min(list.find(',', start), list.size());
    std::string name = Trim(std::string_view(list).substr(start, stop - start));
    if (!name.empty()) names.insert(std::move(name));
    start = stop + 1;
  }
  return names;
}

void RemoveExcludedAttributes(TXmlDocument& document, const TAttributeNames& excluded) {
  if (excluded.empty()) return;
  for (TXmlNode element : ElementsOf(document))
    for (const auto& [name, value] : element.Attributes())
      if (excluded.contains(name)) element.RemoveAttribute(name);
}

std::string SignedTextOf(TXmlDocument& document) { return FormatXMLDocument(document); }

std::string AlignSignedXml(const std::string& fresh, const std::string& stored, const TAttributeNames& excluded) {
  TXmlDocument freshDocument = Load(fresh, "подписываемого документа");
  const TXmlDocument storedDocument = Load(stored, "подписанного документа");
  const std::vector<TXmlNode> freshObjects = ObjectsOf(freshDocument);
  const std::vector<TXmlNode> storedObjects = ObjectsOf(storedDocument);
  // Objects are paired by their position in document order, not by a key; where one text has more
  // of them, the surplus is left as it is.
  for (size_t i = 0; i < freshObjects.size() && i < storedObjects.size(); ++i) {
    TXmlNode element = freshObjects[i];
    // Fresh attributes a, c, b against stored b, a become c, b, a: names that only the fresh
    // object has end up in front. A name found only in the stored object is added when it is
    // excluded from signing and otherwise stays absent.
    for (const auto& [name, storedValue] : storedObjects[i].Attributes()) {
      if (const std::optional<std::string> value = element.Attribute(name)) {
        // Removed and set again, it goes last: the common attributes take the stored order.
        element.RemoveAttribute(name);
        element.SetAttribute(name, *value);
      } else if (excluded.contains(name)) {
        element.SetAttribute(name, storedValue);
      }
    }
  }
  const TXmlNode storedRoot = storedDocument.DocumentElement();
  // The stored version replaces the fresh one, so a different version alone does not change the
  // text; if none is stored, the fresh one stays.
  if (const std::optional<std::string> version = storedRoot ? storedRoot.Attribute(kSyncVersion) : std::nullopt)
    if (TXmlNode root = freshDocument.DocumentElement()) root.SetAttribute(kSyncVersion, *version);
  return SignedTextOf(freshDocument);
}

}  // namespace mv
