#pragma once
// "НСИ.Заявки.ПроставитьКонтекстЗаголовкаИВерсию" (TNCIUpdate20140909, shared): writes the header
// context and the data version into the change rows (and their field-change rows) of stored
// requests written before those values were kept.
//
// Parameters, all optional: "Слой" (a request-header layer; every stored request when absent),
// "Версия" (Boolean, false when absent: copy the record's LayerVersion), "КонтекстЗаголовка"
// (Boolean, true when absent: copy the record's "$NSI_CaptionContext"). Each request is opened on
// its own, its handbook shown as in the request (the requests' before-open step and overlay), and
// for every changed record (status neither 0 nor 6), level by level down its detail levels, the
// change row takes the values that differ; its field-change rows follow. Each request's rows are
// saved on their own: a failure stops the run, and requests saved before it stay saved.
//
// Threads: the host thread.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TNCIUpdate20140909 : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
