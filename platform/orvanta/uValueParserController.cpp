/*
 * Runs the required-parameter check on "Значение" before parsing, then writes the answer into the
 * collection the input came from.
 */
#include "platform/orvanta/uValueParserController.h"

#include "platform/orvanta/uController.h"

namespace mv {

void TAbstractValueParserController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Значение"});
  params->Set_Value("Результат", Parse(params->Get_AsString("Значение"), params->Get_AsItf("ИсходныйОбъект").Get()));
}

}  // namespace mv
