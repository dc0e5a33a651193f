/*
 * Judges field descriptions by fixed lists of role and type codes, without state or side effects.
 * One group of answers decides which properties the designer leaves open for a field, another
 * matches fields with table columns in both directions, and the last turns names and codes into
 * masks and texts. A null role or type arrives as -1, which is in none of the code lists.
 */
#include "devtools/designer/uDesignerFieldRules.h"

#include <algorithm>
#include <initializer_list>

#include "metaeditors/uLayerFieldRules.h"
#include "platform/belmaro/uText.h"

namespace mv {

namespace {

bool OneOf(int value, std::initializer_list<int> values) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

// Takes memo and string columns alike, whatever their length; the length is the business of
// HoldsText.
bool IsTextColumn(TColumnDataType type) { return type == TColumnDataType::String || type == TColumnDataType::Memo; }

// A memo holds a text of any length; a string column as many characters as it was declared with.
bool HoldsText(const TTableColumn& column, int minSize) {
  // With minSize 100, a string column of size 80 is refused and one of size 100 accepted, while a
  // memo passes whatever its size.
  return column.type == TColumnDataType::Memo || (column.type == TColumnDataType::String && column.size >= minSize);
}

// Memo, LargeInt, Currency, Time and Blob have no case of their own and go on as Other, as would a
// type added to the enumeration later.
ColumnDataKind ColumnKindOf(TColumnDataType type) {
  switch (type) {
    case TColumnDataType::Unknown: return ColumnDataKind::Unknown;
    case TColumnDataType::String: return ColumnDataKind::String;
    case TColumnDataType::SmallInt: return ColumnDataKind::SmallInt;
    case TColumnDataType::Integer: return ColumnDataKind::Integer;
    case TColumnDataType::Boolean: return ColumnDataKind::Boolean;
    case TColumnDataType::Float: return ColumnDataKind::Float;
    case TColumnDataType::DateTime: return ColumnDataKind::DateTime;
    case TColumnDataType::AutoIncrement: return ColumnDataKind::AutoIncrement;
    default: return ColumnDataKind::Other;
  }
}

}  // namespace

// The name is compared exactly, letter case included, so a misspelt property falls through to the
// last line and counts as applicable.
bool IsFieldPropertyApplicable(std::string_view property, int role, int type) {
  const auto is = [&](const char* name) { return property == name; };
  if (is("Редактируемость")) return OneOf(role, {1, 2, 4}) || OneOf(type, {14, 19});
  if (is("Обязательное")) return OneOf(role, {1, 2});
  if (is("РазмерПоля")) return OneOf(type, {3, 10, 20, 21});
  if (is("Маска")) return OneOf(type, {1, 2, 3, 4, 6, 10, 20, 21, 22});
  if (is("Перечисление")) return OneOf(type, {8, 18});
  if (is("АгрегирующаяФункция")) return OneOf(role, {2, 3});
  if (is("ИмяСубТипа")) return OneOf(type, {6, 13, 14, 15, 19, 22});
  // Types 6, 13, 14, 19 and 22 are enough by themselves; types 1, 3, 5, 10 and 12 also need role 1
  // or 2. Type 3 thus qualifies with role 1 but not with role 3.
  if (is("ТипВключения"))
    return OneOf(type, {6, 13, 14, 19, 22}) || (OneOf(role, {1, 2}) && OneOf(type, {1, 3, 5, 10, 12}));
  // The test on type 15 comes last and overrides the role: role 1 with type 15 answers false.
  if (is("НатуральныйКлюч")) return (OneOf(role, {1, 2}) || OneOf(type, {6, 13, 22})) && type != 15;
  if (is("ИмяХранимогоСправочника")) return type == 13;
  return true;
}

int FieldTypeByDBDataType(TColumnDataType type, std::string_view columnName) {
  return FieldTypeOfColumn(ColumnKindOf(type), columnName).value_or(-1);
}

bool IsColumnCompatible(const TTableColumn& column, int fieldType, int minSize) {
  if (SameText(column.name, "UPDATEDRECORDINDEX") || SameText(column.name, "PRODUCTREF")) return false;
  const TColumnDataType type = column.type;
  if (OneOf(fieldType, {1, 6, 8, 15}))
    return type == TColumnDataType::SmallInt || type == TColumnDataType::Integer || type == TColumnDataType::LargeInt;
  if (OneOf(fieldType, {2, 4, 5})) return type == TColumnDataType::Float || type == TColumnDataType::Currency;
  if (OneOf(fieldType, {3, 10, 12, 18, 20, 22})) return HoldsText(column, minSize);
  if (fieldType == 7)
    return type == TColumnDataType::SmallInt || type == TColumnDataType::Integer || type == TColumnDataType::Boolean;
  if (fieldType == 11)
    return type == TColumnDataType::Integer || type == TColumnDataType::Time || type == TColumnDataType::DateTime;
  // Types named in none of the lists above, -1 included, end here and accept a text column that is
  // long enough or a blob.
  return (IsTextColumn(type) && HoldsText(column, minSize)) || type == TColumnDataType::Blob;
}

std::string GetClassifierMask(std::string_view name) {
  for (const TClassifierKind& kind : ClassifierKinds())
    if (name == kind.name) return ClassifierCodeMask(kind.type);
  return {};
}

std::string AggregationTypeText(int code) {
  static const char* const kTexts[] = {"Объект", "Элемент", "Владелец", "Контекст", "Вирт.объект", "Вирт.элемент"};
  // The range is checked before the array is read: code 1 reads element 0, code 6 element 5, and 0
  // or 7 gives an empty text.
  return code >= 1 && code <= 6 ? kTexts[code - 1] : std::string();
}

}  // namespace mv
