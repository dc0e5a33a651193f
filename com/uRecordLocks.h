#pragma once
// Locking records on the application server behind a query manager, for the script library
// "LayersDataFlow" ("ЗаблокироватьЗаписи").
//
// Records are locked by an application server (IDBTools, uAppServerItf.h) or by the host:
//   - a query manager bound to the host's database access locks through it: in the manager's
//     open batch when the host locks records itself (IHostDBTools, uHostRecordLocks.h: outside a
//     batch the host refuses), else through the access's own IDBTools ("(3)" when it offers
//     neither);
//   - a query manager over an application server (IAppServerQueryManager) locks through its
//     server ("(2)" when the server offers no locks);
//   - any other query manager (a database connection of its own) cannot lock ("(1)"); the
//     messages are "Тип подключения не поддерживает данный метод (n)".
//
// A refusal of the server raises its message after the line "Одна или несколько записей уже
// заблокированы для изменения другим пользователем". A table, field or list the server does not
// take (E_INVALIDARG) and a call where no lock can be held (E_UNEXPECTED) raise the server's
// message alone: they are no conflict with another user. Threads: the caller's.

#include <string>

#include "platform/zelmar5/uQueryManagerItf.h"

namespace mv {

// Locks the records of `table` whose IDs `ids` lists (passed to the server as written), by the
// key field "ID" and the version field "UpdateDate".
void LockRecordsOnServer(IQueryManager& manager, const std::string& table, const std::string& ids);

}  // namespace mv
