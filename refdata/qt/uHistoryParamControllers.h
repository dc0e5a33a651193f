#pragma once
// "НСИ.История.ПолучитьПараметрыСоСтаройПанелиОграничений" (TNCIHistoryGetParamsConstraints, one
// instance): the history parameters on the older restriction panel. "ПараметрыОграничений" (the
// panel's IParamsConstraint) required; optional "Слой". "Результат" := the layer's context (or a
// new collection) with the panel's values of "$NSI.History.view", "$NSI.History.dateTo",
// "$NSI.History.Requests", "$NSI.History.showupdates", "$NSI.History.shownewrecords" and
// "$NSI.History.showaddedrecords", those the panel has.
//
// "НСИ.История.ОбновитьТекущуюДеталь" (TNCIRefreshCurrentDetailInPlace, one instance): reopens
// the level of a document editor when the history parameters on the parameter panel changed.
// "Связь" (the editor's object bind) and "Параметры" (the panel) required. The panel's values
// come from "Платформа.ПараметрыОграничений.ПолучитьРезультат", or, when that fails, from the
// older panel above. The innermost detail bind below the level's bind (a bind held in a bind's
// cache as "СвязьДетали" is one that shows) is compared: when any of the ten history parameters
// differs, the bind's "Модель" is reopened in history mode with the panel's values, the bind
// disconnected around it. Errors: "Не могу получить объект связи для детализации" for a path
// holding something else than a bind; "Слой не задан. Укажите слой на панели параметров" for a
// bind without its layer.
//
// Threads: the GUI thread.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TNCIRefreshCurrentDetailInPlace : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TNCIHistoryGetParamsConstraints : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
