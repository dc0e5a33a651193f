#pragma once
// Commands of the amendments table's tool bar on requests and operations. Each finds the request
// and the operation it acts on from the focused column's name (ModifIDOfColumn,
// ModifIDOfBlockColumn, OperIDOfColumn of uTruncTableModel.h), locating that request itself
// rather than trusting whatever record the requests layer stands on, changes the requests layer
// or the request's "Операции" detail and commits the layer it changed. None rebuilds the table's
// columns: the next preparation does.
//
//   "РеестрПоправок.ТаблицаПоправок.ДобавитьПоправку" (TAppendModificationInTruncTable):
//       "Поправки", "ОписанияОпераций", "Таблица" (layers), "СписокПоправок" (operation type codes,
//       one per line or comma separated), "ИмяПоправки", "ИмяОперации" (texts), "ПроставитьЛС"
//       (boolean), "ЛСЗаявки" (integer). Appends a request numbered one above the highest
//       "Номер", commits it, then appends its first operations (AppendOperationRecord) and commits
//       them.
//   "РеестрПоправок.ТаблицаПоправок.УстановитьПринятиеПоправки" (TAcceptModificationInTruncTable):
//       "Поправки", "Таблица", "ТекущееПоле", "Значение"; optional "ДействиеУтвердить" (IAction).
//       With "Значение" true asks Yes/No through the dialog service first; runs the action on the
//       amendment's current record.
//   "РеестрПоправок.ТаблицаПоправок.УстановитьПринятиеЗаявки" (TAcceptActionModifInTruncTable):
//       "Заявки", "Таблица", "ТекущееПоле", "Значение"; optional "ДействиеУтвердить". Runs the
//       action on the request of the column's block.
//   "РеестрПоправок.ТаблицаПоправок.УдалитьПоправку" (TDeleteModificationInTruncTable):
//       "Поправки", "Таблица", "ИмяПоля".
//   "РеестрПоправок.ТаблицаПоправок.ПереместитьПоправку" (TMoveModificationInTruncTable):
//       "Поправки", "Таблица", "ИмяПоля", "Смещение" (-1 left, else right): swaps priorities with
//       the neighbouring block.
//   "РеестрПоправок.ТаблицаПоправок.ДобавитьОперацию" (TAppendOperationInTruncTable):
//       "Поправки", "ОписанияОпераций", "Таблица", "ИмяПоля", "ТипОперации"; asks the name through
//       the operation-name asker (SetOperationNameAsker) and appends the operation last in its
//       request.
//   "РеестрПоправок.ТаблицаПоправок.УдалитьОперацию" (TDeleteOperationInTruncTable) and
//   "РеестрПоправок.ТаблицаПоправок.ПереместитьОперацию" (TMoveOperationInTruncTable):
//       "Поправки", "Таблица", "ИмяПоля" (and "Смещение" for the move).
// A column outside every request block, "Смещение" 0, or a request whose title column is
// read-only (no operation may be inserted into it) makes the operation commands do nothing.
//
// Threads: the host thread. Errors: CheckRequiredParams's; EBaseException with the messages
// below (nothing committed after one); the layers' own.

#include <cstdint>
#include <functional>
#include <string>

#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"
#include "platform/orvanta/uStateWorkflowItf.h"

namespace mv {

// What asks the user for a new operation's name: answers the name, or raises the cancellation
// "Добавление операции отменено: не указано имя операции." (also for an empty name). The
// screens install a dialog; without one every addition is cancelled.
using TOperationNameAsker = std::function<std::string()>;
// Installs `asker` (empty: none); answers the previous one.
TOperationNameAsker SetOperationNameAsker(TOperationNameAsker asker);
inline constexpr const char* kOperationNameCancelled = "Добавление операции отменено: не указано имя операции.";

// Appends to `operations` (the "Операции" detail of a new request) operation `number` of `type`
// when `bindings` has a binding of that type to `alias` (compared without regard to case); no
// binding appends nothing. The operation names the binding's "Данные.Источник" layer when it has
// one, and the description layer the operation types give for that alias. Raises
// "TAppendOperationInTruncTable: внутренняя ошибка не могу локализоватся" for a type the types
// layer lacks and "… не могу локализоваться по слою в описании операции: <alias>" for a type
// without that alias.
void AppendOperationRecord(ILayer& operations, ILayer& bindings, const std::string& alias, ILayer& types,
                           int32_t number, int32_t type, const std::string& name);

// Runs the workflow action over the layer's current record as a document (state "DocStateRef")
// and commits the layer. The action's refusal ("Действие … не доступно") passes on.
void RunActionOnCurrentRecord(ILayer& layer, IAction& action);

// Moves the operation `operationID` of `operations` by `shift` places in "НомерОперации" order,
// exchanging numbers with each neighbour passed; it stops at the first or the last operation.
// Raises "MoveRecordByNumber: в Layer.Data требуется TStaticSet" and "MoveRecordByNumber: не
// найдена перемещаемая запись: ИД=<id>".
void MoveRecordByNumber(ILayer& operations, int64_t operationID, int32_t shift);

// Swaps the "Приоритет" of request `requestID` with the nearest earlier request (in the data's
// current order) that has operations on `alias`. Zero priorities met before it take the count of
// requests not yet walked, so the blocks keep their descending order. Nothing when the request is
// not there or has no earlier neighbour.
void SwapRequestPriority(ILayer& requests, int64_t requestID, const std::string& alias);

class TAppendModificationInTruncTable : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TAcceptModificationInTruncTable : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TAcceptActionModifInTruncTable : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TDeleteModificationInTruncTable : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TMoveModificationInTruncTable : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TAppendOperationInTruncTable : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TDeleteOperationInTruncTable : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TMoveOperationInTruncTable : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// Registers the eight commands above with the controllers factory.
void RegisterTruncTableCommands();

}  // namespace mv
