#pragma once
// TConstantConditionController: the fixed restrictions of layers kept in the metadata layer
// "Платформа.Слои.ОписаниеПостоянныхОграничений" (read through the system entity manager):
// the condition texts ("Фильтр") of the entries whose "АлиасСлоя" is the asking layer's alias
// (without regard to case) and whose "ТипФильтра" says where they apply (1 the query, 0 the
// rows already loaded), joined by AND in entry order.
//
// Raises "TConstantConditionController.GetCondition: не задан вызывающий объект (Sender)" for a
// request without a sender, and "Ошибка в строке постоянного ограничения для слоя <alias>:
// неверный синтаксис: <text>" for an entry whose text is no condition.

#include "controllers/uConditionController.h"
#include "engine/manager/uLayersManagerItf.h"

namespace mv {

class TConstantConditionController : public ComImplements<TConditionController> {
 public:
  ComPtr<IDocCondition> GetCondition(IConditionEvent* event) override;
};

}  // namespace mv
