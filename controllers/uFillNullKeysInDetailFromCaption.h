#pragma once
// "Платформа.Слои.Детализации.ЗаполнитьПустыеЗначенияИзЗаголовка": writes the link fields of a
// detail layer's rows from its header (caption) record, so rows made apart from the header (an
// import, a copy) carry the header's keys.
//
// Parameters: "Заголовок" (ILayer), "Детализация" (ILayer), "ИмяДетализации" (string),
// "ОписаниеСвязи" (IList of IDetailRefFieldInfo), all required (the required-parameter error
// names the class); "ИменаОбрабатываемыхДетализаций" (comma text): when not empty, only the
// details it names (any case) are written.
//
// Every row of the detail gets, for each link in order, the header's current value of the link's
// field as text (a null header value leaves the row's field as it is), or the link's literal
// text; whatever the field held before is replaced. A row the detail refuses is cancelled and the
// error raised; a field missing from either layer raises the dataset's field-not-found error.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TFillNullKeysInDetailFromCaption : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
