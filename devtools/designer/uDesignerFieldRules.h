#pragma once
// The rules of the layer-description designer over one field description: which field
// properties apply to a field of a role and a type, the field type a table column suggests,
// whether a column can hold a field, and the classifier masks and inclusion-type texts of the
// field grid. Pure functions; any thread.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "devtools/designer/uTableCatalogue.h"

namespace mv {

// The ten field properties the designer locks by a field's role and type, in the order of the
// lock controllers.
inline constexpr std::array<const char*, 10> kLockableFieldProperties = {
    "Редактируемость", "Обязательное", "РазмерПоля", "Маска", "Перечисление", "АгрегирующаяФункция",
    "ИмяСубТипа", "ИмяХранимогоСправочника", "ТипВключения", "НатуральныйКлюч"};

// Whether `property` applies to a field of role `role` and type `type` (-1 for a null one). A
// name that is not one of the ten applies always.
bool IsFieldPropertyApplicable(std::string_view property, int role, int type);

// The field type a column of data type `type` named `columnName` suggests; -1 when none.
int FieldTypeByDBDataType(TColumnDataType type, std::string_view columnName);

// Whether `column` can hold a field of type `fieldType` needing `minSize` characters per column.
// "UPDATEDRECORDINDEX" and "PRODUCTREF" (any case) never can.
bool IsColumnCompatible(const TTableColumn& column, int fieldType, int minSize);

// The edit mask of the classifier `name` (exact match) with every "9" as "0"; empty for a name
// the classifier table does not hold.
std::string GetClassifierMask(std::string_view name);

// The texts of the inclusion-type codes 1 to 6 ("Объект" … "Вирт.элемент"); empty for any other.
std::string AggregationTypeText(int code);

}  // namespace mv
