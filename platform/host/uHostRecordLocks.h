#pragma once
// Record locks of the host's database access (IDBTools::LockRecords, reached through
// IHostDBTools): a user's batch locks records of a table so that no other connection changes
// them until the batch ends.
//
// The records are locked with SELECT ... WITH LOCK in the batch's own transaction. A locked row
// is held as if the batch had changed it, without changing it: no new values, no triggers. So
//   - a lock lasts until the batch commits or rolls back (taken in an inner bracket that is
//     undone, it is undone with the bracket's other work); it lives in the transaction alone, so
//     a connection that dies loses its locks when the server drops it (embedded: when the
//     process ends) and no lock is left behind to be cleaned up;
//   - another connection's write of a locked row (a save) waits for the batch as it waits for
//     any row a colleague is saving (at most the transaction's lock timeout) and is refused when
//     the batch commits or the wait runs out: it never writes over the row, and the save can be
//     retried;
//   - another connection asking to lock one of the rows is refused at once: the rows are first
//     probed in a transaction of the same connection that does not wait for locks (NO WAIT)
//     and is rolled back right after. Rows the batch already holds (locked or changed by it: the
//     row's version is the batch's transaction) are not probed, since the probe would take the
//     batch itself for the other party. Between the probe and the lock another connection may
//     still take a row; the batch then waits for it within the lock timeout, no longer.
// Why not the other means: a no-op UPDATE would fire the table's triggers and may stamp the
// audit columns, making colleagues' saves look stale; a lock table of our own would keep the
// locks of a dead connection until someone cleared them; a batch transaction that never waits
// would refuse every save that meets a colleague's, locked rows or not.
//
// What is checked: the table is looked up in the database's catalogue through a bound
// parameter, as the database resolves an unquoted name, and must be a table of the database; the
// key field must be one of its columns; both then reach the statements quoted as the catalogue
// spells them. The IDs are whole numbers separated by "," or ";" (blanks around them allowed), at
// most kMaxLockedRecords of them, each bound as a value. Every ID must name a record.
//
// The version field (the callers pass "UpdateDate") is neither read nor written: the lock leaves
// the row as it is, so the row versions and audit columns the save checks compare keep the
// values the workplaces read; a change made while the lock is held is what moves them.
//
// A batch that locked records says so, and whose it is, in its transaction's context variable
// kRecordLockHolderVariable (the project's login; what the database's monitoring shows of the
// transaction): a save refused by one of its rows can then tell a record lock from a change.
//
// Failures set error information and answer: E_INVALIDARG for a table, key field or ID list
// not taken or a record that is not there; E_UNEXPECTED outside a batch; E_FAIL when a record is
// held by another transaction (the message names it) or the database fails.
// Connection settings (IDBTools::GetConnectionSetting, scope -1): the workplace's settings kept
// in the settings registry under kConnectionSettingsNode, one value per setting number ("28" the
// signature database's alias, "29" its user name, "30" its password). A setting not made answers
// an empty text; another scope E_INVALIDARG. A password read here is handed to the caller only,
// never logged or put into a message.
// Threads: the batch's.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/uComObject.h"
#include "platform/zelmar5/uAppServerItf.h"
#include "platform/zelmar5/db/uFbConnection.h"
#include "platform/zelmar5/db/uFbTransaction.h"

namespace mv {

// The transaction context variable naming the holder of a batch's record locks.
inline constexpr const char* kRecordLockHolderVariable = "MV_RECORD_LOCK_HOLDER";

// The node of the settings registry that holds the workplace's connection settings.
inline constexpr const char* kConnectionSettingsNode = "Платформа\\НастройкиПодключения";

// The most records one call locks.
inline constexpr size_t kMaxLockedRecords = 1000;

// The IDs of an ID list as described above, each once; raises EIllegalArgumentException for a
// list that is empty, too long or holds anything but whole numbers.
std::vector<int64_t> ParseLockedRecordIds(std::string_view ids);

class THostRecordLocks : public ComImplements<ComObjectRoot, IDBTools> {
 public:
  // Locks in `batch` (null or not running: no batch open) on `connection`, the connection the
  // batch runs on, for the workplace of `holder` (its login); `batch` must outlive the object.
  THostRecordLocks(std::shared_ptr<FbConnection> connection, FbTransaction* batch, std::string holder);

  HRESULT LockRecords(const std::string& table, const std::string& ids, const std::string& keyField,
                      const std::string& versionField) override;
  // The setting `number` from the settings registry (see above).
  HRESULT GetConnectionSetting(int32_t scope, int32_t number, std::string& value) override;

 private:
  std::shared_ptr<FbConnection> connection_;
  FbTransaction* batch_;
  std::string holder_;
};

}  // namespace mv
