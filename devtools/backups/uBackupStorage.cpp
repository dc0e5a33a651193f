/*
 * Lays out the data fields of a layer on the columns of LayerData_Backup, keeps that layout as
 * catalogue rows, and later builds a read-only layer from them. For writing, PrepareBackupLayer
 * looks the layer up in the catalogue and maps columns, draws an ID and saves rows when it finds
 * none. For reading, CreateBackupLayer clones the source's description, puts the catalogued fields
 * into it and points the remaining ones at the backup table. The backup layer ID joins the two
 * sides: it is RecordIndex in the catalogue, LayerRef in the data rows and the ID of the cloned
 * description.
 */
#include "devtools/backups/uBackupStorage.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "devtools/designer/uLayerDataTransfer.h"
#include "devtools/designer/uTableCatalogue.h"
#include "engine/fields/uLayerFieldTypes.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uBelmaroItf.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uVariables.h"
#include "platform/zelmar5/uFieldWriteGuard.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

namespace {

constexpr const char* kSender = "Backups";
constexpr const char* kAppliedTypesLayer = "Платформа.ПрикладныеТипы.ПрикладныеТипы";
constexpr const char* kApplyExtensions = "Платформа.ДескрипторыБлоков.ПрименитьРасширенияКСлою";
constexpr const char* kDescribeCalculationEvent = "ФормированиеОписанияКонвейераДляВычисленияНаСлое";

// Columns a table of its own keeps for the system: taken, and never handed to a data field.
constexpr const char* kReservedColumns[] = {
    "ID", "TaskRef", "LayerVersion", "FacialAccCls", "OwnerUser", "ExecuterUser", "RVersion", "DocStateRef",
    "BudgetRef", "LayerRef", "UpdateRecordIndex", "UpdateGroupIndex", "UpdateStatus", "CreateDate", "UpdateDate",
    "AcceptDate", "RejectDate", "DateOpen", "DateClose", "RejectCause", "LockStatus", "LockInfo", "NaturalKey",
    "CreaterUser", "UpdaterUser", "CRYPTOSTATUS", "SenderID", "SenderRecordID", "SenderID_forCheck"};

bool IsReserved(const std::string& column) {
  return std::any_of(std::begin(kReservedColumns), std::end(kReservedColumns),
                     [&](const char* reserved) { return SameText(reserved, column); });
}

bool HasColumn(const std::vector<TTableColumn>& columns, const std::string& name) {
  return std::any_of(columns.begin(), columns.end(), [&](const TTableColumn& c) { return SameText(c.name, name); });
}

std::string JoinColumns(const std::vector<std::string>& columns) {
  std::string text;
  for (const std::string& column : columns) text += (text.empty() ? "" : ",") + column;
  return text;
}

// A field of the source's description, read once.
struct TSourceField {
  int32_t id = 0;
  std::string name;
  std::string dbName;
  int32_t role = -1;
  int32_t type = 0;
  int32_t size = 0;
  // The ID of another field of the same description, 0 for none. The catalogue keeps that field's
  // name instead, since RestoreCopyFields looks main fields up by name.
  int32_t linkedField = 0;
  int32_t naturalKey = 0;
  int32_t appliedType = 0;  // "FieldTypeRef"
};

// Takes a snapshot because the description has a single cursor, which WriteCatalogue moves with
// Find while it compares fields with one another. The cursor is left at the end.
std::vector<TSourceField> ReadSourceFields(ILayerFieldsDescription& fields) {
  std::vector<TSourceField> result;
  for (fields.First(); !fields.Eof(); fields.Next())
    result.push_back({fields.Get_ID(), fields.Get_FieldName(), fields.Get_DBName(), fields.Get_FieldRole(),
                      fields.Get_FieldType(), fields.Get_FieldSize(), fields.Get_LinkedField(),
                      fields.Get_NaturalKey(), fields.Get_FieldTypeRef()});
  return result;
}

bool IsDataRole(int32_t role) { return role == 0 || role == 1 || role == 2; }

// Fields named by the backup functions themselves; they never travel as data columns.
bool IsBackupOwnField(const std::string& name) {
  for (const char* own : {"ID", "SourceID", "LayerRef", "OwnerUser"})
    if (SameText(own, name)) return true;
  return false;
}

// The catalogue rows of `alias` in copy `copyID` (the catalogue layer restricted by context; the
// rows are checked again here, so a restriction the metadata does not apply changes nothing).
ComPtr<ILayer> OpenCatalogue(ILayersManager& manager, int32_t copyID, const std::string& alias) {
  ComPtr<ILayer> catalogue = manager.CreateLayer(Variant(std::string(kBackupCatalogueLayer)));
  if (!catalogue) throw EBaseException(kSender, std::string("Не найдено описание слоя ") + kBackupCatalogueLayer);
  auto context = MakeCom<TVariables>();
  context->Set("$Layer.DocumentID", Variant(copyID));
  context->Set("$Layer.LayerAlias", Variant(alias));
  context->Set("$Layer.LayerAlias.Ограничение", Variant(std::string("LIKE")));
  catalogue->Open(context.Get(), true);
  return catalogue;
}

bool IsRowOf(TStaticSet& rows, int32_t copyID, const std::string& alias) {
  return rows.FieldByName("DocumentID").AsInteger() == copyID && SameText(rows.FieldByName("LayerAlias").AsString(), alias);
}

// Takes the layer ID and the caption flag from the first matching row, since WriteCatalogue puts
// the same two values into every row of a layer. Without a match it answers false and leaves
// `info` as it was, which PrepareBackupLayer takes to mean that the layer is not in the copy yet.
bool ReadCatalogue(TStaticSet& rows, int32_t copyID, const std::string& alias, TBackupLayerInfo& info) {
  bool found = false;
  for (rows.First(); !rows.Eof(); rows.Next()) {
    if (!IsRowOf(rows, copyID, alias)) continue;
    if (!found) {
      info.backupLayerID = static_cast<int32_t>(rows.FieldByName("RecordIndex").AsInteger());
      info.caption = rows.FieldByName("ЗаголовокВКопии").AsInteger() > 0;
      found = true;
    }
    info.columns.push_back({rows.FieldByName("FieldName").AsString(),
                            static_cast<int32_t>(rows.FieldByName("FieldRole").AsInteger()),
                            static_cast<int32_t>(rows.FieldByName("FieldType").AsInteger()),
                            SplitColumns(rows.FieldByName("DBName").AsString())});
  }
  return found;
}

// The source's data fields on LayerData_Backup: a column the table has and that is free for the
// field stays; any other gets a free column that can hold the field.
std::vector<TBackupColumn> MapColumns(const std::vector<TSourceField>& fields, const std::vector<TTableColumn>& table,
                                      bool sharedSource, const std::string& alias) {
  // The columns the fields have now are claimed before a substitute is sought. Otherwise an early
  // field could be given a column that a later one is to keep: with A needing a substitute and B
  // staying in column X, X is already occupied when A is served.
  std::vector<std::string> occupied;
  for (const TSourceField& field : fields)
    if (IsDataRole(field.role) && !IsBlobStoredColumn(field.dbName))
      for (const std::string& column : SplitColumns(field.dbName)) occupied.push_back(column);
  if (!sharedSource) occupied.insert(occupied.end(), std::begin(kReservedColumns), std::end(kReservedColumns));
  // The columns the copy writes by name are never a field's.
  for (const char* own : {"ID", "SourceID", "LayerRef", "DocumentID", "OwnerUser", "BackupDate"}) occupied.push_back(own);

  std::vector<TBackupColumn> mapped;
  for (const TSourceField& field : fields) {
    if (!IsDataRole(field.role) || IsBlobStoredColumn(field.dbName) || IsBackupOwnField(field.name)) continue;
    TBackupColumn column{field.name, field.role, field.type, {}};
    const std::vector<std::string> sourceColumns = SplitColumns(field.dbName);
    for (const std::string& source : sourceColumns) {
      // A role 1 field stored in TaskRef stays there when the source table is shared, but gets a
      // substitute when the source has a table of its own. A role 0 field keeps TaskRef in both
      // cases, provided the backup table has that column.
      if (HasColumn(table, source) && (field.role == 0 || sharedSource || !IsReserved(source))) {
        column.backupColumns.push_back(source);
        continue;
      }
      TTransferField wanted;
      wanted.name = field.name;
      wanted.role = field.role;
      wanted.type = field.type;
      wanted.size = field.size;
      wanted.dbName = field.dbName;
      const std::string substitute =
          FindSubstituteColumn(table, wanted, occupied, {}, static_cast<int>(sourceColumns.size()));
      if (substitute.empty())
        throw EBaseException(kSender, "Не удалось подобрать замену полям БД " + field.dbName + " для поля " + field.name +
                                          " слоя " + alias);
      column.backupColumns.push_back(substitute);
      // Claimed at once, so that the next column, of this field or another, is not offered the
      // same one.
      occupied.push_back(substitute);
      // A role 0 field that had to move becomes a role 2 field in the copy. WriteCatalogue skips
      // role 0, so without this change nothing would record which column holds the values.
      if (column.role == 0) column.role = 2;
    }
    // A field with an empty DBName has no column to keep and drops out here.
    if (!column.backupColumns.empty()) mapped.push_back(std::move(column));
  }
  return mapped;
}

// A backup layer ID no layer description over LayerData_Backup carries.
int32_t DrawBackupLayerID(IQueryManager& queries) {
  // Repeats until no Layers row over the backup table has the number, because it will serve as the
  // ID of a layer description. If the generator gives 500 and 500 is taken, the next pass tries
  // 501. A rollback does not wind a generator back, so an undone copy leaves a gap in the numbers.
  for (;;) {
    TStaticSet next;
    queries.FetchInto("select Gen_Id(G_LD_BACKUP, 1) Gen from Single", {}, next);
    next.First();
    const auto id = static_cast<int32_t>(next.Fields(0).AsInteger());
    TStaticSet taken;
    queries.FetchInto("select count(*) Taken from Layers where ID = ? and upper(TableName) like 'LAYERDATA_BACKUP'",
                      {Variant(id)}, taken);
    taken.First();
    if (taken.Fields(0).AsInteger() == 0) return id;
  }
}

// A column the set lacks is passed over without an error, so a catalogue with fewer columns than
// the field descriptions can still be filled.
void SetIfPresent(TStaticSet& rows, const char* name, const Variant& value) {
  if (TField* field = rows.FindField(name)) field->SetValue(value);
}

// Every applied type of the metadata: its ID and "АлиасТипа"; none when the metadata has no
// applied-types layer.
std::vector<std::pair<int32_t, std::string>> AppliedTypes(ILayersManager& manager) {
  std::vector<std::pair<int32_t, std::string>> types;
  if (!manager.HasLayer(kAppliedTypesLayer)) return types;
  ComPtr<ILayer> layer = manager.CreateLayerEx(Variant(std::string(kAppliedTypesLayer)), 1);
  layer->Open(nullptr, true);
  TStaticSet& rows = *layer->GetData();
  for (rows.First(); !rows.Eof(); rows.Next())
    types.emplace_back(static_cast<int32_t>(rows.FieldByName("ID").AsInteger()), rows.FieldByName("АлиасТипа").AsString());
  return types;
}

// The "АлиасТипа" of every applied type the fields refer to, by type ID; none are read when no
// field has an applied type.
std::map<int32_t, std::string> AppliedTypeNames(ILayersManager& manager, const std::vector<TSourceField>& fields) {
  std::map<int32_t, std::string> names;
  if (std::none_of(fields.begin(), fields.end(), [](const TSourceField& f) { return f.appliedType != 0; })) return names;
  // The loop keeps the temporary list alive to its end, so the aliases can be moved out of it.
  for (auto& [id, alias] : AppliedTypes(manager)) names[id] = std::move(alias);
  return names;
}

void WriteCatalogue(ILayer& catalogue, ILayerFieldsDescription& fields, const std::vector<TSourceField>& source,
                    const std::string& alias, int32_t copyID, const TBackupLayerInfo& info,
                    const std::map<int32_t, std::string>& appliedTypes) {
  TStaticSet& rows = *catalogue.GetData();
  // Shares its cursor with `fields`: the Find below selects the row that description.Fields(i)
  // then reads.
  TStaticSet& description = fields.Data();
  for (const TBackupColumn& column : info.columns) {
    // A role 0 field that kept its columns needs no catalogue row: CreateBackupLayer gets it from
    // the clone of the source's description, and MapFieldsOntoCopy keeps it as long as the backup
    // table has its columns.
    if (column.role != 1 && column.role != 2) continue;
    const auto field = std::find_if(source.begin(), source.end(),
                                    [&](const TSourceField& f) { return SameText(f.name, column.fieldName); });
    rows.Append();
    // The field's description as it is now, column by column where the catalogue has the column.
    if (fields.Find(column.fieldName))
      for (int i = 0; i < description.FieldCount(); ++i)
        if (const TField& from = description.Fields(i); !SameText(from.FieldName(), "ID"))
          SetIfPresent(rows, from.FieldName().c_str(), from.Value());
    // The values from here on replace what the general copy above has just put into columns of the
    // same name, so this block must stay after it. DBName, for one, held the source's columns and
    // now gets those of LayerData_Backup.
    SetIfPresent(rows, "FieldName", Variant(column.fieldName));
    SetIfPresent(rows, "DBName", Variant(JoinColumns(column.backupColumns)));
    SetIfPresent(rows, "FieldRole", Variant(column.role));
    SetIfPresent(rows, "FieldType", Variant(column.type));
    SetIfPresent(rows, "LayerRef", Variant(catalogue.GetLayerID()));
    SetIfPresent(rows, "LayerAlias", Variant(alias));
    SetIfPresent(rows, "NaturalKeyPos", Variant(field != source.end() ? field->naturalKey : 0));
    // Holds the field's name, while the key number goes into NaturalKeyPos; RestoreCopyFields
    // takes the number back from there.
    SetIfPresent(rows, "NaturalKey", Variant(column.fieldName));
    SetIfPresent(rows, "OWNERUSER", Variant(0));
    SetIfPresent(rows, "RecordIndex", Variant(info.backupLayerID));
    SetIfPresent(rows, "DocumentID", Variant(copyID));
    SetIfPresent(rows, "ЗаголовокВКопии", Variant(info.caption ? 1 : 0));
    // Stored as a name because the description it is looked up in later may have other field IDs.
    // No link, or a link to an ID the source does not list, leaves it empty, and RestoreCopyFields
    // then sets no link.
    std::string mainField;
    if (field != source.end() && field->linkedField != 0)
      for (const TSourceField& other : source)
        if (other.id == field->linkedField) mainField = other.name;
    SetIfPresent(rows, "ГлавноеПолеИмя", Variant(mainField));
    std::string appliedType;
    if (field != source.end())
      if (const auto found = appliedTypes.find(field->appliedType); found != appliedTypes.end()) appliedType = found->second;
    SetIfPresent(rows, "ПрикладнойТипНазвание", Variant(appliedType));
    rows.Post();
  }
  // Saved once, after the last row, so a failure while the rows are being filled leaves the
  // catalogue unsaved.
  catalogue.CommitUpdates(false);
}

constexpr uint8_t kBackupLayerOptions = 97;
constexpr int32_t kIntegerFieldType = 1;
constexpr int32_t kAppliedFieldType = 21;

struct TSystemField {
  int32_t id;
  const char* name;
  const char* label;
  const char* column;
  bool hidden;
};

// The backup layer's own fields: its row's ID, its copy, and the backup layer it belongs to.
constexpr TSystemField kBackupSystemFields[] = {
    {-1, "Backup_RecordID", "ID записи в копии", "ID", false},
    {-2, "Backup_DocumentID", "ИД резервной копии", "DocumentID", false},
    {-3, "LayerRef", "LayerRef", "LayerRef", true},
};

// Answers false for an empty DBName and for a value kept in the blob table as well as for a
// missing column. "A,B" with just A in the table is false too, since a field needs its full set of
// columns.
bool ColumnsExist(const std::vector<TTableColumn>& table, const std::string& dbName) {
  const std::vector<std::string> columns = SplitColumns(dbName);
  return !columns.empty() && !IsBlobStoredColumn(dbName) &&
         std::all_of(columns.begin(), columns.end(), [&](const std::string& c) { return HasColumn(table, c); });
}

// The catalogue rows of the layer in the copy, in a set of their own; false when there are none.
bool CopyFieldRows(TStaticSet& catalogue, int32_t copyID, const std::string& alias, TStaticSet& rows) {
  rows.AssignFields(catalogue);
  rows.Open();
  for (catalogue.First(); !catalogue.Eof(); catalogue.Next()) {
    if (!IsRowOf(catalogue, copyID, alias)) continue;
    rows.Append();
    // Fields are matched by position, which holds because AssignFields gave `rows` the structure
    // of the catalogue.
    for (int i = 0; i < catalogue.FieldCount(); ++i) {
      const TFieldWriteGuard writable(rows.Fields(i));
      rows.Fields(i).SetValue(catalogue.Fields(i).Value());
    }
    rows.Post();
  }
  return !rows.IsEmpty();
}

// The data fields (roles 1 and 2) become the copy's own, as the catalogue keeps them: a copy
// shows the fields it was written with, deleted or changed since or not, their main fields and
// applied types found again by name.
void RestoreCopyFields(ILayersManager& manager, ILayerFieldsDescription& fields, TStaticSet& copyFields,
                       int32_t backupLayerID) {
  // Delete brings the next field under the cursor, so Next is called just for a field that stays;
  // calling it after a deletion would skip one.
  for (fields.First(); !fields.Eof();) {
    if (const int32_t role = fields.Get_FieldRole(); role == 1 || role == 2) fields.Delete();
    else fields.Next();
  }
  // With FieldName as the key, a catalogued field that still stands in the clone with role 0 is
  // updated and not added a second time. NaturalKey is taken from NaturalKeyPos because the
  // catalogue's own NaturalKey holds the field's name.
  fields.Data().GroupData(&copyFields, "keys=FieldName; insert=true; update=true; default=true; NaturalKey=NaturalKeyPos; "
                                       "RecordIndex=" + std::to_string(backupLayerID) + ";");
  // Filled at the first field that names an applied type, so the types are read once at most, and
  // not at all for a copy without such fields.
  std::optional<std::vector<std::pair<int32_t, std::string>>> appliedTypes;
  // Runs after the merge has brought in the copy's fields, because a main field may stand later in
  // the catalogue than the field that refers to it.
  for (copyFields.First(); !copyFields.Eof(); copyFields.Next()) {
    const std::string name = copyFields.FieldByName("FieldName").AsString();
    const std::string mainField = copyFields.FieldByName("ГлавноеПолеИмя").AsString();
    if (!mainField.empty() && fields.Find(mainField)) {
      // Must be read before the next Find, which moves the same cursor on to the dependent field.
      const int32_t mainID = fields.Get_ID();
      if (fields.Find(name)) {
        fields.Edit();
        fields.Set_LinkedField(mainID);
        fields.Post();
      }
    }
    const std::string appliedType = copyFields.FieldByName("ПрикладнойТипНазвание").AsString();
    if (appliedType.empty() || !fields.Find(name)) continue;
    if (!appliedTypes) appliedTypes = AppliedTypes(manager);
    const auto type = std::find_if(appliedTypes->begin(), appliedTypes->end(),
                                   [&](const auto& known) { return SameText(known.second, appliedType); });
    // An applied type the metadata no longer has leaves the field with the type the catalogue kept
    // for it.
    if (type == appliedTypes->end()) continue;
    fields.Edit();
    fields.Set_FieldTypeRef(type->first);
    fields.Set_FieldType(kAppliedFieldType);
    fields.Post();
  }
}

// Points the cloned description's own fields at LayerData_Backup: "ID" shows the source row's
// ID, a field of role 0 whose columns the table lacks is left out, and the backup layer's own
// fields join.
void MapFieldsOntoCopy(ILayerFieldsDescription& fields, const std::vector<TTableColumn>& table) {
  for (fields.First(); !fields.Eof();) {
    const std::string name = fields.Get_FieldName();
    if (SameText(name, "LayerRef")) {
      fields.Delete();  // the backup layer's own "LayerRef" takes its place
      continue;
    }
    // Comes before the role test, so this field is not dropped or left on the table's ID column:
    // in LayerData_Backup that column numbers the copied rows, and the source's ID is in SourceID.
    if (SameText(name, "ID")) {
      fields.Edit();
      fields.Set_FieldRole(2);
      fields.Set_DBName("SourceID");
      fields.Post();
    } else if (fields.Get_FieldRole() == 0 && !ColumnsExist(table, fields.Get_DBName())) {
      fields.Delete();
      continue;
    }
    fields.Next();
  }
  // Added after the loop, which would otherwise delete the new "LayerRef" along with the source's.
  for (const TSystemField& system : kBackupSystemFields) {
    fields.Append();
    fields.Set_ID(system.id);
    fields.Set_FieldName(system.name);
    fields.Set_DisplayLabel(system.label);
    fields.Set_DBName(system.column);
    fields.Set_FieldType(kIntegerFieldType);
    fields.Set_FieldRole(0);
    fields.Set_SaveIntoDB(1);
    fields.SetHidden(system.hidden);
    fields.Post();
  }
}


}  // namespace

// For 5, bits 0 and 2 are set and the text is "Объект, Владелец"; 0 gives an empty text.
std::string DetailKindsText(int32_t kinds) {
  static const char* const kNames[] = {"Объект", "Элемент", "Владелец", "Контекст"};
  std::string text;
  for (int bit = 0; bit < 4; ++bit)
    if (kinds & (1 << bit)) text += (text.empty() ? "" : ", ") + std::string(kNames[bit]);
  return text;
}

std::string BackupLayerAlias(const std::string& sourceAlias, int32_t copyID) {
  return sourceAlias + "[резервная копия " + std::to_string(copyID) + " ]";
}

std::vector<std::string> SplitColumns(const std::string& dbName) {
  std::vector<std::string> columns;
  for (const std::string& part : SplitText(dbName, ',')) {
    std::string column = Trim(part);
    // Quotes are removed because the bare name is what gets compared with the table's columns:
    // "\"A\", B,," yields A and B.
    column.erase(std::remove(column.begin(), column.end(), '"'), column.end());
    if (!column.empty()) columns.push_back(column);
  }
  return columns;
}

// The length test comes first because it permits the read of dbName[4]. BLOB12 qualifies; BLOB and
// BLOBDATA do not and count as ordinary column names.
bool IsBlobStoredColumn(const std::string& dbName) {
  return dbName.size() > 4 && StartsText("BLOB", dbName) && dbName[4] >= '0' && dbName[4] <= '9';
}

void RemoveCalculationHandlers(ILayer& layer) {
  ComPtr<IControllerDelegate> handlers = layer.Get_ConnectionPoints()->FindDelegate(kDescribeCalculationEvent);
  if (!handlers) return;
  for (const DelegateListener& listener : handlers->Listeners()) handlers->RemoveListener(listener.controller.Get());
}

ComPtr<ILayer> CreateBackupLayer(ILayersManager& manager, ILayer& source, int32_t copyID) {
  const std::string alias = source.GetDescription()->Get_Alias();
  ComPtr<ILayer> catalogue = OpenCatalogue(manager, copyID, alias);
  TStaticSet copyFields;
  if (!CopyFieldRows(*catalogue->GetData(), copyID, alias, copyFields)) return {};
  copyFields.First();
  const auto backupLayerID = static_cast<int32_t>(copyFields.FieldByName("RecordIndex").AsInteger());
  const bool caption = copyFields.FieldByName("ЗаголовокВКопии").AsInteger() > 0;
  const auto table = ReadTableColumns(*manager.GetQueryManager(), kBackupTable);
  if (!table) throw EUnknownTableName(std::string("В базе данных нет таблицы ") + kBackupTable);
  // The edits go into a clone, so the source's own description keeps its table, alias and fields.
  ComPtr<ILayerDescription> description = source.GetDescription()->CloneDescription();
  description->First();
  description->Edit();
  description->FieldByName("TableName").SetAsString(kBackupTable);
  description->FieldByName("ReadOnly").SetAsInteger(1);
  description->FieldByName("ID").SetAsInteger(backupLayerID);
  description->FieldByName("Alias").SetAsString(BackupLayerAlias(alias, copyID));
  description->Post();
  // The copy's fields go in first. In the other order RestoreCopyFields would delete the "ID"
  // field, which MapFieldsOntoCopy gives role 2. A role 0 field that was moved also needs its
  // catalogued role and columns before the test for missing columns reaches it.
  RestoreCopyFields(manager, *description->Fields(), copyFields, backupLayerID);
  MapFieldsOntoCopy(*description->Fields(), *table);
  // Fields of an applied type take its base type, as the manager's own descriptions do.
  manager.ApplyAppliedTypes(*description, "-1");

  ComPtr<ILayer> layer = manager.CreateLayerByDescription(description.Get());
  if (!layer) throw EBaseException(kSender, "Не удалось создать резервный слой " + BackupLayerAlias(alias, copyID));
  layer->SetLayerOptions(kBackupLayerOptions);
  RemoveCalculationHandlers(*layer);
  layer->GetContextParams()->Set("Backup_IsCaption", Variant(caption));
  return layer;
}

// A controller that does not offer IRefreshable is passed over without an error.
void RefreshSystemDataExtensions() {
  if (ComPtr<IRefreshable> extensions = QueryAs<IRefreshable>(CreateController(kApplyExtensions))) extensions->Refresh();
}

void ApplySystemDataExtensions(ILayer& layer, bool markChanges) {
  auto params = MakeCom<TParamValues>();
  params->Set_AsItf("Слой", ComPtr<IUnknown>(&layer));
  if (markChanges) params->Set_AsBoolean("ОтметитьИзменения", true);
  CreateController(kApplyExtensions)->Execute(params.Get());
}

bool PrepareBackupLayer(ILayersManager& manager, ILayer& source, int32_t copyID, bool existingOnly, bool caption,
                        TBackupLayerInfo& info) {
  ComPtr<ILayerDescription> description = source.GetDescription();
  const std::string alias = description->Get_Alias();
  ComPtr<ILayer> catalogue = OpenCatalogue(manager, copyID, alias);
  // ReadCatalogue appends its columns, so what the caller's `info` held before has to go first.
  info = {};
  // A layer already in the copy keeps the layout it was first written with, even if its fields
  // have changed since, so that rows added now match the rows stored earlier.
  if (ReadCatalogue(*catalogue->GetData(), copyID, alias, info)) return true;
  if (existingOnly) return false;

  ComPtr<IQueryManager> queries = manager.GetQueryManager();
  const auto table = ReadTableColumns(*queries, kBackupTable);
  if (!table) throw EUnknownTableName(std::string("В базе данных нет таблицы ") + kBackupTable);
  ComPtr<ILayerFieldsDescription> fields = description->Fields();
  const std::vector<TSourceField> sourceFields = ReadSourceFields(*fields);
  info.caption = caption;
  info.columns = MapColumns(sourceFields, *table, IsTableOfLayerDataClass(description->GetTableName()), alias);
  // Drawn after the mapping, so a layer whose fields find no columns raises before a number is
  // used up.
  info.backupLayerID = DrawBackupLayerID(*queries);
  WriteCatalogue(*catalogue, *fields, sourceFields, alias, copyID, info, AppliedTypeNames(manager, sourceFields));
  return true;
}

}  // namespace mv
