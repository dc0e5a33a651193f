#pragma once
// Locking records on the application server behind a query manager, for the script library
// "LayersDataFlow" ("ЗаблокироватьЗаписи").
//
// Only an application server locks records (IDBTools, uAppServerItf.h). It is reached
//   - for a query manager bound to the host's database access: through that access ("(3)" when
//     it offers no locks);
//   - for a query manager over an application server (IAppServerQueryManager): through its
//     server ("(2)" when the server offers no locks);
//   - any other query manager (a database connection of its own) cannot lock ("(1)").
// The host and the databases this build reaches offer no locks: every call ends with one of
// the messages "Тип подключения не поддерживает данный метод (n)".
//
// A refusal of the server raises its message after the line "Одна или несколько записей уже
// заблокированы для изменения другим пользователем". Threads: the caller's.

#include <string>

#include "platform/zelmar5/uQueryManagerItf.h"

namespace mv {

// Locks the records of `table` whose IDs `ids` lists (passed to the server as written), by the
// key field "ID" and the version field "UpdateDate".
void LockRecordsOnServer(IQueryManager& manager, const std::string& table, const std::string& ids);

}  // namespace mv
