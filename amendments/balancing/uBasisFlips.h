#pragma once
// Carrying a posted basis row into the places that depend on it, change by change: the upper
// basis whose rows are distributed down to this one (its SDist columns and counters), the
// general balance by year ("ОбщиеОстатки": "Год", "Доходы", "Источники", "Расходы", "Остаток")
// and the balance on limits ("Год", "Лимит", "Сумма", "Остаток"). Metadata binds the three
// controllers below to the posting of a basis row (the connection "…СвязьВерхнегоБазисаСНижнимБазисом"
// hands the upper basis and the mappings); each runs while the row is still being edited or
// inserted, so the row's old values are the ones before the change.
//
// Threads: the host thread. Errors: CheckRequiredParams's; the parameter readers' for a value of
// the wrong kind; kUnknownBasisTypeMessage + the type for a basis type other than 0, 1 and 2;
// the datasets' own (a missing column). A failed flip leaves no edit open in the place it writes.

#include <string>
#include <vector>

#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TStaticSet;

inline constexpr const char* kFlipToPrevBasisName = "РеестрПоправок.ТаблицаБалансировкиПоправок.ОтразитьИзменияВПредыдущемБазисе";
inline constexpr const char* kFlipToGeneralBalanceName =
    "РеестрПоправок.ТаблицаБалансировкиПоправок.ОтразитьИзмененияБазисаВОбщихОстатках";
inline constexpr const char* kFlipToBalanceForLimitsName =
    "РеестрПоправок.ТаблицаБалансировкиПоправок.ОтразитьИзмененияБазисаВОстаткахПоЛимитам";
inline constexpr const char* kUnknownBasisTypeMessage = "Попытка внести изменения в остатки по лимитам: не известный тип базиса: ";

// Basis types.
inline constexpr int32_t kExpensesBasis = 0;
inline constexpr int32_t kIncomesBasis = 1;
inline constexpr int32_t kSourcesBasis = 2;

// The sum fields of a basis and the planning year each belongs to, in year order.
inline constexpr const char* kYearSumFields[] = {"Сумма", "Сумма1", "Сумма2"};

// The filter text that keeps the rows of `data` whose key fields (the names of `keysMapping`)
// equal those of its current record: per name N " (N=value) and", the last "and" cut, leading
// and inner blanks kept. A text key's value is a quoted literal of the filter language (a quote
// inside doubled), so no key value can change what the filter tests; an empty value of any other
// key gives " (N is null)". "" for a mapping without names.
std::string BuildKeyFilter(TStaticSet& data, const std::string& keysMapping);

// The sums are the names of `sumsMapping` (the upper basis's); a sum whose SEnd the lower basis
// lacks (it carries fewer years) brings nothing. The upper row is sought among all the upper
// basis's rows, those its rows filter (uBasisKeysFilter.h) hides included.
// The lower row (the current record of `lower`, being inserted) counted into the upper basis:
// the upper row of its keys gets each sum's SEnd added to SDist and "Count" and
// "CntRecFromNextBasis" one more; without such a row one is appended with the keys, SDist = SEnd
// and both counters 1.
void FlipInsertToUpperBasis(TStaticSet& lower, TStaticSet& upper, const std::string& keysMapping,
                            const std::string& sumsMapping);
// The lower row (being edited) changed in the upper basis: SDist moves by SEnd − old SEnd; when
// the row's "Count" fell the upper counters fall by one and an upper row whose "Count" reaches 0
// is deleted; when it rose they rise by one. Nothing without an upper row of the keys.
void FlipEditToUpperBasis(TStaticSet& lower, TStaticSet& upper, const std::string& keysMapping,
                          const std::string& sumsMapping);

// "…ОтразитьИзменияВПредыдущемБазисе": "Базис", "ВерхнийБазис", "МаппингКлючи",
// "МаппингПараметры" (texts, or string-value objects holding them), all required. Inserting:
// FlipInsertToUpperBasis; editing: FlipEditToUpperBasis; otherwise nothing.
class FlipChangeToPrevBasisController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// "…ОтразитьИзмененияБазисаВОбщихОстатках": "Базис", "ОбщиеОстатки", "ТипБазиса", all required.
// The column of the basis type ("Расходы", "Доходы", "Источники") of each planning year's row
// moves by the change of the year's SEnd (the whole SEnd for an inserted row), and "Остаток"
// becomes "Доходы" + "Источники" − "Расходы". A row the basis's record filter rejects, a year
// without a balance row and a sum the basis lacks change nothing.
class FlipChangeBasisToGeneralBalance : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// "…ОтразитьИзмененияБазисаВОстаткахПоЛимитам": "Базис", "ОстаткиПоЛимитам", "ТипБазиса", all
// required. As above into "Сумма" for expenses and "Лимит" for incomes and sources, "Остаток"
// becoming "Лимит" − "Сумма".
class FlipChangeBasisToBalanceForLimits : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// The row of a balance by year whose "Год" equals `year`, "Год" being text or a number (a year
// that is no whole number then finds no row).
bool LocateBalanceYear(TStaticSet& balance, const std::string& year);

}  // namespace mv
