/*
 * Saves edited handbook records as rows of a change request instead of writing them to the
 * handbook's own table. TCreateCommitQueryForLayer replaces the queries prepared for a layer with
 * one whose processor, THandBookLayerCommitProcessor, receives a record's new and old buffers. The
 * processor finds the change layer in the level's context and lets a TRequestRecordWriter bring
 * the record's change row, its field rows and its owners' rows up to date. The writer's steps
 * share the current position of the change layer, so their order matters.
 * ConnectChangeRowIDReservation ties an ID reservation to the start and end of a save.
 */
#include "refdata/uRequestCommit.h"

#include <memory>
#include <optional>
#include <vector>

#include "controllers/uControllerParams.h"
#include "engine/dataaccess/uNaturalKey.h"
#include "engine/dataaccess/uNaturalKeyCheck.h"
#include "engine/dataaccess/uQueryParams.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"
#include "platform/com/uDateTime.h"
#include "refdata/uRecordIDReservation.h"
#include "refdata/uRequestKeys.h"
#include "refdata/uRequestModel.h"

namespace mv {

using namespace requests;

namespace {

constexpr const char* kSender = "THandBookLayerCommitProcessor";
constexpr int32_t kQueryOrder = 1000;
constexpr int32_t kBlobType = 16;
constexpr int32_t kLongTextType = 17;
constexpr const char* kOldAuthorNote = "_ПримечаниеАвтора";
constexpr const char* kLayerVersion = "LayerVersion";

// Whether the field of the current description row is what a request records of a record.
bool RecordedField(ILayerFieldsDescription& fields) {
  // The author's note copy is taken whatever its role or type. It counts when RecordDiffersFromOld
  // compares the record, but Skipped keeps it out of the field rows, since the note is written to
  // the change row itself.
  if (fields.Get_FieldName() == kAuthorNoteCopy) return true;
  const int32_t role = fields.Get_FieldRole();
  const int32_t type = fields.Get_FieldType();
  return (role == 1 || role == 2 || role == 4) && fields.Get_SaveIntoDB() != 0 && type != kBlobType &&
         type != kLongTextType;
}

// The columns of the handbook's records that the request rows are written from; a column the
// level lacks reads as null.
struct HandbookColumns {
  explicit HandbookColumns(TStaticSet& data)
      : authorNote(data.FindSector(kAuthorNoteCopy)),
        administratorNote(data.FindSector(kAdministratorNoteCopy)),
        naturalKey(data.FindSector(kRecordNaturalKey)),
        updateStatus(data.FindSector(kUpdateStatus)),
        changedDetails(data.FindSector(kChangedDetailCount)),
        captionKey(data.FindSector(kCaptionNaturalKey)),
        captionContext(data.FindSector(kCaptionContext)),
        layerVersion(data.FindSector(kLayerVersion)),
        decision(data.FindSector(kDecision)) {}
  TSector authorNote, administratorNote, naturalKey, updateStatus, changedDetails, captionKey, captionContext,
      layerVersion, decision;
};

Variant Read(const TSector& sector, RecBuf record) {
  return sector && record != kNoBuffer ? sector.AsVariant(record) : Variant::Null();
}
// Null, a missing column and a missing record all read as empty text, so comparisons made through
// this treat null and empty as equal.
std::string Text(const TSector& sector, RecBuf record) {
  return sector && record != kNoBuffer && !sector.IsNull(record) ? sector.AsString(record) : std::string();
}
int64_t Integer(const TSector& sector, RecBuf record) { return Read(sector, record).AsInt64Or(0); }
void Write(const TSector& sector, RecBuf record, const Variant& value) {
  if (sector && record != kNoBuffer) sector.SetVariant(record, value);
}

// Keeps null as null, where Integer would turn it into 0 and record a count or version that was
// never there.
Variant AsInteger(const Variant& value) {
  return value.IsNullOrEmpty() ? Variant::Null() : Variant(value.AsInt64Or(0));
}

void SetIfPresent(TStaticSet& data, const char* name, const Variant& value) {
  if (TField* field = data.FindField(name)) field->SetValue(value);
}

int64_t FieldInteger(TStaticSet& data, const char* name) {
  TField* field = data.FindField(name);
  return field ? field->Value().AsInt64Or(0) : 0;
}

// The header layer whose alias a change row names: none for a handbook shown directly under a
// request header (it counts as a top level).
ComPtr<ILayer> OwnerLevel(ILayer& layer) {
  ComPtr<ILayer> header = layer.GetCaption();
  if (!header || header->GetDescription()->Get_Alias() == kHeaderLayer) return {};
  return header;
}

std::string AliasOf(ILayer* layer) { return layer ? layer->GetDescription()->Get_Alias() : std::string(); }

// Restores the shown record kinds of a dataset however the work under it ends.
class TShownKindsGuard {
 public:
  TShownKindsGuard(TStaticSet& data, uint32_t kinds) : data_(data), kinds_(data.UpdateRecordTypes()) {
    data_.SetUpdateRecordTypes(kinds);
  }
  ~TShownKindsGuard() { data_.SetUpdateRecordTypes(kinds_); }
  TShownKindsGuard(const TShownKindsGuard&) = delete;
  TShownKindsGuard& operator=(const TShownKindsGuard&) = delete;

 private:
  TStaticSet& data_;
  uint32_t kinds_;
};

// One record's save into the request.
class TRequestRecordWriter {
 public:
  TRequestRecordWriter(ILayer& layer, ILayer& changeLayer, INCIRecordFieldsUpdateQuery& query, RecBuf data,
                       RecBuf oldData)
      : layer_(layer),
        records_(*layer.GetData()),
        columns_(records_),
        changeLayer_(changeLayer),
        changes_(*changeLayer.GetData()),
        fields_(*query.GetFields()),
        data_(data),
        old_(oldData),
        owner_(OwnerLevel(layer)),
        alias_(AliasOf(&layer)),
        contextFields_(GetContextFields(layer, false)) {}

  void Run(uint8_t kind);

 private:
  void ModifyOrInsert(bool insertion);
  void Delete();
  void Unchanged();
  void WriteFieldRowsAndStatus(bool insertion);
  void InsertChangeRow(int32_t status, RecBuf keyRecord);
  void UpdateChangeRow(int32_t status);
  bool RecordDiffersFromOld();
  void WriteFieldChangeRows(ILayer& fieldRows, bool insertion);
  void WriteDeletedFieldRows(ILayer& fieldRows);
  void PositionFieldRow(ILayer& fieldRows, const std::string& name);
  void EnsureHeaderChangeRows();
  // A handbook without context fields has no header context: null, as its change rows keep it.
  Variant ContextOf(RecBuf record) {
    return contextFields_.empty() ? Variant::Null() : Variant(JoinContextValues(contextFields_, records_, record));
  }
  ComPtr<IQueryParam> Param(int32_t index) { return QueryAs<IQueryParam>(fields_.Value(index)); }
  static bool Skipped(const std::string& name) { return name == kAuthorNoteCopy || name == kOldAuthorNote; }
  void SetRecordStatus(int32_t status) { Write(columns_.updateStatus, data_, Variant(status)); }

  ILayer& layer_;
  TStaticSet& records_;
  // Built from records_, and members are initialised in declaration order, so records_ has to stay
  // above it.
  HandbookColumns columns_;
  ILayer& changeLayer_;
  TStaticSet& changes_;
  IInterfaceMap& fields_;
  RecBuf data_;
  RecBuf old_;
  ComPtr<ILayer> owner_;
  std::string alias_;
  std::string contextFields_;
};

void TRequestRecordWriter::Run(uint8_t kind) {
  if (kind == kCommitModify || kind == kCommitInsert) {
    ModifyOrInsert(kind == kCommitInsert);
    return;
  }
  if (kind == kCommitDelete) {
    Delete();
    return;
  }
  EnsureHeaderChangeRows();
}

void TRequestRecordWriter::ModifyOrInsert(bool insertion) {
  SetChangeKeyOrder(changeLayer_, true);
  // A discarded decision wins over the kind of save, insertions included. The comparison with old_
  // is made only for edits, as an insertion has nothing to compare with.
  if (Integer(columns_.decision, data_) == kDecisionDiscarded || (!insertion && !RecordDiffersFromOld())) {
    Unchanged();
    return;
  }
  if (insertion) {
    Write(columns_.captionContext, data_, ContextOf(data_));
    // Looked up before anything is appended: a match means the request already has a change row
    // for this key, and the save stops with the change layer as it was.
    if (LocateChangeOfBuffer(changes_, layer_, data_))
      throw EBaseException(kSender,
                           "Нарушена уникальность натурального ключа в слое \"" + alias_ + "\":\r\n" +
                               Text(columns_.naturalKey, data_),
                           "ProcessQuery");
    InsertChangeRow(kInserted, data_);
  } else {
    // Looked up, and if need be added, under the old buffer's key: when the edit changes the
    // natural key, the row of an earlier save is still filed under the former one.
    if (!LocateChangeOfBuffer(changes_, layer_, old_)) InsertChangeRow(kModified, old_);
    const int64_t status = FieldInteger(changes_, kStatusID);
    // A row that only stood for changed details becomes a modification; a row with another status
    // keeps it, so an edit of a record the request inserted remains an insertion.
    UpdateChangeRow(status == kUnchanged ? kModified : static_cast<int32_t>(status));
  }
  WriteFieldRowsAndStatus(insertion);
  // Comes last because locating or adding owner rows moves the change layer off this record's row,
  // which the steps above work on.
  EnsureHeaderChangeRows();
}

void TRequestRecordWriter::Unchanged() {
  const bool found = LocateChangeOfBuffer(changes_, layer_, data_);
  // A record brought back after its deletion was requested.
  if (found && Integer(columns_.updateStatus, data_) == kUnchanged && FieldInteger(changes_, kStatusID) == kDeleted) {
    changes_.Delete();
  }
  if (Integer(columns_.decision, data_) == kDecisionDiscarded) {
    // Looked up afresh, since the deletion above may have removed the row `found` referred to.
    if (LocateChangeOfBuffer(changes_, layer_, data_)) changes_.Delete();
    SetRecordStatus(kUnchanged);
    // The decision is cleared once applied, so a later save of the record is not discarded as
    // well.
    Write(columns_.decision, data_, Variant::Null());
  }
}

void TRequestRecordWriter::WriteFieldRowsAndStatus(bool insertion) {
  // Needs this record's change row to be current: the field rows fetched belong to that row, and
  // the outcome below rests on what is left in them after writing.
  ComPtr<ILayer> detail = changeLayer_.GetDetail(kFieldChangesDetail, false, false);
  TStaticSet& rows = *detail->GetData();
  WriteFieldChangeRows(*detail, insertion);
  // Deleted rows are left out of the count. Otherwise a field edited back to its former value,
  // whose row was just deleted, would still count as a change.
  TShownKindsGuard shown(rows, UpdateKinds::Modified | UpdateKinds::Inserted | UpdateKinds::Unmodified);
  if (rows.RecordCount() == 0 && FieldInteger(changes_, kChangedDetailCount) == 0) {
    changes_.Delete();
    SetRecordStatus(kUnchanged);
  } else if (rows.RecordCount() == 0) {
    // No field differs, but details below do, so the row stays as a carrier of their count while
    // the record itself shows as unchanged.
    changes_.Edit();
    changes_.FieldByName(kStatusID).SetAsInteger(kUnchanged);
    changes_.Post();
    SetRecordStatus(kUnchanged);
  } else {
    SetRecordStatus(static_cast<int32_t>(FieldInteger(changes_, kStatusID)));
  }
}

void TRequestRecordWriter::Delete() {
  SetChangeKeyOrder(changeLayer_, true);
  // A record without a change row gets one marked deleted at once, which leads to the last branch
  // below; the first two are for records that already had a row.
  if (!LocateChangeOfBuffer(changes_, layer_, old_)) InsertChangeRow(kDeleted, old_);
  const int64_t status = FieldInteger(changes_, kStatusID);
  if (status == kInserted) {
    // The request inserted the record itself: nothing of it is left to request.
    changes_.Delete();
  } else if (status == kModified && [&] {
               // Finding the handbook record moves the layer's position, which the guard puts
               // back; the lookup runs only when the status is kModified.
               TPositionGuard position(records_);
               return LocateRecordOfChange(changes_, layer_) &&
                      FieldInteger(records_, kUpdateStatus) == kSourceNotFound;
             }()) {
    // A change of a record that is no longer stored goes with the record.
    changes_.Delete();
    // Leaves without EnsureHeaderChangeRows, so no owner rows are made for a change that has just
    // been dropped.
    return;
  } else {
    UpdateChangeRow(kDeleted);
    ComPtr<ILayer> detail = changeLayer_.GetDetail(kFieldChangesDetail, false, false);
    WriteDeletedFieldRows(*detail);
    SetRecordStatus(kDeleted);
  }
  EnsureHeaderChangeRows();
}

// `keyRecord` supplies the natural key and the header context: the new buffer for an insertion,
// the old one for an edit or a deletion. The notes, the detail count and the owner's key come from
// data_ in each case. The appended row is current on return, and the callers go on reading it.
void TRequestRecordWriter::InsertChangeRow(int32_t status, RecBuf keyRecord) {
  changes_.Append();
  changes_.FieldByName(kAlias).SetAsString(alias_);
  changes_.FieldByName(kNaturalKey).SetValue(Read(columns_.naturalKey, keyRecord));
  changes_.FieldByName(kHeaderNaturalKey).SetValue(Read(columns_.captionKey, data_));
  changes_.FieldByName(kStatusID).SetAsInteger(status);
  SetIfPresent(changes_, kAuthorNote, Read(columns_.authorNote, data_));
  SetIfPresent(changes_, kAdministratorNote, Read(columns_.administratorNote, data_));
  SetIfPresent(changes_, kChangedDetailCount, AsInteger(Read(columns_.changedDetails, data_)));
  SetIfPresent(changes_, kLayerVersion, AsInteger(Read(columns_.layerVersion, data_)));
  if (owner_) SetIfPresent(changes_, kHeaderAlias, Variant(AliasOf(owner_.Get())));
  if (!contextFields_.empty()) SetIfPresent(changes_, kHeaderContext, ContextOf(keyRecord));
  SetIfPresent(changes_, kChangeUpdateDate, Variant::FromDate(Now()));
  changes_.Post();
}

void TRequestRecordWriter::UpdateChangeRow(int32_t status) {
  changes_.Edit();
  changes_.FieldByName(kStatusID).SetAsInteger(status);
  SetIfPresent(changes_, kAuthorNote, Read(columns_.authorNote, data_));
  SetIfPresent(changes_, kAdministratorNote, Read(columns_.administratorNote, data_));
  changes_.FieldByName(kHeaderNaturalKey).SetValue(Read(columns_.captionKey, data_));
  bool rekeyed = false;
  // Only an insertion's row follows the record's key, as the record exists in the request alone.
  // Rows of other statuses keep the key they were filed under, even when the record's key was
  // edited.
  if (status == kInserted) {
    if (!contextFields_.empty()) SetIfPresent(changes_, kHeaderContext, ContextOf(kNoBuffer));
    const std::string key = Text(columns_.naturalKey, data_);
    TField& rowKey = changes_.FieldByName(kNaturalKey);
    if ((rowKey.IsNull() ? std::string() : rowKey.AsString()) != key) {
      rowKey.SetAsString(key);
      rekeyed = true;
    }
  }
  SetIfPresent(changes_, kChangeUpdateDate, Variant::FromDate(Now()));
  changes_.Post();
  // The details still name the former key as their owner's; they are rewritten once the row with
  // the new key is posted.
  if (rekeyed) {
    TField& ownerKey = changes_.FieldByName(kHeaderNaturalKey);
    RekeyDetailCaptionKeys(layer_, Text(columns_.naturalKey, data_), ownerKey.IsNull() ? std::string() : ownerKey.AsString());
  }
}

bool TRequestRecordWriter::RecordDiffersFromOld() {
  {
    // A record brought back after a requested deletion reports no difference, which sends
    // ModifyOrInsert to Unchanged, where the deletion row is removed. The guard undoes the move
    // made by this lookup.
    TPositionGuard position(changes_);
    if (LocateChangeOfBuffer(changes_, layer_, data_) && Integer(columns_.updateStatus, data_) == kUnchanged &&
        FieldInteger(changes_, kStatusID) == kDeleted)
      return false;
  }
  if (Text(columns_.changedDetails, data_) != Text(columns_.changedDetails, old_)) return true;
  for (int32_t i = 0; i < fields_.Count(); ++i) {
    ComPtr<IQueryParam> param = Param(i);
    if (param && param->AsString(data_) != param->AsString(old_)) return true;
  }
  return false;
}

// Puts the field rows of the current change on the row of `name`, or appends one; a new row takes
// its ID from what the save reserved for the change layer while any is left, since each change
// row's field rows are a layer of their own and would draw theirs one database call at a time.
void TRequestRecordWriter::PositionFieldRow(ILayer& fieldRows, const std::string& name) {
  TStaticSet& rows = *fieldRows.GetData();
  // Either branch leaves the row in edit or append state; the caller fills it in and has to post
  // it.
  if (rows.Locate(kFieldName, Variant(name))) {
    rows.Edit();
    return;
  }
  changeLayer_.GetCustomizer()->LendReservedRecordIDs(*fieldRows.GetCustomizer(), 1);
  rows.Append();
  rows.FieldByName(kFieldName).SetAsString(name);
}

void TRequestRecordWriter::WriteFieldChangeRows(ILayer& fieldRows, bool insertion) {
  TStaticSet& rows = *fieldRows.GetData();
  if (rows.IndexFieldNames() != kFieldName) rows.SetIndexFieldNames(kFieldName);
  for (int32_t i = 0; i < fields_.Count(); ++i) {
    const std::string name = fields_.Key(i);
    ComPtr<IQueryParam> param = Param(i);
    if (Skipped(name) || !param) continue;
    const bool newNull = param->IsNull(data_);
    const std::string newText = newNull ? std::string() : param->AsString(data_);
    const bool oldNull = old_ == kNoBuffer || param->IsNull(old_);
    const std::string oldText = oldNull ? std::string() : param->AsString(old_);
    // An insertion gets a row even for an empty field; an edit touches just the fields this save
    // changed, leaving rows from earlier saves as they are.
    if (!insertion && newText == oldText) continue;
    PositionFieldRow(fieldRows, name);
    TField& status = rows.FieldByName(kStatusID);
    if (insertion) status.SetAsInteger(kInserted);
    else if (status.Value().AsInt64Or(0) != kInserted) status.SetAsInteger(kModified);
    // Example: a stored 5 edited to 7 gives old 5, value 7. A second edit to 9 finds the old value
    // filled and gives 5 and 9. An edit back to 5 makes both equal, and the row is deleted.
    TField& oldValue = rows.FieldByName(kOldValue);
    // The value before the first change stays across later edits of the field.
    if (!insertion && oldValue.IsNull() && !oldNull) oldValue.SetAsString(oldText);
    TField& value = rows.FieldByName(kValue);
    if (newNull) value.SetValue(Variant::Null());
    else value.SetAsString(newText);
    rows.Post();
    // Both sides are read back from the row, not taken from newText and oldText: oldText is the
    // value before this save, while the row can hold one from before an earlier save.
    const std::string stored = value.IsNull() ? std::string() : value.AsString();
    const std::string before = oldValue.IsNull() ? std::string() : oldValue.AsString();
    // The field is back at its value from before the request.
    if (stored == before && !insertion) rows.Delete();
  }
}

void TRequestRecordWriter::WriteDeletedFieldRows(ILayer& fieldRows) {
  TStaticSet& rows = *fieldRows.GetData();
  if (rows.IndexFieldNames() != kFieldName) rows.SetIndexFieldNames(kFieldName);
  for (int32_t i = 0; i < fields_.Count(); ++i) {
    const std::string name = fields_.Key(i);
    ComPtr<IQueryParam> param = Param(i);
    // A field that was null before the deletion loses nothing and gets no row.
    if (Skipped(name) || !param || param->IsNull(old_)) continue;
    PositionFieldRow(fieldRows, name);
    rows.FieldByName(kStatusID).SetAsInteger(kDeleted);
    rows.FieldByName(kValue).SetValue(Variant::Null());
    rows.FieldByName(kOldValue).SetAsString(param->AsString(old_));
    rows.Post();
  }
}

// Makes sure every owner of a changed detail record has a change row, so the path to it shows.
void EnsureOwnerRows(ILayer* owner, TStaticSet& changes, const std::string& alias, const std::string& key) {
  for (std::string path = key, ownerAlias = alias; owner && !path.empty();) {
    // Splits the last key off the path; the search skips the final character so that a closing
    // semicolon is not taken for a separator. "10;20;30" gives own key "30" and owner key "10;20",
    // and the next round splits that into "20" and "10".
    const size_t split = path.size() > 1 ? path.rfind(';', path.size() - 2) : std::string::npos;
    const std::string ownKey = split == std::string::npos ? path : path.substr(split + 1);
    const std::string ownerKey = split == std::string::npos ? std::string() : path.substr(0, split);
    ComPtr<ILayer> above = owner->GetCaption();
    const std::string aboveAlias = above && !ownerKey.empty() && AliasOf(above.Get()) != kHeaderLayer
                                       ? AliasOf(above.Get())
                                       : std::string();
    // The values follow the order alias, owner key, own key; a top-level owner has null in the
    // middle.
    const Variant rowKey = Variant::MakeArray({Variant(ownerAlias), ownerKey.empty() ? Variant::Null() : Variant(ownerKey),
                                               Variant(ownKey)});
    // A top-level record's own change row may hold an empty owner key rather than none.
    const bool found = changes.Locate(kOldChangeKeyOrder, rowKey) ||
                       (ownerKey.empty() && changes.Locate(kOldChangeKeyOrder,
                                                           Variant::MakeArray({Variant(ownerAlias), Variant(std::string()), Variant(ownKey)})));
    if (!found) {
      changes.Append();
      changes.FieldByName(kAlias).SetAsString(ownerAlias);
      changes.FieldByName(kNaturalKey).SetAsString(ownKey);
      if (!ownerKey.empty()) changes.FieldByName(kHeaderNaturalKey).SetAsString(ownerKey);
      changes.FieldByName(kStatusID).SetAsInteger(kModified);
      SetIfPresent(changes, kAdministratorNote, Variant(kGeneratedRecordNote));
      if (!aboveAlias.empty()) SetIfPresent(changes, kHeaderAlias, Variant(aboveAlias));
      if (TField* version = owner->GetData()->FindField(kLayerVersion))
        SetIfPresent(changes, kLayerVersion, AsInteger(version->Value()));
      changes.Post();
    }
    if (ownerKey.empty()) break;
    path = ownerKey;
    ownerAlias = aboveAlias;
    owner = above.Get();
  }
}

void TRequestRecordWriter::EnsureHeaderChangeRows() {
  if (!owner_) return;
  EnsureOwnerRows(owner_.Get(), changes_, AliasOf(owner_.Get()), Text(columns_.captionKey, data_));
}

}  // namespace

namespace requests {

namespace {

// The change layer a level saves into: the one its context names.
ComPtr<ILayer> ChangeLayerOf(ILayer& level) {
  // Null when the level has no context or the context names no change layer. ProcessQuery raises
  // an error for that, while the reservation is simply left out.
  ComPtr<IVariables> context = level.GetContextParams();
  return context && context->Has(kChangeHistoryVar) ? context->Get(kChangeHistoryVar).AsInterface<ILayer>() : nullptr;
}

// What the two controllers of one level share: the reservation of the save running.
struct TChangeRowIDs {
  // Optional, so that a reservation can begin and end with the events of a save: emptying it runs
  // the destructor, which gives the remaining IDs up.
  std::optional<TRecordIDReservation> reservation;
};

class TReserveChangeRowIDs : public ComImplements<TBaseObject, IController> {
 public:
  explicit TReserveChangeRowIDs(std::shared_ptr<TChangeRowIDs> ids) : ids_(std::move(ids)) {}
  void Execute(IParamValues* params) override {
    // Done before the early return, so a reservation left by an earlier save is not carried into
    // this one.
    ids_->reservation.reset();
    ComPtr<ILayer> level = params ? params->Get_Value("Слой").AsInterface<ILayer>() : nullptr;
    ComPtr<ILayer> changes = level ? ChangeLayerOf(*level) : nullptr;
    // Past this check, a save of 5 logged changes reserves 2 * 5 = 10 IDs.
    if (!changes || !level->GetData()->Active()) return;
    // A change row and a field row for each record saved, as an edit of one field makes; the
    // field rows take theirs from the change layer (see PositionFieldRow), the rest draw their own.
    ids_->reservation.emplace(*changes, static_cast<int>(2 * level->GetData()->ChangeLog().size()));
  }

 private:
  std::shared_ptr<TChangeRowIDs> ids_;
};

class TGiveUpChangeRowIDs : public ComImplements<TBaseObject, IController> {
 public:
  explicit TGiveUpChangeRowIDs(std::shared_ptr<TChangeRowIDs> ids) : ids_(std::move(ids)) {}
  void Execute(IParamValues*) override { ids_->reservation.reset(); }

 private:
  std::shared_ptr<TChangeRowIDs> ids_;
};

}  // namespace

void ConnectChangeRowIDReservation(ILayer& level) {
  // The controllers share ownership of this state, so it lives as long as either of them does.
  auto ids = std::make_shared<TChangeRowIDs>();
  level.ConnectController("ДоСохраненияИзменений", MakeCom<TReserveChangeRowIDs>(ids));
  // One instance serves both events, so the reservation ends whether the save reaches the closing
  // of its transaction or fails.
  ComPtr<IController> giveUp = MakeCom<TGiveUpChangeRowIDs>(ids);
  level.ConnectController("ПередЗакрытиемТранзакции", giveUp);
  level.ConnectController("ОшибкаСохраненияИзменений", giveUp);
}

void RekeyDetailCaptionKeys(ILayer& layer, const std::string& key, const std::string& ownerKey) {
  // Owner key "10" and key "20" compose to "10;20". A detail record with the key "30" stores that
  // as its caption key and passes "10;20;30" on to its own details. EnsureOwnerRows takes such
  // paths apart again.
  const std::string composed = ownerKey.empty() ? key : ownerKey + ";" + key;
  for (const std::string& name : SplitText(layer.GetDetailsNames(kHandbookDetailKinds), ',')) {
    ComPtr<ILayer> detail = layer.GetDetail(name, false, false);
    TStaticSet& rows = *detail->GetData();
    if (rows.IsEmpty()) continue;
    for (rows.First(); !rows.Eof(); rows.Next()) {
      rows.Edit();
      SetSystemValue(rows, kCaptionNaturalKey, Variant(composed));
      rows.Post();
      TField* own = rows.FindField(kRecordNaturalKey);
      // Called while the row is current, so that the details fetched are those of this record; the
      // recursion ends at levels without details or rows.
      RekeyDetailCaptionKeys(*detail, own && !own->IsNull() ? own->AsString() : std::string(), composed);
    }
  }
}

}  // namespace requests

void TCreateCommitQueryForLayer::Execute(IParamValues* params) {
  ComPtr<IParamValues> queries = params->Get_Value("Запросы").AsInterface<IParamValues>();
  ComPtr<ILayer> layer = params->Get_Value("Слой").AsInterface<ILayer>();
  if (!queries || !layer) throw EIllegalArgumentException(ClassName(), "Требуются \"Запросы\" и \"Слой\"", "Perform");
  auto query = MakeCom<TNCIRecordFieldsUpdateQuery>();
  // Taken out before Clear empties the collection, and put back under its name afterwards.
  const Variant naturalKeyQuery = queries->HasValue(kNaturalKeyQueryName) ? queries->Get_Value(kNaturalKeyQueryName)
                                                                          : Variant();
  query->SetCheckCanExecute(false);
  query->SetProcessor(MakeCom<THandBookLayerCommitProcessor>(layer->GetLayerStub()));
  query->SetOrder(kQueryOrder);
  query->SetDescription("Вставка записи в слой: " + layer->GetDescription()->Get_Alias());
  query->SetFailAction(faStop);
  query->SetExpectedRowsAffected(1);
  query->SetKind(kind_);
  // Nothing the save road built for the handbook's table runs: the request rows take its place.
  queries->Clear();
  queries->Set_AsItf("Основной", ComPtr<IUnknown>(static_cast<IUpdateQuery*>(query.Get())));
  if (!naturalKeyQuery.IsEmpty()) queries->Set_Value(kNaturalKeyQueryName, naturalKeyQuery);

  TStaticSet& data = *layer->GetData();
  // The loop moves the cursor of the description, so it runs on a clone and leaves the layer's own
  // where it was.
  ComPtr<ILayerFieldsDescription> fields = layer->GetDescription()->Fields()->CloneFields();
  for (fields->First(); !fields->Eof(); fields->Next()) {
    const std::string name = fields->Get_FieldName();
    if (RecordedField(*fields) && data.FindField(name))
      query->GetFields()->Put(name, ComPtr<IUnknown>(static_cast<IQueryParam*>(
                                        MakeCom<TSectorQueryParam>(data, name, false).Get())));
  }
  // A deletion brings in no new key, so no check is attached for it.
  if (kind_ == kCommitModify || kind_ == kCommitInsert) AttachNaturalKeyCheck(*layer, *query, kind_ == kCommitModify);
}

THandBookLayerCommitProcessor::THandBookLayerCommitProcessor(ComPtr<ILayerStub> stub) : stub_(std::move(stub)) {}

bool THandBookLayerCommitProcessor::ProcessQuery(IUpdateQuery* query, RecBuf data, RecBuf oldData) {
  if (!stub_ || stub_->Finalized()) throw EBaseException(kSender, "Слой источник не может быть nil", "ProcessQuery");
  ComPtr<ILayer> layer = stub_->GetStubLayer();
  if (!layer) throw EBaseException(kSender, "Слой источник не может быть nil", "ProcessQuery");
  ComPtr<ILayer> changeLayer = ChangeLayerOf(*layer);
  if (!changeLayer) throw EBaseException(kSender, "Слой заявок не может быть nil", "ProcessQuery");
  ComPtr<INCIRecordFieldsUpdateQuery> request = QueryAs<INCIRecordFieldsUpdateQuery>(query);
  if (!request) throw EIllegalArgumentException(kSender, "Запрос не является запросом заявки", "ProcessQuery");
  TRequestRecordWriter(*layer, *changeLayer, *request, data, oldData).Run(request->GetKind());
  return true;
}

}  // namespace mv
