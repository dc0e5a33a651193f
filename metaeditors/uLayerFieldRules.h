#pragma once
// The rules the layers editor applies to the field rows of a layer description: which cells of a
// row may be edited for its role and type, how a long formula is stored in two columns, the
// natural-key order check, the items of the inclusion-type list, the classifier and handler
// tables of the pick lists, and the field type a table column suggests. Qt-free; pure functions.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/uVariant.h"

namespace mv {

// The code lists of a field row (the stored value is the position, from 0).
const std::vector<std::string>& LayerFieldTypeNames();       // FIELDTYPE, codes 0 to 22
const std::vector<std::string>& LayerFieldRoleNames();       // FIELDROLE, 0 to 5
const std::vector<std::string>& LayerFieldReadOnlyNames();   // READONLY, 0 to 3
const std::vector<std::string>& LayerAggregationTypeNames(); // AGGREGATIONTYPE, 0 to 4

// Whether a cell of `column` (any letter case) may be edited in a field row of role `role` and
// type `type` (-1 each when unknown); nullopt for a column the rules do not govern.
std::optional<bool> CanModifyFieldColumn(std::string_view column, int role, int type);

// The stored halves of a formula: characters 1 to 512, and the rest (empty up to 512).
inline constexpr size_t kFormulaPartLength = 512;
struct TFormulaParts {
  std::string formula1;
  std::string formula2;
};
TFormulaParts SplitFormula(std::string_view formula);

// Raises EBaseException "Невозможно сохранить описание слоя, т.к. присутствуют одинаковые
// натуральные ключи!" when two of the values are the same non-zero number (null and 0 mean
// "not in the key").
void CheckNaturalKeysUnique(const std::vector<Variant>& naturalKeys);

// The items the inclusion-type list offers a row: "Очистить", "Объект", "Элемент", "Владелец"
// for types 6, 13, 14 and 19; "Очистить", "Контекст" for roles 1 and 2 with types 1, 3, 5, 6,
// 10 and 12; otherwise every name.
std::vector<std::string> AggregationTypeItems(int role, int type);
// The value stored for item `position` of such a list: null for the first ("Очистить"), 4 for
// "Контекст", else the position.
Variant AggregationTypeValue(const std::vector<std::string>& items, int position);

struct TClassifierKind {
  const char* name;
  int type;
};
// The classifiers a field of type 6 may name, in the order of the pick list.
const std::vector<TClassifierKind>& ClassifierKinds();
// The classifier type of a name (first match), or -1.
int ClassifierTypeOf(std::string_view name);
// The code mask of a classifier type ("9" of the edit mask as "0"); empty when not known.
std::string ClassifierCodeMask(int type);

struct THandlerKind {
  const char* name;
  const char* caption;  // stored with its double quotes
};
const std::vector<THandlerKind>& DereferenceHandlers();
// The caption shown for a stored handler name (matched case-sensitively), quotes stripped;
// empty for a name not in the table.
std::string HandlerCaption(std::string_view name);

// The kinds of a table column the catalogue reports.
enum class ColumnDataKind { Unknown, String, SmallInt, Integer, Boolean, Float, DateTime, AutoIncrement, Other };
// The field type a column suggests; nullopt when it suggests none.
std::optional<int> FieldTypeOfColumn(ColumnDataKind kind, std::string_view columnName);

}  // namespace mv
