/*
 * Turns a parameter's value type into the event and bind names that the panel's controllers look
 * up. Two switches pick a suffix and the public functions put a fixed prefix in front of it, so no
 * state is kept. Restriction rows are recognised by name alone, since ConstraintRowName and
 * RowBindName share kOperationSuffix.
 */
#include "params/older/uParamKinds.h"

#include "params/newer/uConstraintParamsItf.h"
#include "platform/belmaro/uText.h"

namespace mv {

namespace {

constexpr const char* kBindPrefix = "Платформа.ПанельПараметров.";

std::string_view EventSuffix(int32_t valueType) {
  switch (valueType) {
    case 0: case 6: case 22: return "Классификатор";
    case 1: case 9: return "Целое";
    case 2: case 4: return "Дробное";
    case 3: return "Строка";
    case 5: return "Дата";
    case 7: return "Флаг";
    case 8: return "Перечисление";
    case 13: return "ПикЛистРасш";
    case 14: return "ФлагРасш";
    case 15: return "Слой";
    // An empty suffix leaves the bare kAddParamEvent, so value type 10 gets the same event name as
    // type 8 does while the whole model is built.
    default: return "";
  }
}

std::string_view BindSuffix(int32_t valueType) {
  switch (valueType) {
    case 6: case 22: return "Параметр.Классификатор.СвязьСМоделью";
    case 7: return "Параметр.Флаг.СвязьСМоделью";
    case 8: return "Параметр.Перечисление.СвязьСМоделью";
    case 13: return "Параметр.ПикЛистРасш.СвязьСМоделью";
    case 14: return "Параметр.ФлагРасш.СвязьСМоделью";
    case 15: return "Параметр.Слой.СвязьСМоделью";
    default: return "Параметр.СвязьСМоделью";
  }
}

}  // namespace

std::string AddParamEventName(int32_t valueType, bool wholeModel) {
  if (wholeModel && valueType == 8) return kAddParamEvent;
  return kAddParamEvent + std::string(EventSuffix(valueType));
}

std::string ParamBindName(int32_t valueType) { return kBindPrefix + std::string(BindSuffix(valueType)); }

std::string RowBindName(std::string_view rowName, int32_t valueType) {
  // The name is tested before the type: a restriction row carries its parameter's value type too,
  // and would otherwise get the main row's bind.
  if (FindText(rowName, kOperationSuffix) != std::string_view::npos) return kConstraintRowBindName;
  return ParamBindName(valueType);
}

bool HasConstraintRow(int32_t valueType) { return (valueType >= 1 && valueType <= 4) || valueType == 9; }

std::string ConstraintRowName(std::string_view paramName) { return std::string(paramName) + kOperationSuffix; }

std::string CachePath(std::string_view key) { return "Кэш[" + std::string(key) + "]"; }

}  // namespace mv
