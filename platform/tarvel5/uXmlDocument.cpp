/*
 * Builds, reads, edits and saves XML trees held by libxml2, behind light node handles that own
 * nothing. Reading goes through libxml2's SAX callbacks: the handlers here check the limits first
 * and then pass each event to libxml2's own handlers, which build the tree. A node outside the
 * tree hangs under the fragment `detached_`, freed together with its document. The editing methods
 * unlink a node, then link it into the tree or the fragment by hand. Saving serializes to UTF-8
 * first and converts the finished text strictly afterwards.
 */
#include "platform/tarvel5/uXmlDocument.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>
#include <libxml/xpath.h>
#include <unicode/ucnv.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/belmaro/uText.h"

namespace mv {

namespace {

constexpr const char* kSender = "TXmlDocument";

// Only casts: no terminating zero is added. A libxml2 call that reads up to a zero must get a
// std::string here; a bare view goes only to calls that also take a length.
const xmlChar* X(std::string_view text) { return reinterpret_cast<const xmlChar*>(text.data()); }
std::string S(const xmlChar* text) { return text ? std::string(reinterpret_cast<const char*>(text)) : std::string(); }

// A text libxml2 gave out, freed when it goes.
std::string Take(xmlChar* text) {
  std::string result = S(text);
  xmlFree(text);
  return result;
}

[[noreturn]] void Fail(const std::string& message, const char* method) { throw EBaseException(kSender, message, method); }

// The tests run in this order because libxml2 reads a C string: a zero byte inside the name would
// hide the rest from it, and the name check comes after the bytes are known to be UTF-8.
void CheckName(const std::string& name, const char* method) {
  if (name.empty() || name.find('\0') != std::string::npos || !xmlCheckUTF8(X(name)) || xmlValidateNameValue(X(name)) != 1)
    Fail("Недопустимое имя XML: «" + name + "»", method);
}

// XML 1.0 carries no control character but tab, line feed and carriage return. `owner` and
// `name` say whose text it is.
void CheckText(const std::string& text, const char* owner, const std::string& name, const char* method) {
  // This loop also refuses a zero byte, so the UTF-8 check below, which stops at the first zero,
  // sees the whole text.
  for (unsigned char c : text)
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
      Fail("Символ с кодом " + std::to_string(c) + " нельзя записать в XML (" + owner + name + ")", method);
  if (!xmlCheckUTF8(X(text))) Fail(std::string("Текст не в кодировке UTF-8 (") + owner + name + ")", method);
}

// Links without libxml2's merging of neighbouring text nodes, which would free a node a handle
// still points to.
void LinkBefore(xmlNode* parent, xmlNode* child, xmlNode* before) {
  // `child` must already be unlinked, and a null `before` means last. The child's own links are
  // set first, because the neighbours' old links are read from fields the last two lines
  // overwrite. With children a, b and `before` = b: child.prev becomes a, then a.next and b.prev
  // become the child.
  child->parent = parent;
  child->next = before;
  child->prev = before ? before->prev : parent->last;
  (child->prev ? child->prev->next : parent->children) = child;
  (before ? before->prev : parent->last) = child;
}

// --- reading under the limits ---

struct TParseState {
  // The first member, so that TParseState{limits} sets it and leaves the rest at their defaults.
  TXmlLimits limits;
  int depth = 0;
  size_t nodes = 0;
  // Empty while the document is acceptable; once set, the element handlers do nothing more and the
  // load fails with this text.
  std::string refusal;
  // libxml2's own tree-building handlers, kept so that the replacements can pass events on.
  startElementNsSAX2Func start = nullptr;
  endElementNsSAX2Func end = nullptr;
  internalSubsetSAXFunc internalSubset = nullptr;
};

// Works only after LoadFromText has put its TParseState into `_private`; the state lives on that
// function's stack for the whole parse.
TParseState& State(void* context) { return *static_cast<TParseState*>(static_cast<xmlParserCtxt*>(context)->_private); }

// Keeps the first reason, so a later stop cannot hide what was actually wrong.
void Stop(void* context, std::string reason) {
  TParseState& state = State(context);
  if (state.refusal.empty()) state.refusal = std::move(reason);
  xmlStopParser(static_cast<xmlParserCtxt*>(context));
}

// Both limits are checked before libxml2's handler runs, so the element that breaks one never
// enters the tree.
void OnStartElement(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri,
                    int namespaceCount, const xmlChar** namespaces, int attributeCount, int defaultedCount,
                    const xmlChar** attributes) {
  TParseState& state = State(context);
  if (!state.refusal.empty()) return;
  // Counts the element being opened: with maxDepth 64 the 64th level passes and the 65th is
  // refused.
  if (++state.depth > state.limits.maxDepth)
    return Stop(context, "вложенность больше " + std::to_string(state.limits.maxDepth) + " элементов");
  // An element counts 1 and each of its attributes 1 more, so an element with two attributes adds
  // 3.
  state.nodes += 1 + static_cast<size_t>(attributeCount);
  if (state.nodes > state.limits.maxNodes)
    return Stop(context, "больше " + std::to_string(state.limits.maxNodes) + " узлов");
  state.start(context, localName, prefix, uri, namespaceCount, namespaces, attributeCount, defaultedCount, attributes);
}

void OnEndElement(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri) {
  TParseState& state = State(context);
  // After a refusal the matching start may not have reached libxml2's handler, so passing the end
  // on would close an element that was never opened.
  if (!state.refusal.empty()) return;
  --state.depth;
  state.end(context, localName, prefix, uri);
}

// Stops at "<!DOCTYPE", before any declaration of the subset is read: no entity is ever defined.
void OnDocumentType(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
  Stop(context, "объявление типа документа не допускается");
}

// Whole units of 1,048,576 bytes, rounded down: 67,108,864 gives 64.
std::string MegabytesText(uintmax_t bytes) { return std::to_string(bytes >> 20) + " МБ"; }

// NODICT gives nodes their own strings instead of ones from a parser dictionary, which matters
// when Adopt moves them to another document. NOBLANKS drops the blank text between elements that
// indentation leaves, and NOCDATA turns CDATA sections into plain text nodes. NOERROR and
// NOWARNING stop libxml2 from printing; LoadFromText takes the message from the context instead.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NODICT | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR |
                              XML_PARSE_NOWARNING | XML_PARSE_NOCDATA;

// The text in windows-1251 when it holds only ASCII and the basic Cyrillic letters (А-я, Ё, ё),
// as nearly every exchange value does; empty otherwise, for the full conversion to decide.
std::optional<std::string> CommonTextToCp1251(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      out.push_back(static_cast<char>(lead));
      continue;
    }
    // Only the lead bytes D0 and D1 can start U+0400 to U+047F, where the wanted letters lie. The
    // length test comes first so that a text cut off after a lead byte is not read past its end.
    if (i + 1 >= text.size() || (lead != 0xD0 && lead != 0xD1)) return std::nullopt;
    const auto next = static_cast<unsigned char>(text[++i]);
    // Five bits of the lead and six of the next byte: D0 96 gives 0x400 + 0x16 = 0x416 (Ж), which
    // the first branch below turns into 0xC0 + 6 = 0xC6.
    const unsigned code = ((lead & 0x1Fu) << 6) | (next & 0x3Fu);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    if (code >= 0x410 && code <= 0x44F)
      out.push_back(static_cast<char>(0xC0 + (code - 0x410)));
    else if (code == 0x401)
      out.push_back(static_cast<char>(0xA8));
    else if (code == 0x451)
      out.push_back(static_cast<char>(0xB8));
    else
      return std::nullopt;
  }
  return out;
}

}  // namespace

std::optional<std::string> Utf8ToCp1251Strict(std::string_view text, char32_t* refused) {
  // An empty text also returns here, as an empty string rather than as a refusal.
  if (std::optional<std::string> common = CommonTextToCp1251(text)) return common;
  auto refuse = [refused](char32_t character) -> std::optional<std::string> {
    if (refused) *refused = character;
    return std::nullopt;
  };
  UErrorCode status = U_ZERO_ERROR;
  int32_t units = 0;
  // Called without a buffer only to learn the length in UTF-16 units. ICU reports this as a buffer
  // overflow, so that status is the expected one and not a failure.
  u_strFromUTF8(nullptr, 0, &units, text.data(), static_cast<int32_t>(text.size()), &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return refuse(0xFFFD);
  std::u16string wide(static_cast<size_t>(units), u'\0');
  status = U_ZERO_ERROR;
  // The buffer has no room for a terminator; ICU answers that with a warning, which U_FAILURE does
  // not count.
  u_strFromUTF8(wide.data(), units, nullptr, text.data(), static_cast<int32_t>(text.size()), &status);
  if (U_FAILURE(status)) return refuse(0xFFFD);

  // One converter per thread that stops at the first character the code page lacks.
  thread_local std::unique_ptr<UConverter, decltype(&ucnv_close)> converter = [] {
    // If opening throws, the thread's converter stays uninitialized and the next call on that
    // thread tries again.
    UErrorCode openStatus = U_ZERO_ERROR;
    std::unique_ptr<UConverter, decltype(&ucnv_close)> made(ucnv_open("windows-1251", &openStatus), &ucnv_close);
    if (U_FAILURE(openStatus))
      throw EBaseException(kSender, std::string("Ошибка перекодировки текста: ") + u_errorName(openStatus));
    // ICU's default callback writes a substitute character and reports success; this one ends the
    // conversion with an error status, which is handled below.
    ucnv_setFromUCallBack(made.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &openStatus);
    return made;
  }();
  // The converter is shared by every call on the thread, so state left by a conversion that
  // stopped halfway is cleared first.
  ucnv_resetFromUnicode(converter.get());
  std::string out(wide.size() + 1, '\0');  // one byte per character in a single-byte code page
  status = U_ZERO_ERROR;
  const int32_t length = ucnv_fromUChars(converter.get(), out.data(), static_cast<int32_t>(out.size()), wide.data(),
                                         units, &status);
  if (status == U_INVALID_CHAR_FOUND || status == U_ILLEGAL_CHAR_FOUND) {
    UChar invalid[4];
    int8_t count = 4;
    UErrorCode invalidStatus = U_ZERO_ERROR;
    ucnv_getInvalidUChars(converter.get(), invalid, &count, &invalidStatus);
    UChar32 character = 0xFFFD;
    if (U_SUCCESS(invalidStatus) && count > 0) {
      int32_t at = 0;
      // Joins a surrogate pair into one character, so D83D DE00 is reported as U+1F600 and not as
      // two halves.
      U16_NEXT(invalid, at, count, character);
    }
    return refuse(static_cast<char32_t>(character));
  }
  if (U_FAILURE(status)) throw EBaseException(kSender, std::string("Ошибка перекодировки текста: ") + u_errorName(status));
  out.resize(static_cast<size_t>(length));
  return out;
}

std::string CharacterName(char32_t character) {
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(character));
  // These have no readable form to put between the quotes, so the code alone names them.
  if (character < 0x20 || character == 0x7F || character == 0xFFFD) return code;
  return "«" + FromCodePoints(std::u32string(1, character)) + "» (" + code + ")";
}

EXmlRefused::EXmlRefused(const std::string& source, const std::string& reason)
    : EBaseException(kSender, "Документ XML " + source + " отклонён: " + reason, "Load"), reason_(reason) {}

// --- TXmlNode ---

bool TXmlNode::IsElement() const { return node_ && node_->type == XML_ELEMENT_NODE; }

std::string TXmlNode::Name() const {
  if (!node_) return {};
  switch (node_->type) {
    case XML_ELEMENT_NODE:
    case XML_PI_NODE:
      return S(node_->name);
    case XML_TEXT_NODE:
      return "#text";
    case XML_COMMENT_NODE:
      return "#comment";
    default:
      return "#node";
  }
}

bool TXmlNode::NameIs(std::string_view name) const { return IsElement() && SameText(S(node_->name), name); }

TXmlNode TXmlNode::Parent() const {
  // A node of the document itself or of the detached fragment has a parent in libxml2, but not an
  // element, hence the type test.
  return TXmlNode(node_ && node_->parent && node_->parent->type == XML_ELEMENT_NODE ? node_->parent : nullptr);
}

TXmlNode TXmlNode::FirstChild() const { return TXmlNode(node_ ? node_->children : nullptr); }
TXmlNode TXmlNode::NextSibling() const { return TXmlNode(node_ ? node_->next : nullptr); }

// A list taken at the time of the call: the caller can move or remove children while walking it,
// which would break a walk by NextSibling.
std::vector<TXmlNode> TXmlNode::Children() const {
  std::vector<TXmlNode> children;
  for (TXmlNode child = FirstChild(); child; child = child.NextSibling()) children.push_back(child);
  return children;
}

std::optional<std::string> TXmlNode::Attribute(std::string_view name) const {
  if (!IsElement()) return std::nullopt;
  const std::string key(name);
  xmlAttr* attribute = xmlHasProp(node_, X(key));
  // libxml2 may answer with a default declared in a document type instead of a real attribute; the
  // type test leaves that out.
  if (!attribute || attribute->type != XML_ATTRIBUTE_NODE) return std::nullopt;
  return Take(xmlNodeGetContent(reinterpret_cast<xmlNode*>(attribute)));
}

void TXmlNode::SetAttribute(std::string_view name, std::string_view value) {
  if (!IsElement()) Fail("Атрибут можно задать только элементу", "SetAttribute");
  const std::string key(name), text(value);
  CheckName(key, "SetAttribute");
  CheckText(text, "атрибут ", key, "SetAttribute");
  if (!xmlSetProp(node_, X(key), X(text))) Fail("Не удалось задать атрибут", "SetAttribute");
}

void TXmlNode::RemoveAttribute(std::string_view name) {
  if (!IsElement()) return;
  if (xmlAttr* attribute = xmlHasProp(node_, X(std::string(name))); attribute && attribute->type == XML_ATTRIBUTE_NODE)
    xmlRemoveProp(attribute);
}

std::vector<std::pair<std::string, std::string>> TXmlNode::Attributes() const {
  std::vector<std::pair<std::string, std::string>> attributes;
  if (!IsElement()) return attributes;
  for (xmlAttr* attribute = node_->properties; attribute; attribute = attribute->next)
    attributes.emplace_back(S(attribute->name), Take(xmlNodeGetContent(reinterpret_cast<xmlNode*>(attribute))));
  return attributes;
}

std::string TXmlNode::Text() const { return node_ ? Take(xmlNodeGetContent(node_)) : std::string(); }

void TXmlNode::SetText(std::string_view text) {
  if (!IsElement()) Fail("Текст можно задать только элементу", "SetText");
  CheckText(std::string(text), "текст", {}, "SetText");
  // Clears the children first and adds the text in a separate call, because this function reads
  // its content as markup with entity references, while xmlNodeAddContentLen takes it literally:
  // "a&amp;b" stays those seven characters.
  xmlNodeSetContent(node_, nullptr);
  if (!text.empty()) xmlNodeAddContentLen(node_, X(text), static_cast<int>(text.size()));
}

// --- TXmlDocument ---

TXmlDocument::TXmlDocument() : TXmlDocument(xmlNewDoc(X("1.0"))) {}

// Takes ownership of `doc` even when it throws. The destructor does not run for a constructor that
// failed, so the document is freed here by hand.
TXmlDocument::TXmlDocument(xmlDoc* doc) : doc_(doc) {
  if (!doc_) throw std::bad_alloc();
  detached_ = xmlNewDocFragment(doc_);
  if (!detached_) {
    xmlFreeDoc(doc_);
    throw std::bad_alloc();
  }
}

TXmlDocument::~TXmlDocument() { Release(); }

void TXmlDocument::Release() {
  // The fragment goes first, since freeing its nodes still looks into the document they belong to.
  if (detached_) xmlFreeNode(detached_);
  if (doc_) xmlFreeDoc(doc_);
  detached_ = nullptr;
  doc_ = nullptr;
}

// The libxml2 nodes stay where they are, so existing handles remain valid and now depend on the
// new owner's lifetime.
TXmlDocument::TXmlDocument(TXmlDocument&& other) noexcept
    : doc_(std::exchange(other.doc_, nullptr)), detached_(std::exchange(other.detached_, nullptr)) {}

TXmlDocument& TXmlDocument::operator=(TXmlDocument&& other) noexcept {
  if (this != &other) {
    Release();
    doc_ = std::exchange(other.doc_, nullptr);
    detached_ = std::exchange(other.detached_, nullptr);
  }
  return *this;
}

TXmlDocument TXmlDocument::LoadFromText(std::string_view text, const std::string& source, const TXmlLimits& limits) {
  // INT_MAX is a bound too, whatever the caller's limit, because libxml2 takes the size as an int.
  if (text.size() > std::min<uintmax_t>(limits.maxBytes, INT_MAX))
    throw EXmlRefused(source, "размер больше " + MegabytesText(limits.maxBytes));
  std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> context(
      xmlCreateMemoryParserCtxt(text.data(), static_cast<int>(text.size())), &xmlFreeParserCtxt);
  // libxml2 makes no context for a text of length zero.
  if (!context) throw EXmlRefused(source, "пустой документ");
  // Comes before the handlers are saved and replaced, because setting options can itself change
  // entries of the handler table.
  xmlCtxtUseOptions(context.get(), kParseOptions);
  TParseState state{limits};
  xmlSAXHandler& sax = *context->sax;
  state.start = sax.startElementNs;
  state.end = sax.endElementNs;
  sax.startElementNs = &OnStartElement;
  sax.endElementNs = &OnEndElement;
  sax.internalSubset = &OnDocumentType;
  sax.externalSubset = &OnDocumentType;
  context->_private = &state;
  xmlParseDocument(context.get());
  // Freeing the context does not free the tree it built, so the tree gets its own owner here,
  // which also covers the throws below.
  std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(context->myDoc, &xmlFreeDoc);
  context->myDoc = nullptr;
  // Checked before well-formedness, so that a broken limit is reported by its own reason and not
  // as a parser error.
  if (!state.refusal.empty()) throw EXmlRefused(source, state.refusal);
  if (!context->wellFormed || !doc) {
    const std::string message = Trim(S(reinterpret_cast<const xmlChar*>(context->lastError.message)));
    throw EXmlRefused(source, message.empty() ? "неверный XML" : message);
  }
  if (!xmlDocGetRootElement(doc.get())) throw EXmlRefused(source, "нет корневого элемента");
  return TXmlDocument(doc.release());
}

TXmlDocument TXmlDocument::LoadFromFile(const std::string& fileName, const TXmlLimits& limits) {
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(fileName, error);
  if (error) throw EXmlRefused(fileName, error.message());
  if (size > limits.maxBytes) throw EXmlRefused(fileName, "размер больше " + MegabytesText(limits.maxBytes));
  std::ifstream file(fileName, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  // An empty file does not fail here: only `content` is marked failed when nothing is copied. It
  // is refused by LoadFromText as an empty document.
  if (!file) throw EXmlRefused(fileName, "файл не читается");
  // LoadFromText checks the size again on the bytes actually read, which covers a file that grew
  // after it was measured.
  return LoadFromText(content.str(), fileName, limits);
}

std::string TXmlDocument::SaveToText(const std::string& encoding, bool indent) const {
  const bool cp1251 = SameText(encoding, "windows-1251");
  if (!cp1251 && !SameText(encoding, "UTF-8")) Fail("Кодировка " + encoding + " не поддерживается", "Save");
  std::unique_ptr<xmlBuffer, decltype(&xmlBufferFree)> buffer(xmlBufferCreate(), &xmlBufferFree);
  // Always UTF-8, even for windows-1251: given a narrower encoding, libxml2 would write a missing
  // character as a numeric reference instead of refusing it. The declaration is left out because
  // it must name the final encoding.
  xmlSaveCtxt* save = xmlSaveToBuffer(buffer.get(), "UTF-8", XML_SAVE_NO_DECL | (indent ? XML_SAVE_FORMAT : 0));
  if (!save) throw std::bad_alloc();
  const long written = xmlSaveDoc(save, doc_);
  // Closing flushes the rest into the buffer, so it must precede reading it; the result is tested
  // afterwards so that the save context is freed on failure too.
  xmlSaveClose(save);
  if (written < 0) Fail("Не удалось записать документ XML", "Save");
  const std::string declaration = "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>\n";
  const std::string_view body(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())),
                              static_cast<size_t>(xmlBufferLength(buffer.get())));
  if (!cp1251) return declaration + std::string(body);
  char32_t refused = 0;
  std::optional<std::string> converted = Utf8ToCp1251Strict(body, &refused);
  if (!converted) Fail("Символ " + CharacterName(refused) + " не входит в кодировку " + encoding, "Save");
  converted->insert(0, declaration);  // ASCII: the same bytes in either encoding
  return std::move(*converted);
}

void TXmlDocument::SaveToFile(const std::string& fileName, const std::string& encoding, bool indent) const {
  // Done before the file is opened: an unsupported encoding or a refused character leaves an
  // existing file untouched.
  const std::string text = SaveToText(encoding, indent);
  std::ofstream file(fileName, std::ios::binary | std::ios::trunc);
  file.write(text.data(), static_cast<std::streamsize>(text.size()));
  // Closed before the test, so that an error in writing out the last buffered bytes is noticed as
  // well.
  file.close();
  if (!file) Fail("Не удалось записать файл " + fileName, "Save");
}

TXmlNode TXmlDocument::DocumentElement() const { return TXmlNode(xmlDocGetRootElement(doc_)); }

void TXmlDocument::SetDocumentElement(TXmlNode element) {
  if (!element.IsElement()) Fail("Корнем документа может быть только элемент", "SetDocumentElement");
  if (element == DocumentElement()) return;
  Adopt(element);
  // libxml2 hands back the root it replaced without an owner; the fragment takes it, which keeps
  // its handles valid and frees it with the document.
  if (xmlNode* previous = xmlDocSetRootElement(doc_, element.node_)) LinkBefore(detached_, previous, nullptr);
}

TXmlNode TXmlDocument::CreateElement(std::string_view name) {
  const std::string key(name);
  CheckName(key, "CreateElement");
  xmlNode* node = xmlNewDocNode(doc_, nullptr, X(key), nullptr);
  if (!node) throw std::bad_alloc();
  // Owned by the fragment from the start, so an element that is never placed is still freed.
  LinkBefore(detached_, node, nullptr);
  return TXmlNode(node);
}

TXmlNode TXmlDocument::CreateTextNode(std::string_view text) {
  CheckText(std::string(text), "текст", {}, "CreateTextNode");
  xmlNode* node = xmlNewDocTextLen(doc_, X(text), static_cast<int>(text.size()));
  if (!node) throw std::bad_alloc();
  // Linked by hand because libxml2's own append would merge this text into a text node already
  // last in the fragment and free it, leaving the returned handle dangling.
  LinkBefore(detached_, node, nullptr);
  return TXmlNode(node);
}

// Afterwards the node hangs nowhere and nothing would free it, so the caller must link it at once
// and make every check that can fail beforehand.
void TXmlDocument::Adopt(TXmlNode child) {
  xmlUnlinkNode(child.node_);
  if (child.node_->doc != doc_) xmlSetTreeDoc(child.node_, doc_);
}

void TXmlDocument::AppendChild(TXmlNode parent, TXmlNode child) { InsertBefore(parent, child, TXmlNode()); }

void TXmlDocument::InsertBefore(TXmlNode parent, TXmlNode child, TXmlNode before) {
  if (!parent.IsElement() || !child) Fail("Узел можно вложить только в элемент", "InsertBefore");
  if (before && before.node_->parent != parent.node_) Fail("Узел, перед которым вставляют, не дочерний", "InsertBefore");
  // Already in place; going on would unlink the very node that marks the position.
  if (child == before) return;
  // Climbs from the new parent to the top. Meeting the child on the way means it contains the
  // parent, and linking would close a loop cut off from the tree.
  for (xmlNode* up = parent.node_; up; up = up->parent)
    if (up == child.node_) Fail("Элемент нельзя вложить в самого себя", "InsertBefore");
  // Unlinking comes before LinkBefore reads the neighbours: when the child stands directly before
  // `before`, its old link would otherwise make it its own predecessor.
  Adopt(child);
  LinkBefore(parent.node_, child.node_, before.node_);
}

void TXmlDocument::RemoveChild(TXmlNode parent, TXmlNode child) {
  if (!parent || !child || child.node_->parent != parent.node_) Fail("Узел не дочерний", "RemoveChild");
  xmlUnlinkNode(child.node_);
  LinkBefore(detached_, child.node_, nullptr);
}

// Searches the document's tree; nodes waiting in the detached fragment are not part of it and are
// not found.
TXmlNode TXmlDocument::SelectSingleNode(const std::string& xpath) const {
  std::unique_ptr<xmlXPathContext, decltype(&xmlXPathFreeContext)> context(xmlXPathNewContext(doc_),
                                                                           &xmlXPathFreeContext);
  if (!context) throw std::bad_alloc();
  // Keeps libxml2 from printing the error; an invalid expression shows as a null result below.
  context->error = [](void*, xmlErrorPtr) {};
  std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)> result(
      xmlXPathEvalExpression(X(xpath), context.get()), &xmlXPathFreeObject);
  if (!result) Fail("Неверное выражение XPath: " + xpath, "SelectSingleNode");
  // An expression that yields a number, string or boolean, such as count(//a), gives an empty node
  // just like one that matches nothing.
  if (result->type != XPATH_NODESET || !result->nodesetval || result->nodesetval->nodeNr == 0) return {};
  return TXmlNode(result->nodesetval->nodeTab[0]);
}

}  // namespace mv
