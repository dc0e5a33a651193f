#include "com/uRecordLocks.h"

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/zelmar5/uAppServerItf.h"
#include "platform/zelmar5/uQueryManager.h"

namespace mv {

namespace {

constexpr const char* kSender = "TLayersTransactionsManagerImpl";

[[noreturn]] void RaiseUnsupported(int kind) {
  throw EBaseException(kSender, "Тип подключения не поддерживает данный метод (" + std::to_string(kind) + ")",
                       "ЗаблокироватьЗаписи");
}

// The lock service of the server behind the manager.
ComPtr<IDBTools> LockServiceOf(IQueryManager& manager) {
  if (auto* bound = dynamic_cast<TQueryManager*>(&manager); bound && bound->Host()) {
    // The host locks in the manager's batch: the locks end with it.
    if (auto host = bound->Host().As<IHostDBTools>()) return host->DBToolsFor(bound->OpenBatch());
    if (auto tools = bound->Host().As<IDBTools>()) return tools;
    RaiseUnsupported(3);
  }
  auto appServerManager = QueryAs<IAppServerQueryManager>(&manager);
  if (!appServerManager) RaiseUnsupported(1);
  ComPtr<IUnknown> server = appServerManager->GetAppServer();
  auto tools = server ? server.As<IDBTools>() : ComPtr<IDBTools>();
  if (!tools) RaiseUnsupported(2);
  return tools;
}

}  // namespace

void LockRecordsOnServer(IQueryManager& manager, const std::string& table, const std::string& ids) {
  ComPtr<IDBTools> tools = LockServiceOf(manager);
  try {
    CheckHResult(tools->LockRecords(table, ids, "ID", "UpdateDate"));
  } catch (const EComError& e) {
    // A list or table the server does not take, or a call where no lock can be held, is no
    // conflict with another user: its own message says what is wrong.
    if (e.Code() == E_INVALIDARG || e.Code() == E_UNEXPECTED)
      throw EBaseException(kSender, e.what(), "ЗаблокироватьЗаписи", e.Code());
    throw EBaseException(kSender,
                         std::string("Одна или несколько записей уже заблокированы для изменения другим "
                                     "пользователем\r\n") +
                             e.what(),
                         "ЗаблокироватьЗаписи", e.Code());
  }
}

}  // namespace mv
