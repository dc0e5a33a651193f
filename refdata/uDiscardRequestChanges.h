#pragma once
// Discarding what a request changed in handbook records shown inside it.
//
// "НСИ.Заявки.ОтменитьИзмененияТекущейЗаписи" (TLayerDiscardUpdates, a new object per lookup; made
// with the level's stub and the cascade flag): discards the changes of the level's current record.
// A record the request inserted is removed; one whose stored record was not found (status 6) is
// removed, and the request's save drops its change row with it; any other record takes back the old values of its
// field-change rows, gets "Состояние" 7 (the request's save then drops its change rows) and
// "UpdateStatus" 0, and the level fires "ПослеПринятияИзменений". The records of its detail
// levels are discarded first when the cascade flag is set and detail records changed, or when
// the record was deleted; inside a detail level every record goes, down every level.
// While a record is discarded the level's events "ВыборЗаписиИзСправочника",
// "ПроверкаЗначенияВПоле" and "ИзменениеЗначенияВПоле" and its dataset handlers are off; they come
// back however it ends. Nothing is saved here: the request's own save writes the result in one
// transaction, and a failing save leaves the stored request as it was, its edits pending.
// A level that is gone, or that holds no "ИсторияИзменений", is left alone.
//
// Threads: the host thread.

#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TLayerDiscardUpdates : public ComImplements<TBaseObject, IController> {
 public:
  TLayerDiscardUpdates(ComPtr<ILayerStub> layer, bool cascade);
  void Execute(IParamValues* params) override;

 private:
  ComPtr<ILayerStub> layer_;
  bool cascade_;
};

}  // namespace mv
