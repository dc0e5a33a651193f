#pragma once
// The texts a layer handbook handler restricts its handbook with (conditions joined by
// AddFilterCondition): the validity-date filter, the rights filter from the rights layers' records, and the
// statement that probes the handbook's table for its record count and last change.
//
// Every outside value (an alias, a login) enters a filter as a literal of the expression
// language; the data version enters the probe statement as a bound integer parameter.
// Threads: any. Errors: see each function.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/com/uVariant.h"
#include "platform/zelmar5/uQueryManagerItf.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

// The day validity is judged on, as "yyyymmdd": today, or 1 January of the planning year when a
// year later than today's is given (0: none).
std::string HandbookReferenceDate(double today, int32_t planningYear);
// Records open on `date` ("yyyymmdd"): DateOpen empty or not later, DateClose empty or later,
// both read as yyyymmdd codes (date and text columns alike); each part only for a column the
// handbook has. Empty when it has neither.
std::string HandbookDateFilter(const std::string& date, bool hasDateOpen, bool hasDateClose);

// Conditions on the rights layers' records: the user's rights on the handbook layer, and any
// group's rights on it; with `alsoAlias`, rights on that layer count as well.
std::string UserRightsCondition(const std::string& alias, const std::string& login, const std::string& alsoAlias = {});
std::string GroupRightsCondition(const std::string& alias, const std::string& alsoAlias = {});
// One record of the rights layers: "Использование" and "Фильтр" (null when missing).
struct RightsRecord {
  Variant usage;
  Variant filter;
};
// The records in order: usage 1 adds the filter, usage 0 its negation, anything else nothing;
// joined by "and".
// `translate` (may be empty) rewrites each record's filter before it is combined.
using RightsFilterTranslation = std::function<std::string(const std::string&)>;
std::string CombineRightsFilters(const std::vector<RightsRecord>& records, const RightsFilterTranslation& translate = {});

// The rights filter of the current user on the handbook layer `alias`: the records of
// "Платформа.Права.ПраваПользователейНаСлои" for the user's login, then those of
// "Платформа.Права.ПраваГруппНаСлои" for the user's groups, combined as CombineRightsFilters does.
// Raises EBaseException when the object factory has no "UserAndGroupsManager" or no
// "LayersEntityManager". With `alsoAlias`, the records on that layer count as well.
std::string HandbookRightsFilter(const std::string& alias, const std::string& alsoAlias = {},
                                 const RightsFilterTranslation& translate = {});

// The probe of a handbook's table: "[PumpData]{ SELECT max(UpdateDate) dt, count(*) cnt FROM ...}"
// narrowed to the layer's rows in a table of layer data, and to the data version when there is
// one (the parameter kVersionParam, which the caller sets to the value VersionParamValue gives).
inline constexpr const char* kVersionParam = "pLayerVersion";
std::string HandbookProbeStatement(const std::string& table, int32_t layerID, bool layerDataTable,
                                   bool byVersion);
// The data version ("$Version.ВерсияДанных") as the text of an integer parameter; empty when the
// value is empty. Raises EBaseException for a value that is no whole number.
std::string VersionParamValue(const Variant& version);

// What the probe read: the last change of the handbook's rows (0 when none) and their count.
struct HandbookProbeResult {
  double lastUpdate = 0;
  int64_t count = 0;
};
// Runs the probe through `manager`; `version` empty: not narrowed by version. Raises what the
// database or VersionParamValue raise.
HandbookProbeResult ProbeHandbook(ComPtr<IQueryManager> manager, const std::string& table, int32_t layerID,
                                  bool layerDataTable, const Variant& version);
// The latest "UpdateDate" of the rows a handbook layer has loaded (0 when none has one); `now`
// when its data has no such column.
double LoadedLastUpdate(TStaticSet& handbook, double now);
// Whether the handbook changed since it was read (its last change `knownUpdate`, its count
// `knownCount`): a change later than the known one by more than 0.000001 day, or, without a
// later change, another count. `knownUpdate` 0 reads as the handbook's own latest change
// `loadedUpdate`.
bool HandbookChangedSince(const HandbookProbeResult& probe, double knownUpdate, int64_t knownCount,
                          double loadedUpdate);

}  // namespace mv
