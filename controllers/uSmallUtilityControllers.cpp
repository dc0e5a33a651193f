/*
 * Holds three independent controllers, each of which checks its required parameters and then does
 * one step: it writes a registry value back into params, raises the caller's text, or limits the
 * characters a field accepts.
 */
#include "controllers/uSmallUtilityControllers.h"

#include "controllers/uControllerParams.h"
#include "engine/components/uProjectUtils.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"

namespace mv {

void TGetRegistryValue::Execute(IParamValues* params) {
  CheckRequiredParams("TGetRegistryValue", params, {"Ветвь", "Имя"});
  params->Set_Value("Результат", ReadRegistryValue(params->Get_AsString("Ветвь"), params->Get_AsString("Имя")));
}

void TThrowExceptionController::Execute(IParamValues* params) {
  CheckRequiredParams("TThrowExceptionController", params, {"ТекстОшибки"});
  throw EBaseException("TThrowExceptionController", params->Get_AsString("ТекстОшибки"), "Perform");
}

void TSetFieldValidChars::Execute(IParamValues* params) {
  constexpr const char* kClassName = "TSetFieldValidChars";
  CheckRequiredParams(kClassName, params, {"Слой", "ИмяПоля", "Символы"});
  ComPtr<ILayer> layer = RequiredLayerParam(kClassName, params);
  TField& field = layer->GetData()->FieldByName(params->Get_AsString("ИмяПоля"));
  // Working in code points makes a Cyrillic letter, which takes two bytes in UTF-8, count as one
  // character.
  field.RestrictChars(ToCodePoints(params->Get_AsString("Символы")));
}

}  // namespace mv
