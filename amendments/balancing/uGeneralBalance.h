#pragma once
// The general balance of the amendments balancing table: per planning year the final income,
// sources of financing and expenses of three prepared bases and the remainder
// income + sources − expenses.
//
// "РеестрПоправок.ТаблицаБалансировкиПоправок.СоздатьДатаСетОбщиеОстатки"
//   (TCreateDataSetForGeneralBalanceController): "ИмяСлоя" (required, the alias of the result
//   layer). A fresh layer of the alias with its condition controllers, opened empty, its edits
//   final at once (no cached updates); answered as "ОбщиеОстатки". Errors: "Не могу создать
//   слой: Алиас =<alias>" (EBaseException, method "Perform") when the alias gives no layer.
// "РеестрПоправок.ТаблицаБалансировкиПоправок.ВычислитьОбщиеОстатки"
//   (TCalcGeneralBalanceController): "Доходы", "Источники", "Расходы", "Результат" (layers, all
//   required). The result is emptied and filled with one row per planning year ("Год",
//   "Доходы", "Источники", "Расходы", "Остаток"): each input's final column of the year
//   ("СуммаEndAfter", "Сумма1EndAfter", "Сумма2EndAfter"; an input without it gives nothing for
//   that year) summed into the year's row; answers "Результат". The years are the contextual
//   properties "Планирование.ПлановыйГод", "…1", "…2" read with the expenses layer's context;
//   one that is no whole number raises EIllegalArgumentException before anything changes. The
//   expenses layer's "НачалоИзменений" / "ОкончаниеИзменений" bracket the filling, also when it
//   fails.
//
// Threads: the host thread. Errors: CheckRequiredParams's, RequiredLayerParam's, as above.

#include <cstdint>
#include <string>

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TStaticSet;
struct ILayer;
struct TCellColors;

inline constexpr const char* kCreateGeneralBalanceName = "РеестрПоправок.ТаблицаБалансировкиПоправок.СоздатьДатаСетОбщиеОстатки";
inline constexpr const char* kCalcGeneralBalanceName = "РеестрПоправок.ТаблицаБалансировкиПоправок.ВычислитьОбщиеОстатки";

// For every row of `result`: "Остаток" = "Доходы" + "Источники" − "Расходы" (an empty amount
// counts as 0).
void ComputeBalanceRemainders(TStaticSet& result);

// The look of a remainder cell: the button face behind it (0x8000000F), a plain font, green
// (0x008000) for a remainder of at least 0 and red (0x0000FF) below 0; an empty cell reads 0.
void PaintRemainderCell(double remainder, TCellColors& colors);

class TCreateDataSetForGeneralBalanceController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TCalcGeneralBalanceController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
