#pragma once
// How the older panel's controllers treat a parameter by its value type (a layer field-type
// code): the kind whose add event shows it in the inspector, the object bind that joins its row
// to it, and the names they build and look up.
//
//   value type   add event ("ДобавлениеПараметра" + suffix)   bind name (after "Платформа.ПанельПараметров.")
//   0, 6, 22     "Классификатор"                              6, 22: "Параметр.Классификатор.СвязьСМоделью";
//                                                             0: "Параметр.СвязьСМоделью"
//   1, 9         "Целое"                                      "Параметр.СвязьСМоделью"
//   2, 4         "Дробное"                                    "Параметр.СвязьСМоделью"
//   3            "Строка"                                     "Параметр.СвязьСМоделью"
//   5            "Дата"                                       "Параметр.СвязьСМоделью"
//   7            "Флаг"                                       "Параметр.Флаг.СвязьСМоделью"
//   8            "Перечисление" (none when the whole model    "Параметр.Перечисление.СвязьСМоделью"
//                is built)
//   13           "ПикЛистРасш"                                "Параметр.ПикЛистРасш.СвязьСМоделью"
//   14           "ФлагРасш"                                   "Параметр.ФлагРасш.СвязьСМоделью"
//   15           "Слой"                                       "Параметр.Слой.СвязьСМоделью"
//   any other    none                                         "Параметр.СвязьСМоделью"
//
// Value types 1, 2, 3, 4 and 9 also get a restriction-type row, named after the parameter +
// ".Ограничение" and bound with "Платформа.ПанельПараметров.Параметр.Ограничение.СвязьСМоделью";
// a parameter named exactly "$Layer" never gets one.
//
// Pure functions; no errors.

#include <cstdint>
#include <string>
#include <string_view>

namespace mv {

// The value type of a layer parameter (its value is the layer's name, its tag the layer's ID).
inline constexpr int32_t kLayerValueType = 15;
inline constexpr const char* kAddParamEvent = "ДобавлениеПараметра";
inline constexpr const char* kConstraintRowBindName = "Платформа.ПанельПараметров.Параметр.Ограничение.СвязьСМоделью";
// The parameter that stands for the layer of the fields' parameters ("$Layer.<field>").
inline constexpr const char* kLayerParamName = "$Layer";

// The add event that shows a parameter of the value type: of one parameter, or (`wholeModel`)
// while the whole model is built.
std::string AddParamEventName(int32_t valueType, bool wholeModel);
// The bind of a parameter's main row by its value type.
std::string ParamBindName(int32_t valueType);
// The bind of the row named `rowName` showing a parameter of the value type: the restriction
// bind for a row whose name holds ".Ограничение" (any letter case), else ParamBindName.
std::string RowBindName(std::string_view rowName, int32_t valueType);
// Whether a parameter of the value type gets a restriction-type row (name aside).
bool HasConstraintRow(int32_t valueType);
// The name of the restriction-type row of the parameter `paramName`.
std::string ConstraintRowName(std::string_view paramName);
// The path of `key` in an object's "Кэш": "Кэш[" + key + "]".
std::string CachePath(std::string_view key);

}  // namespace mv
