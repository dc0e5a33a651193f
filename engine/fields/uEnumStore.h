#pragma once
// Enumerations: small named lists of integer values with captions (tables Enums and
// EnumValues). The enumeration store is the engine's one cache of them: each enumeration is
// read once, when first asked for, and served from memory until CloseValues.
//
// An enumeration name that is not in Enums has the ID -1; lookups with -1 find nothing (empty
// name, value -1, an empty copy). Database errors reach the caller unchanged. Not thread-safe:
// the engine calls it on the host thread.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/zelmar5/uQueryManagerItf.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

// Rows read by SQL into one set through the store's query manager.
class TTableStore {
 public:
  TTableStore();
  virtual ~TTableStore() = default;
  TTableStore(const TTableStore&) = delete;
  TTableStore& operator=(const TTableStore&) = delete;

  virtual void SetQueryManager(ComPtr<IQueryManager> manager);
  // Restricts the set to the rows of `name` (for the base: reads the table of that name).
  virtual void Open(const std::string& name);
  // The set's field for an item's text (1) and value (0).
  virtual TField& GetField(int index);

  // Sets the parameter and fetches its rows into the open set (opens a closed one).
  void ReloadWithParam(const std::string& name, const std::string& value, bool closeFirst);
  // Fetches the rows of `id` unless they were fetched since the set opened (an ID without rows
  // is not asked for again either).
  void EnsureLoaded(int32_t id);
  TStaticSet& Set() { return set_; }

 protected:
  TStaticSet set_;

 private:
  std::set<int32_t> loaded_;
};

class TEnumStore : public TTableStore {
 public:
  TEnumStore();

  void SetQueryManager(ComPtr<IQueryManager> manager) override;
  void Open(const std::string& enumName) override;
  TField& GetField(int index) override;  // 0 "Val", 1 "Name"

  // The ID of the named enumeration (without regard to case), or -1.
  int32_t GetEnumIDByName(const std::string& name);
  // A text is a name, anything else an ID.
  int32_t GetEnumID(const Variant& idOrName);
  // A copy of the enumeration's rows ("EnumRef", "Val", "Name"), indexed on "Val".
  std::unique_ptr<TStaticSet> GetEnumValues(int32_t id);
  std::unique_ptr<TStaticSet> GetEnumValuesByName(const std::string& name);
  // The caption of a value; empty when the enumeration lacks it.
  std::string GetValueName(int32_t id, int32_t value);
  std::string GetValueNameByEnumName(const std::string& enumName, int32_t value);
  // The value of a caption (without regard to case), or -1.
  int32_t GetValueByName(int32_t id, const std::string& name);
  int32_t GetValueByEnumName(const std::string& enumName, const std::string& name);
  // "value=caption" (or "caption=value") items in ascending value, as comma text (items with
  // blanks, commas or quotes quoted).
  std::string GetValuesCommaText(const Variant& idOrName, bool valuesFirst);
  // The caption and value pairs of an enumeration in ascending value.
  std::vector<std::pair<std::string, int64_t>> GetItems(int32_t id);
  // The name of the enumeration with that ID, or empty.
  std::string GetEnumNameByID(int32_t id);
  // Forgets every enumeration's values; they are read again when next asked for.
  void CloseValues();

 private:
  void OpenNames();
  TStaticSet names_;
};

// The captions of the enumeration `name` with their values, in ascending value.
std::vector<std::pair<std::string, int64_t>> FillStringsFromTableStore(TTableStore& store, const std::string& name);

}  // namespace mv
