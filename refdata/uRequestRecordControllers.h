#pragma once
// The controllers that the handbook's before-open step connects to every handbook level shown
// inside a request. None is registered by name; each is made for one event of one level and
// reads the level from "Слой".
//
// TNCIOnNewRecordController ("НоваяЗапись"): a new record gets the header key path of its owner's
//   current record in "CaptionNaturalKey" (nothing under the request header itself).
// TNCIPostNewRecordController ("ПослеПринятияИзменений"): a posted inserted record gets its natural
//   key at once, through the level's natural-key query (cached until the key column changes).
// TCalcModifedRecordForCaption (after delete, post and cancel): the owner's counter
//   "КоличествоИзмененныхЗаписейДетали" follows the changed records of its open details; a counter
//   going from 0 to 2 or more adds one on the owner's owner, going back to 0 takes it off again.
// TCancelHistoryLayerUpdatesAfterError ("ДоСохраненияИзменений"): drops the pending rows a failed
//   save left in the change layer ("ИсторияИзменений"), so a save starts from the rows last saved.
// TAddCalcToPipeLineController ("ФормированиеОписанияКонвейераДляВычисленияНаСлое"): adds to
//   "Описание" the steps "НСИ.Заявки.ЗагрузитьИзмененияСправочника" (105) and
//   "НСИ.Заявки.ЗаполнитьСистемныеПоля" (0), unless stored records are being loaded.
//
// The first three do nothing while "ЗагрузкаИзменений.ЗаблокироватьОбновлениеЗаголовка" is in
// the level's context (the changes are being loaded). Threads: the host thread. Errors of the
// layers and datasets propagate to the event's sender.

#include "engine/dataaccess/uNaturalKey.h"
#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TNCIOnNewRecordController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TNCIPostNewRecordController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;

 private:
  ComPtr<ICalculateNauralKeyQuery> query_;
  const void* keyColumn_ = nullptr;  // the NaturalKey column the query was built for
};

class TCalcModifedRecordForCaption : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TCancelHistoryLayerUpdatesAfterError : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TAddCalcToPipeLineController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

namespace requests {
// The number of records of the layer that are changed in the dataset, carry a request status or
// have changed details; every record kind is counted, the view comes back as it was.
int32_t CountChangedRecords(ILayer& layer);
}  // namespace requests

}  // namespace mv
