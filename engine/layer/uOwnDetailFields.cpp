/*
 * Picks a layer's own detail fields out of its description, walking the rows as raw records and
 * keeping those of type 14 or 19 whose name has no point.
 */
#include "engine/layer/uOwnDetailFields.h"

#include "engine/manager/uDescriptionColumn.h"

namespace mv {

bool IsDetailType(int32_t fieldType) { return fieldType == kTypeDetail || fieldType == kTypeDetailByValue; }

bool IsOwnDetailName(std::string_view fieldName) { return fieldName.find('.') == std::string_view::npos; }

std::vector<TOwnDetailField> OwnDetailFields(ILayerFieldsDescription& fields) {
  TStaticSet& rows = fields.Data();
  const TDescriptionColumn type(rows, "FieldType"), name(rows, "FieldName"), kind(rows, "AGGREGATIONTYPE");
  std::vector<TOwnDetailField> details;
  for (RecBuf row : DescriptionRows(rows)) {
    // Tested first, so the name is read only for rows of a detail type.
    if (!IsDetailType(type.Int(row))) continue;
    std::string fieldName = name.Text(row);
    if (IsOwnDetailName(fieldName)) details.push_back({std::move(fieldName), kind.Int(row)});
  }
  return details;
}

}  // namespace mv
