/*
 * Turns a field, an operation and a value into one piece of filter expression text. The operation
 * is normalised first, then the forms with a layout of their own are tried, and what remains must
 * be one of the plain comparisons or it raises an error.
 */
#include "controllers/uDetailFieldFilterText.h"

#include "engine/fields/uLayerUtils.h"
#include "engine/fields/uLayerFieldTypeCodes.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"
#include "platform/zelmar5/uClsMasks.h"
#include "platform/zelmar5/uParsers.h"

namespace mv {

namespace {

constexpr const char* kComparisons[] = {"<>", "=", ">", ">=", "<", "<=", "LIKE"};

// Items are trimmed before quoting, so "a, b" gives 'a', 'b' and the blank after the comma does
// not become part of the second item.
std::string InList(const std::string& value) {
  std::string items;
  for (const std::string& item : SplitText(value, ','))
    items += (items.empty() ? "" : ", ") + QuoteExprString(Trim(item));
  return items;
}

std::string DefaultOperation(int32_t fieldType) {
  return fieldType == LayerFieldType::Classifier || fieldType == LayerFieldType::ClassifierText ? "BETWEEN" : "=";
}

}  // namespace

std::string DetailFieldFilterText(const std::string& fieldName, const Variant& value, const std::string& operation,
                                  int32_t fieldType, const std::string& mask) {
  const std::string op = UpperCase(Trim(operation.empty() ? DefaultOperation(fieldType) : operation));
  const std::string field = "[" + fieldName + "]";
  // A null value becomes empty text, so "=" then compares the field with ''.
  const std::string text = value.IsNullOrEmpty() ? std::string() : value.AsString();
  if (op == "IN") return field + " in (" + InList(text) + ")";
  if (op == "STARTING") return field + " like " + QuoteExprString(text + "*");
  if (op == "CONTAINING") return field + " like " + QuoteExprString("*" + text + "*");
  if (op == "NULL") return field + " is null";
  if (op == "BETWEEN") {
    // The bounds are written without quotes, which is possible because both are integers by now.
    const int64_t code = VariantToInteger(value);
    return field + " between " + std::to_string(code) + " and " + std::to_string(UpLastNullsClsVal(mask, code));
  }
  // The operator is copied into the text only after it equals a listed one, so nothing else from
  // the caller can stand there.
  for (const char* comparison : kComparisons)
    if (op == comparison) return field + " " + op + " " + QuoteExprString(text);
  throw EBaseException("TSetLayerFilterByDetail",
                       "TSetLayerFilterByDetail: Ошибка фильтрации по полям детали: неизвестная операция: \"" +
                           operation + "\"",
                       "Perform");
}

}  // namespace mv
