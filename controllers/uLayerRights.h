#pragma once
// The restriction that users' and groups' rights impose on a layer's data.
//
// The rights rows of "Платформа.Права.ПраваПользователейНаСлои" (by "ЛогинПользователя") and
// "Платформа.Права.ПраваГруппНаСлои" (by "ИмяГруппы") of the layer's alias carry one column per
// right (1 grants, 0 or null denies, 2 leaves the row out for that right) and an optional filter
// "Фильтр" (empty: the whole layer). For the user's own rows, then the rows of his groups, each
// filter text is counted once (letter case ignored): a denied filter F restricts to "not(F)", a
// granted one to F, an unfiltered grant adds nothing and an unfiltered denial gives "1=0"
// (nothing), whatever else is granted. Filters are read by the condition constructor: their
// values are bound when the restriction runs as SQL; the rights provider evaluates the same
// texts over a record, so a filter is written in the language both read.
//
// Threads: the host thread. Errors: EBaseException "Не могу получить EntityManager" and
// "Менеджер пользователей и групп не зарегистрирован в фабрике как сервис"; the condition
// constructor's error for a filter it cannot read.

#include <string>
#include <vector>

#include "controllers/uConditionController.h"
#include "engine/components/uRightSystemInfoItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

// The names of the groups of `login`; none for a user the metadata does not know.
std::vector<std::string> GroupsOf(IUserAndGroupsManager& users, const std::string& login);

// Joins the restriction of the rights `right` of `login` (and his groups) on the layer `alias`
// into "Condition" of `params`: it becomes the condition when there is none, else the existing
// one (a condition object, or a condition text) AND it. Adds nothing when no rights row names the
// layer, or on the workplace server (system type "СерверУРМ").
void GenerateRestrictionsByRights(IParamValues* params, const std::string& alias, const std::string& login,
                                  const std::string& right);

// "Платформа.Слои.Права.ДобавитьПараметрыДляСлоя" (TGenerateRightParams): "Параметры" (a variables or parameter
// collection) and "АлиасСлоя" required, "ТипПрав" (when empty, the "ТипПрав" that "Параметры"
// holds; by default "Просмотр"; only "Просмотр", "Изменение" and "Использование" restrict). Joins the current user's restriction into
// "Condition" of "Параметры"; anything else in "Параметры" gets nothing.
class TGenerateRightParams : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// "Платформа.Слои.Права.ПолучитьОграниченияПоПравам" (TGetConditionsByRights): answers a layer's
// restriction event ("ОписаниеОграничений") with what the current user's rights to view the
// layer ("Просмотр") restrict it to, or with nothing when they restrict nothing (and on the
// workplace server). Raises "Менеджер пользователей и групп не зарегистрирован в фабрике как
// сервис" without the users service.
class TGetConditionsByRights : public TConditionController {
 public:
  ComPtr<IDocCondition> GetCondition(IConditionEvent* event) override;
};

}  // namespace mv
