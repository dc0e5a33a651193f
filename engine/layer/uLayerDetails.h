#pragma once
// The detail layers of a header layer. A header's description names its details in fields of
// type 14 (the field's "ClsName" is the detail layer's alias) or 19 ("ClsName" names a header
// field whose value is the alias); the field's "LinkedName" is the link text saying which detail
// fields refer to which header values, its "AGGREGATIONTYPE" the detail kind (1..8: 2 a detail
// saved with its own statements, 5 and 6 details whose rows the header saves).
//
// A detail is opened on demand for a header record and kept under a key made of the record's
// "ID" and the upper-cased detail name ("15_СТРОКИ"); a record not saved yet (ID 0) keys by its
// key-field values ("0,2024,A-1_СТРОКИ") until its new ID rekeys it. The header connects its
// listeners to every detail it keeps (uDetailListeners.h): the detail then knows its header,
// copies the link values into its new rows, restricts its rows to the header record, and reports
// its changes, which the header saves inside its own transaction (uLayerCommit.cpp).
//
// Threads: the header's. Errors: EBaseException with the messages given below.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/layer/uFieldsRowsStamp.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

struct ILayerFieldsDescription;

class TLayer;

// The detail kinds a header treats on its own.
namespace DetailKind {
inline constexpr int32_t OwnQueries = 2;     // saved by the detail's own statements
inline constexpr int32_t SavedByHeader = 5;  // rows saved by the header
inline constexpr int32_t Embedded = 6;       // rows saved by the header also when it skips its own rows
}  // namespace DetailKind

// Whether the field at the cursor of `fields` is a detail of its layer: type 14 or 19, and no
// point in the name (a dotted name declares a field of the details at the path before its last
// point). The name is read only for a field of a detail type.
bool IsOwnDetailField(ILayerFieldsDescription& fields);

// Deletes every row the data show, whatever their filter and shown row kinds.
void DeleteAllRows(TStaticSet& data);

class TLayerDetails {
 public:
  explicit TLayerDetails(TLayer& header);
  ~TLayerDetails();
  TLayerDetails(const TLayerDetails&) = delete;
  TLayerDetails& operator=(const TLayerDetails&) = delete;

  // The kept detail of the current record, opened on first request; a standalone detail is
  // opened anew on every call and not kept. Raises "TLayer.GetDetail: слой не содержит записей,
  // поэтому детализация слоя не может быть получена" on a header without rows and
  // "Слой "<alias>" не имеет детализации с именем "<name>"" for an unknown name.
  ComPtr<ILayer> Get(const std::string& name, bool standalone, bool byOldValues);
  // Get for another record of the header's data; the header's position is kept.
  ComPtr<ILayer> GetForRecord(RecBuf record, const std::string& name, bool byOldValues);
  // Opens a new detail for the current record (TLayer::OpenDetail); empty for a name that is no
  // detail field.
  ComPtr<ILayer> Open(const std::string& name, bool standalone, bool byOldValues);
  // The events of a new detail: "СозданиеДетализации" on the header, "СозданиеДетализацииКаскад"
  // on it and every header above it with the detail's path. Before each layer's event, the
  // detail fields that layer declares for the path (fields named "path.name") become fields of
  // the detail, "$this->" + field in their link texts taking the layer's current value. Raises
  // "Ошибка при настройке вложенной детализации по пути <path>:" and the cause, such as "не
  // найдено поле <field> для слоя $this".
  void FireCreated(const std::string& name, ILayer* detail, IVariables* context);
  // "СозданиеПредставленияДетализации" for the view made for a kept detail, on the header and on
  // every header above it with the detail's path ("Слой", "Детализация", "Контекст" the detail's
  // context params, "ПутьДетализации", "Представление").
  void FireViewCreated(ILayer* detail, IUnknown* view);
  // A kept detail only; empty when it is not open.
  ComPtr<ILayer> GetByID(int64_t recordID, const std::string& name);
  // Forgets a kept detail. Raises "TLayer.DeleteDetailByID: деталь содержит несохраненные
  // изменения и не будет удалена из кэша!" for a detail with changes to save.
  void DeleteByID(int64_t recordID, const std::string& name);
  // Forgets every kept detail and the list of changed ones; changes not saved are dropped, and a
  // warning names the layer and how many detail rows lost their changes.
  void Close();
  // Rolls back every kept detail of the current record.
  void CancelRecordDetails();
  // A new list of the kept details of the current record, in the order of the detail fields.
  ComPtr<IList> RecordDetails();
  // The detail field names, comma-separated in description order, whose kind k has the bit
  // (1 << k) in `kinds`; 0 gives every detail field.
  std::string Names(uint32_t kinds);
  // The link of the named detail field, read over the detail layer's prototype (nothing opened).
  ComPtr<IList> LinkFields(const std::string& name);
  // Puts the header on the record the kept detail belongs to; false when it is not kept here.
  bool LocateFor(ILayer* detail);
  // Whether details have changes to save: "" any; "*" any detail of the record; a name, that
  // detail of the record; "name.rest" the rest asked of every row of that detail. Record -1 is
  // the current record.
  bool HasChanged(const std::string& path, int64_t recordID);
  // Moves the details kept for the current record while it had no ID to the key of its new ID.
  void RekeyNewRecord();
  // For a kept detail: the header record it belongs to (0: the current one) and its link.
  // Raises "TDetailNewRecordListener: внутренняя ошибка: не получилось найти текущую детализацию
  // в списке детализаций заголовка" for a detail not kept here.
  void LinkFieldsForListener(ILayer* detail, int64_t& recordID, ComPtr<IList>& links);
  // The name under which the detail is kept here; false when it is not kept.
  bool FindEntry(ILayer* detail, int64_t& recordID, std::string& name);
  // The keys of the kept details, each followed by a blank.
  std::string OpenKeys();
  // Whether any kept detail has changes not saved (recursively); false when asking fails.
  bool AnyPending();
  // Posts the record each kept detail is editing or inserting, so that a save sees it.
  void PostEdits();
  // Before the current record is deleted: notes that the rows of its detail `name` (one that
  // saves its own rows) go with it at the save, keeping the detail's restriction for the record
  // instead of a detail layer per record. False when the detail must be opened now: it is kept
  // for the record, or its opening runs handlers or nested field settings that read the header's
  // current record. A record not stored yet has no rows to delete.
  bool DeleteRowsAtSave(const std::string& name);
  // The details whose rows go with the noted records among `deleted` (the IDs the header's save
  // deletes): one detail per detail field and restriction shared by the records, opened over all
  // of their IDs at once, its rows deleted and not saved yet. They are kept until
  // ForgetDeletedRecords or the next call, so that what the save's transaction settles on them
  // outlives it; a failed save keeps the notes for the retry.
  std::vector<ComPtr<ILayer>> OpenDetailsOfDeletedRecords(const std::vector<int64_t>& deleted);
  // Drops the notes and the details opened for them (after the save's commit, a rollback, a
  // reopening).
  void ForgetDeletedRecords();
  // Notes a detail whose rows changed (the data-change listener).
  void NoteChanged(ILayer* detail);
  // Empties the header's list of changed details (after they were applied or rolled back).
  void ClearChanged();
  // The controller that writes a detail's restriction into its context.
  ComPtr<IController> ConditionController();
  // "ИменаДеталей" of the highest layer of the header chain that answers
  // "СозданиеЗакладокДетализации"; "*" when none does.
  std::string CreateTabs();
  // Filters `target` (open elsewhere) to the rows this layer's detail `fieldName` would show for
  // the current record.
  void FilterForCaption(ILayer* target, const std::string& fieldName);

 private:
  struct DetailField;
  struct KeptLinks;
  bool FindDetailField(const std::string& name, DetailField& field);
  std::string DetailAlias(const DetailField& field);
  ComPtr<ILayer> CreateDetailLayer(const std::string& alias, const std::string& name);
  ComPtr<IList> BuildLinks(const DetailField& field, ILayerDescription& detailDescription);
  std::string KeyOf(RecBuf record, const std::string& name);
  std::string KeyFor(int64_t recordID, const std::string& name);
  std::string NewRecordKey(RecBuf record, const std::string& name);
  ComPtr<IVariables> PassParams();
  void RunCondition(ILayer* detail, IVariables* context, IList* links, bool byOldValues, const std::string& name);
  void SetDetailEditMode(ILayer* detail, const DetailField& field, bool savedByHeader);
  void OpenRestricted(ILayer* detail, IVariables* context);
  void ConnectHeaderCheck(ILayer* detail, ComPtr<IList> links);
  void ApplyNestedFields(ILayer& owner, ILayer& detail, const std::string& path);
  void ConnectListeners(ILayer* detail);
  void DisconnectListeners(ILayer* detail);
  bool IsChanged(ILayer* detail);
  std::vector<ComPtr<ILayer>> KeptForCurrentRecord();
  int64_t PendingRowCount();
  bool OpensWithoutHeaderRecord(const std::string& name);
  ComPtr<ILayer> PrototypeOf(const std::string& alias);
  void Keep(const std::string& key, ComPtr<ILayer> detail);
  // The record ID (0: a record not stored yet) and the upper-cased detail name a key holds.
  static void SplitKey(const std::string& key, int64_t& recordID, std::string& upperName);
  // The links built for a new record of `detail` that still hold, or null.
  ComPtr<IList> HeldLinks(const std::optional<KeptLinks>& kept, ILayer& detail);
  std::optional<KeptLinks> KeepLinks(ComPtr<IList> links, ILayer& detail);
  static bool LinksFollowHeaderRecord(const DetailField& field);
  void Forget(std::map<std::string, ComPtr<ILayer>>::iterator kept);

  // The restriction of a deleted record's detail rows: the context variables the detail's
  // opening would have had.
  struct DeletedRecord {
    int64_t id = 0;
    std::string alias;
    std::vector<std::pair<std::string, Variant>> restriction;
  };

  TLayer& header_;
  std::map<std::string, ComPtr<ILayer>> open_;
  // A description links were built from, as it was then.
  struct BuiltFrom {
    ComPtr<ILayerFieldsDescription> fields;
    ComPtr<IFieldsDescriptionChanges> changes;
    TFieldsRowsStamp at;
    std::string alias;
    // Nothing while the changes of its rows cannot be heard.
    static std::optional<BuiltFrom> Of(ILayerDescription& description);
    // Whether `description` is still the one it was: the same fields object, rows and alias.
    bool Holds(ILayerDescription* description) const;
  };
  // The links of a detail as built for its new records: they hold while the header's and the
  // detail's descriptions do.
  struct KeptLinks {
    ComPtr<IList> links;
    BuiltFrom header, detail;
  };
  struct KeptEntry {
    std::string key;
    std::optional<KeptLinks> links;
  };
  // Every kept detail by its identity, and the identities of the details in the header's changed
  // list: a header with thousands of details (one per saved row) finds the detail a listener
  // reports without walking them all.
  std::unordered_map<IUnknown*, KeptEntry> keyOfDetail_;
  std::unordered_set<IUnknown*> changed_;
  // The links the last opening built for its detail, until Keep gives them to the detail's entry.
  std::optional<std::pair<IUnknown*, KeptLinks>> linksOfOpened_;
  std::map<std::string, std::vector<DeletedRecord>> deleted_;  // by detail field name
  std::vector<ComPtr<ILayer>> deleting_;
  ComPtr<IController> captionListener_, newRecordListener_, dataChangeListener_, systemFieldListener_,
      conditionController_, emptyDetailController_;
};

}  // namespace mv
