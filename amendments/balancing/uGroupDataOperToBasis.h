#pragma once
// Keeping the basis in step with an operation data row while the user enters it:
// "РеестрПоправок.ТаблицаБалансировкиПоправок.ГруппироватьДанныеОперацииВБазис"
// (TGroupDataOperToBasisController), connected to an event of the operation data layer fired while
// the row is still being inserted or edited. Parameters, all required: "Базис" (the current
// basis), "ДанныеОперации" (the operation data layer, a detail of its operation),
// "МенеджерТаблицы" (ITruncBalanceManItf).
//
// Only the data of a shown operation ("Показать_Скрыть" of the header non-zero) counts. An
// inserted row adds its sums S to SUpd of the basis row of its keys and one to its "Count"
// (a basis row of new keys is appended with "Count" 1 and "ЗаписьВставлена" 1; a row that now has
// more contributions than came from the lower basis is marked "ЗаписьВставлена" 1 too). An
// edited row moves its old amounts off the row of its old keys when the keys changed (unless the
// row is itself still an insertion) and adds its new amounts to the row of its new keys, carrying
// its pending-change status there; with the keys unchanged the row's SUpd changes by new − old.
// Group rows of a tree-grouped basis are never changed.
//
// While it works the manager's cache holds "Редактируется" = true (a call meanwhile does nothing),
// and the basis's controls, cursor-move hook and filtering are off; all come back however it ends.
//
// Threads: the host thread. Errors: CheckRequiredParams's; a key or sum field missing in either
// layer.

#include <string>
#include <vector>

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

inline constexpr const char* kGroupDataOperToBasisName = "РеестрПоправок.ТаблицаБалансировкиПоправок.ГруппироватьДанныеОперацииВБазис";

// Puts an operation data row into the basis: the basis row of the row's keys gets its sums added
// to SUpd and one more contribution ("Count"; "ЗаписьВставлена" 1 when it now has more than came
// from the lower basis); without such a row one is appended with the keys, the sums, "Count" 1
// and "ЗаписьВставлена" 1. The basis's fields must be writable and its filtering off.
void RestoreOperationRowToBasis(TStaticSet& basis, TStaticSet& row, const std::vector<std::string>& keys,
                                const std::vector<std::string>& sums);

class TGroupDataOperToBasisController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
