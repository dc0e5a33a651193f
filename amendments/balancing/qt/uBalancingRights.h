#pragma once
// The balancing screen cut to the user's rights:
// "РеестрПоправок.ТаблицаБалансировкиПоправок.НастроитьОбъектыИнтерфейсаПоПравам"
// (TCustomizeObjectsItfByRightInfo), parameters "Представление" (the screen's composite view, with
// "Элемент[ПанельЗакладок]" its basis-type tabs) and the managers "Расходы", "Доходы", "Источники"
// (ITruncBalanceManItf). A basis type is open to the user who may do "Изменение" on its manager's
// current basis (a "Слой" object of the rights service); for expenses the next basis also counts,
// and then the screen steps a level down ("Кнопка_УровеньВниз" clicked, "Кнопка_УровеньВверх"
// disabled). The tab of each closed type goes; with neither revenue nor sources the general
// balance grid ("Элемент[Остатки].Элемент[ОбщиеОстаткиГрид]") hides; when expenses are closed but
// another type is open, the first tab is selected and its change handler runs.
//
// Threads: the GUI thread. Errors (EBaseException): "Не зарегестирован классRightSystemInfoManager"
// and "Менеджер пользователей и групп не зарегистрирован в фабрике как сервис" without those
// services, "Не могу получить курсор по базисам", and "Нельзя работать с таблицей балансировки. Нет
// прав ни на один базис!" when every type is closed; CheckRequiredParams's.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

inline constexpr const char* kCustomizeByRightsName = "РеестрПоправок.ТаблицаБалансировкиПоправок.НастроитьОбъектыИнтерфейсаПоПравам";
inline constexpr const char* kNoBasisRights = "Нельзя работать с таблицей балансировки. Нет прав ни на один базис!";

class TCustomizeObjectsItfByRightInfo : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
