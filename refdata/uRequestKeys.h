#pragma once
// Finding a handbook record's change row in a request and a change row's handbook record; the
// header context of handbook records; the run-time fields old request layers lack; copying and
// completing handbook records. Every part of the change requests goes through these.
//
// The header context of a record is the comma text of its context fields' values (see
// JoinContextValues); the change key is ("Алиас", "НатуральныйКлючЗаголовка", "НатуральныйКлюч",
// "КонтекстЗаголовка"), see uRequestModel.h.
//
// Natural keys and contexts taken from data are only ever compared as values (locates), never
// put into a filter or condition text.
//
// Threads: the host thread. Errors: what the datasets raise (a missing field, a failing query);
// datasets are left as far as the operation got.

#include <string>
#include <vector>

#include "engine/layer/uLayerItf.h"
#include "platform/zelmar5/uQueryManagerItf.h"
#include "platform/zelmar5/uRecordFinder.h"

namespace mv::requests {

// The comma list of the handbook's context fields: the fields linked to its header-link field
// (the field with "AGGREGATIONTYPE" 3) with roles 0 to 2 — only when the handbook is not shown
// under that header layer or `includeLinked` is set — then the owner-like fields
// ("AGGREGATIONTYPE" 4) with roles 0 to 2 whose name does not already occur in the list text
// (a substring test). A handbook not shown under its header layer keeps the answer, empty or not,
// in its context as "$NSIParam.ContextFields", which later calls return at once.
std::string GetContextFields(ILayer& handbook, bool includeLinked);

// The comma text of the listed fields' values (as strings) in `record`, or in the current record
// when `record` is kNoBuffer. A value holding a character with a code of 32 or less, a comma or a
// double quote is enclosed in double quotes (inner ones doubled); a single empty value gives "".
std::string JoinContextValues(const std::string& fieldList, TStaticSet& data, RecBuf record = kNoBuffer);

// Gives the handbook's data the field "$NSI_CaptionContext" when it lacks it (rows kept, as
// unchanged rows, and the current record kept), then fills it in every record where it is null
// from the context fields. Records that have a context keep it.
void EnsureCaptionContext(ILayer& handbook, bool includeLinked);

// Gives the data of each given layer "КонтекстЗаголовка" when it lacks it (rows kept as unchanged
// rows). True when the change layer lacked it, which also sets the old-layout flag.
bool EnsureHeaderContextFields(ILayer* changes, ILayer* fieldChanges);

// Indexes the change rows by the change key, with the header context when `withContext` is set
// and the rows have it, else without; nothing changes when the index is that already.
void SetChangeKeyOrder(ILayer& changes, bool withContext);

// Puts the change rows on the row of the handbook's current record (alias, CaptionNaturalKey,
// NaturalKey and, when the rows have it, the header context). A record whose context is set but
// has no row with it is matched with a row stored without a context.
bool LocateChangeOfRecord(TStaticSet& changes, ILayer& handbook);
// The same for a record buffer of the handbook's data, with no second try.
bool LocateChangeOfBuffer(TStaticSet& changes, ILayer& handbook, RecBuf record);

// Puts the handbook on the record of the current change row: by natural key alone under the old
// layout or when the rows have no header context, else by natural key and header context.
bool LocateRecordOfChange(TStaticSet& changes, ILayer& handbook);
// The same, decided by the row: a non-empty header context is matched, an empty one is not.
bool LocateRecordOfChangeRow(TStaticSet& changes, ILayer& handbook);
// The same through a finder over the handbook's data built by NaturalKey (uRecordFinder.h), for
// a pass that finds the record of every change row.
bool LocateRecordOfChangeRow(TStaticSet& changes, TRecordFinder& records);
// Puts the handbook on the record of the current change row by natural key and the individual
// context fields of `fieldList`, whose values the row's header context holds in order; by natural
// key alone when the row has no context. Raises EIndexOutOfBoundsException when the row's context
// holds fewer values than the list names.
bool LocateRecordByContext(TStaticSet& changes, ILayer& handbook, const std::string& fieldList);

// Puts the handbook's data, indexed by NaturalKey then "$NSI_CaptionContext", on the record of a
// change's natural key and header context: by both unless the old-layout flag is set or the
// context is null, else by the natural key alone (through the data's index when the natural key
// leads it, else under the index "NaturalKey" for the search, the data's index put back
// afterwards).
bool FindRecordOfChange(TStaticSet& records, const Variant& naturalKey, const Variant& context);

// Appends a record to `data` (the handbook's data or a set of its fields) holding the values of
// `record` of `source` in the fields of the same name (copied as the buffer is, no handler runs), with a new ID from the database generator
// "G_Shared"; returns the new record's buffer, left in insert mode for the caller to post.
RecBuf AppendRecordCopy(ILayer& handbook, TStaticSet& data, TStaticSet& source, RecBuf record);
// The same copy keeping the record's own ID.
RecBuf AppendRecordValues(TStaticSet& data, TStaticSet& source, RecBuf record);

// Writes "0" into every required field of the current record that is null, without running the
// field's validation.
void FillRequiredNullsWithZero(TStaticSet& data);

// The header key path of the records under the owner's current record: the owner's NaturalKey,
// preceded by its CaptionNaturalKey and ";" when that is not empty.
std::string HeaderKeyPath(TStaticSet& owner);

// Writes `value` into the field of the record being edited, also when users may not edit the
// field (the request fields of a handbook are the system's).
void SetSystemValue(TStaticSet& data, const char* field, const Variant& value);

// Writes `value` into the field of every record of the data, as the rows' own state (no record is
// marked changed, no handler runs). Data values are written as values: never put into an option
// or filter text.
void SetInEveryRecord(TStaticSet& data, const char* field, const Variant& value);

// Scopes change rows, ordered on the key columns first, to the key texts. An empty text stands
// for an empty or a missing value alike: the rows a request recorded hold an empty owner key
// where rows written by other means hold none. The range runs over whole keys in order, so
// with an empty text before the last, rows holding no value there and any value after it fall in
// too; a caller that may meet such rows checks each row.
void ScopeToKeyTexts(TStaticSet& rows, const std::vector<std::string>& texts);

// Adds a field to the data keeping its rows: the rows are copied aside, the data closed, the
// field added, the data reopened without reading the database again, and the rows put back as
// unchanged rows. Data that would come back as it is (every stored record shown in storage
// order, nothing pending, not editing, no pumped-record hook) gets the field in place instead,
// its rows and current record staying.
void AddFieldKeepingRows(TStaticSet& data, const std::string& name, FieldType type, int size);

// Keeps the query manager of a dataset away while it reopens, so that reopening reads nothing.
class TDetachedQueryManager {
 public:
  explicit TDetachedQueryManager(TStaticSet& data) : data_(data), manager_(data.QueryManager()) {
    data_.SetQueryManager({});
  }
  ~TDetachedQueryManager() { data_.SetQueryManager(manager_); }
  TDetachedQueryManager(const TDetachedQueryManager&) = delete;
  TDetachedQueryManager& operator=(const TDetachedQueryManager&) = delete;

 private:
  TStaticSet& data_;
  ComPtr<IQueryManager> manager_;
};

}  // namespace mv::requests
