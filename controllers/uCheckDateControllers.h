#pragma once
// Checks of a date field being edited, connected to the field's change. Both take "Слой" (ILayer)
// and "Поле" (the dataset field, as an object handle), required; dates are date codes (yyyymmdd).
//   "Платформа.Слои.ПроверитьДатуОткрытияИлиЗакрытия" (TCheckDateOpenCloseController): a
//       "DateOpen" (letter case ignored) must be earlier than the record's "DateClose", and a
//       "DateClose" later than its "DateOpen", when both are set; else it fails with
//       "Дата вступления в действие не может превышать или совпадать с датой закрытия.";
//   "Платформа.Слои.ПроверитьДатуНаВхождениеВДиапазон" (TCheckDateInIntervalController): a field
//       named (exactly) in "ИменаПолей" (comma text, required and not empty) must lie in the range
//       of the system properties "<layer alias>:НачалоДиапазона" and
//       "<layer alias>:ОкончаниеДиапазона" (else "ОбщееНачалоДиапазона" and
//       "ОбщееОкончаниеДиапазона"), both ends included. It fails with
//       "TCheckDateInIntervalController.Perform:" and the first group of reasons found: missing
//       ends, ends that are no dates, an end before the start, a value outside the range. The range
//       is checked for an empty value too; only the empty value itself is never outside it.
//
// Threads: the layer's thread. Errors: plain exceptions with the texts above.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TCheckDateOpenCloseController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TCheckDateInIntervalController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
