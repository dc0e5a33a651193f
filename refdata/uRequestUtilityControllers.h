#pragma once
// Controllers that the request views and pipelines call by name. Each is stateless and shared.
//
// "НСИ.Заявки.ЗаполнитьСистемныеПоля" (TUpdateSystemFieldController): "Слой" (required). Writes
//   the header key path of the level into "CaptionNaturalKey" of every row, and copies
//   "КоличествоИзмененныхЗаписейДетали" from the change row of each row (matched by NaturalKey
//   and header context). The change rows are those of the header's "Изменения" for the top level,
//   else the owner's "ИсторияИзменений".
// "НСИ.Заявки.ПередатьОграничениеПоПравам" and "Платформа.ПередатьОграничениеПоПравам"
//   (TSendLayerUserRightToDetailLayer): "Контекст" (IVariables, required), "ОписаниеОграничений"
//   (the restriction event of the layer). Puts the current user's viewing restriction ("Просмотр")
//   of that layer into "Condition" of "Контекст"; without one, the context keeps what it had.
//   Raises EBaseException when no users manager is registered.
//
// Threads: the host thread.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TUpdateSystemFieldController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TSendLayerUserRightToDetailLayer : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
