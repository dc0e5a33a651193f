/*
 * Passes a parameter collection to a stored function, or to a named controller whose answer is
 * read from the same collection.
 */
#include "demo/uDemoController.h"

#include "platform/orvanta/uController.h"

namespace mv {

void TDemoController::Execute(IParamValues* params) { run_(*params); }

bool StoreParamText(IParamValues& request) {
  CreateController("Платформа.ПараметрыОграничений.Параметр.УстановитьЗначениеПоВыпадющемуСписку")->Execute(&request);
  return request.Get_AsBoolean("Результат");
}

}  // namespace mv
