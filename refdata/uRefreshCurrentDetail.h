#pragma once
// "НСИ.Заявки.ОбновитьТекущуюДеталь" (TNCIRefreshCurrentDetail): reopens the layer of the
// innermost detail level a request's document editor shows, so that it reflects the current
// record.
//
// Parameters: "Связь" (an object bind, required; null does nothing), "Параметры" (IVariables,
// optional). From the bind, or from the editor level's bind under
// "Элемент[НСИ.Заявки.РедакторДокументов.СвязьУровняСоСлоем]" when it has one, the walk goes
// down the detail binds "Кэш[СвязьДетали]"; a walk that does not leave the editor level stays on
// "Связь" itself. The bind reached is disconnected, its "Модель" reopened (calculating) with
// "Параметры" when the bind is "Связь" and they are given, else with a copy of the layer's own
// context, and connected again; below the request header the request's record filter
// ("НСИ.Заявки.ФильтрацияЗаписей") is applied to the reopened layer.
//
// Errors (EBaseException): "Не могу получить объект связи для детализации" (a path holds
// something other than a bind), "Слой не задан. Укажите слой на панели параметров" (the bind
// reached has no layer; the bind stays disconnected), and those of opening the layer. The walk
// stops after 64 detail binds.
//
// Threads: the host thread.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TNCIRefreshCurrentDetail : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
