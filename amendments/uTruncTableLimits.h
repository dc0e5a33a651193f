#pragma once
// The general limits of the amendments table: per plan year, what is left when the expenses are
// set against the incomes and the sources of financing. Three basis layers feed them; the table
// itself is the expenses basis (basis type 0) or the sources basis (type 2), the other two are
// opened when first needed with the project's accepted requests applied.
//
// The basis cursor "РеестрПоправок.ТаблицаБалансировкиПоправок.КурсорПоБазисам" (rows of
// "СлойАлиас", "ТипБазиса": 0 expenses, 1 incomes, 2 sources) says which layer is which. The
// general limits layer has "Год", "Доходы", "Источники", "Расходы", "Остаток"; the incomes and
// sources bases have "Сумма", "Сумма1", "Сумма2" for plan years +0, +1, +2.
//
// Threads: the host thread. Errors: EBaseException with the messages below; the layers' and the
// apply controller's own pass on.

#include <cstdint>
#include <string>

#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

inline constexpr const char* kBasisCursorAlias = "РеестрПоправок.ТаблицаБалансировкиПоправок.КурсорПоБазисам";

struct ITruncTableLimitManager : virtual IObject {
  MV_INTERFACE("{E310702F-C0D4-4C41-977B-3CD022494116}", IObject);
  // The bases, each opened (with the accepted requests applied) on the first call that finds it
  // closed; the table itself is returned as it is. A failed opening is tried again next time.
  virtual ComPtr<ILayer> GetIncomesBasis() = 0;
  virtual ComPtr<ILayer> GetSourcesBasis() = 0;
  virtual ComPtr<ILayer> GetExpensesBasis() = 0;
  virtual ComPtr<ILayer> GetGeneralLimits() = 0;
  virtual ComPtr<ILayer> GetOperationDescriptions() = 0;
  virtual ComPtr<ILayer> GetModifications() = 0;
};

class TTruncTableLimitManager : public ComImplements<TBaseObject, ITruncTableLimitManager> {
 public:
  // Reads the basis cursor. Raises "Не могу найти слой в списке курсора по базисам: <alias>" when
  // the table is not in it, and "Панель остатков не поддерживает таблицу поправок с типом базиса
  // <n>: таблица должна быть базисом расходов (0) или источников (2)" for any other type.
  TTruncTableLimitManager(ComPtr<ILayer> table, ComPtr<ILayer> requests, ComPtr<ILayer> generalLimits,
                          ComPtr<ILayer> operationDescriptions);
  ComPtr<ILayer> GetIncomesBasis() override { return Opened(incomes_); }
  ComPtr<ILayer> GetSourcesBasis() override { return Opened(sources_); }
  ComPtr<ILayer> GetExpensesBasis() override { return Opened(expenses_); }
  ComPtr<ILayer> GetGeneralLimits() override { return generalLimits_; }
  ComPtr<ILayer> GetOperationDescriptions() override { return operationDescriptions_; }
  ComPtr<ILayer> GetModifications() override { return requests_; }

 private:
  ComPtr<ILayer> Opened(const ComPtr<ILayer>& basis);
  ComPtr<ILayer> table_, requests_, incomes_, sources_, expenses_, generalLimits_, operationDescriptions_;
  int32_t assembly_ = 0;
};

// Applies the accepted requests of the current request's project to `basis` through
// "РеестрПоправок.ПоправкиКЗакону.ПрименитьПоправки" ("Документ.ИД", "Слой", "Поправки.Список");
// nothing when the project has none.
void ApplyAcceptedModifications(ILayer& requests, ILayer& basis);

// The refresh button's controller: recomputes the general limits from the manager's bases (the
// parameters it is given are not read). The expenses basis's "НачалоИзменений" and
// "ОкончаниеИзменений" bracket the work, the latter also on failure. Raises "не могу получить
// маппинг полей сумм для слоя: <alias>" without the expenses basis's "Маппинг.Параметры", and a
// message naming the property when a plan year is not a whole number.
class TCalcGeneralLimitsController : public ComImplements<TBaseObject, IController> {
 public:
  explicit TCalcGeneralLimitsController(ComPtr<ITruncTableLimitManager> manager) : manager_(std::move(manager)) {}
  void Execute(IParamValues* params) override;

 private:
  ComPtr<ITruncTableLimitManager> manager_;
};

}  // namespace mv
