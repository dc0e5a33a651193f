/*
 * Lets metadata import a layer into a register, recalculate the register's indexes and collapse it
 * over a period. Each Execute checks its parameters, obtains an ILayerRegister, from a passed
 * object or from a layer created by alias, and leaves the work itself to that interface. No state
 * is kept between calls; outcomes leave through dialogs, the parameter collection or a follow-up
 * controller.
 */
#include "controllers/uLayerRegisterControllers.h"

#include "controllers/uControllerParams.h"
#include "engine/components/uProjectUtils.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/layer/uLayerRegisterItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/host/uHostItf.h"
#include "platform/orvanta/uController.h"

namespace mv {

namespace {

TDialogButton Ask(const std::string& caption, const std::string& text, TDialogIcon icon, uint32_t buttons) {
  return GetDialogService()->Ask(TDialogRequest{caption, text, icon, buttons});
}

ComPtr<ILayer> LayerByAlias(const std::string& className, const std::string& alias) {
  return RequiredLayersManager(className)->CreateLayer(Variant(alias));
}

}  // namespace

void TLayerRegisterImportData::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Слой", "Регистр"});
  ComPtr<ILayerRegister> target = QueryAs<ILayerRegister>(params->Get_Value("Регистр").IfUnknown());
  if (!target) throw EBaseException(ClassName(), ClassName() + ": Переданный параметр не является регистром!", "Perform");
  ComPtr<ILayer> source = RequiredLayerParam(ClassName(), params);
  const bool imported = target->ImportData(source.Get(), OptionalIntParam(*params, "ТипИмпорта", 1));
  // The register joins the merged layers only after a successful import, so a failed one leaves
  // them as they were.
  if (!imported || !OptionalBoolParam(*params, "ДобавитьВОбъединенные", false)) return;
  auto join = MakeCom<TParamValues>();
  join->Set_Value("Слой", Variant(ComPtr<IUnknown>(target)));
  join->Set_Value("Заголовок", Variant(source));
  CreateController("Платформа.Слои.ДобавитьСлойВОбъединенные")->Execute(join.Get());
}

void TLayerRegisterRecalcIndexes::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"АлиасРегистра"});
  const std::string alias = params->Get_AsString("АлиасРегистра");
  const bool quiet = OptionalBoolParam(*params, "БезСообщений", true);
  // The question comes before the layer is created, so a refusal costs nothing and a wrong alias
  // shows up only after Yes.
  if (!quiet && Ask("Подтверждение", "Обновить индексы регистра " + alias + "?", TDialogIcon::Question, dbYes | dbNo) != dbYes)
    return;
  // The layer from LayerByAlias is a temporary that ends with this statement; target holds its own
  // reference and keeps the object alive.
  ComPtr<ILayerRegister> target = QueryAs<ILayerRegister>(LayerByAlias(ClassName(), alias).Get());
  if (!target) throw EBaseException(ClassName(), "Слой " + alias + " не является регистром!", "Perform");
  const int32_t updated = target->RecalcIndexes();
  if (quiet) return;
  Ask("Информация",
      updated == 0 ? std::string("Не обнаружено ошибок в индексах, обновление не требуется.")
                   : "Обновлено " + std::to_string(updated) + " записей в регистре.",
      TDialogIcon::Information, dbOK);
}

void TLayerRegisterCollapse::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"ДатаПо"});
  ComPtr<ILayerRegister> target;
  // A passed register takes precedence, and then the alias is neither required nor read.
  if (params->HasValue("Регистр")) {
    target = SupportsOrRaise<ILayerRegister>(params->Get_Value("Регистр").IfUnknown(), "ILayerRegister");
  } else {
    CheckRequiredParams(ClassName(), params, {"АлиасРегистра"});
    const std::string alias = params->Get_AsString("АлиасРегистра");
    target = SupportsOrRaise<ILayerRegister>(LayerByAlias(ClassName(), alias).Get(), "ILayerRegister");
  }
  // Without "ДатаОт" the period starts at 0. The answer goes back into the caller's own
  // collection, so a value held there under this name is replaced.
  params->Set_AsInteger("результат", target->Collapse(OptionalIntParam(*params, "ДатаОт", 0), params->Get_AsInteger("ДатаПо")));
}

}  // namespace mv
