#pragma once
// Data rows of an operation from the lines the user marked in the basis grid:
// "РеестрПоправок.ТаблицаБалансировкиПоправок.СформироватьДанныеОперацииПоВыделеннымЗаписямБазисаБезДельт"
// (TGenerateOperDataForSelectionBasis). Parameters: "Представление" (the view of the basis's
// TCoolGrid), "СписокОпераций" (the operations list, on the operation), "Формировать" (nothing
// happens when false), all required; "МенеджерТаблицы" (ITruncBalanceManItf, whose key mapping
// wins) or "МаппингКлючи" (a key mapping). The operation's data ("ОписаниеОперации") gets one row
// per marked line carrying only its keys; a line it already has gets no second row.
//
// The basis's controls, index and current record come back however it ends. Threads: the GUI
// thread. Errors: CheckRequiredParams's; "TGenerateOperDataForSelectionBasis не задан маппнг
// ключейдля группировки данных в данные операции" without a mapping;
// "TGenerateOperDataForSelectionBasis.Perform: нет выделенных записей" without marked lines
// (nothing changed).

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

inline constexpr const char* kGenerateOperDataName =
    "РеестрПоправок.ТаблицаБалансировкиПоправок.СформироватьДанныеОперацииПоВыделеннымЗаписямБазисаБезДельт";

class TGenerateOperDataForSelectionBasis : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
