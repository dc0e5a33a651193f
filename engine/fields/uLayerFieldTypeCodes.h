#pragma once
// The names of the layer field type codes (column "FieldType" of a field's description) that
// code tests for; the field-type registry (uLayerFieldTypes.h) says what each code holds.

#include <cstdint>

namespace mv::LayerFieldType {

inline constexpr int32_t Integer = 1;
inline constexpr int32_t String = 3;
inline constexpr int32_t Money = 4;
inline constexpr int32_t Date = 5;
inline constexpr int32_t Classifier = 6;
inline constexpr int32_t Enumeration = 8;
inline constexpr int32_t Reference = 13;  // a record of another layer
inline constexpr int32_t Detail = 14;
inline constexpr int32_t MultiEnumeration = 18;
inline constexpr int32_t DynamicDetail = 19;  // the detail's alias is a value of the record
inline constexpr int32_t AppliedType = 21;
inline constexpr int32_t ClassifierText = 22;
inline constexpr int32_t ExactMoney = 23;  // money held as a fixed-point decimal

// The money codes whose fields a totals row sums (with the aggregate function "sum").
inline constexpr bool IsMoney(int32_t code) { return code == Money || code == ExactMoney; }

}  // namespace mv::LayerFieldType
