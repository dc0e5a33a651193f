#pragma once
// "НСИ.История.ПолучитьПараметрыСоСтаройПанелиОграничений" (TNCIHistoryGetParamsConstraints, one
// instance): the history parameters on the older restriction panel. "ПараметрыОграничений" (the
// panel's IParamsConstraint) required; optional "Слой". "Результат" := the layer's context (or a
// new collection) with the panel's values of "$NSI.History.view", "$NSI.History.dateTo",
// "$NSI.History.Requests", "$NSI.History.showupdates", "$NSI.History.shownewrecords" and
// "$NSI.History.showaddedrecords", those the panel has.
//
// Threads: the GUI thread.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TNCIHistoryGetParamsConstraints : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
