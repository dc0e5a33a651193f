#pragma once
// The history parameters of a handbook layer shown in its history mode, and the request lists
// they carry.
//
// A request list is a text of request keys, each the facial account and the request number
// separated by a comma; keys are separated by ";" or ",", so the list is read as pairs. An empty
// account is written as two apostrophes ('').
//
// Threads: the host thread. Errors: none of their own.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/tarvel5/uVariables.h"

namespace mv::requests {

inline constexpr const char* kHistoryVar = "$NSI.History";
inline constexpr const char* kHistoryView = "$NSI.History.view";
inline constexpr const char* kHistoryDateTo = "$NSI.History.dateTo";
inline constexpr const char* kHistoryRequests = "$NSI.History.Requests";
inline constexpr const char* kHistoryPreprocessRequests = "$NSI.History.PreprocessRequests";
inline constexpr const char* kHistoryPreprocessApplied = "$NSI.History.PreprocessAppliedRequests";
inline constexpr const char* kHistoryMarkChangesFrom = "$NSI.History.MarkChangesFrom";
inline constexpr const char* kHistoryShowNew = "$NSI.History.shownewrecords";
inline constexpr const char* kHistoryShowAdded = "$NSI.History.showaddedrecords";
inline constexpr const char* kHistoryShowDeleted = "$NSI.History.showdelrecords";
inline constexpr const char* kHistoryShowUpdates = "$NSI.History.showupdates";
inline constexpr const char* kHistoryShowUpdatesExclusions = "$NSI.History.showupdates.Exclusions";
inline constexpr const char* kHistoryMapping = "$NSI.History.Mapping";
// "$NSI.History" after the initialisation of a history detail.
inline constexpr int32_t kHistoryInitialised = 2;

// The parameter copy: target["$NSI.History"] := mode, "$NSI.History.view" copied whether the
// source holds it or not (absent: Null), every other history parameter the source holds copied,
// and the target's cached context field list dropped (it depends on the history parameters).
void CopyHistoryParams(IVariables& target, IVariables& source, int32_t mode);

// One request of a request list.
struct ListedRequest {
  std::optional<int64_t> account;  // none: a request without a facial account
  int64_t number = 0;
};

// The requests of a list. A pair whose account or number is not a whole number names no request
// and is left out, so that nothing from the list but whole numbers ever reaches a filter.
std::vector<ListedRequest> ParseRequestList(const std::string& list);

// The filter that passes the change rows of the requests:
//   ((FacialAccCls=<account>) AND (НомерЗаявки=<number>)) OR ...
// with "(FacialAccCls is NULL)" for a request without an account; empty for no request.
std::string RequestListFilter(const std::vector<ListedRequest>& requests);

// The text of a parameter, trimmed; empty when absent or null.
std::string TrimmedParam(IVariables& context, const char* name);
// The integer of a parameter; `fallback` when absent, null or no number.
int64_t IntParam(IVariables& context, const char* name, int64_t fallback);

// The view date of the context as a whole day number (days since 1899-12-30), when it is valid:
// "$NSI.History.view" reads as a day later than 0 and earlier than today.
std::optional<int32_t> ValidViewDay(IVariables& context);
// A date text as a whole day number; 0 for an empty text or one that is no date.
int32_t DayNumberOfText(const std::string& text);

}  // namespace mv::requests
