#pragma once
// The exchange document: records of layers as XML that one installation writes and another
// reads, so every name and value form here is fixed.
//
//   <?xml version="1.0" encoding="windows-1251"?>
//   <Корень Класс="<alias>" ВерсияСинхронизатора="100">
//     <Объект Код="0102" Вид="Налоговые" Internal_NullFields="Примечание,Дата">
//       <Файл>:!00.</Файл>                 a BLOB field: the codec's text (uBlobTextCodec.h)
//     </Объект>
//   </Корень>
//
// One "Объект" per record; one attribute per written field, in writing order, holding the value's
// text; "Internal_NullFields" (only when a field is null) always last, the null fields' names
// joined by commas in writing order.
//
// Value forms of a field of the current record:
//   - null: the field is null, or (not a BLOB) its text is empty; only its name goes to the null
//     list, so an empty text travels as null;
//   - enumeration (the description names one): the name of the value; a value without a name as
//     its number;
//   - BLOB (a binary field, not null): a child element named by the field, its text the codec's;
//   - anything else: its text as the field gives it (AsString) and takes it back (SetAsString),
//     the same at both ends whatever the process's settings: numbers with a decimal point (the
//     process's own separator is replaced; reading takes either) and no grouping, dates
//     "dd.mm.yyyy" (with " hh:mm:ss" for a date and time), booleans "True" / "False". Characters
//     below 32 but tab, line feed and carriage return are written as spaces.
// A field's name or value holding a character windows-1251 lacks is refused (EBaseException
// naming the field and the character), never replaced.
//
// Reading an Объект into a record, by the document's version ("ВерсияСинхронизатора" of its
// root, 0 when absent):
//   - 100 and above, not a BLOB: a field with no attribute and not in the null list is left as it
//     is; below 100 a missing attribute means null. Only a field's own name in the list makes it
//     null ("ParentID" listed leaves "ID" alone);
//   - BLOB: the first child element of that name is decoded and stored when its bytes differ; no
//     such element, or one with empty text, leaves the field as it is: a BLOB is never cleared by
//     an import;
//   - enumeration field (type 8): a value name of its enumeration gives that value; other texts
//     are taken as they are;
//   - otherwise the text is stored when it differs from the field's, so unchanged values leave
//     the record unchanged.
//
// The natural key of an Объект element (ObjectNaturalKey): with "MatchByNaturalKey" on the root
// (not empty, not "0") the element's "NaturalKey" attribute when it has one; else the parts of
// the layer's natural-key fields joined by commas, the key starting at the first non-empty part
// (leading empty parts vanish, later ones leave two commas). A part is the field's attribute
// text, in double quotes when it holds a space or a comma unless the field is a reference; a
// reference to the owner (type 13, aggregation 3, to the alias of the layer's header) is the
// natural key of the element's grandparent Объект for the header layer, the owner's element that
// a detail's elements sit two levels below. An element not named "Объект" (any case) raises
// EBaseException "Формат описания докуента не поддерживается." (method "Вычисление натурального
// ключа").
//
// Threads: the caller's.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/tarvel5/uXmlDocument.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

class TEnumStore;

inline constexpr char kExchangeObject[] = "Объект";
inline constexpr char kExchangeClass[] = "Класс";
inline constexpr char kExchangeVersionAttribute[] = "ВерсияСинхронизатора";
inline constexpr char kExchangeNullFields[] = "Internal_NullFields";
inline constexpr int kExchangeVersion = 100;

// A field as the format reads and writes it: the dataset's field and what its description says.
struct TExchangeField {
  TField* field = nullptr;
  int32_t enumRef = 0;    // the enumeration the description names; 0 none
  int32_t fieldType = 0;  // the description's field type (LayerFieldType); read by name only as Enumeration
};

// The fields of `data` the layer's description knows, in the dataset's order.
std::vector<TExchangeField> ExchangeFieldsOf(TStaticSet& data, ILayerFieldsDescription& fields);

// Writes one record into an Объект element. `enums` may be null: enumerations then go by number.
class TExchangeObjectWriter {
 public:
  TExchangeObjectWriter(TXmlDocument& doc, TXmlNode object, TEnumStore* enums);
  void WriteValue(const TExchangeField& field);
  // Writes the null list; once, after the last field.
  void Finish();

 private:
  TXmlDocument& doc_;
  TXmlNode object_;
  TEnumStore* enums_;
  std::string nulls_;
};

// The document's version: the root's "ВерсияСинхронизатора", 0 without one; raises
// EBaseException for one that is no integer.
int ExchangeDocumentVersion(const TXmlDocument& doc);
// The children of the root or of a "Коллекция" (any names), which must all be elements: a text,
// comment or other node among them raises EBaseException.
std::vector<TXmlNode> ExchangeChildElements(TXmlNode parent);

// Reads an Объект element into the current record (in edit or insert).
class TExchangeObjectReader {
 public:
  TExchangeObjectReader(TXmlNode object, int version, TEnumStore* enums);
  // True when the field changed.
  bool ReadValue(const TExchangeField& field);

 private:
  bool IsListedNull(std::string_view name) const;

  TXmlNode object_;
  int version_;
  TEnumStore* enums_;
  std::vector<std::string> nulls_;
};

// How a layer's natural key is made from an element.
struct TNaturalKeyLayout {
  struct TPart {
    std::string field;
    bool reference = false;  // never quoted
    bool owner = false;      // the owner's key, from the grandparent element, by `header`
  };
  std::vector<TPart> parts;
  std::shared_ptr<const TNaturalKeyLayout> header;
};

TNaturalKeyLayout NaturalKeyLayoutOf(ILayer& layer);
std::string ObjectNaturalKey(TXmlNode element, const TNaturalKeyLayout& layout);

}  // namespace mv
