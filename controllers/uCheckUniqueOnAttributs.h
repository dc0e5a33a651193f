#pragma once
// "Платформа.Слои.ПроверкаУникальностиЗаписиПоАтрибутам" (TCheckUniqueOnAttributs): the records
// of "Слой" must differ in the fields "ПараметрыУникальности" names (each name followed by ";",
// a last name without one is ignored). With "ЗначенияПараметровУникальности" (a filter text),
// the records that filter passes must share one combination of those fields instead.
//
// Errors: a plain exception "Невозможно сохранить описание слоя, т.к. присутствуют одинаковые
// значения проверяемых параметров: <names>(Уникальность \"Параметры\")", or
// "...(Уникальность \"Параметры+Значения\")" with a values text; the dataset's error for a name
// the layer lacks and the filter language's for a bad values text. The layer data's filter
// comes back on every way out.
//
// Threads: the layer's thread.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TCheckUniqueOnAttributs : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
