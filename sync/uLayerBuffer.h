#pragma once
// TLayerBuffer: an in-memory table with the columns of one layer. Scripts, controllers and the
// clipboard paste fill it, edit it, collapse or deduplicate its rows by grouping rules, and merge
// it back into a layer, matching rows by the layer's natural key or by ID and deciding field by
// field what changed. Its automation face (sync/automation/uLayerBufferDisp.h) serves it to
// scripts; this class is the engine-side work.
//
// Columns: the layer dataset's fields in the layer's order, then `_DeleteRecord_` (1: delete the
// matching layer row; 0 on every other row), `__BUF_ID__` (a scratch number, NULL between
// operations), `__IsSrc__` (1: the row came from a source dataset) and, with mode bit 2,
// `__SRC_ID__` (the number every loaded row gets; a grouping never changes it). A row deleted
// through the dataset stays in it with `_DeleteRecord_` = 1 (the buffer's view shows every update
// kind); RemoveRecord takes a row out for good.
//
// Mode bits: 1 loads the layer's rows at creation; 2 adds `__SRC_ID__` and remembers the loaded
// key values; 4 keeps the layer's Required flags and the required-value check.
//
// Merge flags (GroupDataFromBuffer): 1 match by ID; 2 ignore the loaded key values; 4 post every
// matched row; 8 skip the updatable-fields check; 16 switch off the layer's required-value check
// during the merge; 32/64/128 allow update/insert/delete (none set: all); 256 ask the layer's
// rights before each change; 1024 take over fields of role 4 too; 2048 no matching at all.
//
// Rule macros in callers' grouping texts: "%LayerNKFields%" (the key list, replaced regardless of
// case), "%SumSelfMap%" and "%KeySelfMap%" (replaced case-sensitively). A macro is expanded only
// when the text holds it exactly as spelled.
//
// Threads: the caller's (the layer's) thread. Errors: EBaseException with the messages below; a
// merge stops at the failing row with the rows before it merged and no pending half row.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/layer/uLayerItf.h"
#include "platform/tarvel5/uStringsAdapter.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

struct TLayerFieldInfo;

namespace layer_buffer {
inline constexpr int32_t kLoadRows = 1;
inline constexpr int32_t kSourceIds = 2;
inline constexpr int32_t kKeepRequired = 4;

inline constexpr int32_t kMatchByID = 1;
inline constexpr int32_t kIgnoreLoadedKeys = 2;
inline constexpr int32_t kPostMatched = 4;
inline constexpr int32_t kSkipUpdatableCheck = 8;
inline constexpr int32_t kNoRequiredCheck = 16;
inline constexpr int32_t kAllowUpdate = 32;
inline constexpr int32_t kAllowInsert = 64;
inline constexpr int32_t kAllowDelete = 128;
inline constexpr int32_t kAskRights = 256;
inline constexpr int32_t kWithRole4 = 1024;
inline constexpr int32_t kNoMatching = 2048;

// ClearFields: the code in the low four bits, plus bit 16.
inline constexpr int32_t kClearCurrentRow = 0;
inline constexpr int32_t kClearEveryRow = 1;
inline constexpr int32_t kClearListed = 2;
inline constexpr int32_t kClearSetNull = 16;
}  // namespace layer_buffer

class TLayerBuffer {
 public:
  using TFieldValues = std::vector<std::pair<std::string, Variant>>;

  TLayerBuffer(ILayer& layer, int32_t mode);
  ~TLayerBuffer();
  TLayerBuffer(const TLayerBuffer&) = delete;
  TLayerBuffer& operator=(const TLayerBuffer&) = delete;

  TStaticSet& DataSet() { return *data_; }
  // The natural-key field names separated by commas.
  const std::string& GetKeys() const { return keyList_; }
  int KeyCount() const { return static_cast<int>(keyFields_.size()); }
  // The current row's key values as a variant array; with `original`, the values loaded for the
  // row when the buffer remembers them.
  Variant GetKeyValues(bool original);
  // Makes the row with these key values current (texts without regard to case). Several key
  // fields need an array of exactly as many values: "Ожидался массив ключей (<keys>)".
  bool LocateByKeys(const Variant& keyValues);
  int RecordCount() const { return data_->RecordCount(); }
  Variant Attribute(const std::string& name) const;
  void SetAttribute(const std::string& name, const Variant& value);

  // Marks fields whose NULL in the buffer the merge writes into the layer (see the Part's codes
  // in layer_buffer: current row, every row, the list for all rows; bit 16 also sets them NULL).
  void ClearFields(const std::string& fieldNames, bool revert, int32_t allRecords);
  // Live lists: the system fields (sorted, no duplicates) and the updatable fields.
  const std::shared_ptr<TNameList>& SystemFields() const { return systemFields_; }
  const std::shared_ptr<TNameList>& UpdatableFields();
  void RemoveSystemFields(const std::string& commaNames);

  // Loads the visible rows of `source` (appended, or with `byID` matched by ID) as source rows.
  void AppendData(TStaticSet& source, bool byID);
  // Finds or creates one row (AlwaysCreate 0, 1, 3, 4); answers whether no row was found.
  bool CreateRecord(TFieldValues values, int32_t alwaysCreate);
  // Removes the current row outright (it is not delete-marked).
  void RemoveRecord();
  // Collapses rows of an equal group key: each group's first row takes the group's values; the
  // others are delete-marked, or removed with `removeRecords`.
  void GroupDataInternal(const std::string& mapping, bool removeRecords);
  // The surplus rows of equal natural keys (every one but the first of its group), or null when
  // there is none; action 1 delete-marks them in the buffer, action 2 removes them.
  std::unique_ptr<TStaticSet> CheckForDuplicates(int32_t action, const std::string& mapping);
  // The grouping operation into the buffer, the rule's macros expanded; without a source the
  // rule applies to every visible row.
  void GroupData(TStaticSet* source, const std::string& rule);
  // Merges the buffer into `layer` by the flags (layer_buffer).
  void GroupDataFromBuffer(ILayer& layer, int32_t flags);

  // The rule with its macros expanded.
  std::string ExpandMacros(const std::string& rule) const;
  // Adds an integer column to the empty buffer (closing and reopening its dataset).
  void AddIntegerField(const std::string& name);

 private:
  class TNumbering;
  struct TMergePlan;

  void BuildDataSet(TStaticSet& source, int32_t mode);
  void InstallHandlers();
  void ReadNaturalKey(ILayer& layer);
  void ReadFieldLists(ILayer& layer);
  void Load(TStaticSet& source, bool byID);
  void ShowEveryRow();
  void RememberSourceId(RecBuf record, int64_t id);
  std::vector<Variant> KeyValuesOf(RecBuf record) const;
  void MarkFromSurplus(TStaticSet& surplus, int32_t mark);
  void RemoveMarked(int32_t mark);
  void SetNullInRows(const std::vector<std::string>& names, const std::vector<RecBuf>& rows);
  bool IsCleared(RecBuf record, const std::string& fieldName) const;
  // Merges one buffer row; `searched` receives the key values the layer was searched with.
  void MergeRow(ILayer& layer, TStaticSet& target, const std::vector<TLayerFieldInfo>& infos, const TMergePlan& plan,
                int32_t flags, RecBuf record, std::vector<Variant>& searched);
  std::string DescribeRow(RecBuf record, const std::vector<Variant>* searched) const;

  std::unique_ptr<TStaticSet> data_;
  std::string keyList_;
  std::vector<std::string> keyNames_;
  std::vector<TField*> keyFields_;
  std::vector<std::string> keyDefaults_;
  TField* sourceId_ = nullptr;
  TField* deleteMark_ = nullptr;
  TField* bufferId_ = nullptr;
  TField* isSource_ = nullptr;
  TField* id_ = nullptr;
  int64_t counter_ = 1;
  std::shared_ptr<TNameList> systemFields_ = std::make_shared<TNameList>(true);
  std::shared_ptr<TNameList> updatableFields_;
  TNameList clearedInAllRows_{true};
  // Key values of the loaded rows by source id (mode 2 with a natural key).
  std::optional<std::unordered_map<int64_t, std::vector<Variant>>> loadedKeys_;
  // Upper-cased comma lists of the fields cleared in one row, by the row's source id (or ID).
  std::unordered_map<int64_t, std::string> rowCleared_;
  // Source ids by record slot and its generation: a grouping writes them back.
  std::unordered_map<RecBuf, std::pair<uint32_t, int64_t>> sourceIds_;
  std::string sumSelfMap_;
  std::string keySelfMap_;
};

// The dataset behind an object handed to the buffer: a dataset adapter, an engine layer, or an
// automation layer's LayerData; null for null. Anything else raises
// "GetDataSetFromIUnknown: В Src передан неподходящий объект".
TStaticSet* GetDataSetFromIUnknown(IUnknown* object);

// The buffer behind its automation face.
struct ILayerBufferObject : virtual IUnknown {
  MV_INTERFACE("{6E2C4F61-7B0E-4D4A-9A51-2F8C3D7B9E14}", IUnknown);
  virtual TLayerBuffer& Buffer() = 0;
};

// Collapses the own rows of the automation layer `layer` by `mapping` through a buffer the layer
// makes (its CreateBuffer): each group's row with the smallest ID takes the group's values, the
// group's other rows are deleted. Rows with a repeated or missing ID fail with
// "ILayerBuffer: В переданных данных есть записи с повторяющимися или незаполненными ID.
// Внутренняя группировка невозможна" before anything changes.
void LayerGroupDataInternal(IDispatch& layer, const std::string& mapping);

}  // namespace mv
