#pragma once
// The script library "LayersDataFlow" (ID 20010): direct database work for scripts through the
// engine's query managers, inside the engine's batches of changes.
//
//   global  1 "ПолучитьСлойницу"(): the layers manager of the process, as class 1101
//   1101 "Слойница" (the layers manager), every member on the main connection or, given a
//   non-empty alias, on that additional database ("Платформа.БазыДанных.Подключения"):
//     1 "НачатьИзменения"([Алиас])        opens a batch (a transaction; nested: a savepoint)
//     2 "ЗавершитьИзменения"([Алиас])     closes it: kept, or undone when the batch failed
//     6 "ОтменитьИзменения"([Алиас])      undoes the work of the innermost batch
//     5 "ЕстьОшибкиВТранзакции"([Алиас])  the batch's error flag (0 / 1); assigning sets the
//                                          flag of the main connection whatever the alias
//     3 "ОработатьЗапрос"(Текст, [Алиас]) runs a statement without rows
//     4 "СоздатьТаблицу"([Алиас])         an empty dataset bound to the connection (an adapter
//                                          that frees it with its last reference)
//     7 "ЗаблокироватьЗаписи"(Таблица, ПереченьID, [Алиас])  locks records on the application
//                                          server (uRecordLocks.h)
// The four batch and statement members answer the query manager's boolean (false is returned,
// not raised). The statement is the script's own text, run as it stands with no parameters
// bound; the library puts no value of its own into any statement.
//
// Errors: "Не удалось получить объект доступа к БД для подключения <alias>" (the reason on the
// next line), "Отсутствует объект менеджера запросов", the query managers' own failures.

#include <string>
#include <utility>
#include <vector>

#include "com/uCoreBaseImpl.h"

namespace mv {

class TLayersTransactionsManagerImpl : public TBaseImpl {
 public:
  static constexpr uint16_t kLibraryId = 20010;
  static constexpr int32_t kManagerClass = 1101;

 protected:
  uint16_t LibraryId() const override { return kLibraryId; }
  void DeclareLibraryTypes(TScriptDeclarations& declare) override;
  bool InvokeMember(IScriptCallContext& context, int32_t memberId, uint16_t classId, uint16_t argCount) override;
  bool InvokeSetMember(IScriptCallContext& context, int32_t memberId, uint16_t classId, uint16_t argCount) override;
};

// The include paths scripts name this library by, as the host's native modules (pairs of path and
// library class name): "\Библиотеки\LayersDataFlow.lib" and the older "\Библиотеки\Layers.lib",
// which generated import controllers still include for "Слойница".
std::vector<std::pair<std::string, std::string>> LayersLibraryModulePaths();

}  // namespace mv
