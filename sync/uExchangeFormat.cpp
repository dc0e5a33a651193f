/*
 * Turns record fields into XML attributes and child elements and back, and builds the natural key
 * text of an exchanged object. ExchangeFieldsOf pairs the data fields with their descriptions, and
 * the writer and the reader then take those pairs one at a time. Both sides share one rule for
 * nulls: the writer gathers the names of null fields in a single attribute, and the reader
 * consults it when a value is absent. Key building has two steps, a layout computed from the layer
 * and then the key of an element read by that layout.
 */
#include "sync/uExchangeFormat.h"

#include <algorithm>
#include <charconv>
#include <unordered_map>

#include "engine/fields/uEnumStore.h"
#include "engine/fields/uLayerFieldTypeCodes.h"
#include "platform/belmaro/uText.h"
#include "sync/uBlobTextCodec.h"

namespace mv {

namespace {

constexpr const char* kSender = "uExchangeFormat";
constexpr const char* kMatchByNaturalKey = "MatchByNaturalKey";
constexpr const char* kNaturalKeyAttribute = "NaturalKey";
constexpr int32_t kOwnerAggregation = 3;

// These types travel as encoded text in a child element; other types travel as attributes.
bool IsBinary(const TField& field) {
  return field.DataType() == FieldType::Blob || field.DataType() == FieldType::Bytes;
}

// The text as windows-1251 carries it; refused, naming the field, when it cannot.
void CheckCarried(std::string_view text, const std::string& field, const char* what) {
  // Receives the first character that cannot be converted, so that the message can name it.
  char32_t refused = 0;
  if (!Utf8ToCp1251Strict(text, &refused))
    throw EBaseException(kSender,
                         std::string(what) + " поля " + field + " содержит символ " + CharacterName(refused) +
                             ", которого нет в кодировке windows-1251",
                         "WriteField");
}

// XML 1.0 allows no characters below 32 except tab, line feed and carriage return, so the others
// become spaces.
std::string SpacesForControls(std::string text) {
  // The cast matters where char is signed: bytes of UTF-8 Cyrillic would be negative there,
  // compare below 32 and be blanked.
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 32 && c != '\t' && c != '\n' && c != '\r') c = ' ';
  return text;
}

// "Имя" of the enumeration's value `value`; empty when it has none.
std::string EnumValueName(TEnumStore& enums, int32_t enumRef, int64_t value) {
  for (const auto& [name, item] : enums.GetItems(enumRef))
    if (item == value) return name;
  return {};
}

// Absent, empty and "0" mean off; any other text, even "false", means on.
bool IsSwitchedOn(const std::optional<std::string>& value) { return value && !value->empty() && *value != "0"; }

TXmlNode TopOf(TXmlNode node) {
  while (TXmlNode parent = node.Parent()) node = parent;
  return node;
}

}  // namespace

// The result follows the order of the data's fields and leaves out those without a description;
// names match regardless of case. The pairs point into `data`, so it must outlive them.
std::vector<TExchangeField> ExchangeFieldsOf(TStaticSet& data, ILayerFieldsDescription& fields) {
  std::unordered_map<std::string, TExchangeField, TextHashNoCase, TextEqualNoCase> described;
  ComPtr<IList> list = fields.GetFieldList();
  for (int32_t i = 0; i < list->Size(); ++i)
    if (auto field = QueryAs<ILayerFieldDescription>(list->Get(i)))
      described.emplace(field->Get_FieldName(), TExchangeField{nullptr, field->Get_EnumRef(), field->Get_FieldType()});
  std::vector<TExchangeField> result;
  for (int i = 0; i < data.FieldCount(); ++i) {
    TField& field = data.Fields(i);
    if (auto found = described.find(field.FieldName()); found != described.end()) {
      result.push_back(found->second);
      result.back().field = &field;
    }
  }
  return result;
}

// --- writing ---

TExchangeObjectWriter::TExchangeObjectWriter(TXmlDocument& doc, TXmlNode object, TEnumStore* enums)
    : doc_(doc), object_(object), enums_(enums) {}

// A null goes to the list that Finish writes, a binary value to a child element, anything else to
// an attribute. The name is checked first because even a null field's name ends up in the
// document.
void TExchangeObjectWriter::WriteValue(const TExchangeField& described) {
  TField& field = *described.field;
  const std::string& name = field.FieldName();
  CheckCarried(name, name, "Имя");
  const bool binary = IsBinary(field);
  std::string text = field.IsNull() ? std::string() : field.AsString();
  // An empty text counts as null, but an empty binary value that is not null still gets its
  // element. The list grows as "A", then "A,B".
  if (field.IsNull() || (!binary && text.empty())) {
    (nulls_.empty() ? nulls_ : nulls_ += ",") += name;
    return;
  }
  if (binary) {
    auto bytes = MakeCom<TMemoryStream>(std::move(text));
    TXmlNode element = doc_.CreateElement(name);
    doc_.AppendChild(object_, element);
    doc_.AppendChild(element, doc_.CreateTextNode(Cp1251ToUtf8(BlobToText(bytes.Get()))));
    return;
  }
  // The decimal separator of the process is replaced by a point, so with a comma separator "1,5"
  // is written as "1.5".
  if (field.DataType() == FieldType::Float || field.DataType() == FieldType::Currency)
    std::replace(text.begin(), text.end(), ProcessNumberFormat().decimalSeparator, '.');
  // A value without a name in the enumeration stays a number, which ReadValue passes through
  // unchanged.
  if (described.enumRef != 0 && enums_)
    if (std::string valueName = EnumValueName(*enums_, described.enumRef, field.AsInteger()); !valueName.empty())
      text = std::move(valueName);
  text = SpacesForControls(std::move(text));
  CheckCarried(text, name, "Значение");
  object_.SetAttribute(name, text);
}

// Call it after the last WriteValue: until then the null names exist only in memory, and a reader
// of a current document would leave those fields untouched.
void TExchangeObjectWriter::Finish() {
  if (!nulls_.empty()) object_.SetAttribute(kExchangeNullFields, nulls_);
}

// --- reading ---

int ExchangeDocumentVersion(const TXmlDocument& doc) {
  // No attribute means version 0. The whole trimmed text must be a number: " 12 " gives 12, while
  // "12a" stops before the letter and raises, as do empty text and a value too large for int.
  const std::optional<std::string> text = doc.DocumentElement().Attribute(kExchangeVersionAttribute);
  if (!text) return 0;
  int version = 0;
  const std::string trimmed = Trim(*text);
  const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), version);
  if (error != std::errc() || end != trimmed.data() + trimmed.size() || trimmed.empty())
    throw EBaseException(kSender, "Версия синхронизатора «" + *text + "» не является целым числом", "ImportDocument");
  return version;
}

std::vector<TXmlNode> ExchangeChildElements(TXmlNode parent) {
  std::vector<TXmlNode> children = parent.Children();
  for (const TXmlNode& child : children)
    if (!child.IsElement())
      throw EBaseException(kSender, "Узел " + child.Name() + " внутри элемента " + parent.Name() + " не является элементом",
                           "ImportRecords");
  return children;
}

TExchangeObjectReader::TExchangeObjectReader(TXmlNode object, int version, TEnumStore* enums)
    : object_(object), version_(version), enums_(enums) {
  if (std::optional<std::string> list = object_.Attribute(kExchangeNullFields)) nulls_ = SplitText(*list, ',');
}

bool TExchangeObjectReader::IsListedNull(std::string_view name) const {
  for (const std::string& listed : nulls_)
    if (SameText(listed, name)) return true;
  return false;
}

// Answers true only when the field was changed; an equal value is not set again.
bool TExchangeObjectReader::ReadValue(const TExchangeField& described) {
  TField& field = *described.field;
  const std::string& name = field.FieldName();
  if (IsBinary(field)) {
    TXmlNode element;
    for (TXmlNode child = object_.FirstChild(); child && !element; child = child.NextSibling())
      if (child.IsElement() && child.Name() == name) element = child;
    if (!element) return false;
    auto bytes = MakeCom<TMemoryStream>();
    // When the codec answers 0, the field keeps its present value.
    if (TextToBlobStream(Utf8ToCp1251(element.Text()), bytes.Get()) == 0) return false;
    const std::string& value = bytes->Bytes();
    if (!field.IsNull() && field.AsString() == value) return false;
    field.SetValue(Variant(value));
    return true;
  }
  std::optional<std::string> text = object_.Attribute(name);
  if (!text) {
    // From kExchangeVersion on, an absent attribute clears the field only if its name is in the
    // null list. In older documents absence alone means null.
    if (version_ >= kExchangeVersion && !IsListedNull(name)) return false;
    if (field.IsNull()) return false;
    field.Clear();
    return true;
  }
  // Names are compared exactly, case included. Text that matches none, such as a plain number,
  // goes to the field as it is.
  if (described.fieldType == LayerFieldType::Enumeration && described.enumRef != 0 && enums_)
    for (const auto& [valueName, value] : enums_->GetItems(described.enumRef))
      if (valueName == *text) {
        text = std::to_string(value);
        break;
      }
  if (!field.IsNull() && field.AsString() == *text) return false;
  field.SetAsString(*text);
  return true;
}

// --- natural keys ---

TNaturalKeyLayout NaturalKeyLayoutOf(ILayer& layer) {
  ComPtr<ILayerDescription> description = layer.GetDescription();
  struct TDescribed {
    int32_t type, aggregation;
    std::string alias;
  };
  std::unordered_map<std::string, TDescribed, TextHashNoCase, TextEqualNoCase> fields;
  ComPtr<IList> list = description->Fields()->GetFieldList();
  for (int32_t i = 0; i < list->Size(); ++i)
    if (auto field = QueryAs<ILayerFieldDescription>(list->Get(i)))
      fields.emplace(field->Get_FieldName(),
                     TDescribed{field->Get_FieldType(), field->Get_AggregationType(), field->Get_ClsName()});
  TNaturalKeyLayout layout;
  ComPtr<ILayer> header = layer.GetCaption();
  for (const std::string& entry : SplitText(description->GetNaturalKeyList(true), ',')) {
    // Skipping empty entries also protects front() below, which must not be called on an empty
    // string.
    if (entry.empty()) continue;
    TNaturalKeyLayout::TPart part;
    // A leading asterisk marks a reference: "*Owner" gives the field "Owner" with the reference
    // flag set.
    part.reference = entry.front() == '*';
    part.field = part.reference ? entry.substr(1) : entry;
    const auto found = fields.find(part.field);
    // An owner part is a reference field with the owner aggregation whose class is the alias of
    // the layer's header.
    part.owner = header && found != fields.end() && found->second.type == LayerFieldType::Reference &&
                 found->second.aggregation == kOwnerAggregation &&
                 SameText(header->GetDescription()->Get_Alias(), found->second.alias);
    // The header's layout is built once, by recursion, so a chain of nested details is followed
    // upwards.
    if (part.owner && !layout.header) layout.header = std::make_shared<TNaturalKeyLayout>(NaturalKeyLayoutOf(*header));
    layout.parts.push_back(std::move(part));
  }
  return layout;
}

// A stored key wins when the topmost node switches matching on; otherwise the key is put together
// from the layout's parts.
std::string ObjectNaturalKey(TXmlNode element, const TNaturalKeyLayout& layout) {
  if (!element.NameIs(kExchangeObject))
    throw EBaseException(kSender, "Формат описания докуента не поддерживается.", "Вычисление натурального ключа");
  if (IsSwitchedOn(TopOf(element).Attribute(kMatchByNaturalKey)))
    if (std::optional<std::string> key = element.Attribute(kNaturalKeyAttribute)) return *key;
  std::string key;
  for (const TNaturalKeyLayout::TPart& part : layout.parts) {
    std::string value;
    // Two levels up, past the element that holds the details, is the owning object; its own key
    // replaces the reference value. Without such a node the attribute is used.
    const TXmlNode grandparent = element.Parent().Parent();
    if (part.owner && grandparent)
      value = ObjectNaturalKey(grandparent, *layout.header);
    else
      value = element.Attribute(part.field).value_or("");
    // Quotes keep a comma inside a value apart from the separators: "A, B" followed by the
    // reference 5 gives "A, B",5 with the quotes kept. References stay unquoted, since an owner's
    // key may itself consist of several parts.
    if (!part.reference && value.find_first_of(" ,") != std::string::npos) value = "\"" + value + "\"";
    if (!key.empty()) key += ",";
    key += value;
  }
  return key;
}

}  // namespace mv
