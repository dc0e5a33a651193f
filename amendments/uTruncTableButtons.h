#pragma once
// Which tool buttons of the amendments table are enabled for the focused column, and the year
// selector's choice turned into the chosen sum fields.
//
// Threads: the host thread. Errors: the layers' own.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/layer/uLayerItf.h"

namespace mv {

// The seventeen buttons, by the parameter that carries each ("Кнопка_" + command), in this order.
inline constexpr const char* kTruncTableButtons[] = {
    "Кнопка_ДобавитьПоправку",    "Кнопка_УдалитьПоправку",           "Кнопка_ПоправкаВлево",
    "Кнопка_ПоправкаВправо",      "Кнопка_ПринятьПоправку",           "Кнопка_ОтменитьПоправку",
    "Кнопка_ДобавитьОперацию",    "Кнопка_ДобавитьОперациюИндексации", "Кнопка_ОперацияИндексации",
    "Кнопка_УдалитьОперацию",     "Кнопка_ОперацияВлево",             "Кнопка_ОперацияВправо",
    "Кнопка_ОбновитьДанныеОперации", "Кнопка_ДетализацияВниз",         "Кнопка_ДетализацияВверх",
    "Кнопка_ПринятьЗаявку",       "Кнопка_ОтменитьЗаявку"};

struct TTruncTableFocus {
  std::string field;           // the focused column
  int32_t level = 0;           // the detail level shown (0: the table)
  bool hasDetail = false;      // whether a detail may be walked into
  ILayer* requests = nullptr;  // the document's request rows ("ВерсияДокумента"); nil: none
};

// Each button's parameter name with whether it is enabled, in kTruncTableButtons order. A column
// of the table's own fields enables at most adding a request and the detail walk; a request
// title column the request buttons; an operation column also the operation buttons, by the
// customizers' rights on the request and its operations.
std::vector<std::pair<std::string, bool>> TruncTableButtonStates(ILayer& table, const TTruncTableFocus& focus);

// The sum fields of `sumFields` (a comma list) the chosen items pick: an item "caption=n" picks
// the n-th field (from 1). An item without "=" or with a position that is no whole number raises
// EIllegalArgumentException.
std::string ChosenSumFields(const std::string& sumFields, const std::vector<std::string>& chosenItems);

}  // namespace mv
