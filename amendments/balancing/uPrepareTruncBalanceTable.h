#pragma once
// Preparing a basis layer as a balancing table: "РеестрПоправок.ТаблицаБалансировкиПоправок.ПодготовитьСлой".
//
// Parameters:
//   "КурсорПоБазисам"           IBasisesCursor  required; whether a lower basis follows decides
//                                               the distribution columns
//   "Таблица"                   ILayer          required; the basis
//   "ПоляСумм"                  text            required; the sums mapping, its names are the
//                                               sum fields S (";" counts as ",")
//   "ОбъединитьЗаявкиДоИПосле"  boolean         optional (false): the after columns are hidden
//                                               and "ЗаявкиДо" reads "Иные изменения"
//   "Заявка"                    ILayer          optional; its "Номер" and "Поправка_Имя" caption
//                                               the request's title columns
//   "СкрытыеКлючи"              text            optional; the key fields named there are hidden
//
// The basis's own fields become read-only (except "Примечание") and lose their links; the sum
// family of every S (uBalancingRules.h) is added with the "ActiveSum"/"ActiveSub" links that keep
// SEndBefore = S + SUpdBefore, SEnd = SEndBefore + SUpd, SEndAfter = SEnd + SUpdAfter and
// SNotDist = SEndAfter - SDist, beside the group titles and the counters "Count",
// "ЗаписьВставлена" and "CntRecFromNextBasis"; the authorship fields go. The dataset is rebuilt
// from the description and its rows come back with no pending change and "Count" = 1. Preparing
// again removes the generated columns of the previous run first and gives the same description.
//
// Threads: the host thread. Errors: CheckRequiredParams's; "uTruncTable.AppendColumnForOperData:
// не найдено поле " + S; the refusal of a sum name that is no plain identifier; the fields
// description's (no "FacialAccCls") and the customization's. A failure leaves the basis's
// filtering switched on.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

inline constexpr const char* kPrepareBalanceTableName = "РеестрПоправок.ТаблицаБалансировкиПоправок.ПодготовитьСлой";

// Positions of the generated columns: before, current and after blocks per sum field.
inline constexpr int32_t kBeforeSumBase = 990101010;
inline constexpr int32_t kCurrentSumBase = 990201010;
inline constexpr int32_t kAfterSumBase = 990301010;

class TPrepareTruncBalanceTable : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
