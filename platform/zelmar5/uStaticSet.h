#pragma once
// TStaticSet: the in-memory dataset of every layer, metadata table and definition list.
//
// Rows live in a columnar record store (TRelation, uRelation.h); fields are typed views of its
// columns over the active buffer. The set adds what a desktop dataset gives its callers: states and
// the record cursor, field objects with their handlers, cached updates with old values and a
// change log, views (index, range, filter text, record-filter callback, update kinds shown),
// bookmarks, hooks and notifications. It reads and writes its rows through a query manager by
// a statement script (uDataSetStatements.h), and merges rows of other sets (uGroupData.h).
//
// Behaviour worth knowing:
// - The view is the ordered list of visible records: those of the shown update kinds (default
//   11, every record but the deleted ones), inside the range, passing the filter text and the
//   record-filter callback while Filtered is on, in index order (storage order without one).
// - Post of a record that no longer passes the view makes it leave the view; the cursor stays at
//   the same position, that is on the next record. With an index the posted record moves to its
//   sorted place and the cursor follows it.
// - Delete moves the cursor to the next visible record (to the previous one when the deleted
//   record was the last), so "while not Eof: if ... Delete else Next" walks every record once.
//   A deleted record stays in the store (update status 3) until CommitUpdates or CancelUpdates;
//   a record inserted since the last commit leaves at once.
// - Clear and ClearHide remove records from the store without entering the pending changes.
//   Clear under an active filter or range removes only the visible records.
// - Writing a field needs the edit, insert or set-key state (calculated fields excepted).
//   Sector writes (TSector) never check states, fire nothing and mark nothing.
//
// Numbers this set gives a meaning of its own (callers pass them by number):
//   action codes (SetAction), notification kinds (SetNotify), event kinds (SetEvents),
//   option bits (SetOptions) and ResetView options (ViewReset) are listed below.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/uComPtr.h"
#include "platform/com/uObjectHandles.h"
#include "platform/zelmar5/uDataSetStatements.h"
#include "platform/zelmar5/uParsers.h"
#include "platform/zelmar5/uQueryManagerItf.h"
#include "platform/zelmar5/uRelation.h"

namespace mv {

class TStaticSet;
class TField;

enum class DataSetState : uint8_t { Inactive, Browse, Edit, Insert, SetKey };

// Codes of the before- and after-action hooks.
namespace SetAction {
inline constexpr int Cancel = 0;  // an edit or insert is abandoned
inline constexpr int Open = 1;
inline constexpr int Close = 2;
inline constexpr int Insert = 3;  // a new record (Insert or Append)
inline constexpr int Edit = 4;
inline constexpr int Delete = 5;
inline constexpr int Refresh = 6;  // the view is rebuilt on request
inline constexpr int Post = 7;
inline constexpr int CursorMove = 8;
inline constexpr int Clear = 9;
inline constexpr int CommitUpdates = 10;
inline constexpr int CancelUpdates = 11;
inline constexpr int Filter = 13;  // the filter text, switch or callback changes
inline constexpr int Revert = 16;  // one record's changes are undone
}  // namespace SetAction

// Kinds of the change notifications sent to listeners (grids, data links).
namespace SetNotify {
inline constexpr int ActiveChanged = 1;
inline constexpr int ReleaseAll = 2;     // the set closes: let go of every record
inline constexpr int Scrolled = 3;       // the cursor moved
inline constexpr int FieldChanged = 4;   // a field of the active record changed
inline constexpr int RecordChanged = 5;  // a record was posted, deleted or reverted
inline constexpr int StateChanged = 6;
inline constexpr int EnterCurrent = 7;   // the active record begins an edit or insert
inline constexpr int LayoutChanged = 8;  // fields were added, removed or moved
inline constexpr int Refill = 9;         // the rows or the view changed wholesale
}  // namespace SetNotify

// Event kinds that DisableEvents / EnableEvents switch off and on (nesting counts).
namespace SetEvents {
inline constexpr int CursorMove = 0;     // the cursor-move hook and action 8
inline constexpr int Actions = 1;        // the before- and after-action hooks (all other codes)
inline constexpr int Notifications = 2;  // listener notifications
inline constexpr int NewRecord = 3;      // the new-record hook
inline constexpr int FieldChanges = 4;   // field change and validate handlers
inline constexpr int CalcFields = 5;     // the calculate-fields hook
inline constexpr int Pumped = 6;         // the record-pumped hook
inline constexpr int Count = 7;
}  // namespace SetEvents

// Option bits.
namespace SetOptions {
// Changes are kept as pending updates: update statuses, old values and the change log.
// Without it edits are final at once and Delete removes the record. On by default.
inline constexpr uint32_t CachedUpdates = 0x20;
// Post refuses a record whose required fields are null.
inline constexpr uint32_t CheckRequired = 0x40;
// A posted edit that changed no value leaves the record unmodified (otherwise, as by default,
// every posted edit marks it modified).
inline constexpr uint32_t TrackRealChanges = 0x800;
inline constexpr uint32_t Default = CachedUpdates;
}  // namespace SetOptions

// What ResetView resets (a bit set; 30 = everything but the index).
namespace ViewReset {
inline constexpr int Index = 1;         // storage order
inline constexpr int Filter = 2;        // Filtered off (the filter text stays for PopView)
inline constexpr int Range = 4;         // no range or scope
inline constexpr int UpdateKinds = 8;   // the default kinds: 11, every record but the deleted
inline constexpr int FilterRecord = 16; // no record-filter callback
inline constexpr int All = 30;
}  // namespace ViewReset

enum class FieldKind : uint8_t { Data, Calculated };

struct TBookmark {
  RecBuf record = kNoBuffer;
  uint32_t generation = 0;
  bool Empty() const { return record == kNoBuffer; }
  friend bool operator==(const TBookmark&, const TBookmark&) = default;
};

struct LocateOptions {
  bool caseInsensitive = false;
  bool partialKey = false;  // texts match by prefix
  // The search starts at the current row and wraps around past the last. The row found is the
  // first match from there, the same row as without the option for values no two rows share; a
  // caller that visits such rows in about the order they are kept finds each in a few steps.
  bool fromCursor = false;
};

// Fields and sets travel as integer handles in event parameters ("Поле", "НаборДанных").
class TField : public HandleOwner {
 public:
  using Handler = std::function<void(TField&)>;
  // text: in out; displayText: true for display, false for editing.
  using GetTextHandler = std::function<void(TField&, std::string& text, bool displayText)>;
  using SetTextHandler = std::function<void(TField&, const std::string& text)>;

  TField(std::string name, FieldType type, int size = 0, FieldKind kind = FieldKind::Data);
  // Field classes of their own (uFieldClasses.h) derive from it.
  virtual ~TField() = default;
  TField(const TField&) = delete;
  TField& operator=(const TField&) = delete;

  const std::string& FieldName() const { return name_; }
  FieldType DataType() const { return type_; }
  int Size() const { return size_; }
  void SetSize(int size);
  FieldKind Kind() const { return kind_; }
  bool IsCalculated() const { return kind_ == FieldKind::Calculated; }
  bool IsNumeric() const { return IsNumericType(type_); }
  TStaticSet* DataSet() const { return set_; }
  int Index() const { return column_; }  // position among the set's fields; -1 when detached

  const std::string& DisplayLabel() const { return label_.empty() ? name_ : label_; }
  void SetDisplayLabel(std::string v) { label_ = std::move(v); }
  bool Required() const { return required_; }
  void SetRequired(bool v) { required_ = v; }
  // False while the set's fields are open to writing (TStaticSet::OpenFieldsToWriting).
  bool ReadOnly() const;
  // The field's own flag, which comes back when its set closes its fields to writing again.
  void SetReadOnly(bool v) { readOnly_ = v; }
  bool Visible() const { return visible_; }
  void SetVisible(bool v) { visible_ = v; }
  const std::string& EditMask() const { return editMask_; }
  void SetEditMask(std::string v) { editMask_ = std::move(v); }
  const std::string& DisplayFormat() const { return displayFormat_; }
  void SetDisplayFormat(std::string v) { displayFormat_ = std::move(v); }
  const std::string& EditFormat() const { return editFormat_; }
  void SetEditFormat(std::string v) { editFormat_ = std::move(v); }
  // Characters allowed in a text written to the field; empty allows any.
  // The characters editing may write into the field. An empty set puts no restriction, unless
  // it was given through RestrictChars, where an empty set admits no character at all.
  const std::u32string& ValidChars() const { return validChars_; }
  void SetValidChars(std::u32string chars) {
    validChars_ = std::move(chars);
    restrictsChars_ = !validChars_.empty();
  }
  void RestrictChars(std::u32string chars) {
    validChars_ = std::move(chars);
    restrictsChars_ = true;
  }
  bool RestrictsChars() const { return restrictsChars_; }
  int64_t Tag() const { return tag_; }
  void SetTag(int64_t v) { tag_ = v; }

  // Handlers; assign an empty function to clear one.
  Handler OnChange;
  Handler OnValidate;  // runs with the new value in place; raising undoes the write
  GetTextHandler OnGetText;
  SetTextHandler OnSetText;

  // The value in the set's active buffer (null when there is none).
  bool IsNull() const;
  Variant Value() const;
  std::string AsString() const;
  int64_t AsInteger() const;
  double AsFloat() const;
  bool AsBoolean() const;
  double AsDateTime() const;
  // The value in the record's old-values buffer (Null for an inserted record).
  Variant OldValue() const;
  std::string Text() const;         // for editing (OnGetText with displayText false)
  std::string DisplayText() const;  // for display: the display format, or OnGetText

  // Writes raise EStaticSetError, leaving the value as it was, for a text longer than a text
  // field's size (it would be cut), a character outside ValidChars, and a date that is NaN or
  // outside the years 1 to 9999 (the database would refuse it).
  void SetValue(const Variant& v);
  void SetAsString(std::string_view v);
  void SetAsInteger(int64_t v);
  void SetAsFloat(double v);
  void SetAsBoolean(bool v);
  void SetAsDateTime(double v);
  void SetText(std::string_view text);  // through OnSetText when set
  void Clear();

  TSector Sector() const;

 private:
  friend class TStaticSet;
  template <class Write>
  void Write(Write write);

  std::string name_;
  FieldType type_;
  int size_;
  FieldKind kind_;
  TStaticSet* set_ = nullptr;
  int column_ = -1;
  std::string label_;
  bool required_ = false;
  bool readOnly_ = false;
  bool visible_ = true;
  std::string editMask_, displayFormat_, editFormat_;
  std::u32string validChars_;
  bool restrictsChars_ = false;
  int64_t tag_ = 0;
};

class TStaticSet : public HandleOwner {
 public:
  using SetHandler = std::function<void(TStaticSet&)>;
  using ActionHandler = std::function<void(TStaticSet&, int action)>;
  using NotifyHandler = std::function<void(TStaticSet&, int kind)>;
  // Answers whether the record passes; read it through the fields (they show that record) or its buffer.
  using FilterRecordHandler = std::function<bool(TStaticSet&, RecBuf record)>;
  using PumpedHandler = std::function<void(TStaticSet&, RecBuf buffer, int index, int count)>;
  // Compares a field of two buffers; answers true and sets result (<0, 0, >0) when it decides.
  using CompareHandler = std::function<bool(TStaticSet&, const TField&, RecBuf a, RecBuf b, int& result)>;

  TStaticSet();
  virtual ~TStaticSet();
  TStaticSet(const TStaticSet&) = delete;
  TStaticSet& operator=(const TStaticSet&) = delete;

  // --- Fields -------------------------------------------------------------------------------
  TField& AddField(std::string name, FieldType type, int size = 0, bool required = false);
  TField& AddCalcField(std::string name, FieldType type, int size = 0);
  // Adds a field object made elsewhere or detached from a set, at a position (-1: at the end).
  TField& AttachField(std::unique_ptr<TField> field, int position = -1);
  // Takes a field out of the set with its object (its values are lost).
  std::unique_ptr<TField> DetachField(TField& field);
  void RemoveField(std::string_view name);
  void ClearFields();
  void MoveField(TField& field, int position);
  // Copies the field definitions of the source (the names listed, separated by ";" or ",";
  // every field when empty), replacing this set's fields. The set must be closed.
  void AssignFields(const TStaticSet& source, std::string_view fieldNames = {});
  int FieldCount() const { return static_cast<int>(fields_.size()); }
  TField& Fields(int i) const { return *fields_[static_cast<size_t>(i)]; }
  TField& FieldByName(std::string_view name) const;  // raises "Поле ... не найдено"
  TField* FindField(std::string_view name) const;
  std::vector<std::string> FieldNames() const;
  // Changes whenever a field is added, removed or moved. No two field lists of any sets in the
  // process get the same stamp, so field pointers kept with a stamp hold while the set answers it.
  uint64_t FieldsStamp() const { return fieldsStamp_; }
  // Between the two calls every field reads and writes as not read-only; the scopes nest. For
  // code that fills read-only columns itself (sums carried between sets) at every posted row,
  // where setting each field's flag off and back would cost a pass over the fields.
  void OpenFieldsToWriting() { ++fieldsOpened_; }
  void CloseFieldsToWriting() { --fieldsOpened_; }

  TRelation& Relation() { return rel_; }
  const TRelation& Relation() const { return rel_; }
  TSector SectorByName(std::string_view name) { return rel_.SectorByName(name); }
  TSector FindSector(std::string_view name) { return rel_.FindSector(name); }

  // --- Opening ------------------------------------------------------------------------------
  void Open();
  void Close();  // the rows are dropped, the fields stay
  bool Active() const { return state_ != DataSetState::Inactive; }
  void SetActive(bool active) { active ? Open() : Close(); }
  DataSetState State() const { return state_; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool v) { readOnly_ = v; }
  uint32_t Options() const { return options_; }
  void SetOptions(uint32_t options) { options_ = options; }
  bool HasOption(uint32_t bit) const { return (options_ & bit) != 0; }

  // --- Navigation ---------------------------------------------------------------------------
  void First();
  void Last();
  void Next();
  void Prior();
  int MoveBy(int distance);
  bool Bof() const { return bof_; }
  bool Eof() const { return eof_; }
  bool IsEmpty() const;
  int RecordCount() const;  // visible records
  int RecNo() const;        // from 1; 0 when there is no current record
  void SetRecNo(int recNo);

  // --- Records ------------------------------------------------------------------------------
  void Append();
  void Insert();
  void Edit();
  void Post();
  void Cancel();
  void Delete();
  void CheckBrowseMode();  // posts a pending edit or insert; leaves set-key mode

  // --- Buffers ------------------------------------------------------------------------------
  // The buffer the fields read and write: a temporary buffer, the edit or key buffer, else the
  // current record; kNoBuffer when there is none.
  RecBuf ActiveBuffer() const;
  RecBuf Data() const { return ActiveBuffer(); }
  // The current record's old values: its buffer when unchanged, kNoBuffer when inserted.
  RecBuf OldData() const;
  RecBuf CurrentRecord() const;  // the current record (not the edit buffer); kNoBuffer when none
  // Every record of the store (visible or not) in storage order.
  const std::vector<RecBuf>& RecordBuffers() const { return rel_.Order(); }
  std::vector<RecBuf> VisibleRecords() const;
  // The same without a copy, for tight loops; valid until the set or its view changes.
  const std::vector<RecBuf>& ViewRecords() const;
  // Makes the fields read and write the given buffer until DoneTempBuffer (they nest).
  void InitTempBuffer(RecBuf buffer);
  void DoneTempBuffer();

  // --- Bookmarks ----------------------------------------------------------------------------
  TBookmark GetBookmark() const;
  void GotoBookmark(const TBookmark& bookmark);
  bool BookmarkValid(const TBookmark& bookmark) const;  // the record exists and is visible
  bool GotoRecord(RecBuf record);                       // false when it is not visible

  // --- Cached updates -----------------------------------------------------------------------
  UpdateStatus GetUpdateStatus() const;
  // While a record is edited: whether any of its stored fields now differs from the value the
  // record holds (an inserted record always counts). False in any other state.
  bool EditChangedValues() const;
  void SetUpdateStatus(UpdateStatus status);
  uint32_t UpdateRecordTypes() const { return kinds_; }
  void SetUpdateRecordTypes(uint32_t kinds);
  bool UpdatesPending() const { return rel_.PendingCount() > 0; }
  void CommitUpdates();  // accepts every change without writing anything anywhere
  void CancelUpdates();
  void RevertRecord();
  std::vector<TChangeLogEntry> ChangeLog() const { return rel_.ChangeLog(); }
  void ClearChangeOrder() { rel_.ClearChangeOrder(); }
  std::vector<RecBuf> SaveChangeOrder() const { return rel_.SaveChangeOrder(); }
  void RestoreChangeOrder(const std::vector<RecBuf>& order) { rel_.RestoreChangeOrder(order); }

  // --- Grouping and pumping (the rules: uGroupData.h) ---------------------------------------
  // Appends every visible row of `source`, each with `status`.
  void PumpData(TStaticSet& source, UpdateStatus status);
  // Merges the visible rows of `source` into the visible rows of this set by an option text;
  // without a source the option items apply to this set's visible rows.
  void GroupData(TStaticSet* source, std::string_view options);
  // Whether GroupData matches keys of text exactly; off (the default) they match without regard
  // to case, as names do everywhere in the system.
  bool CaseSensitiveKeys() const { return caseSensitiveKeys_; }
  void SetCaseSensitiveKeys(bool on) { caseSensitiveKeys_ = on; }

  // --- Views --------------------------------------------------------------------------------
  // Field names separated by ";", each "-" prefixed for descending: "ИДЗаголовка;-Приоритет".
  void SetIndexFieldNames(std::string_view names);
  const std::string& IndexFieldNames() const { return indexNames_; }
  // Goes to the first record whose leading index fields equal the values.
  bool FindKey(const std::vector<Variant>& values);
  void SetKey();    // then write the key fields and call GotoKey
  bool GotoKey();
  // Fields separated by ";"; one value, or a variant array of one value per field.
  bool Locate(std::string_view fieldNames, const Variant& values, LocateOptions options = {});
  // The same, the fields given themselves (fields of this set), one value each.
  bool Locate(std::span<TField* const> fields, std::span<const Variant> values, LocateOptions options = {});
  // Inclusive bounds over the leading index fields.
  void SetRange(const std::vector<Variant>& low, const std::vector<Variant>& high);
  void SetScope(const std::vector<Variant>& values) { SetRange(values, values); }
  void CancelRange();
  bool HasRange() const { return hasRange_; }

  void SetFilter(std::string_view text);  // compiled at once; a bad text raises and keeps the old one
  const std::string& Filter() const { return filterText_; }
  void SetFiltered(bool filtered);
  bool Filtered() const { return filtered_; }
  void SetFilterCaseInsensitive(bool v);
  bool FilterCaseInsensitive() const { return filterNoCase_; }
  void SetOnFilterRecord(FilterRecordHandler handler);
  const FilterRecordHandler& OnFilterRecord() const { return onFilterRecord_; }
  // Removes from the store the records that the filter or range hides.
  void ClearHide();
  void Clear();

  void PushView();
  void PopView();
  void ResetView(int options);
  // Rebuilds the view from the store (after writes through the relation or its sectors).
  void Synchronize();
  void CheckDataOrder() { Synchronize(); }

  void BeginUpdate();
  void EndUpdate();
  bool InUpdate() const { return updateDepth_ > 0; }
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return controlsOff_ > 0; }
  void DisableEvents(int kind);
  void EnableEvents(int kind);
  bool EventsEnabled(int kind) const;

  // --- Hooks --------------------------------------------------------------------------------
  SetHandler OnNewRecord;
  ActionHandler BeforeAction;  // raising stops the action
  ActionHandler AfterAction;
  SetHandler OnCursorMove;
  PumpedHandler OnRecordPumped;
  CompareHandler OnCompareValues;
  SetHandler OnCalcFields;  // after a post, with the fields reading the posted record
  int AddNotifyListener(NotifyHandler handler);
  void RemoveNotifyListener(int id);
  // For the operations that take records in (pumping, grouping).
  void FireRecordPumped(RecBuf buffer, int index, int count);
  // Runs the calculate-fields hook for every record.
  void CalculateFields();

  // --- Parameters ---------------------------------------------------------------------------
  // Named texts; the statements read them as "@name" (uDataSetStatements.h).
  void SetParam(std::string_view name, std::string value);
  std::string GetParam(std::string_view name) const;  // "" when absent
  bool HasParam(std::string_view name) const;

  // --- Statements through a query manager (the rules: uDataSetStatements.h) -----------------
  void SetQueryManager(ComPtr<IQueryManager> manager);  // empty: detached
  const ComPtr<IQueryManager>& QueryManager() const { return queryManager_; }
  // The statement script. A malformed one raises and the old one stays.
  void SetSQL(std::string_view script);
  const std::string& SQL() const { return sql_; }
  const TStatementScript& Script() const { return script_; }
  // Text pasted where "@name" stands, with the values of the "?" it holds. For statement parts
  // the program builds (table names, joins, conditions with bound values); never outside input.
  void SetMacro(std::string_view name, std::string text, std::vector<Variant> values = {});
  const TStatementMacro* FindMacro(std::string_view name) const;
  // Drops every parameter and macro.
  void ClearParams();
  void Reopen();
  // Adds the rows of the [PumpData] statements to the open set (opens a closed one).
  void FetchData();
  // Writes the pending changes through the statements of the query manager; they are accepted
  // when the transaction commits (RunChangeStatements, uDataSetStatements.h).
  void ApplyUpdates();
  // What the set wrote for a transaction that has not committed yet; lives as long as the set.
  const std::shared_ptr<TWrittenChanges>& WrittenChanges() const { return written_; }
  // Ends what WrittenChanges holds once its transaction ends. When it committed, a record still
  // as written is accepted; one changed since (edited, reverted, deleted, its deletion undone)
  // stays pending against the database as written, for the next save: old values those
  // written, a deleted record deleted, a record whose deletion was written and undone inserted.
  // Records gone from the set since are left alone. The accept hooks run (action
  // CommitUpdates), but the before hook cannot stop it, the rows being in the database already:
  // what it raises is logged.
  void SettleWrittenChanges(bool committed);
  // Keeps an image (values, old values, status) of each of `records` that is a record of the set
  // and has none yet in WrittenChanges; answers the records imaged now.
  std::vector<RecBuf> KeepImages(const std::vector<RecBuf>& records);
  // Drops the images of `records`; with `restore`, a record still in the set gets back what its
  // image holds first (one removed since is left alone).
  void SettleImages(const std::vector<RecBuf>& records, bool restore);

 protected:
  // Fills the store when the set opens: the [PumpData] statements of the query manager.
  virtual void InternalOpen();
  virtual void DoAfterOpen() {}
  // Runs first in Post, in the edit or insert state.
  virtual void DoBeforePost() {}

 private:
  friend class TField;
  struct ViewState {
    std::string filterText;
    bool filtered;
    bool filterNoCase;
    FilterRecordHandler onFilterRecord;
    uint32_t kinds;
    std::string indexNames;
    bool hasRange;
    std::vector<Variant> low, high;
  };
  struct IndexKey {
    int column;
    bool descending;
  };

  void CheckActive(const char* method) const;
  void CheckEditing(const TField& field) const;
  void CheckCanModify(const char* method) const;
  void ReindexFields();
  static std::unique_ptr<TField> CopyOfField(const TField& source);
  void StructureChanged();
  static uint64_t NewFieldsStamp();
  void EnsureView() const;
  void RebuildView() const;
  bool Visible(RecBuf record) const;
  bool InRange(RecBuf record) const;
  bool PassesFilterCallback(RecBuf record) const;
  int CompareRecords(RecBuf a, RecBuf b, size_t fromKey = 0) const;
  int CompareToKey(RecBuf record, const std::vector<Variant>& key) const;
  void SortView(std::vector<RecBuf>& records) const;
  size_t SortedPosition(RecBuf record) const;
  // The record's position in the (built) view, or the view's size when it is not shown.
  size_t ViewPosition(RecBuf record) const;
  void IndexViewPositions() const;
  void PlaceInView(RecBuf record, size_t preferred);
  void RemoveFromView(size_t position);
  void RecheckCurrent();
  // Enters the insert state with a new record to go before `before` at view position `at`.
  void BeginNewRecord(RecBuf before, size_t at);
  // Accepts (or reverts) every pending change as one step, between the action hooks of `action`.
  void SettleAllUpdates(int action, bool accept);
  bool DeferViewUpkeep() const;
  void SetCursor(size_t position);
  void MoveCursor(size_t position, bool bof, bool eof);
  void CompileFilter() const;
  void ParseIndex();
  bool SameDataValues(RecBuf a, RecBuf b) const;

  void FireBefore(int action);
  void FireAfter(int action);
  void Notify(int kind);
  void SetState(DataSetState state);
  void FieldWritten(TField& field);
  void AcceptCommittedChanges(const std::vector<TWrittenChanges::Written>& records);
  void KeepPendingAgainstWritten(const TWrittenChanges::Written& written);
  void RestoreImage(RecBuf record, const TWrittenChanges::Image& image);

  TRelation rel_;
  std::shared_ptr<TWrittenChanges> written_ = std::make_shared<TWrittenChanges>();
  std::vector<std::unique_ptr<TField>> fields_;
  uint64_t fieldsStamp_ = NewFieldsStamp();
  int fieldsOpened_ = 0;
  DataSetState state_ = DataSetState::Inactive;
  uint32_t options_ = SetOptions::Default;
  bool readOnly_ = false;

  // View.
  mutable std::vector<RecBuf> view_;
  mutable uint64_t viewVersion_ = 0;
  mutable bool viewDirty_ = true;
  mutable size_t cursor_ = 0;
  mutable RecBuf current_ = kNoBuffer;  // the record under the cursor when the view was built
  // Where each shown record stands in the view, by record buffer, so that going back to a record
  // (an import returns to each record it appended, and to records it found by key) does not walk
  // the view. Built when first asked after the view changed; appending at the view's end keeps it.
  mutable std::vector<uint32_t> viewPositions_;
  mutable bool viewPositionsKnown_ = false;
  bool bof_ = true, eof_ = true;
  uint32_t kinds_ = UpdateKinds::Live;
  std::string indexNames_;
  std::vector<IndexKey> index_;
  bool hasRange_ = false;
  std::vector<Variant> rangeLow_, rangeHigh_;
  std::string filterText_;
  bool filtered_ = false;
  bool filterNoCase_ = false;
  mutable std::unique_ptr<TExpression> filterExpr_;
  mutable bool filterStale_ = false;
  FilterRecordHandler onFilterRecord_;
  std::vector<ViewState> viewStack_;

  // Editing.
  RecBuf editBuf_ = kNoBuffer;
  RecBuf keyBuf_ = kNoBuffer;
  size_t insertAt_ = 0;                // view position of a record being inserted
  RecBuf insertBefore_ = kNoBuffer;    // storage neighbour of a record being inserted (none: append)
  std::vector<RecBuf> tempBuffers_;

  // Events.
  int updateDepth_ = 0;
  int controlsOff_ = 0;
  bool heldNotify_ = false;
  std::array<int, SetEvents::Count> eventsOff_{};
  std::vector<std::pair<int, NotifyHandler>> listeners_;
  int nextListener_ = 1;

  std::map<std::string, std::string, TextLessNoCase> params_;
  bool caseSensitiveKeys_ = false;

  // Statements.
  ComPtr<IQueryManager> queryManager_;
  std::string sql_;
  TStatementScript script_;
  std::map<std::string, TStatementMacro, TextLessNoCase> macros_;
};

inline bool TField::ReadOnly() const { return readOnly_ && !(set_ && set_->fieldsOpened_ > 0); }

// A set whose new records get a decrementing temporary "ID" (-1, -2, ...) when they are posted
// with a null "ID"; the counter starts again at -1 when the set opens.
class TGenStaticSet : public TStaticSet {
 public:
  int64_t NextTemporaryID() { return nextId_--; }

 protected:
  void DoAfterOpen() override { nextId_ = -1; }
  void DoBeforePost() override;

 private:
  int64_t nextId_ = -1;
};

// Cancels the range of an open set when it goes, also when the work under the range fails.
class TRangeGuard {
 public:
  explicit TRangeGuard(TStaticSet& set) : set_(set) {}
  ~TRangeGuard() {
    if (set_.Active()) set_.CancelRange();
  }
  TRangeGuard(const TRangeGuard&) = delete;
  TRangeGuard& operator=(const TRangeGuard&) = delete;

 private:
  TStaticSet& set_;
};

// Keeps a set's current record, and with `controlsOff` its bound controls off, while the guard
// lives: the record (when it still exists and shows) and the controls come back however the work
// in between ends.
class TPositionGuard {
 public:
  explicit TPositionGuard(TStaticSet& set, bool controlsOff = false)
      : set_(set), position_(set.GetBookmark()), controlsOff_(controlsOff) {
    if (controlsOff_) set_.DisableControls();
  }
  ~TPositionGuard() {
    if (set_.Active() && set_.BookmarkValid(position_)) set_.GotoBookmark(position_);
    if (controlsOff_) set_.EnableControls();
  }
  TPositionGuard(const TPositionGuard&) = delete;
  TPositionGuard& operator=(const TPositionGuard&) = delete;

 private:
  TStaticSet& set_;
  TBookmark position_;
  bool controlsOff_;
};

// Keeps a set's view (PushView: filter text and switch, record-filter callback, update kinds,
// index, range) while the guard lives and puts it back (PopView) however the work in between
// ends; an edit or insert left open by a failure is cancelled first.
class TViewGuard {
 public:
  explicit TViewGuard(TStaticSet& set) : set_(set) { set_.PushView(); }
  ~TViewGuard() {
    if (set_.State() == DataSetState::Edit || set_.State() == DataSetState::Insert) set_.Cancel();
    set_.PopView();
  }
  TViewGuard(const TViewGuard&) = delete;
  TViewGuard& operator=(const TViewGuard&) = delete;

 private:
  TStaticSet& set_;
};

// Gives a set a query manager for one read: the set is detached again when the guard goes, also
// when the read fails, so objects that are read once keep no connection.
class TQueryManagerLease {
 public:
  TQueryManagerLease(TStaticSet& set, ComPtr<IQueryManager> manager) : set_(set) { set_.SetQueryManager(std::move(manager)); }
  ~TQueryManagerLease() { set_.SetQueryManager({}); }
  TQueryManagerLease(const TQueryManagerLease&) = delete;
  TQueryManagerLease& operator=(const TQueryManagerLease&) = delete;

 private:
  TStaticSet& set_;
};

}  // namespace mv
