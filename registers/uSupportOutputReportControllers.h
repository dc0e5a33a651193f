#pragma once
// Controllers that prepare layer data for reports.
//
// "Платформа.Отчеты.КопироватьДанныеТаблицыДляВыводаВОтчет" (TCopyTableDataForReport):
//   "Таблица" (required, the layer) → "КопияТаблицы": a new layer of the same kind and
//   description holding, as unchanged rows, the rows the layer shows, without the group rows a
//   grouped grid adds (node words of "_AutoGroupData"); its index is the layer's without
//   ";_AutoGroupData". The report can sort and walk the copy without disturbing the layer on
//   screen: the layer's record filter, position and controls come back however the copy ends.
//
// Threads: the host thread. Errors: the standard required-parameter failure under the class
// name; "Таблица" that is no layer raises; failures of the copy pass through.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TCopyTableDataForReport : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// Registers the one shared instance in "System.Controllers".
void RegisterSupportOutputReportControllers();

}  // namespace mv
