#include "platform/host/uHostRecordLocks.h"

#include <algorithm>
#include <charconv>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"
#include "platform/host/uHostSchema.h"
#include "platform/host/uHostSql.h"
#include "platform/host/uSettingsRegistry.h"
#include "platform/zelmar5/db/uFbCatalogue.h"
#include "platform/zelmar5/db/uFbResultSet.h"
#include "platform/zelmar5/db/uFbStatement.h"

namespace mv {

namespace {

constexpr const char* kSender = "THostRecordLocks";
constexpr const char* kMethod = "LockRecords";
// How much of a wrong ID a message repeats.
constexpr size_t kMaxQuotedId = 40;

[[noreturn]] void RaiseArgument(const std::string& message) {
  throw EIllegalArgumentException(kSender, message, kMethod);
}

struct TLockedTable {
  std::string name;  // as the catalogue spells it, for messages
  std::string table;  // quoted
  std::string key;    // quoted
};

TLockedTable FindLockedTable(FbTransaction& batch, const std::string& table, const std::string& keyField) {
  const std::optional<TCatalogueTable> found = FindCatalogueTable(batch, table, keyField);
  // The host's own tables (logins, rights, settings) are no batch's to hold, as system tables are not.
  if (!found || IsHostTable(found->table)) RaiseArgument("Таблица " + table + " не найдена в базе данных");
  if (found->column.empty()) RaiseArgument("В таблице " + table + " нет поля " + keyField);
  return {found->table, QuotedIdentifier(found->table), QuotedIdentifier(found->column)};
}

// The IDs whose records the batch does not hold yet (neither locked nor changed them); raises
// for an ID that names no record.
std::vector<int64_t> NotHeldByBatch(FbTransaction& batch, const TLockedTable& locked, const std::vector<int64_t>& ids) {
  FbStatement versions(batch, "select count(*), sum(iif(rdb$record_version = current_transaction, 0, 1)) from " +
                                  locked.table + " where " + locked.key + " = ?");
  std::vector<int64_t> others;
  for (const int64_t id : ids) {
    versions.Bind(0, Variant(id));
    FbResultSet rows = versions.Open(batch);
    rows.Next();
    if (rows.AsInt64(0) == 0)
      RaiseArgument("В таблице " + locked.name + " нет записи с ID = " + std::to_string(id));
    if (rows.AsInt64(1) > 0) others.push_back(id);
  }
  return others;
}

// Locks the records of `ids` in `transaction`. The lock is taken as a row is fetched; a record
// another transaction holds refuses with a message naming it.
void LockRows(FbTransaction& transaction, const TLockedTable& locked, const std::vector<int64_t>& ids) {
  FbStatement lock(transaction, "select " + locked.key + " from " + locked.table + " where " + locked.key + " = ? with lock");
  for (const int64_t id : ids) {
    lock.Bind(0, Variant(id));
    try {
      FbResultSet rows = lock.Open(transaction);
      while (rows.Next()) {
      }
    } catch (const EDatabaseError& e) {
      if (!e.ConcurrentUpdate()) throw;
      throw EBaseException(kSender,
                           "Запись с ID = " + std::to_string(id) + " таблицы " + locked.name +
                               " изменяется или заблокирована в незавершённом пакете изменений другого подключения",
                           kMethod);
    }
  }
}

// Refuses at once when another transaction holds one of the records: a lock in a transaction
// that does not wait, undone right after.
void ProbeRows(const FbConnection& connection, const TLockedTable& locked, const std::vector<int64_t>& ids) {
  FbTransaction probe(connection, TransactionOptions{.noWait = true});
  probe.Begin();
  LockRows(probe, locked, ids);
  probe.RollBack();
}

// Names the batch's holder in its transaction (see kRecordLockHolderVariable).
void MarkHolder(FbTransaction& batch, const std::string& holder) {
  QuerySql(batch, "select rdb$set_context('USER_TRANSACTION', cast(? as varchar(80)), cast(? as varchar(255))) from rdb$database",
           {Variant(kRecordLockHolderVariable), Variant(holder)});
}

}  // namespace

std::vector<int64_t> ParseLockedRecordIds(std::string_view ids) {
  if (TrimView(ids).empty()) RaiseArgument("Не задан перечень ID блокируемых записей");
  std::vector<int64_t> parsed;
  size_t start = 0;
  while (start <= ids.size()) {
    const size_t stop = std::min(ids.find_first_of(",;", start), ids.size());
    const std::string_view item = TrimView(ids.substr(start, stop - start));
    int64_t id = 0;
    const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), id);
    if (item.empty() || error != std::errc() || end != item.data() + item.size())
      RaiseArgument("Неверный ID записи в перечне: \"" + std::string(item.substr(0, kMaxQuotedId)) + "\"");
    if (std::find(parsed.begin(), parsed.end(), id) == parsed.end()) {
      if (parsed.size() == kMaxLockedRecords)
        RaiseArgument("За один раз блокируется не больше " + std::to_string(kMaxLockedRecords) + " записей");
      parsed.push_back(id);
    }
    start = stop + 1;
  }
  return parsed;
}

THostRecordLocks::THostRecordLocks(std::shared_ptr<FbConnection> connection, FbTransaction* batch, std::string holder)
    : connection_(std::move(connection)), batch_(batch), holder_(std::move(holder)) {}

// The version field is not used: see the header.
HRESULT THostRecordLocks::LockRecords(const std::string& table, const std::string& ids, const std::string& keyField,
                                      const std::string& /*versionField*/) {
  return ComBoundary([&] {
    if (!batch_ || !batch_->Active())
      throw EBaseException(kSender, "Записи блокируются только внутри пакета изменений: начните его перед блокировкой",
                           kMethod, E_UNEXPECTED);
    const std::vector<int64_t> wanted = ParseLockedRecordIds(ids);
    const TLockedTable locked = FindLockedTable(*batch_, table, keyField);
    const std::vector<int64_t> others = NotHeldByBatch(*batch_, locked, wanted);
    if (!others.empty()) {
      ProbeRows(*connection_, locked, others);
      LockRows(*batch_, locked, others);
    }
    MarkHolder(*batch_, holder_);
  });
}

HRESULT THostRecordLocks::GetConnectionSetting(int32_t scope, int32_t number, std::string& value) {
  return ComBoundary([&] {
    if (scope != -1)
      throw EBaseException(kSender, "Хост знает только настройки подключения своего рабочего места (область -1)",
                           "GetConnectionSetting", E_INVALIDARG);
    const ComPtr<IRegistryNode> setting =
        OpenRegistryRoot(connection_)->FindNode(std::string(kConnectionSettingsNode) + "\\" + std::to_string(number));
    const Variant stored = setting ? setting->Value() : Variant();
    value = stored.IsNullOrEmpty() ? std::string() : stored.AsString();
  });
}

}  // namespace mv
