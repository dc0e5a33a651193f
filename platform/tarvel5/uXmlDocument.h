#pragma once
// TXmlDocument: the system's one small DOM over libxml2, for every XML file it reads or writes
// (the settings registry's files, exchange documents).
//
// Inside, every name and text is UTF-8. Saving writes the declaration
//   <?xml version="1.0" encoding="windows-1251"?>
// (or another encoding the caller names) and the document in that encoding; a character the
// encoding lacks is refused, never replaced. Reading honours the encoding the text declares
// (UTF-8 without a declaration).
//
// Reading trusts nothing. A text or file over the size limit, a document type declaration (so
// no entity is ever defined or expanded and no external file or network address is ever
// reached), elements nested deeper than the depth limit, more nodes than the node limit, or text
// that is not well-formed XML refuse the whole document with EXmlRefused
// "Документ XML <source> отклонён: <reason>". The limits (TXmlLimits) default to 64 MB, depth 64
// and 1,000,000 nodes; libxml2 itself caps a single text node at 10 MB.
//
// Nodes are handles (TXmlNode) into their document, valid while the document lives. A node made
// by CreateElement, or taken out of the tree by RemoveChild, stays owned by its document until it
// is put back; appending or inserting a node of another document moves it into this one.
// Attributes keep the order they were first set in: setting an existing one keeps its place,
// removing and setting it again puts it last.
//
// Errors: EXmlRefused for a refused text or file; EBaseException for a name that is no XML name,
// a text holding a character XML cannot carry (control characters other than tab, line feed and
// carriage return, bytes that are no UTF-8), a character the save's encoding lacks, a file that
// cannot be written. Threads: one document on one thread at a time.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/belmaro/uBaseExceptions.h"

struct _xmlDoc;
struct _xmlNode;

namespace mv {

// Windows code page 1251 in its strict form, for texts that must travel unchanged (the lenient
// Utf8ToCp1251 of uText.h substitutes): nothing is ever replaced. Empty when the text holds a
// character the code page lacks (or bytes that are no UTF-8); `refused` (when given) then gets
// that character (U+FFFD for broken bytes).
std::optional<std::string> Utf8ToCp1251Strict(std::string_view text, char32_t* refused = nullptr);
// "«ü» (U+00FC)": a character as messages name it.
std::string CharacterName(char32_t character);

struct TXmlLimits {
  uintmax_t maxBytes = 64u << 20;
  int maxDepth = 64;  // elements nested, the root counting 1
  size_t maxNodes = 1000000;
};

class EXmlRefused : public EBaseException {
 public:
  EXmlRefused(const std::string& source, const std::string& reason);
  // What was wrong, without the source ("вложенность больше 64 элементов").
  const std::string& Reason() const { return reason_; }

 private:
  std::string reason_;
};

class TXmlNode {
 public:
  TXmlNode() = default;
  explicit operator bool() const { return node_ != nullptr; }
  friend bool operator==(const TXmlNode&, const TXmlNode&) = default;

  bool IsElement() const;
  // The element's name; "#text" for a text node.
  std::string Name() const;
  // Whether the element's name is `name`, without regard to case.
  bool NameIs(std::string_view name) const;
  // The parent element; empty for the document element and for a node out of the tree.
  TXmlNode Parent() const;
  TXmlNode FirstChild() const;
  TXmlNode NextSibling() const;
  std::vector<TXmlNode> Children() const;

  // Attributes compare their names exactly.
  std::optional<std::string> Attribute(std::string_view name) const;
  bool HasAttribute(std::string_view name) const { return Attribute(name).has_value(); }
  void SetAttribute(std::string_view name, std::string_view value);
  void RemoveAttribute(std::string_view name);
  // Name and value pairs in their order.
  std::vector<std::pair<std::string, std::string>> Attributes() const;
  // The text of the node and of everything below it.
  std::string Text() const;
  // Replaces the element's children by one text node holding `text` (no node for an empty
  // text); handles to the children it had are no longer valid.
  void SetText(std::string_view text);

 private:
  friend class TXmlDocument;
  explicit TXmlNode(_xmlNode* node) : node_(node) {}
  _xmlNode* node_ = nullptr;
};

class TXmlDocument {
 public:
  // An empty document: no document element yet.
  TXmlDocument();
  ~TXmlDocument();
  TXmlDocument(TXmlDocument&& other) noexcept;
  TXmlDocument& operator=(TXmlDocument&& other) noexcept;
  TXmlDocument(const TXmlDocument&) = delete;
  TXmlDocument& operator=(const TXmlDocument&) = delete;

  // `source` names the text in messages (a file name, "(буфер обмена)").
  static TXmlDocument LoadFromText(std::string_view text, const std::string& source, const TXmlLimits& limits = {});
  // The file's size is checked before it is read.
  static TXmlDocument LoadFromFile(const std::string& fileName, const TXmlLimits& limits = {});

  // The declaration and the document in `encoding` ("windows-1251" or "UTF-8"), LF line ends;
  // `indent` puts each element on a line of its own, indented by its depth, for files people read.
  std::string SaveToText(const std::string& encoding = "windows-1251", bool indent = false) const;
  void SaveToFile(const std::string& fileName, const std::string& encoding = "windows-1251", bool indent = false) const;

  TXmlNode DocumentElement() const;
  // Puts `element` (of any document) in place of the document element; the previous one, if
  // any, leaves the tree.
  void SetDocumentElement(TXmlNode element);

  TXmlNode CreateElement(std::string_view name);
  TXmlNode CreateTextNode(std::string_view text);
  // The child goes last under (or before `before`, a child of) `parent`, out of wherever it was.
  void AppendChild(TXmlNode parent, TXmlNode child);
  void InsertBefore(TXmlNode parent, TXmlNode child, TXmlNode before);
  // Takes `child` out of `parent`; it stays this document's until put back.
  void RemoveChild(TXmlNode parent, TXmlNode child);

  // The first node the XPath expression selects (the document's own element when
  // it selects that), or empty.
  TXmlNode SelectSingleNode(const std::string& xpath) const;

 private:
  explicit TXmlDocument(_xmlDoc* doc);
  // Makes `child` a node of this document, out of the tree it was in.
  void Adopt(TXmlNode child);
  void Release();

  _xmlDoc* doc_ = nullptr;
  _xmlNode* detached_ = nullptr;  // a fragment holding the nodes out of the tree
};

}  // namespace mv
