/*
 * Reads small tables and enumerations through a query manager and answers lookups from rows held
 * in memory. The base store reads one named table as a whole, while the derived one gathers the
 * values of several enumerations in the same set, fetched per ID by EnsureLoaded, and keeps the
 * enumeration names in a second set. Calls that take a name first turn it into an ID, then share
 * the loading step and narrow the set by scope or key.
 */
#include "engine/fields/uEnumStore.h"

#include "engine/fields/uCommonUtils.h"
#include "platform/belmaro/uText.h"

namespace mv {


// =============================================================================================
// TTableStore

TTableStore::TTableStore() {
  set_.AddField("ID", FieldType::Integer);
  set_.AddField("Name", FieldType::String, 255);
  set_.SetSQL("[PumpData] {select ID, Name from @pTableName}");
  set_.SetIndexFieldNames("ID");
}

void TTableStore::SetQueryManager(ComPtr<IQueryManager> manager) { set_.SetQueryManager(std::move(manager)); }

void TTableStore::Open(const std::string& name) {
  set_.Close();
  // A table name cannot be a bound value: it is checked and quoted instead.
  set_.SetMacro("pTableName", QuoteIdentifier(name));
  set_.Open();
}

TField& TTableStore::GetField(int index) { return set_.Fields(index); }

void TTableStore::ReloadWithParam(const std::string& name, const std::string& value, bool closeFirst) {
  // Without closing, rows of earlier parameter values stay and the new ones join them, which is
  // how several enumerations share one set.
  if (closeFirst) set_.Close();
  set_.SetParam(name, value);
  set_.FetchData();
}

void TTableStore::EnsureLoaded(int32_t id) {
  if (set_.Active() && loaded_.contains(id)) return;
  // A closed set has lost its rows, so the IDs noted earlier no longer count: after CloseValues,
  // asking for 7 again clears the notes and fetches 7 anew.
  if (!set_.Active()) loaded_.clear();
  ReloadWithParam("pID", std::to_string(id), false);
  // Noted only once the fetch has succeeded; if it raises, the next call tries again.
  loaded_.insert(id);
}

// =============================================================================================
// TEnumStore

TEnumStore::TEnumStore() {
  // The base constructor has already added ID and Name, which do not fit these rows.
  set_.ClearFields();
  set_.AddField("EnumRef", FieldType::Integer);
  set_.AddField("Val", FieldType::Integer);
  set_.AddField("Name", FieldType::String, 255);
  names_.AddField("ID", FieldType::Integer);
  names_.AddField("Name", FieldType::String, 255);
  set_.SetSQL("[PumpData] {select EnumRef, Val, Name from EnumValues where EnumRef = @pID}");
  // Leading with EnumRef lets SetScope pick an enumeration by its ID alone, FindKey reach one
  // value by both parts, and a scan run in ascending Val.
  set_.SetIndexFieldNames("EnumRef;Val");
  names_.SetSQL("[PumpData] {select ID, Name from Enums}");
}

void TEnumStore::SetQueryManager(ComPtr<IQueryManager> manager) {
  names_.SetQueryManager(manager);
  TTableStore::SetQueryManager(std::move(manager));
}

void TEnumStore::Open(const std::string& enumName) {
  const int32_t id = GetEnumIDByName(enumName);
  EnsureLoaded(id);
  set_.SetScope({Variant(id)});
}

// Steps over EnumRef, so 0 and 1 mean value and text here as in the base store.
TField& TEnumStore::GetField(int index) { return set_.Fields(index + 1); }

void TEnumStore::OpenNames() {
  if (!names_.Active()) names_.Open();
}

int32_t TEnumStore::GetEnumIDByName(const std::string& name) {
  OpenNames();
  if (!names_.Locate("Name", Variant(name), LocateOptions{.caseInsensitive = true})) return -1;
  return static_cast<int32_t>(names_.FieldByName("ID").AsInteger());
}

int32_t TEnumStore::GetEnumID(const Variant& idOrName) {
  // A text is looked up as a name even when it looks like a number: "12" searches for an
  // enumeration called 12.
  if (idOrName.IsString()) return GetEnumIDByName(idOrName.AsString());
  return static_cast<int32_t>(idOrName.AsInt64());
}

std::unique_ptr<TStaticSet> TEnumStore::GetEnumValues(int32_t id) {
  EnsureLoaded(id);
  TRangeGuard range(set_);
  set_.SetScope({Variant(id)});
  auto copy = std::make_unique<TStaticSet>();
  copy->AssignFields(set_);
  copy->Open();
  copy->PumpData(set_, UpdateStatus::Unmodified);
  copy->SetIndexFieldNames("Val");
  copy->First();
  return copy;
}

std::unique_ptr<TStaticSet> TEnumStore::GetEnumValuesByName(const std::string& name) {
  return GetEnumValues(GetEnumIDByName(name));
}

std::string TEnumStore::GetValueName(int32_t id, int32_t value) {
  EnsureLoaded(id);
  if (!set_.FindKey({Variant(id), Variant(value)})) return {};
  return set_.FieldByName("Name").AsString();
}

std::string TEnumStore::GetValueNameByEnumName(const std::string& enumName, int32_t value) {
  return GetValueName(GetEnumIDByName(enumName), value);
}

int32_t TEnumStore::GetValueByName(int32_t id, const std::string& name) {
  // Items come in ascending value, so when captions differ only in case the lowest value wins.
  for (const auto& [caption, value] : GetItems(id))
    if (SameText(caption, name)) return static_cast<int32_t>(value);
  return -1;
}

int32_t TEnumStore::GetValueByEnumName(const std::string& enumName, const std::string& name) {
  return GetValueByName(GetEnumIDByName(enumName), name);
}

std::string TEnumStore::GetValuesCommaText(const Variant& idOrName, bool valuesFirst) {
  std::vector<std::string> items;
  for (const auto& [caption, value] : GetItems(GetEnumID(idOrName)))
    items.push_back(valuesFirst ? std::to_string(value) + "=" + caption : caption + "=" + std::to_string(value));
  return CommaText(items);
}

std::vector<std::pair<std::string, int64_t>> TEnumStore::GetItems(int32_t id) {
  EnsureLoaded(id);
  TRangeGuard range(set_);
  set_.SetScope({Variant(id)});
  std::vector<std::pair<std::string, int64_t>> items;
  TField& name = set_.FieldByName("Name");
  TField& value = set_.FieldByName("Val");
  for (RecBuf record : set_.ViewRecords()) {
    items.emplace_back(name.Sector().AsString(record), value.Sector().AsInteger(record));
  }
  return items;
}

std::string TEnumStore::GetEnumNameByID(int32_t id) {
  OpenNames();
  if (!names_.Locate("ID", Variant(id))) return {};
  return names_.FieldByName("Name").AsString();
}

// The name list stays open, so names still resolve without a new read; the noted IDs go at the
// next EnsureLoaded, which finds the set closed.
void TEnumStore::CloseValues() { set_.Close(); }

std::vector<std::pair<std::string, int64_t>> FillStringsFromTableStore(TTableStore& store, const std::string& name) {
  store.Open(name);
  TRangeGuard range(store.Set());
  std::vector<std::pair<std::string, int64_t>> items;
  for (RecBuf record : store.Set().ViewRecords())
    items.emplace_back(store.GetField(1).Sector().AsString(record), store.GetField(0).Sector().AsInteger(record));
  return items;
}

}  // namespace mv
