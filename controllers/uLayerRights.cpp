/*
 * Turns the rights rows of a layer into conditions on its data. GenerateRestrictionsByRights reads
 * the user and group rows by alias, feeds them to TRightsFilters, the user's own first, and joins
 * each resulting text into "Condition" through JoinCondition. The two controllers are ways into
 * it: TGenerateRightParams adds the restriction to parameters it is given, while
 * TGetConditionsByRights gathers it in an empty collection and returns it as the answer to an
 * event.
 */
#include "controllers/uLayerRights.h"

#include <vector>

#include "controllers/uLayerHelpers.h"
#include "controllers/uLayerRightSystemInfoProvider.h"
#include "engine/components/uProjectUtils.h"
#include "engine/components/uRightSystemInfo.h"
#include "engine/components/uVariablesUtils.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uEntityListItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uDocConditionsItf.h"
#include "platform/tarvel5/uVariables.h"

namespace mv {

namespace {

constexpr const char* kNoUsersService = "Менеджер пользователей и групп не зарегистрирован в фабрике как сервис";
constexpr int64_t kNotSet = 2;

// The filters of the rows a user's rights go by.
struct TRightsFilters {
  std::vector<std::string> granted, denied;
  bool deniedEverything = false;

  // The lists hold no empty text, so an empty filter is never found here. Each unfiltered row
  // therefore gets its say, and a group's whole-layer denial holds even against the user's own
  // whole-layer grant.
  bool Known(const std::string& filter) const {
    for (const auto* list : {&granted, &denied})
      for (const std::string& known : *list)
        if (SameText(known, filter)) return true;
    return false;
  }
  void Visit(IEntity& row, const std::string& right) {
    const Variant filterValue = row.Get_AttributeValue("Фильтр");
    const std::string filter = filterValue.IsNullOrEmpty() ? std::string() : filterValue.AsString();
    // The first deciding row for a filter wins. With F granted in the user's row and denied in a
    // group's, only F itself comes out, because user rows are visited first.
    if (Known(filter)) return;
    const Variant value = row.Get_AttributeValue(right);
    // Leaves before the filter is recorded, so a later row with the same filter can still decide.
    // For example, a user row with 2 for F followed by a group row with 1 for F grants F.
    if (!value.IsNullOrEmpty() && value.AsInt64() == kNotSet) return;
    const bool grants = !value.IsNullOrEmpty() && value.AsInt64() != 0;
    if (grants) {
      if (!filter.empty()) granted.push_back(filter);
    } else if (filter.empty()) {
      deniedEverything = true;
    } else {
      denied.push_back(filter);
    }
  }
  std::vector<std::string> ConditionTexts() const {
    // One whole-layer denial makes the other filters pointless, so they are left out.
    if (deniedEverything) return {"1=0"};
    std::vector<std::string> texts;
    // The parentheses keep the negation over the whole filter: a denied "A=1 or B=2" becomes
    // "not(A=1 or B=2)".
    for (const std::string& filter : denied) texts.push_back("not(" + filter + ")");
    texts.insert(texts.end(), granted.begin(), granted.end());
    return texts;
  }
};

template <class F>
void ForEachRow(IList& rows, F visit) {
  for (int32_t i = 0; i < rows.Size(); ++i) visit(*QueryAs<IEntity>(rows.Get(i)));
}

// "Condition" of `params` AND `condition`.
void JoinCondition(IParamValues& params, ComPtr<IDocCondition> condition) {
  ComPtr<IAdvancedConditionConstructor> constructor = ConditionConstructor();
  if (!params.HasValue("Condition")) {
    params.Set_AsItf("Condition", condition);
    return;
  }
  const Variant held = params.Get_Value("Condition");
  // A condition text has to be parsed first, since the AND below is built from condition objects.
  ComPtr<IDocCondition> existing = held.Type() == VarType::Unknown ? held.AsInterface<IDocCondition>()
                                                                   : constructor->ParseCondition(held.AsString());
  // The nesting grows with each call: starting from X, the texts "not(A=1)" and "B=2" give (X AND
  // not(A=1)) AND B=2. A record has to meet them all, several granted filters included.
  params.Set_AsItf("Condition", constructor->CreateCondition(coAnd, {Variant(ComPtr<IUnknown>(existing)),
                                                                     Variant(ComPtr<IUnknown>(condition))}));
}

}  // namespace

std::vector<std::string> GroupsOf(IUserAndGroupsManager& users, const std::string& login) {
  std::vector<std::string> groups;
  if (!users.UserExists(login)) return groups;
  ComPtr<IList> names = users.GetUserGroups(login);
  for (int32_t i = 0; i < names->Size(); ++i) groups.push_back(QueryAs<IValueBox>(names->Get(i))->Value().AsString());
  return groups;
}

void GenerateRestrictionsByRights(IParamValues* params, const std::string& alias, const std::string& login,
                                  const std::string& right) {
  auto entities = CreateObjectAs<ILayersEntityManager>("LayersEntityManager");
  if (!entities) throw EBaseException("", "Не могу получить EntityManager", "GenerateRestriction");
  if (IsRemoteWorkplaceServer()) return;
  const std::string byAlias = TCommonRightSystemInfoProvider::KeysFilter({{"АлиасСлоя", alias}});
  ComPtr<IList> userRows = entities->GetEntityList(kLayerUserRightsLayer)->GetByFilter(byAlias);
  ComPtr<IList> groupRows = entities->GetEntityList(kLayerGroupRightsLayer)->GetByFilter(byAlias);
  // Ends before the users service is asked for, so a layer without rights rows does not need it
  // here.
  if (userRows->Size() == 0 && groupRows->Size() == 0) return;
  auto users = CreateObjectAs<IUserAndGroupsManager>("UserAndGroupsManager");
  if (!users) throw EBaseException("", kNoUsersService, "GenerateRestrictionsByRights");
  TRightsFilters filters;
  ForEachRow(*userRows, [&](IEntity& row) {
    if (row.Get_AttributeValue("ЛогинПользователя").AsString() == login) filters.Visit(row, right);
  });
  const std::vector<std::string> groups = GroupsOf(*users, login);
  ForEachRow(*groupRows, [&](IEntity& row) {
    const std::string group = row.Get_AttributeValue("ИмяГруппы").AsString();
    // Stops at the first matching group, so the row is visited at most once. Group names ignore
    // letter case, whereas the login above must match exactly.
    for (const std::string& name : groups)
      if (SameText(name, group)) return filters.Visit(row, right);
  });
  for (const std::string& text : filters.ConditionTexts())
    JoinCondition(*params, ConditionConstructor()->ParseCondition(text));
}

void TGenerateRightParams::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Параметры", "АлиасСлоя"});
  if (IsRemoteWorkplaceServer()) return;
  auto users = CreateObjectAs<IUserAndGroupsManager>("UserAndGroupsManager");
  if (!users) throw EBaseException(ClassName(), kNoUsersService, "Perform");
  const Variant held = params->Get_Value("Параметры");
  ComPtr<IUnknown> object = held.Type() == VarType::Unknown ? held.AsUnknown() : nullptr;
  ComPtr<IParamValues> target = QueryAs<IParamValues>(object);
  // Variables that do not offer IParamValues get a wrapper, so the restriction can be joined
  // through the same interface.
  if (auto variables = QueryAs<IVariables>(object); !target && variables) target = MakeCom<TVariablesObject>(variables);
  if (!target) return;
  // The right asked for; callers of the saving road put it into the collection they hand over.
  std::string right = params->HasValue("ТипПрав") ? params->Get_AsString("ТипПрав") : std::string();
  if (right.empty() && target->HasValue("ТипПрав")) right = target->Get_AsString("ТипПрав");
  if (right.empty()) right = "Просмотр";
  if (right != "Просмотр" && right != "Изменение" && right != "Использование") return;
  // The right's name doubles as the name of the column read from the rights rows.
  GenerateRestrictionsByRights(target.Get(), params->Get_AsString("АлиасСлоя"), users->GetCurrentUserLogin(), right);
}

ComPtr<IDocCondition> TGetConditionsByRights::GetCondition(IConditionEvent* event) {
  if (IsRemoteWorkplaceServer()) return {};
  ComPtr<ILayer> layer = QueryAs<ILayer>(event->GetSender().Get());
  if (!layer) return {};
  auto users = CreateObjectAs<IUserAndGroupsManager>("UserAndGroupsManager");
  if (!users) throw EBaseException(ClassName(), kNoUsersService, "Perform");
  // Starts empty, so that what ends up in "Condition" is the rights restriction alone.
  // JoinCondition stores it as an object, which is why it can be read back below without parsing.
  auto restriction = MakeCom<TParamValues>();
  GenerateRestrictionsByRights(restriction.Get(), layer->GetDescription()->Get_Alias(), users->GetCurrentUserLogin(),
                               "Просмотр");
  if (!restriction->HasValue("Condition")) return {};
  return restriction->Get_Value("Condition").AsInterface<IDocCondition>();
}

}  // namespace mv
