#pragma once
// Whether a value chosen from a handbook is in force today:
//   "Платформа.Слои.ПроверитьАктуальностьЗначения" (TCheckHandbookValueController): the record
//       "Справочник" (ILayer, required) stands on must have opened ("DateOpen" not after today)
//       and not closed ("DateClose" after today). Switched off by the system property
//       "Платформа.ОтключитьКонтрольПоДатеЗакрытия" = "да" (exactly). Fails with
//       "Указано значение из справочника \"<name>\", не вступившее в силу!" or
//       "Указано значение из справочника \"<name>\" с оконченным сроком действия!", each followed
//       by "\r\n" and "Натуральный ключ записи: <NaturalKey>";
//   "Платформа.Слои.ПодключитьКонтроллерПроверкиАктуальностиЗначения"
//       (TConnectCheckHBValueController): connects that check to the choice of a handbook record
//       ("ВыборЗаписиИзСправочника") of "Детализация" (ILayer, required), and itself to the
//       creation of its details, so every detail created later is checked as well.
//
// Dates of "DateOpen" and "DateClose" are compared as date codes (yyyymmdd); a date column is
// read as its date code.
//
// Threads: the layer's thread. Errors: plain exceptions with the texts above; the missing
// parameters' error.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

inline constexpr const char* kCheckHandbookValueName = "Платформа.Слои.ПроверитьАктуальностьЗначения";

class TCheckHandbookValueController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TConnectCheckHBValueController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
