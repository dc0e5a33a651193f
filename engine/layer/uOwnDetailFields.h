#pragma once
// The detail fields of a layer's own: fields of a detail type whose name has no point (a dotted
// name declares a field of the details at the path before its last point).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/manager/uLayerDescriptionItf.h"

namespace mv {

// Field types of a detail: of a record list kept by the detail's own layer, and of one kept in
// the header's field by value.
inline constexpr int32_t kTypeDetail = 14;
inline constexpr int32_t kTypeDetailByValue = 19;

bool IsDetailType(int32_t fieldType);
// Whether a field of a detail type so named is a detail of its own layer's.
bool IsOwnDetailName(std::string_view fieldName);

struct TOwnDetailField {
  std::string name;
  int32_t kind = 0;  // the field's aggregation type: how the detail is read and kept
};

// The own detail fields of `fields`, in the order a walk of the description visits them. Reads
// the rows in place: the description's cursor stays where it was. Raises EStaticSetError for a
// closed description.
std::vector<TOwnDetailField> OwnDetailFields(ILayerFieldsDescription& fields);

}  // namespace mv
