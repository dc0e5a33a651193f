/*
 * Carries the history settings from one context to another and reads them as checked values.
 * Request lists are parsed into whole numbers and only then written into a filter, so free text
 * does not reach the expression. Numbers and dates that cannot be read give a fallback, zero or no
 * value instead of an error.
 */
#include "refdata/history/uHistoryParams.h"

#include <charconv>

#include "platform/belmaro/uText.h"
#include "platform/com/uDateTime.h"
#include "platform/tarvel5/uStringsAdapter.h"
#include "platform/zelmar5/uParsers.h"
#include "refdata/uRequestModel.h"

namespace mv::requests {

namespace {

// A history parameter missing from this list does not travel with the copy; the mode and the view
// date are handled separately in CopyHistoryParams.
constexpr const char* kCopiedWhenHeld[] = {
    kHistoryShowNew,           kHistoryShowAdded,         kHistoryShowDeleted,     kHistoryShowUpdates,
    kHistoryDateTo,            kHistoryRequests,          kHistoryPreprocessRequests, kHistoryPreprocessApplied,
    kHistoryMarkChangesFrom,   kHistoryShowUpdatesExclusions, kHistoryMapping};

// The whole trimmed text must be a number within 64 bits: "-5" passes, while "12a", an empty text
// and an overflowing value give none.
std::optional<int64_t> WholeNumber(std::string_view text) {
  text = TrimView(text);
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

void CopyHistoryParams(IVariables& target, IVariables& source, int32_t mode) {
  target.Set(kHistoryVar, Variant(mode));
  target.Set(kHistoryView, source.Has(kHistoryView) ? source.Get(kHistoryView) : Variant::Null());
  // A parameter the source lacks keeps its old value in the target, unlike the view date, which is
  // reset to Null.
  for (const char* name : kCopiedWhenHeld)
    if (source.Has(name)) target.Set(name, source.Get(name));
  target.Remove(kContextFieldsVar);
}

std::vector<ListedRequest> ParseRequestList(const std::string& list) {
  std::string text = list;
  ReplaceTextAll(text, ";", ",");
  TNameList items;
  items.SetCommaText(text);
  std::vector<ListedRequest> requests;
  // "'',15;1234,16" gives request 15 without an account and request 16 of account 1234. A last
  // item without a partner is ignored, and a bad pair is skipped whole, so the pairing of the
  // others holds.
  for (int i = 0; i + 1 < items.Count(); i += 2) {
    const std::string account = Trim(items.At(i));
    const std::optional<int64_t> number = WholeNumber(items.At(i + 1));
    if (!number) continue;
    if (account.empty() || account == "''") {
      requests.push_back({std::nullopt, *number});
    } else if (const std::optional<int64_t> value = WholeNumber(account)) {
      requests.push_back({value, *number});
    }
  }
  return requests;
}

// The alternatives are joined by OR without outer brackets, so a caller that adds an AND condition
// must bracket the result.
std::string RequestListFilter(const std::vector<ListedRequest>& requests) {
  std::string filter;
  for (const ListedRequest& request : requests) {
    if (!filter.empty()) filter += " OR ";
    const std::string number = std::to_string(request.number);
    filter += request.account ? "((FacialAccCls=" + std::to_string(*request.account) + ") AND (НомерЗаявки=" + number + "))"
                              : "((FacialAccCls is NULL) AND (НомерЗаявки=" + number + "))";
  }
  return filter;
}

std::string TrimmedParam(IVariables& context, const char* name) {
  if (!context.Has(name)) return {};
  const Variant value = context.Get(name);
  return value.IsNullOrEmpty() ? std::string() : Trim(value.AsString());
}

int64_t IntParam(IVariables& context, const char* name, int64_t fallback) {
  if (!context.Has(name)) return fallback;
  const Variant value = context.Get(name);
  if (value.IsNullOrEmpty()) return fallback;
  if (value.IsString()) return WholeNumber(value.AsString()).value_or(fallback);
  return value.AsInt64Or(fallback);
}

int32_t DayNumberOfText(const std::string& text) {
  const int32_t code = StringToDateEx(text);
  // The date code is read as decimal digits: 20240315 splits into 2024, 3 and 15.
  const int year = code / 10000, month = code / 100 % 100, day = code % 100;
  if (code <= 0 || !IsValidDate(year, month, day)) return 0;
  return static_cast<int32_t>(EncodeDate(year, month, day));
}

std::optional<int32_t> ValidViewDay(IVariables& context) {
  const std::string text = TrimmedParam(context, kHistoryView);
  if (text.empty()) return std::nullopt;
  const int32_t day = DayNumberOfText(text);
  // Today itself is refused, so the latest valid view day is yesterday.
  if (day <= 0 || day >= static_cast<int32_t>(Today())) return std::nullopt;
  return day;
}

}  // namespace mv::requests
