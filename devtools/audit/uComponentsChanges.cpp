/*
 * Fills a result layer with one row per changed component or registry entry. Each call creates a
 * short-lived run object that chooses registry, one-component or date mode from the table name and
 * the result layer's context. Both component modes gather records and audited deletions in one
 * working set. Date mode then walks that set by row number: a detail counts for its owner, which
 * may be appended behind the walk, and a record with nothing above it becomes a result row. Nested
 * runs repeat this for further tables, sharing the result layer, the parameters and a cache of
 * open layers.
 */
#include "devtools/audit/uComponentsChanges.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "controllers/uControllerParams.h"
#include "devtools/audit/uRegistryChanges.h"
#include "devtools/audit/uSysChangeLogSave.h"
#include "devtools/designer/uTableCatalogue.h"
#include "engine/components/uProjectUtils.h"
#include "engine/dataaccess/uSqlNames.h"
#include "engine/fields/uLayerFieldTypes.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uVariables.h"
#include "platform/zelmar5/uFieldWriteGuard.h"
#include "platform/zelmar5/uParsers.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

namespace {

// The quotes and commas belong to the value: OpenDescriptions puts this text unchanged between the
// brackets of an "in [...]" filter, so a replacement list must have the same form.
constexpr const char* kDefaultSkippedLayers =
    "'Платформа.УстановленныеКомпоненты','Платформа.Состояния.ИсторияПереходов','Платформа.РезервноеКопирование.АудитИзменений'";
constexpr int32_t kDefaultLayerType = 99000000;
// Serves only as a prototype in date mode: MakeRecordSet clones its description, cuts the fields
// down to the change columns and may point the clone at another table.
constexpr const char* kRecordSetLayer = "Платформа.ОднаЗапись";
constexpr const char* kLayerDescriptions = "Платформа.Слои.ОписанияСлоев";
constexpr const char* kRegistryTable = "<Реестр>";
// The audit keeps deleted records; they join the changed-record set as deleted rows.
constexpr const char* kDeletedRowsRule =
    "keys=ID; update=false; ID=ИДЗаписи; LayerRef=ИДСлоя; CaptionID=ИДЗаголовка; NaturalKey=НК; Deleted=1;";
// The columns of a table that tell when and by whom a record changed.
const std::vector<std::pair<const char*, int32_t>> kReadFields{
    {"ID", 1},          {"LayerRef", 1},    {"OwnerUser", 1},   {"UpdateDate", 11},
    {"UpdaterUser", 3}, {"CreateDate", 11}, {"CreaterUser", 3}, {"NaturalKey", 3}};
// What the run works out for every changed record; never read from the table.
const char* const kWorkFields[] = {"Changed", "ChangedDetails", "Deleted", "CaptionID", "ComponentID", "ИД"};
// Details below details: metadata nests a few levels; a loop in it must not run away.
constexpr int kMaxDetailDepth = 32;

// How the records of one layer reach their component head.
struct TLayerShape {
  int32_t id = 0;
  std::string alias;
  // Stays true unless Shape finds an owner link or header-ID field. Without an active field table
  // every layer therefore counts as a layer of heads.
  bool isCaption = true;     // its records are heads themselves
  std::string ownerField;    // refers to the owner record (a link of kind 13)
  std::string captionField;  // holds the header record's ID
};

// A missing field, a null and a stored zero all give 0, so callers can't tell them apart. The
// climb relies on this by reading a header reference of 0 as "no header".
int64_t IntOr0(const TField* field) { return field && !field->IsNull() ? field->AsInteger() : 0; }

// The guard is held until the function returns, so it covers the assignment and is released even
// if SetValue throws.
void SetValue(TField& field, const Variant& value) {
  TFieldWriteGuard writable(field);
  field.SetValue(value);
}

// Deletes the rows of `data` that pass `filter`; the set is unfiltered afterwards.
void DeleteRowsWhere(TStaticSet& data, const std::string& filter) {
  // Replaces whatever filter the set had and does not restore it, so don't call this while relying
  // on a filter of your own.
  data.SetFilter(filter);
  data.SetFiltered(true);
  // There is no Next here: the loop relies on Delete leaving the cursor on the following row. An
  // added Next would skip every second match.
  for (data.First(); !data.Eof();) data.Delete();
  data.SetFiltered(false);
  data.SetFilter("");
}

// Like DeleteRowsWhere, this overwrites the set's filter and leaves it empty, so the loop in
// SetComponentIDsAndDates sets its own filter again after each count.
int CountRowsWhere(TStaticSet& data, const std::string& filter) {
  data.SetFilter(filter);
  data.SetFiltered(true);
  const int count = data.RecordCount();
  data.SetFiltered(false);
  data.SetFilter("");
  return count;
}

// The base is copied before the named values are set, so a listed value wins over one of the same
// name in the base, and the base itself is not changed.
ComPtr<IVariables> ContextOf(std::initializer_list<std::pair<const char*, Variant>> values, IVariables* base = nullptr) {
  ComPtr<IVariables> context = CoVariables::Create();
  if (base) context->Assign(base);
  for (const auto& [name, value] : values) context->Set(name, value);
  return context;
}

// One run of the controller over one table (or over one component).
class TComponentsRun {
 public:
  // Only references to the result layer, its data and the parameters are kept, so all of them must
  // outlive the run. The manager is looked up with the member sender_, because the parameter has
  // been moved from by then; this works because sender_ is declared, and so initialised, first.
  TComponentsRun(std::string sender, ILayer& result, IParamValues& params)
      : sender_(std::move(sender)),
        result_(result),
        out_(*result.GetData()),
        params_(params),
        context_(result.GetContextParams()),
        manager_(RequiredLayersManager(sender_)) {}

  void Run();

 private:
  void ReadTableName();
  void RunOneComponent(const std::string& alias, const std::string& key);
  void RunDateMode();
  void RunFurtherTables();
  void ListRegistryChanges();
  void AddRegistryRow(const TRegistryChange& change);

  // The changed-record set: a layer over `table` (the description's own when empty) that reads
  // only the change columns and has the run's working fields.
  ComPtr<ILayer> MakeRecordSet(ILayer& prototype, bool keepOnlyChangeColumns);
  void OpenDescriptions();
  void AddAuditedDeletions(std::initializer_list<std::pair<const char*, Variant>> restriction);
  int32_t DescriptionIDOfTable();

  void ProcessRow();
  const TLayerShape& Shape(int32_t layerID);
  ComPtr<ILayer> CachedLayer(int32_t layerID, const std::string& alias);
  void CountFor(int32_t ownerLayerID, int64_t ownerID);
  std::optional<std::pair<int32_t, int64_t>> HeaderOf(int64_t value, const std::string& alias);
  void AddComponentRow(const std::string& alias, const Variant& naturalKey);
  // Acts on the current row of the result set, so it has to follow the Post of that row, and again
  // after each later edit of it.
  void MarkUnmodified() { out_.SetUpdateStatus(UpdateStatus::Unmodified); }
  void SetComponentIDsAndDates();
  void PublishChanges();
  void CollectDetails(ILayer& layer, int depth);

  // Valid only after RunOneComponent or RunDateMode has assigned set_; the registry mode never
  // does, so it must not use Rows or Row.
  TStaticSet& Rows() { return *set_->GetData(); }
  TField& Row(const char* name) { return Rows().FieldByName(name); }

  std::string sender_;
  ILayer& result_;
  TStaticSet& out_;
  IParamValues& params_;
  ComPtr<IVariables> context_;
  ComPtr<ILayersManager> manager_;
  // Stays empty unless the table name was given with a point; MakeRecordSet joins it to table_
  // again.
  std::string database_;
  // Empty means that the prototype's own table is read.
  std::string table_;
  ComPtr<ILayer> set_;
  // Opened in date mode only. Aliases left out by parameter are removed from it, so it also
  // decides which layers count and which further tables are read.
  ComPtr<ILayer> descriptions_;
  // Created on first use and reopened with a new restriction on each call. It stays null when the
  // manager has no audit layer.
  ComPtr<ILayer> audit_;
  // Open layers by alias. It stays null when the date-mode set turned out empty, which
  // RunFurtherTables allows for.
  ComPtr<IVariables> cache_;
  // Set before the walk and never null during it, but possibly inactive; Shape and HeaderOf test
  // Active for that reason. Both also move its cursor.
  std::unique_ptr<TStaticSet> fields_;
  // Entries are only added during a run, and a std::map keeps references to its elements valid on
  // insertion, so references returned by Shape survive later calls.
  std::map<int32_t, TLayerShape> shapes_;
};

void TComponentsRun::Run() {
  const Variant date = context_->Get("$Layer.Дата");
  // An absent date and a date given as empty text both select the one-component mode.
  const bool oneComponent = date.IsNullOrEmpty() || date.AsString().empty();
  const std::string alias = context_->Get("$Layer.СлойКомпонента").AsString();
  const std::string key = context_->Get("$Layer.НК").AsString();
  if (oneComponent && (alias.empty() || key.empty()))
    throw EBaseException(sender_, sender_ + ": не задано ограничение по дате", "Execute");
  ReadTableName();

  // The type is matched by fragment after conversion to upper case: "Реестр" becomes "РЕЕСТР",
  // which contains "РЕЕС", and "Компонент" becomes "КОМПОНЕНТ", which contains "КОМП". An empty
  // type excludes nothing.
  const std::string kind = UpperCase(context_->Get("$Layer.Тип").AsString());
  // Must be decided before any record set is made, since this name stands for the registry and not
  // for a database table. With no date the branch returns without listing anything and without an
  // error.
  if (SameText(table_, kRegistryTable)) {
    if (!kind.empty() && kind.find("РЕЕС") == std::string::npos) return;
    if (!oneComponent) ListRegistryChanges();
    return;
  }
  if (!kind.empty() && kind.find("КОМП") == std::string::npos) return;
  if (oneComponent)
    RunOneComponent(alias, key);
  else
    RunDateMode();
}

// A project without a settings registry has no entries to list.
void TComponentsRun::ListRegistryChanges() {
  ComPtr<IRegistry> registry = QueryAs<IRegistry>(GetProjectServer());
  if (!registry) return;
  const TChangeRange range =
      RegistryChangeRange(context_->Get("$Layer.Дата"), context_->Get("$Layer.Дата.Ограничение").AsString());
  for (const TRegistryChange& change :
       FindRegistryChanges(*registry->Root(), RegistryBranches(context_->Get("$Layer.ВетвьРеестра")), range))
    AddRegistryRow(change);
}

// Appends without looking for an existing row with the same ID, unlike AddComponentRow, so listing
// the same entry twice would give two rows.
void TComponentsRun::AddRegistryRow(const TRegistryChange& change) {
  const TRegistryEntryInfo& info = change.info;
  out_.Append();
  SetValue(out_.FieldByName("ID"), Variant(info.id));
  out_.FieldByName("СлойКомпонента").SetAsString(change.branch);
  out_.FieldByName("НК").SetAsString(change.key);
  out_.FieldByName("Тип").SetAsString("Реестр");
  out_.FieldByName("Дата").SetAsInteger(DateEx(info.changed.AsDate()));
  SetValue(out_.FieldByName("ДатаВремя"), info.changed);
  SetValue(out_.FieldByName("UpdateDate"), info.changed);
  SetValue(out_.FieldByName("CreateDate"), info.created);
  SetValue(out_.FieldByName("CreaterUser"), Variant(info.creator));
  SetValue(out_.FieldByName("UpdaterUser"), Variant(info.changer));
  out_.Post();
  MarkUnmodified();
}

void TComponentsRun::ReadTableName() {
  const std::string name = params_.Get_AsString("ИмяТаблицы");
  // Both cases skip the table checks below: an empty name leaves the prototype's table in place,
  // and the registry name never reaches a statement.
  if (name.empty() || SameText(name, kRegistryTable)) {
    table_ = name;
    return;
  }
  // The split is at the first point: "Archive.Orders" gives database "Archive" and table "Orders".
  const size_t point = name.find('.');
  if (point == std::string::npos) {
    table_ = name;
    // Only a table of the database reaches the record set's statements.
    RequireTableColumns(*manager_->GetQueryManager(), table_);
  } else {
    database_ = name.substr(0, point);
    table_ = name.substr(point + 1);
    // The whole name is checked, not just the part after the point, because MakeRecordSet puts
    // both parts together again as the table name to read.
    CheckSqlTableName(name);
  }
}

ComPtr<ILayer> TComponentsRun::MakeRecordSet(ILayer& prototype, bool keepOnlyChangeColumns) {
  // Works on a clone, so the changes to table and fields below don't touch the prototype's
  // description.
  ComPtr<ILayerDescription> description = prototype.GetDescription()->CloneDescription();
  ILayerFieldsDescription& fields = *description->Fields();
  if (keepOnlyChangeColumns) {
    if (!table_.empty()) {
      description->Edit();
      description->FieldByName("TableName").SetAsString(database_.empty() ? table_ : database_ + "." + table_);
      description->Post();
    }
    // Every field outside the change columns goes, because the table put in above need not have
    // the prototype's other columns.
    DeleteRowsWhere(fields.Data(),
                    "not (FieldName in ['ID','LayerRef','OwnerUser','UpdateDate','UpdaterUser','CreateDate',"
                    "'CreaterUser','NaturalKey'])");
    // Taken from the description after the table was replaced, so it describes the table that will
    // be read and not the prototype's original one.
    const bool layerData = IsTableOfLayerDataClass(description->GetTableName());
    for (const auto& [name, type] : kReadFields) {
      // A field the prototype already has keeps its name and type and at most changes its role;
      // one it lacks is built from kReadFields.
      if (fields.Find(name)) {
        fields.Edit();
      } else {
        fields.Append();
        fields.Set_FieldName(name);
        fields.Set_DBName(name);
        fields.Set_FieldType(type);
        fields.Set_FieldRole(0);
      }
      // A table of its own has no layer reference, owner or natural key column.
      const std::string_view field = name;
      // The role -1 keeps the field in the set but out of the reading, as for the working fields.
      // RunDateMode fills LayerRef for such tables later and ProcessRow fills NaturalKey. The
      // comparison goes through a string_view because comparing two const char* values would
      // compare addresses.
      if (!layerData && (field == "LayerRef" || field == "OwnerUser" || field == "NaturalKey")) fields.Set_FieldRole(-1);
      fields.Post();
    }
  }
  for (const char* name : kWorkFields) {
    // A component's own layer may already have a field of this name; it is then kept as it is,
    // with its type and role.
    if (fields.Find(name)) continue;
    fields.Append();
    fields.Set_FieldName(name);
    fields.Set_DBName(name);
    fields.Set_FieldType(1);
    fields.Set_FieldRole(-1);
    fields.Post();
  }
  // The layer is returned unopened: the caller opens it with the restriction of its mode.
  return manager_->CreateLayerByDescription(description.Get());
}

void TComponentsRun::OpenDescriptions() {
  descriptions_ = manager_->CreateLayer(Variant(std::string(kLayerDescriptions)));
  const int32_t type = OptionalIntParam(params_, "ТипСлоев", kDefaultLayerType);
  descriptions_->Open(type != 0 ? ContextOf({{"$Layer.ТипСлояКод", Variant(type)}}).Get() : nullptr, false);
  // A list given as parameter replaces the default list; the two are not combined.
  const std::string skipped =
      params_.HasValue("НеПроверятьСлои") ? params_.Get_AsString("НеПроверятьСлои") : kDefaultSkippedLayers;
  // Removing a description has three effects: the layer's records drop out of the join in
  // RunDateMode, its table is not queued on its account, and Shape throws if the climb reaches the
  // layer through an owner or header.
  if (!skipped.empty()) DeleteRowsWhere(*descriptions_->GetData(), "АлиасСлоя in [" + skipped + "]");
}

void TComponentsRun::AddAuditedDeletions(std::initializer_list<std::pair<const char*, Variant>> restriction) {
  // Without an audit layer the run goes on and simply lists no deletions from it.
  if (!manager_->HasLayer(kChangeAuditLayer)) return;
  if (!audit_) audit_ = manager_->CreateLayer(Variant(std::string(kChangeAuditLayer)));
  audit_->Open(ContextOf(restriction).Get(), false);
  // With ID as key and update=false, a record already in the set keeps its values; only IDs not
  // yet there are added as deleted rows.
  Rows().GroupData(audit_->GetData(), kDeletedRowsRule);
}

// The layer description that keeps its rows in the run's table (a table of its own serves one
// layer); 0 when none does.
int32_t TComponentsRun::DescriptionIDOfTable() {
  TStaticSet& rows = *descriptions_->GetData();
  for (rows.First(); !rows.Eof(); rows.Next()) {
    const std::string table = rows.FieldByName("ТаблицаБД").AsString();
    // Compares without the database prefix: for table "Orders", "db.Orders" matches because its
    // last 7 characters are ".Orders", while "MyOrders" ends in "yOrders" and does not. The length
    // test comes first so that the substr position can't wrap below zero. The first match wins.
    const bool usesTable = SameText(table, table_) || (table.size() > table_.size() + 1 &&
                                                       SameText(table.substr(table.size() - table_.size() - 1), "." + table_));
    if (usesTable) return static_cast<int32_t>(rows.FieldByName("ID").AsInteger());
  }
  return 0;
}

void TComponentsRun::RunOneComponent(const std::string& alias, const std::string& key) {
  // Checked before the layer is created, so that a mistyped alias gives a message that also points
  // to the date restriction.
  if (!MetadataLayerExists(alias))
    throw EBaseException(sender_,
                         "Не найден слой с алиасом " + alias +
                             " Если вы хотите вывести историю изменений конкретного компонента, алиас должен быть "
                             "задан точно. Если нет - задайте ограничение по дате",
                         "Execute");
  ComPtr<ILayer> component = manager_->CreateLayer(Variant(alias));
  // Passing false keeps all fields of the component's own description; only the working fields are
  // added.
  set_ = MakeRecordSet(*component, false);
  set_->Open(ContextOf({{"$Layer.NaturalKey", Variant(key)}}).Get(), false);
  AddAuditedDeletions({{"$Layer.НК", Variant(key)}, {"$Layer.ИДСлоя", Variant(set_->GetLayerID())}});
  TStaticSet& rows = Rows();
  // Tested after the audited deletions were added, so a component that exists only as a deleted
  // record still counts as found.
  if (rows.IsEmpty()) throw EBaseException(sender_, "Не найден компонент с натуральным ключом " + key, "Execute");

  // EndUpdate has to be reached on both paths, hence the catch that ends the update and rethrows;
  // otherwise the result set would stay locked in its update state.
  out_.BeginUpdate();
  try {
    for (rows.First(); !rows.Eof(); rows.Next()) AddComponentRow(alias, Row("NaturalKey").Value());
  } catch (...) {
    out_.EndUpdate();
    throw;
  }
  out_.EndUpdate();

  rows.Last();
  const int64_t head = IntOr0(&Row("ID"));
  // The head's record is current in the component's layer: its details open for it.
  if (rows.Locate("ID", Variant(head))) CollectDetails(*set_, 0);
  // Comes after CollectDetails so that the detail rows gathered there get the head's ID too; rows
  // added later would have no ComponentID.
  rows.GroupData(nullptr, "ComponentID=" + std::to_string(head));
  PublishChanges();
}

// Works on the current record of the layer: its details join the set with CaptionID pointing to
// that record, then each detail row becomes the current record of the next level. The head is
// depth 0, so details are opened at depths 0 to 31 and deeper ones are left out silently.
void TComponentsRun::CollectDetails(ILayer& layer, int depth) {
  if (depth >= kMaxDetailDepth) return;
  // Read once before the loop, because at depth 0 this layer is the changed-record set itself, to
  // which the loop adds rows.
  const int64_t record = IntOr0(layer.GetData()->FindField("ID"));
  for (const std::string& name : SplitText(layer.GetDetailsNames(0), ',')) {
    if (Trim(name).empty()) continue;
    ComPtr<ILayer> detail = layer.GetDetail(Trim(name), false, false);
    if (!detail) continue;
    Rows().GroupData(detail->GetData(), "keys=ID; CaptionID=" + std::to_string(record));
    // RunOneComponent has already tried to create the audit layer, so a null here means there is
    // none.
    if (audit_)
      AddAuditedDeletions({{"$Layer.ИДСлоя", Variant(detail->GetLayerID())}, {"$Layer.ИДЗаголовка", Variant(record)}});
    TStaticSet& details = *detail->GetData();
    for (details.First(); !details.Eof(); details.Next()) CollectDetails(*detail, depth + 1);
  }
}

void TComponentsRun::RunDateMode() {
  ComPtr<ILayer> prototype = manager_->CreateLayer(Variant(std::string(kRecordSetLayer)));
  set_ = MakeRecordSet(*prototype, true);
  OpenDescriptions();
  const Variant date = context_->Get("$Layer.Дата");
  const Variant restriction = context_->Get("$Layer.Дата.Ограничение");
  // Starts from the result layer's own context, so its other restrictions still apply, and renames
  // the date restriction to the column that is read.
  ComPtr<IVariables> context = ContextOf({{"$System.OverrideLayerDataClass", Variant(-1)},
                                         {"$Layer.UPDATEDATE", date},
                                         {"$Layer.UPDATEDATE.Ограничение", restriction}},
                                        context_.Get());
  // The result layer's own layer reference would restrict the rows to its layer: every layer's
  // rows are read here.
  context->Remove("$Layer.LayerRef");
  context->Remove("$Layer.LayerRef.Ограничение");
  set_->Open(context.Get(), false);
  // A table of its own holds one layer's records without a layer reference, so its deletions are
  // asked for by layer ID; those of the layer-data table are taken for all layers at once.
  const bool layerData = IsTableOfLayerDataClass(set_->GetDescription()->GetTableName());
  if (layerData)
    AddAuditedDeletions(
        {{"$Layer.UPDATEDATE", date}, {"$Layer.UPDATEDATE.Ограничение", restriction}, {"$Layer.Действие", Variant(3)}});
  else
    AddAuditedDeletions({{"$Layer.UPDATEDATE", date},
                         {"$Layer.UPDATEDATE.Ограничение", restriction},
                         {"$Layer.ИДСлоя", Variant(DescriptionIDOfTable())},
                         {"$Layer.Действие", Variant(3)}});

  TStaticSet& rows = Rows();
  if (!rows.IsEmpty()) {
    // A nested run gets the cache of the run that started it, so layers opened for one table are
    // not opened again for the next.
    cache_ = QueryAs<IVariables>(params_.Get_AsItf("КэшСлоев"));
    if (!cache_) cache_ = CoVariables::Create();
    // The join and the walk below both need LayerRef, which these tables don't have, so every row
    // gets the ID of the layer described as using the table. With no such layer the rows can't be
    // assigned and the set is emptied.
    if (!layerData) {
      const int32_t owner = DescriptionIDOfTable();
      if (owner == 0)
        DeleteRowsWhere(rows, "");
      else
        rows.GroupData(nullptr, "LayerRef=" + std::to_string(owner));
    }
    // CopyFieldsTable belongs to the concrete manager class. With another manager an inactive
    // empty set takes its place, so the pointer is valid, every layer counts as a head layer and
    // HeaderOf finds nothing.
    auto* manager = dynamic_cast<TLayersManager*>(manager_.Get());
    fields_ = manager ? manager->CopyFieldsTable() : nullptr;
    if (!fields_) fields_ = std::make_unique<TStaticSet>();

    // Only records of the layers looked at are changes to list.
    rows.GroupData(descriptions_->GetData(), "keys=LayerRef; default=false; insert=false; LayerRef=ID; Changed=1;");
    // The join marked rows of known layers with Changed=1, so this drops all others. It must run
    // before the walk, because owners appended by CountFor have no Changed value and would be
    // deleted as well.
    DeleteRowsWhere(rows, "(Changed is NULL) or (Changed<>1)");

    // The walk reaches the owner rows that counting appends behind it.
    for (int index = 1; index <= rows.RecordCount(); ++index) {
      // The row is chosen by number each time because ProcessRow moves the cursor, and RecordCount
      // is read again on each turn to include appended owners. With details D1 and D2 of a head H
      // not in the set, D1 appends H as row 3, D2 raises its count to 2, and row 3 is then
      // processed as the head. Deleting or sorting rows during the walk would shift the numbers.
      rows.SetRecNo(index);
      ProcessRow();
    }
    // Needs the finished walk, since ProcessRow writes the CaptionID links that it follows.
    if (OptionalBoolParam(params_, "ПроставитьИДЗаголовка", true)) SetComponentIDsAndDates();
    PublishChanges();
  }
  // Nested runs have this parameter set, so they never start further tables themselves and the
  // nesting stops at one level.
  if (params_.Get_AsString("ИмяТаблицы").empty()) RunFurtherTables();
}

void TComponentsRun::RunFurtherTables() {
  TStaticSet& descriptions = *descriptions_->GetData();
  const std::string ownTable = set_->GetDescription()->GetTableName();
  // Serves as a list without duplicates. It is filled completely before the first nested run
  // starts, so those runs can't disturb the pass over the descriptions.
  TStaticSet tables;
  tables.AddField("TableName", FieldType::String, 255);
  tables.Open();
  for (descriptions.First(); !descriptions.Eof(); descriptions.Next()) {
    const std::string table = descriptions.FieldByName("ТаблицаБД").AsString();
    const bool skipped = SameText(table, ownTable) || SameText(table, "CalcData") ||
                         SameText(table, "LayerData_Backup") || SameText(table, "DELRECINDEXES") ||
                         SameText(table, "LayerSysHistory") || table.empty();
    if (skipped || tables.Locate("TableName", Variant(table), {.caseInsensitive = true})) continue;
    tables.Append();
    tables.FieldByName("TableName").SetAsString(table);
    tables.Post();
  }
  // An empty first table leaves no cache, so one is made here; the nested runs then still share a
  // single cache.
  params_.Set_AsItf("КэшСлоев", cache_ ? ComPtr<IUnknown>(cache_) : ComPtr<IUnknown>(CoVariables::Create()));
  for (tables.First(); !tables.Eof(); tables.Next()) {
    const std::string table = tables.FieldByName("TableName").AsString();
    params_.Set_AsString("ИмяТаблицы", table);
    try {
      // The nested run has its own record set, descriptions and shapes; result layer, context,
      // parameters and cache are shared. An exception ends only this table, and the rows it had
      // already written stay.
      TComponentsRun(sender_, result_, params_).Run();
    } catch (const std::exception& e) {
      ShowWarning(sender_ + ": ошибка при открытии дополнительной таблицы " + table + "\r\n" + e.what(), sender_);
    }
  }
  // Removed so that a later call with the same parameters starts with the default table again and
  // not with the last one of this list.
  params_.RemoveValue("ИмяТаблицы");
}

const TLayerShape& TComponentsRun::Shape(int32_t layerID) {
  if (auto known = shapes_.find(layerID); known != shapes_.end()) return known->second;
  TStaticSet& descriptions = *descriptions_->GetData();
  // Fails for a layer left out by type or alias as well as for an unknown one, since the
  // descriptions hold only the layers looked at.
  if (!descriptions.Locate("ID", Variant(layerID)))
    throw EBaseException(sender_, "Не найден слой с ID " + std::to_string(layerID), "Execute");
  TLayerShape shape;
  shape.id = layerID;
  shape.alias = descriptions.FieldByName("АлиасСлоя").AsString();
  if (fields_->Active()) {
    // The first owner link or header-ID field decides how the layer's records reach their head.
    for (fields_->First(); !fields_->Eof(); fields_->Next()) {
      if (IntOr0(fields_->FindField("RecordIndex")) != layerID) continue;
      const int64_t type = IntOr0(fields_->FindField("FieldType"));
      const int64_t aggregation = IntOr0(fields_->FindField("AggregationType"));
      // Accepts any field with aggregation 4, and a field of type 13 also with aggregation 3. So
      // type 13 with 3 or 4 fills ownerField, another type with 4 fills captionField, and type 13
      // with 1 is passed over. Because of the break, only one of the two names is set.
      if (aggregation != 4 && !(type == 13 && aggregation == 3)) continue;
      shape.isCaption = false;
      (type == 13 ? shape.ownerField : shape.captionField) = fields_->FieldByName("FieldName").AsString();
      break;
    }
  }
  return shapes_.emplace(layerID, std::move(shape)).first->second;
}

// The layer is opened without a restriction, and ProcessRow depends on that: it takes a record
// missing here as deleted. A layer put into the cache by a caller must therefore be open on all
// its records too.
ComPtr<ILayer> TComponentsRun::CachedLayer(int32_t layerID, const std::string& alias) {
  if (ComPtr<ILayer> cached = cache_->Get(alias).AsInterface<ILayer>()) return cached;
  ComPtr<ILayer> layer = manager_->CreateLayer(Variant(layerID));
  if (ComPtr<IUnknown> entities = set_->GetEntityManager()) layer->SetEntityManager(entities.Get());
  layer->Open(nullptr, false);
  cache_->Set(alias, Variant(layer));
  return layer;
}

// Handles the current row in one of three ways: it becomes a result row, it counts for its owner
// or header through CountFor, or an exception ends the run. When owner or header can't be found,
// the record is listed as its own component, so the change is not lost.
void TComponentsRun::ProcessRow() {
  const int32_t layerID = static_cast<int32_t>(IntOr0(&Row("LayerRef")));
  const TLayerShape shape = Shape(layerID);
  ComPtr<ILayer> layer = CachedLayer(layerID, shape.alias);
  TStaticSet& data = *layer->GetData();
  const bool hasИД = data.FindField("ИД") != nullptr;

  if (Row("ID").IsNull()) {
    if (Row("ИД").IsNull()) throw EBaseException(sender_, "Запись не имеет ни ID ни ИД", "Execute");
    const Variant value = Row("ИД").Value();
    const std::string where = " в слое " + shape.alias;
    const std::string text = value.AsString();
    // A filter is used here instead of Locate because the number of matches matters: none and
    // several are both errors, and only a single match supplies the ID.
    data.SetFilter(std::string(hasИД ? "ИД=" : "ID=") + std::to_string(value.AsInt64()));
    data.SetFiltered(true);
    const int matches = data.RecordCount();
    // Read while the filter is still on and the match is the current row; clearing the filter may
    // move the cursor.
    const Variant id = matches == 1 ? data.FieldByName("ID").Value() : Variant();
    data.SetFiltered(false);
    data.SetFilter("");
    if (matches == 0) throw EBaseException(sender_, "Не найдена запись с ID/ИД " + text + where, "Execute");
    if (matches > 1)
      throw EBaseException(sender_, "Не удалось однозначно идентифицировать запись с ID/ИД " + text + where, "Execute");
    Rows().Edit();
    SetValue(Row("ID"), id);
    Rows().Post();
  }

  const int64_t id = Row("ID").AsInteger();
  if (!data.Locate("ID", Variant(id))) {
    // Deleted: it counts for its owner or header when the audit kept which one that was.
    Rows().Edit();
    SetValue(Row("Deleted"), Variant(static_cast<int64_t>(1)));
    Rows().Post();
    const bool ownComponent =
        shape.isCaption || Row("CaptionID").IsNull() || (shape.ownerField.empty() && shape.captionField.empty());
    if (ownComponent) return AddComponentRow(shape.alias, Row("NaturalKey").Value());
    const int64_t caption = Row("CaptionID").AsInteger();
    if (!shape.ownerField.empty()) {
      // Only the owner's layer is taken from here. The record itself is gone, so the owner's ID
      // comes from the CaptionID kept by the audit.
      ComPtr<ILayer> owner = layer->GetHandbookForRecord(shape.ownerField, kNoBuffer);
      if (!owner) return AddComponentRow(shape.alias, Row("NaturalKey").Value());
      return CountFor(owner->GetLayerID(), caption);
    }
    if (auto header = HeaderOf(caption, shape.alias)) return CountFor(header->first, header->second);
    // Last attempt for a deleted detail: its header may be in the set although no layer listing
    // this alias holds it. Locate moves the cursor to the header, so the detail is made current
    // again afterwards.
    if (Rows().Locate("ID", Variant(caption))) {
      Rows().Edit();
      SetValue(Row("ChangedDetails"), Variant(static_cast<int64_t>(IntOr0(&Row("ChangedDetails")) + 1)));
      Rows().Post();
      Rows().Locate("ID", Variant(id));
      return;
    }
    return AddComponentRow(shape.alias, Row("NaturalKey").Value());
  }

  Rows().Edit();
  // The key comes from the live record, since a table of its own doesn't deliver this column.
  SetValue(Row("NaturalKey"), data.FieldByName("NaturalKey").Value());
  Rows().Post();
  if (shape.isCaption) return AddComponentRow(shape.alias, data.FieldByName("NaturalKey").Value());
  if (!shape.captionField.empty()) {
    const int64_t caption = IntOr0(data.FindField(shape.captionField));
    if (caption == 0) return AddComponentRow(shape.alias, data.FieldByName("NaturalKey").Value());
    if (auto header = HeaderOf(caption, shape.alias)) {
      const RecBuf current = Rows().CurrentRecord();
      CountFor(header->first, header->second);
      Rows().GotoRecord(current);
      Rows().Edit();
      // Stores the header's ID and not the value of the caption field, which may be an ИД:
      // SetComponentIDsAndDates matches CaptionID against ID.
      SetValue(Row("CaptionID"), Variant(static_cast<int64_t>(header->second)));
      Rows().Post();
      return;
    }
    ShowWarning(sender_ + ": не найдена запись заголовка по ИД " + std::to_string(caption) +
                    " по ссылке из записи ID=" + std::to_string(id) + " из слоя " + shape.alias,
                sender_);
    return AddComponentRow(shape.alias, data.FieldByName("NaturalKey").Value());
  }
  bool found = false;
  ComPtr<ILayer> owner = layer->FindHandbookForRecord(shape.ownerField, kNoBuffer, found);
  // No owner link, no owner layer and an empty owner layer are treated alike: the record stands
  // for itself, and its CaptionID is not written here.
  if (!found || !owner || owner->GetData()->IsEmpty())
    return AddComponentRow(shape.alias, data.FieldByName("NaturalKey").Value());
  const int64_t ownerID = owner->GetData()->FieldByName("ID").AsInteger();
  const RecBuf current = Rows().CurrentRecord();
  CountFor(owner->GetLayerID(), ownerID);
  Rows().GotoRecord(current);
  Rows().Edit();
  SetValue(Row("CaptionID"), Variant(static_cast<int64_t>(ownerID)));
  Rows().Post();
}

// Counts the current row as a changed detail of the owner record `ownerID` of `ownerLayerID`:
// an owner not yet in the set is appended, so the walk climbs on from it later.
void TComponentsRun::CountFor(int32_t ownerLayerID, int64_t ownerID) {
  TStaticSet& rows = Rows();
  const RecBuf current = rows.CurrentRecord();
  // The owner is looked up by ID alone, so record IDs have to be unique across layers.
  if (rows.Locate("ID", Variant(ownerID))) {
    rows.Edit();
    SetValue(Row("ChangedDetails"), Variant(static_cast<int64_t>(IntOr0(&Row("ChangedDetails")) + 1)));
    rows.Post();
  } else {
    // Copied before Append, which makes the new row current and would leave nothing to read. The
    // new owner thus carries the dates and users of the detail that brought it in; Changed is not
    // set, so it counts as unchanged itself.
    const Variant updateDate = Row("UpdateDate").Value(), updater = Row("UpdaterUser").Value();
    const Variant createDate = Row("CreateDate").Value(), creater = Row("CreaterUser").Value();
    rows.Append();
    SetValue(Row("LayerRef"), Variant(ownerLayerID));
    SetValue(Row("ID"), Variant(ownerID));
    SetValue(Row("ChangedDetails"), Variant(static_cast<int64_t>(1)));
    SetValue(Row("UpdateDate"), updateDate);
    SetValue(Row("UpdaterUser"), updater);
    SetValue(Row("CreateDate"), createDate);
    SetValue(Row("CreaterUser"), creater);
    rows.Post();
  }
  // Callers go on writing to the detail row, so the cursor has to return from the owner.
  rows.GotoRecord(current);
}

// The layer that lists `alias` as a detail and holds a record with ИД (or ID) `value`: that
// layer's ID and the record's ID.
std::optional<std::pair<int32_t, int64_t>> TComponentsRun::HeaderOf(int64_t value, const std::string& alias) {
  if (!fields_->Active()) return std::nullopt;
  // Candidates are collected first because Shape, called in the second loop, runs through the same
  // field table and would move the cursor under this pass.
  std::vector<int32_t> candidates;
  for (fields_->First(); !fields_->Eof(); fields_->Next())
    if (IntOr0(fields_->FindField("FieldType")) == 14 && SameText(fields_->FieldByName("ClsName").AsString(), alias))
      candidates.push_back(static_cast<int32_t>(IntOr0(fields_->FindField("RecordIndex"))));
  for (const int32_t layerID : candidates) {
    const TLayerShape& shape = Shape(layerID);
    ComPtr<ILayer> header = CachedLayer(layerID, shape.alias);
    TStaticSet& data = *header->GetData();
    // Looks by ИД where the layer has that field and by ID otherwise. The first candidate layer
    // holding the value wins, in the order of the field table.
    if (data.Locate(data.FindField("ИД") ? "ИД" : "ID", Variant(value)))
      return std::make_pair(layerID, data.FieldByName("ID").AsInteger());
  }
  return std::nullopt;
}

// The result row of the current changed record as its own component.
void TComponentsRun::AddComponentRow(const std::string& alias, const Variant& naturalKey) {
  const Variant id = Row("ID").Value();
  // The ID may already be listed, for instance by an earlier run into the same result layer; that
  // row keeps its key and dates and only its counters change below.
  if (!out_.Locate("ID", id)) {
    const Variant updateDate = Row("UpdateDate").Value();
    out_.Append();
    SetValue(out_.FieldByName("ID"), id);
    out_.FieldByName("СлойКомпонента").SetAsString(alias);
    SetValue(out_.FieldByName("НК"), naturalKey);
    // DateEx needs a real date, so a record without one leaves "Дата" unset.
    if (!updateDate.IsNullOrEmpty()) out_.FieldByName("Дата").SetAsInteger(DateEx(Row("UpdateDate").AsDateTime()));
    SetValue(out_.FieldByName("ДатаВремя"), updateDate);
    for (const char* name : {"UpdateDate", "UpdaterUser", "CreateDate", "CreaterUser"})
      SetValue(out_.FieldByName(name), Row(name).Value());
    SetValue(out_.FieldByName("Удалена"), Row("Deleted").Value());
    out_.FieldByName("Тип").SetAsString("Компонент");
    out_.Post();
    MarkUnmodified();
  }
  out_.Edit();
  out_.FieldByName("СобственныеИзменения").SetAsInteger(IntOr0(&Row("Changed")));
  TField& details = out_.FieldByName("ИзмененияДеталей");
  // Added to the stored count, whereas the own-change mark above is overwritten: with 2 already
  // listed and 3 in the current row the result shows 5.
  details.SetAsInteger(IntOr0(&details) + IntOr0(&Row("ChangedDetails")));
  out_.Post();
  MarkUnmodified();
}

// Every changed record gets the ID of its component head; each component's result row then
// shows the latest change over the head and all its details.
void TComponentsRun::SetComponentIDsAndDates() {
  TStaticSet& rows = Rows();
  // Rows without a CaptionID are heads and start the chain with their own ID as ComponentID.
  rows.SetFilter("CaptionID is NULL");
  rows.SetFiltered(true);
  rows.GroupData(nullptr, "ComponentID=ID");
  rows.SetFiltered(false);
  rows.SetFilter("");

  TStaticSet known;
  known.AssignFields(rows, "ID,ComponentID");
  known.Open();
  const std::string unresolved = "(CaptionID is NOT NULL) AND (ComponentID is NULL)";
  // Each pass hands the ComponentID one level down. With head 10, detail 20 (CaptionID 10) and
  // detail 30 (CaptionID 20), two rows are open: the first pass gives 20 the ID 10, the second
  // gives it to 30, and none is left.
  for (int left = CountRowsWhere(rows, unresolved); left > 0;) {
    known.Clear();
    rows.SetFilter("ComponentID is NOT NULL");
    rows.SetFiltered(true);
    known.GroupData(&rows, "keys=*; default=false; ID=ID; ComponentID=ComponentID;");
    rows.SetFiltered(false);
    rows.SetFilter("");
    rows.GroupData(&known, "keys=CaptionID; default=false; insert=false; CaptionID=ID; ComponentID=ComponentID;");
    const int now = CountRowsWhere(rows, unresolved);
    // Without this exit, rows whose CaptionID points outside the set or round in a circle would
    // keep the loop running forever.
    if (now >= left) break;  // the rest never reach a head
    left = now;
  }
  // insert=false limits this to components already listed. The head takes part in the maximum
  // because its ComponentID is its own ID.
  out_.GroupData(&rows, "keys=ID; default=false; insert=false; $updatestatus=0; ID=ComponentID; "
                        "Дата=max(DateEx(UpdateDate)); ДатаВремя=max(UpdateDate);");
}

void TComponentsRun::PublishChanges() {
  // The context belongs to the result layer, so a nested run finds the set published before it
  // here and merges into it instead of replacing it.
  if (ComPtr<ILayer> all = context_->Get("$Changes_All").AsInterface<ILayer>()) {
    TStaticSet& merged = *all->GetData();
    // Two steps in this order: the first adds records whose ID is not there yet and leaves the
    // others alone, the second inserts nothing and only combines the counters and the deleted
    // mark.
    merged.GroupData(&Rows(), "keys=ID; update=false; ");
    merged.GroupData(&Rows(), "keys=ID; insert=false; default=false; Changed=max(Changed); "
                              "ChangedDetails=sum(ChangedDetails); Deleted=max(Deleted);");
    return;
  }
  // Publishes the run's own set, not a copy, so later merges add rows to this same layer.
  context_->Set("$Changes_All", Variant(set_));
  // The layer is its own automation object here: scripts reach it under either name.
  context_->Set("$Changes_AllDisp", Variant(set_));
}

}  // namespace

// The smart pointer holds the result layer for the whole run, which itself keeps only references.
// The required parameter is checked before the parameters are dereferenced.
void TOpenComponentsChanges::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Слой"});
  ComPtr<ILayer> result = RequiredLayerParam(ClassName(), params);
  TComponentsRun(ClassName(), *result, *params).Run();
}

}  // namespace mv
