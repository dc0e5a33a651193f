#pragma once
// Values a new record gets from its surroundings:
//   "РеестрПоправок.ПоправкиКЗакону.ЗаполнитьСистемныеПоляНовойОперации"
//       (TFillSystemFieldsForNewOper): the system fields of a new amendment operation, from
//       "СлойОпераций" (required) positioned on it: "ТипОперации" 2, "ТипОперации_Имя", the
//       starting state "НачальноеСостояние" (the header's "DocStateRef", or the operation's own
//       without a header) and the author "Автор" (the user of the project's database connection);
//       raises "TFillSystemFieldsForNewOper: не могу получить интерфейс IDataBaseConnect" when the
//       project does not answer it;
//   "Платформа.Слои.ПроставитьДатуСозданияВНовойЗаписи" (TSetCreateDateInNewRecord): today's
//       date code (yyyymmdd) into the "ДатаСоздания" of the current record of "Слой" while it
//       holds 0; nothing without "Слой".
// A record in browse state is edited and posted; one being edited or inserted is left so.
//
// Threads: the layer's thread. Errors: plain exceptions with the texts above and the dataset's own.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

inline constexpr const char* kOperationKindName = "Поправки  (плюс/минус)";

class TFillSystemFieldsForNewOper : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TSetCreateDateInNewRecord : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
