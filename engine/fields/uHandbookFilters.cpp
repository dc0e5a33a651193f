/*
 * Builds the filter strings that narrow a handbook by validity date and by the current user's
 * rights, and decides whether its table has changed since it was read. For rights,
 * HandbookRightsFilter gathers records from two rights layers and CombineRightsFilters folds them
 * into one condition. For changes, ProbeHandbook queries the table, LoadedLastUpdate reads the
 * rows in memory, and HandbookChangedSince compares the figures. The functions share no state, so
 * each result depends on the arguments and on what the services and the database return.
 */
#include "engine/fields/uHandbookFilters.h"

#include <algorithm>
#include <charconv>

#include "engine/components/uRightSystemInfoItf.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/manager/uEntityListItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uText.h"
#include "platform/zelmar5/uParsers.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

// Dividing the yyyymmdd code by 10000 leaves the year: for 20240315 that is 2024, so planning year
// 2025 gives "20250101", while 2024 or 0 gives "20240315".
std::string HandbookReferenceDate(double today, int32_t planningYear) {
  const int32_t date = DateEx(today);
  if (planningYear > date / 10000) return std::to_string(planningYear) + "0101";
  return std::to_string(date);
}

std::string HandbookDateFilter(const std::string& date, bool hasDateOpen, bool hasDateClose) {
  // The columns are read as yyyymmdd codes: a date column compared with the code as it stands
  // would compare a day number with it.
  const std::string code = std::to_string(StringToDateEx(date));
  std::string filter;
  // The bounds differ on purpose: on 20240315 a record opened that day is in force, but one closed
  // that day is already out.
  if (hasDateOpen) filter = "((DateOpen is null) or (DateEx(DateOpen) <= " + code + "))";
  if (hasDateClose) filter = AddFilterCondition(filter, "((DateClose is null) or (DateEx(DateClose) > " + code + "))", "and");
  return filter;
}

// Brackets go only round the two-alias form, where they keep the "or" together when a caller
// appends an "and".
std::string GroupRightsCondition(const std::string& alias, const std::string& alsoAlias) {
  const std::string condition = "АлиасСлоя=" + QuoteExprString(alias);
  if (alsoAlias.empty()) return condition;
  return "(" + condition + " or (АлиасСлоя=" + QuoteExprString(alsoAlias) + "))";
}

// The single-alias condition arrives bare from GroupRightsCondition and is bracketed here; the
// two-alias form already has its brackets.
std::string UserRightsCondition(const std::string& alias, const std::string& login, const std::string& alsoAlias) {
  const std::string aliasCondition = GroupRightsCondition(alias, alsoAlias);
  return (alsoAlias.empty() ? "(" + aliasCondition + ")" : aliasCondition) + "and(ЛогинПользователя=" +
         QuoteExprString(login) + ")";
}

std::string CombineRightsFilters(const std::vector<RightsRecord>& records, const RightsFilterTranslation& translate) {
  std::string result;
  for (const auto& record : records) {
    // A record without a usage must neither grant nor deny, so it is dropped before its usage is
    // read as a number.
    if (record.usage.IsNullOrEmpty() || record.filter.IsNullOrEmpty()) continue;
    // An empty std::function throws when called, hence the test before translating.
    const std::string filter = translate ? translate(record.filter.AsString()) : record.filter.AsString();
    const auto usage = record.usage.AsInt64();
    if (usage == 1) result = AddFilterCondition(result, filter, "and");
    // The brackets make the negation cover the whole filter, including one that contains "or".
    // Records (1, A=1) and (0, B=2) thus give A=1 joined by "and" to not(B=2).
    if (usage == 0) result = AddFilterCondition(result, "not(" + filter + ")", "and");
  }
  return result;
}

namespace {
constexpr const char* kUserRightsLayer = "Платформа.Права.ПраваПользователейНаСлои";
constexpr const char* kGroupRightsLayer = "Платформа.Права.ПраваГруппНаСлои";

// Raises instead of returning null, so callers can use the service without a check of their own.
template <class I>
ComPtr<I> RequiredService(const char* name, const std::string& message) {
  auto service = CreateObjectAs<I>(name);
  if (!service) throw EBaseException("TLayerHandbookObject", message, "GetFilterByRights");
  return service;
}

// The records of the rights layer that pass `condition` and `pick`, as rights records.
template <class Pick>
void CollectRights(ILayersEntityManager& entities, const char* layerName, const std::string& condition, Pick pick,
                   std::vector<RightsRecord>& records) {
  // A null list counts as no records, as the loop condition shows.
  ComPtr<IList> found = entities.GetEntityList(layerName)->GetByFilter(condition);
  for (int32_t i = 0; found && i < found->Size(); ++i) {
    auto entity = QueryAs<IEntity>(found->Get(i));
    if (pick(*entity)) records.push_back({entity->Get_AttributeValue("Использование"), entity->Get_AttributeValue("Фильтр")});
  }
}

// A login the manager does not know, or a null list of names, gives no groups; every group record
// is then turned down by the caller's any_of.
std::vector<std::string> GroupsOf(IUserAndGroupsManager& users, const std::string& login) {
  std::vector<std::string> groups;
  if (!users.UserExists(login)) return groups;
  ComPtr<IList> names = users.GetUserGroups(login);
  for (int32_t i = 0; names && i < names->Size(); ++i) groups.push_back(QueryAs<IValueBox>(names->Get(i))->Value().AsString());
  return groups;
}
}  // namespace

std::string HandbookRightsFilter(const std::string& alias, const std::string& alsoAlias,
                                 const RightsFilterTranslation& translate) {
  auto users = RequiredService<IUserAndGroupsManager>(
      "UserAndGroupsManager", "Менеджер пользователей и групп не зарегистрирован в фабрике как сервис");
  auto entities = RequiredService<ILayersEntityManager>("LayersEntityManager", "Не могу получить EntityManager");
  const std::string login = users->GetCurrentUserLogin();
  const std::vector<std::string> groups = GroupsOf(*users, login);
  std::vector<RightsRecord> records;
  // The condition already names the login, so every record found is taken.
  CollectRights(*entities, kUserRightsLayer, UserRightsCondition(alias, login, alsoAlias), [](IEntity&) { return true; }, records);
  // The condition here covers only the layer, so records of all groups come back and the lambda
  // keeps those whose group is among the user's.
  CollectRights(*entities, kGroupRightsLayer, GroupRightsCondition(alias, alsoAlias), [&](IEntity& record) {
    const std::string group = record.Get_AttributeValue("ИмяГруппы").AsString();
    return std::any_of(groups.begin(), groups.end(), [&](const std::string& name) { return SameText(name, group); });
  }, records);
  return CombineRightsFilters(records, translate);
}

std::string HandbookProbeStatement(const std::string& table, int32_t layerID, bool layerDataTable,
                                   bool byVersion) {
  // The neutral (1=1) keeps WHERE valid for other tables and lets the version part be appended
  // with AND in both cases. Layer 42 with a version gives "(LayerRef=42) AND
  // LayerVersion=@pLayerVersion".
  std::string condition = layerDataTable ? "(LayerRef=" + std::to_string(layerID) + ")" : "(1=1)";
  if (byVersion) condition += std::string(" AND LayerVersion=@") + kVersionParam;
  return "[PumpData]{ SELECT max(UpdateDate) dt, count(*) cnt FROM " + table + " WHERE " + condition + " }";
}

std::string VersionParamValue(const Variant& version) {
  if (version.IsNullOrEmpty()) return {};
  const std::string text = version.AsString();
  if (text.empty()) return {};
  int64_t value = 0;
  // from_chars stops at the first character that does not fit, so the end must be checked as well
  // as the error: "12a" parses as 12 but is refused. A number too large for int64_t is reported
  // through the error.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size())
    throw EBaseException("TLayerHandbookObject", "Версия данных \"" + text + "\" не является целым числом",
                         "HandbookChanged");
  // Printing the parsed number normalises the text: "007" becomes "7".
  return std::to_string(value);
}

HandbookProbeResult ProbeHandbook(ComPtr<IQueryManager> manager, const std::string& table, int32_t layerID,
                                  bool layerDataTable, const Variant& version) {
  // This one value decides both whether the statement has the version placeholder and whether the
  // parameter is set, so the two cannot disagree.
  const std::string versionValue = VersionParamValue(version);
  TStaticSet probe;
  probe.SetQueryManager(std::move(manager));
  probe.SetSQL(HandbookProbeStatement(table, layerID, layerDataTable, !versionValue.empty()));
  if (!versionValue.empty()) probe.SetParam(kVersionParam, versionValue);
  probe.Open();
  const TField& lastUpdate = probe.FieldByName("dt");
  // An aggregate without GROUP BY returns one row even when nothing matches; max is then null,
  // which becomes 0, and the count is 0.
  return {lastUpdate.IsNull() ? 0 : lastUpdate.AsDateTime(), probe.FieldByName("cnt").AsInteger()};
}

double LoadedLastUpdate(TStaticSet& handbook, double now) {
  // Without the column there is no date to compare, so `now` stands in and only a later change in
  // the table counts as newer.
  if (!handbook.FindField("UpdateDate")) return now;
  TStaticSet latest;
  latest.AddField("UpdateDate", FieldType::DateTime);
  latest.Open();
  // The key list is blank, so all rows fall into one group and its maximum is the latest change.
  latest.GroupData(&handbook, "keys=; UpdateDate=max(UpdateDate);");
  latest.First();
  const TField& value = latest.FieldByName("UpdateDate");
  return latest.IsEmpty() || value.IsNull() ? 0 : value.AsDateTime();
}

bool HandbookChangedSince(const HandbookProbeResult& probe, double knownUpdate, int64_t knownCount,
                          double loadedUpdate) {
  // About 0.09 seconds, enough to absorb rounding of date-times held as doubles.
  constexpr double kSameMoment = 0.000001;  // days
  // With no date from the probe, only the counts can show a change.
  if (probe.lastUpdate != 0) {
    const double reference = knownUpdate != 0 ? knownUpdate : loadedUpdate;
    if (reference + kSameMoment < probe.lastUpdate) return true;
  }
  // Deleting rows never raises the latest date, so it shows up only here.
  return probe.count != knownCount;
}

}  // namespace mv
