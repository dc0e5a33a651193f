#pragma once
// TRelation: the record store behind every TStaticSet. Columnar: one typed vector per column and
// one null bit per value, so filters, indexes, grouping and pumping run as tight loops over
// plain arrays.
//
// Buffers. A record buffer (RecBuf) is a slot number: one row across all columns. A record owns
// one slot for its current values; a modified or deleted record also owns an old-values slot
// (the values it had when it was last accepted). Editing works on a scratch slot that Post copies
// back. Slots are reused after they are freed; a generation number per slot tells a stale
// reference (a bookmark) from a live one.
//
// Records. The relation keeps the records in storage order with their update status
// (0 unchanged, 1 modified, 2 inserted, 3 deleted) and the change log: the order in which records
// first became changed. Appending or removing records here directly (AppendRecord, RemoveRecord)
// does not enter the pending changes.
//
// Sectors. A TSector is a column seen as a typed accessor that reads and writes a value in any
// given buffer: current values, old values, scratch or a record that is not the current one.
// Sector writes are raw: no state check, no events, no change marks.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uNoCaseNameMap.h"
#include "platform/belmaro/uText.h"
#include "platform/com/uVariant.h"
#include "platform/zelmar5/uNullFlags.h"
#include "platform/zelmar5/uTextStore.h"

namespace mv {

using RecBuf = uint32_t;
inline constexpr RecBuf kNoBuffer = UINT32_MAX;

// Field types of the dataset. WideString and Bytes behave as String, Memo and Blob; they are kept
// apart because callers ask for them by name.
enum class FieldType : uint8_t {
  Unknown,
  Integer,   // 32-bit
  LargeInt,  // 64-bit
  Float,
  Currency,  // 64-bit count of ten-thousandths
  String,    // with a size in characters
  WideString,
  Memo,      // long text
  Blob,      // bytes
  Bytes,
  Boolean,
  Date,      // days since 1899-12-30, no time of day
  DateTime,  // days since 1899-12-30 with the time as the fraction
  Variant,
};

// How a column keeps its values.
enum class StorageKind : uint8_t { Int32, Int64, Float64, Text, Bool, Var };

StorageKind StorageOf(FieldType type);
const char* FieldTypeName(FieldType type);
bool IsNumericType(FieldType type);  // Integer, LargeInt, Float, Currency
bool IsTextType(FieldType type);     // String, WideString, Memo, Blob, Bytes
bool IsDateType(FieldType type);     // Date, DateTime

class EStaticSetError : public EBaseException {
 public:
  EStaticSetError(const std::string& message, std::string methodName = {}, std::string sender = "TStaticSet");
};

enum class UpdateStatus : uint8_t { Unmodified = 0, Modified = 1, Inserted = 2, Deleted = 3 };

// The update kinds shown by a set, a bit set over the update statuses.
namespace UpdateKinds {
inline constexpr uint32_t Modified = 1;
inline constexpr uint32_t Inserted = 2;
inline constexpr uint32_t Deleted = 4;
inline constexpr uint32_t Unmodified = 8;
inline constexpr uint32_t Live = Modified | Inserted | Unmodified;  // 11, the default
inline constexpr uint32_t All = 15;
inline constexpr uint32_t BitOf(UpdateStatus s) {
  return s == UpdateStatus::Unmodified ? Unmodified : (1u << (static_cast<uint32_t>(s) - 1));
}
}  // namespace UpdateKinds

// Change status of a change-log entry.
enum class ChangeStatus : int { Inserted = 2, Modified = 4, Deleted = 8 };

class Column {
 public:
  Column(std::string name, FieldType type, int size);
  Column(const Column&) = delete;
  Column& operator=(const Column&) = delete;
  ~Column();

  const std::string& Name() const { return name_; }
  FieldType Type() const { return type_; }
  StorageKind Kind() const { return kind_; }
  int Size() const { return size_; }
  void SetSize(int size) { size_ = size; }

  bool IsNull(RecBuf b) const { return b == kNoBuffer || nulls_.IsNull(b); }
  void SetNull(RecBuf b);

  // Typed reads (a null reads as 0, "" or false).
  int64_t GetInt(RecBuf b) const;
  double GetFloat(RecBuf b) const;
  bool GetBool(RecBuf b) const;
  std::string GetString(RecBuf b) const;  // the display-free text: numbers with the process separator
  Variant Get(RecBuf b) const;

  // Typed writes, converting where the kinds differ. An empty text writes null into a
  // non-text column. A text longer than the size of a String column is cut.
  void SetInt(RecBuf b, int64_t v);
  void SetFloat(RecBuf b, double v);
  void SetBool(RecBuf b, bool v);
  void SetString(RecBuf b, std::string_view v);
  void Set(RecBuf b, const Variant& v);
  // Whether a text is written whole, not cut to the size of a String column.
  bool Fits(std::string_view v) const { return CutToSize(v).size() == v.size(); }

  // Value comparison of two buffers of this column: nulls first; <0, 0, >0.
  int CompareBuffers(RecBuf a, RecBuf b) const;
  int CompareBuffersNoCase(RecBuf a, RecBuf b) const;
  bool SameValue(RecBuf a, RecBuf b) const;  // both null, or equal values
  void CopyValue(RecBuf from, RecBuf to);
  void CopyValueFrom(const Column& src, RecBuf from, RecBuf to);  // any kinds
  // CopyValueFrom(src, from[k], to[k]) for every k, the kinds compared once for all of them.
  void CopyValuesFrom(const Column& src, std::span<const RecBuf> from, std::span<const RecBuf> to);

  // Raw arrays, indexed by buffer (for tight loops).
  // The null flags as bits (see NullFlags::IsNull(words, buffer)).
  const uint64_t* NullWords() const { return nulls_.Words(); }
  const int32_t* Int32Data() const { return i32_.data(); }
  const int64_t* Int64Data() const { return i64_.data(); }
  const double* FloatData() const { return f64_.data(); }
  const uint8_t* BoolData() const { return b_.data(); }
  // The text of a Text column at a buffer ("" for null); see TextStore for how long it lasts.
  std::string_view Text(RecBuf b) const { return text_.Get(b); }
  const TextStore& Texts() const { return text_; }
  const Variant* VarData() const { return var_.data(); }
  // Direct slots for writers that know the kind (null flag not touched).
  int32_t* MutableInt32Data() { return i32_.data(); }
  int64_t* MutableInt64Data() { return i64_.data(); }
  double* MutableFloatData() { return f64_.data(); }
  // The text as it is, without cutting it to the column's size (null flag not touched).
  void PutText(RecBuf b, std::string_view v) { text_.Set(b, v); }
  // Marks a value written through the direct slots as not null.
  void SetNotNull(RecBuf b) { nulls_.SetNotNull(b); }

 private:
  friend class TRelation;
  void Reserve(size_t n);
  void Resize(size_t n);
  void Release(std::span<const RecBuf> slots);  // makes freed slots null, dropping what they held
  std::string_view CutToSize(std::string_view v) const;  // a prefix of v

  std::string name_;
  FieldType type_;
  StorageKind kind_;
  int size_;
  NullFlags nulls_;
  std::vector<int32_t> i32_;
  std::vector<int64_t> i64_;
  std::vector<double> f64_;
  std::vector<uint8_t> b_;
  TextStore text_;
  std::vector<Variant> var_;
};

class TRelation;

// A column of a relation as an accessor over buffers. Cheap to copy; valid while the column exists.
class TSector {
 public:
  TSector() = default;
  TSector(TRelation* relation, int index);

  bool Valid() const { return column_ != nullptr; }
  explicit operator bool() const { return Valid(); }
  int Index() const { return index_; }
  const std::string& Name() const { return column_->Name(); }
  FieldType Type() const { return column_->Type(); }
  Column& GetColumn() const { return *column_; }
  TRelation* Relation() const { return relation_; }

  bool IsNull(RecBuf b) const { return column_->IsNull(b); }
  void Clear(RecBuf b) const;
  std::string AsString(RecBuf b) const { return column_->GetString(b); }
  int64_t AsInteger(RecBuf b) const { return column_->GetInt(b); }
  double AsFloat(RecBuf b) const { return column_->GetFloat(b); }
  bool AsBoolean(RecBuf b) const { return column_->GetBool(b); }
  Variant AsVariant(RecBuf b) const { return column_->Get(b); }
  void SetString(RecBuf b, std::string_view v) const;
  void SetInteger(RecBuf b, int64_t v) const;
  void SetFloat(RecBuf b, double v) const;
  void SetBoolean(RecBuf b, bool v) const;
  void SetVariant(RecBuf b, const Variant& v) const;

 private:
  void CheckWritable(RecBuf b) const;
  TRelation* relation_ = nullptr;
  Column* column_ = nullptr;
  int index_ = -1;
};

struct TChangeLogEntry {
  ChangeStatus status;
  RecBuf buffer;     // current values
  RecBuf oldBuffer;  // values before the change; kNoBuffer for an inserted record
  int recordNo;      // position in storage order, from 0
};

class TRelation {
 public:
  TRelation();
  TRelation(const TRelation&) = delete;
  TRelation& operator=(const TRelation&) = delete;
  ~TRelation();

  // Columns.
  int ColumnCount() const { return static_cast<int>(columns_.size()); }
  Column& ColumnAt(int i) { return *columns_[static_cast<size_t>(i)]; }
  const Column& ColumnAt(int i) const { return *columns_[static_cast<size_t>(i)]; }
  int AddColumn(std::string name, FieldType type, int size = 0);  // values of existing slots are null
  void InsertColumn(int position, std::string name, FieldType type, int size = 0);
  // Gives a relation without columns the columns of `source` (names, types, sizes; values null),
  // in its order, taking its name index whole instead of indexing each name again.
  void CopyColumnsOf(const TRelation& source);
  void RemoveColumn(int index);
  void MoveColumn(int from, int to);
  int FindColumn(std::string_view name) const;  // without regard to case; -1 when absent
  // Names under which values come in from another set's columns (a fetch's result columns, a
  // pumped set's columns) when they are not the columns' own: while they are set, a name leads to
  // the column they give it, and a name they lack to none. They are the caller's and must outlive
  // their use; null brings back the columns' own names.
  using TIntakeNames = TNoCaseNameMap<int>;
  void SetIntakeNames(const TIntakeNames* names) { intakeNames_ = names; }
  // The column that takes values brought in under `name`, without regard to case; -1 for none.
  int IntakeColumn(std::string_view name) const;
  TSector SectorByName(std::string_view name);  // raises when absent
  TSector FindSector(std::string_view name);    // invalid when absent
  TSector SectorAt(int index) { return TSector(this, index); }

  // Slots.
  RecBuf NewScratch();  // an all-null slot that belongs to no record
  void FreeSlot(RecBuf b);
  // FreeSlot of each slot in turn (a slot already free is passed over); each column then goes
  // over all of them at once instead of once per slot.
  void FreeSlots(std::span<const RecBuf> slots);
  void CopySlot(RecBuf from, RecBuf to);
  bool SameValues(RecBuf a, RecBuf b) const;  // every column
  size_t SlotCapacity() const { return gens_.size(); }
  // Whether a column of this relation is null at any slot taken, free slots included (they are
  // null): a loop over rows of a column that holds no null may skip the per-row check.
  bool HoldsNull(const Column& column) const {
    return !gens_.empty() && NullFlags::AnyNull(column.NullWords(), 0, gens_.size() - 1);
  }
  bool IsRecord(RecBuf b) const { return b < gens_.size() && (statusBits_[b] & UpdateKinds::All) != 0; }
  uint32_t Generation(RecBuf b) const { return b < gens_.size() ? gens_[b] : 0; }
  // Every live buffer: records' current and old values (not scratch), in slot order.
  std::vector<RecBuf> AllBuffers() const;

  // Records in storage order.
  size_t RecordCount() const { return order_.size(); }
  const std::vector<RecBuf>& Order() const { return order_; }
  RecBuf RecordAt(size_t i) const { return order_[i]; }
  int PositionOf(RecBuf record) const;  // storage position, -1 when not a record
  // Appends a new all-null record with status unchanged; not a pending change.
  RecBuf AppendRecord();
  void Reserve(size_t records);
  // Makes a scratch slot a record at storage position `pos` (end when past it).
  void AdoptRecord(RecBuf scratch, size_t pos, UpdateStatus status);
  // Removes a record and its old values entirely; not a pending change.
  void RemoveRecord(RecBuf record);
  // Removes every record for which remove(record) is true, in one pass; not a pending change.
  template <class Remove>
  void RemoveRecordsIf(Remove remove);
  void ClearRecords();

  // Update status and old values.
  UpdateStatus StatusOf(RecBuf record) const {
    switch (statusBits_[record]) {
      case UpdateKinds::Modified: return UpdateStatus::Modified;
      case UpdateKinds::Inserted: return UpdateStatus::Inserted;
      case UpdateKinds::Deleted: return UpdateStatus::Deleted;
      default: return UpdateStatus::Unmodified;
    }
  }
  RecBuf OldOf(RecBuf record) const;  // old values: the record itself when unchanged, kNoBuffer when inserted
  // Sets the status as given; modified and deleted records get an old-values copy when they have
  // none; an unchanged or inserted record drops it.
  void SetStatus(RecBuf record, UpdateStatus status);
  // Marks a record changed by an edit (unchanged -> modified; inserted stays inserted).
  void MarkModified(RecBuf record);
  // Copies the old values back and clears the status; an inserted record is removed (answers false).
  bool RevertRecord(RecBuf record);
  // Accepts every change: deleted records leave, old values are dropped, statuses cleared.
  void AcceptAll();
  // Undoes every change.
  void RevertAll();
  size_t PendingCount() const { return pending_; }

  // Change log.
  std::vector<TChangeLogEntry> ChangeLog() const;
  void ClearChangeOrder() { log_.clear(); }
  std::vector<RecBuf> SaveChangeOrder() const;
  void RestoreChangeOrder(const std::vector<RecBuf>& order);

  // Increases with every change of the record set or of statuses (views compare it).
  uint64_t Version() const { return version_; }
  void Touch() { ++version_; }
  // Per slot: a record's UpdateKinds bit; other slots have none of UpdateKinds::All.
  const std::vector<uint8_t>& StatusBits() const { return statusBits_; }

 private:
  // What a slot holds, kept in its status bits beside the UpdateKinds bit of a record.
  enum class SlotUse : uint8_t { Free, Record, Old, Scratch };
  static constexpr uint8_t kOldBits = 16;
  static constexpr uint8_t kScratchBits = 32;
  SlotUse UseOf(RecBuf b) const;
  void SetUse(RecBuf b, SlotUse use, UpdateStatus status = UpdateStatus::Unmodified);
  // The old-values slot of a record; kNoBuffer when it has none.
  RecBuf OldSlotOf(RecBuf record) const;
  void SetOldSlot(RecBuf record, RecBuf old);  // kNoBuffer drops the entry
  RecBuf AllocSlot(SlotUse use);
  // A new all-null column sized for the slots the relation has and the room it keeps.
  std::unique_ptr<Column> NewColumn(std::string name, FieldType type, int size) const;
  void ReserveColumns(size_t slots);
  void ResizeColumns(size_t slots);
  void ApplyStatus(RecBuf record, UpdateStatus status);
  void SettleAll(bool accept);
  void RebuildNameIndex();
  // The name index, made this relation's own before its columns change.
  TNoCaseNameMap<int>& OwnNames();
  // Every column position from `from` on moves by `by` (a column inserted or removed before them).
  void ShiftPositions(int from, int by);

  std::vector<std::unique_ptr<Column>> columns_;
  // Column positions; none before the first column. A relation given the columns of another
  // shares that one's index until either changes its columns: every layer made from a
  // description copies its sets' columns.
  std::shared_ptr<TNoCaseNameMap<int>> names_;
  const TIntakeNames* intakeNames_ = nullptr;
  // Per slot, 4 + 1 bytes: generation and status bits. Old-values slots only for changed records.
  std::vector<uint32_t> gens_;
  std::unordered_map<RecBuf, RecBuf> olds_;
  size_t columnSlots_ = 0;  // values every column holds: one per slot
  size_t columnRoom_ = 0;   // values every column has room reserved for
  std::vector<uint8_t> statusBits_;
  std::vector<RecBuf> free_;
  std::vector<RecBuf> order_;
  struct LogItem {
    RecBuf record;
    uint32_t gen;
  };
  std::vector<LogItem> log_;
  size_t pending_ = 0;
  uint64_t version_ = 1;
};

template <class Remove>
void TRelation::RemoveRecordsIf(Remove remove) {
  // The slots are freed together once the records are chosen (a choice looks at its own record).
  std::vector<RecBuf> leaving;
  size_t w = 0;
  for (size_t r = 0; r < order_.size(); ++r) {
    const RecBuf rec = order_[r];
    if (remove(rec)) {
      if (StatusOf(rec) != UpdateStatus::Unmodified) --pending_;
      const RecBuf old = OldSlotOf(rec);
      if (old != kNoBuffer) {
        SetOldSlot(rec, kNoBuffer);
        leaving.push_back(old);
      }
      leaving.push_back(rec);
    } else {
      order_[w++] = rec;
    }
  }
  order_.resize(w);
  FreeSlots(leaving);
  ++version_;
}

}  // namespace mv
