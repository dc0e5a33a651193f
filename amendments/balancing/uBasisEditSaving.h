#pragma once
// Keeping the basis and the request's operation data consistent when the user edits the basis
// directly or changes operation data rows:
//
//   "…СохранитьИзменениеБазисаВОперации" (TSaveUpdateBasisToOperController), "МенеджерТаблицы"
//       (ITruncBalanceManItf) and "Базис", required. The change of the current basis row's SUpd
//       columns goes into the request's last operation when it is a plus/minus one
//       ("ПодТипОперации" 1): its data row of the basis row's keys gains the change, or is made
//       with it. A group row of a tree-grouped basis saves nothing; another kind of last
//       operation changes no data. When the operation's data answers "МожноВставить" with no
//       (an approved amendment), nothing is saved, the basis row's SUpd columns go back to what
//       they held before the edit (an edit under way is cancelled) and EBaseException
//       "Невозможно добавить операцию в утвержденной поправке" is raised.
//   "…ВычестьДанныеОперацийИзБазиса" (TSubtractSumOperDataFromBasis), "МенеджерТаблицы", "Базис",
//       "ДанныеОперации" (the operation's data layer, a detail of its operation) and "Событие"
//       (read, not used), required. The data's current row leaves the basis when its operation is
//       shown: SUpd loses the row's sums and "Count" one; a basis row left without contributions
//       that exists only because of operation data ("ID" empty or "ЗаписьВставлена" 1) goes.
//   "…ОтменитьИзмененияЗаписиДанныхОперацииВБазисе" (TCancelRecordInsModDel), the same
//       parameters. Reverses in the basis the pending change (insertion, change, deletion) of the
//       data's current row, read while the change is still pending, when its operation is shown.
//
// The names begin with "РеестрПоправок.ТаблицаБалансировкиПоправок.". Keys and sums are the
// manager's mapping names (names before "="); basis rows are found by the key values with the
// basis's filtering off (group rows of a tree-grouped basis skipped), and the basis's group
// nodes of the row reached are expanded afterwards.
//
// While they work the manager's cache holds "Редактируется" = true, and a call meanwhile does
// nothing, so the changes they make do not come back to them; it, the operations list's position
// and controls, the filtering and the begun updates come back however they end.
//
// Threads: the host thread. Errors: CheckRequiredParams's; a key or sum field missing in a
// layer; the datasets' own.

#include <string>
#include <vector>

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

inline constexpr const char* kSaveUpdateBasisToOperName = "РеестрПоправок.ТаблицаБалансировкиПоправок.СохранитьИзменениеБазисаВОперации";
inline constexpr const char* kSubtractOperDataFromBasisName = "РеестрПоправок.ТаблицаБалансировкиПоправок.ВычестьДанныеОперацийИзБазиса";
inline constexpr const char* kCancelRecordInsModDelName =
    "РеестрПоправок.ТаблицаБалансировкиПоправок.ОтменитьИзмененияЗаписиДанныхОперацииВБазисе";
inline constexpr const char* kApprovedAmendmentRefusal = "Невозможно добавить операцию в утвержденной поправке";

// Adds the change of the basis row's SUpd columns to the operation data row of the same keys: SUpd
// − what it held before the user's edit (an empty value 0), that is, while the row is edited, its
// value outside the edit, and after the post, its old value since the basis's changes were last
// accepted ("…БазисСохранитьИзменения"); a change smaller than half a cent leaves an existing row's
// sum alone. Without such a row one is appended with the keys and the changes, and the basis row
// counts one more contribution ("Count"; "ЗаписьВставлена" 1 when it now has more than came from
// the lower basis).
void SaveBasisRowToOperation(TStaticSet& basis, TStaticSet& data, const std::vector<std::string>& keys,
                             const std::vector<std::string>& sums);

// Takes an operation data row's sums and one contribution off the basis row of its keys (see
// "…ВычестьДанныеОперацийИзБазиса").
void SubtractOperationRowFromBasis(TStaticSet& basis, TStaticSet& row, const std::vector<std::string>& keys,
                                   const std::vector<std::string>& sums);

// Reverses in the basis the pending change of the row: a change that moved the row to other keys
// gives the old keys' basis row the row's old amounts back and takes the current ones off the new
// keys' row; a change on the same keys takes new − old off; an insertion takes its amounts and
// one contribution off; a deletion puts the row back (RestoreOperationRowToBasis).
void UndoOperationRowInBasis(TStaticSet& basis, TStaticSet& row, const std::vector<std::string>& keys,
                             const std::vector<std::string>& sums);

class TSaveUpdateBasisToOperController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TSubtractSumOperDataFromBasis : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TCancelRecordInsModDel : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
