#pragma once
// Controllers that metadata and scripts drive an accounting register with (ILayerRegister,
// engine/layer/uLayerRegisterItf.h). Singletons without state; required parameters are checked
// under the class name. Registers are reached through ILayerRegister only; until the register
// subsystem exists no layer answers it.
//
// "Платформа.Слои.Регистры.ИмпортДанных" (TLayerRegisterImportData): "Слой" (the source layer)
//   and "Регистр" (required); "ТипИмпорта" (integer, default 1), "ДобавитьВОбъединенные"
//   (Boolean, default false). Imports the layer into the register; when the import succeeded and
//   the flag is set, runs "Платформа.Слои.ДобавитьСлойВОбъединенные" with "Слой" = the register
//   and "Заголовок" = the source layer. A "Регистр" that is no register raises
//   "TLayerRegisterImportData: Переданный параметр не является регистром!".
// "Платформа.Слои.Регистры.ПересчитатьИндексы" (TLayerRegisterRecalcIndexes): "АлиасРегистра"
//   (required), "БезСообщений" (Boolean, default true). With messages it first asks "Обновить
//   индексы регистра <alias>?" (Yes/No, titled "Подтверждение"; anything but Yes does nothing)
//   and afterwards tells "Не обнаружено ошибок в индексах, обновление не требуется." or "Обновлено
//   <n> записей в регистре.", both through the project's dialog service. A layer that is no
//   register raises "Слой <alias> не является регистром!" (after the question).
// "Платформа.Слои.Регистры.СвернутьРегистр" (TLayerRegisterCollapse): "ДатаПо" (required),
//   "ДатаОт" (default 0), the register from "Регистр" when given, else created by the required
//   "АлиасРегистра". Writes the register's answer into "результат" (lower case, as callers read
//   it). A "Регистр" or layer that is no register raises the interface conversion's error.
//
// Threads: the host thread. Errors: as above, the layers manager's for an unknown alias, the
// register's own.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TLayerRegisterImportData : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TLayerRegisterRecalcIndexes : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TLayerRegisterCollapse : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
