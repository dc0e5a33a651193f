#pragma once
// The condition on one field that the filter by detail fields puts into a dataset filter: the
// field, an operation and a value given by the caller. Values are written as literals of the
// expression language (uParsers.h), each item of an "IN" list on its own, so no value can change
// the condition around it; a field name is written in brackets.
//
//   "IN"             field in ('a', 'b', ...)      the value's comma-separated items
//   "STARTING"       field like 'value*'
//   "CONTAINING"     field like '*value*'
//   "NULL"           field is null
//   "BETWEEN"        field between code and last   code = the value as an integer, last = the last
//                                                   code of its classifier subtree under `mask`
//   "<>" "=" ">" ">=" "<" "<=" "LIKE"               field <operation> 'value'
// The operation is matched after upper-casing; without one, classifier fields (types 6 and 22)
// take "BETWEEN" and the others "=". A text compared with a number reads as a number when it
// holds one, so numbers need no form of their own.
//
// Errors: "TSetLayerFilterByDetail: Ошибка фильтрации по полям детали: неизвестная операция:
// "<operation>"" (EBaseException) for an operation not in the table.

#include <cstdint>
#include <string>

#include "platform/com/uVariant.h"

namespace mv {

std::string DetailFieldFilterText(const std::string& fieldName, const Variant& value, const std::string& operation,
                                  int32_t fieldType, const std::string& mask);

}  // namespace mv
