/*
 * Holds the description of one metadata layer, or of all layers when opened with -1: a row set of
 * layers, a companion fields description, and control rules fetched when first asked for. Open
 * fills it from the database, the template constructor cuts one layer out of a full set, and
 * CloneDescription and Pump copy from another description. The getters read the current layer row,
 * while the field lists and the natural key are put together from the field rows. AddSystemFields
 * and AddLevelFields extend those field rows with fixed columns and with calculated fields derived
 * from masks.
 */
#include "engine/manager/uLayerDescription.h"

#include <algorithm>
#include <atomic>
#include <charconv>

#include "engine/fields/uCommonUtils.h"
#include "engine/fields/uLayerFieldTypes.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uProperties.h"
#include "platform/belmaro/uText.h"

namespace mv {

namespace {

// The same names appear in DefineLayerColumns and in InitFields; a column added here has to be
// added there too before a getter can read it.
constexpr const char* kLayerColumns =
    "ID,Name,LayerType,TableName,ReadOnly,UseVersions,MacrosName,FacialAccCls,Alias,Version,IsMultiBudget";

// The static sits inside the function so that it is constructed at the first call, whatever order
// the program's files are initialised in.
ComPtr<IMetadataCache>& CurrentMetadataCache() {
  static ComPtr<IMetadataCache> cache;
  return cache;
}

void DefineLayerColumns(TStaticSet& set) {
  set.AddField("ID", FieldType::Integer);
  set.AddField("Name", FieldType::String, 255);
  set.AddField("LayerType", FieldType::Integer);
  set.AddField("TableName", FieldType::String, 255);
  set.AddField("ReadOnly", FieldType::Integer);
  set.AddField("UseVersions", FieldType::Integer);
  set.AddField("MacrosName", FieldType::String, 255);
  set.AddField("FacialAccCls", FieldType::Integer);
  set.AddField("Alias", FieldType::String, 255);
  set.AddField("Version", FieldType::String, 255);
  set.AddField("IsMultiBudget", FieldType::Integer);
}

// Replaces the rows and the columns of `target` by those of `source`.
void CopyDataSet(TStaticSet& target, TStaticSet& source) {
  // The set is closed before its columns are replaced. The statement and the index order are
  // cleared as well, since both belong to the old columns; the new rows come from the pump and
  // count as unmodified, not as edits to save.
  target.Close();
  target.SetSQL("");
  target.SetIndexFieldNames("");
  target.ClearFields();
  target.AssignFields(source);
  target.Open();
  target.PumpData(source, UpdateStatus::Unmodified);
  target.First();
}

// Either branch of the conditional yields the same string, so the name is always appended to it
// and the comma goes in first only when something is there already: "A" and "B" give "A,B".
std::string JoinNames(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& name : names) (out.empty() ? out : out += ",") += name;
  return out;
}

// One fixed column of layer tables as the descriptions add it.
struct SystemField {
  // Tells which tables get the column: every table, data or calculation tables, data tables alone,
  // or data tables and layers marked multi-budget.
  enum When { Always, DataOrCalc, DataOnly, DataOrMultiBudget };
  const char* name;
  int32_t type;
  int32_t role;           // the role in a data table
  int32_t otherRole;      // the role in any other table
  int32_t save;
  When when;
};

// Missing columns are appended in this order. The two roles differ for LayerRef and NaturalKey
// only: 0 in a data table, -1 in any other.
constexpr SystemField kSystemFields[] = {
    {"ID", 1, 0, 0, 1, SystemField::Always},
    {"TaskRef", 1, 0, 0, 1, SystemField::DataOrCalc},
    {"LayerVersion", 1, 0, 0, 1, SystemField::DataOrCalc},
    {"FacialAccCls", 6, 0, 0, 1, SystemField::DataOrCalc},
    {"OwnerUser", 1, 0, 0, 1, SystemField::DataOrCalc},
    {"ExecuterUser", 1, 0, 0, 1, SystemField::DataOrCalc},
    {"RVersion", 1, 0, 0, 1, SystemField::DataOrCalc},
    {"DocStateRef", 1, 0, 0, 1, SystemField::DataOrCalc},
    {"ControlResult", 1, -1, -1, 1, SystemField::Always},
    {"ControlMessage", 3, -1, -1, 1, SystemField::Always},
    {"UpdateStatus", 1, 0, 0, 1, SystemField::DataOrCalc},
    {"UpdateGroupIndex", 1, 0, 0, 1, SystemField::DataOrCalc},
    {"Author", 3, -1, -1, 1, SystemField::DataOnly},
    {"CreateDate", 11, 0, 0, 0, SystemField::DataOnly},
    {"UpdateDate", 11, 0, 0, 0, SystemField::DataOnly},
    {"CreaterUser", 3, 0, 0, 0, SystemField::DataOnly},
    {"UpdaterUser", 3, 0, 0, 0, SystemField::DataOnly},
    {"CRYPTOSTATUS", 1, 0, 0, 1, SystemField::DataOnly},
    {"SenderID", 1, 0, 0, 1, SystemField::DataOnly},
    {"SenderRecordID", 1, 0, 0, 1, SystemField::DataOnly},
    {"SenderID_forCheck", 1, 0, 0, 1, SystemField::DataOnly},
    {"LayerRef", 1, 0, -1, 1, SystemField::Always},
    {"AcceptDate", 5, 0, 0, 1, SystemField::DataOrCalc},
    {"RejectDate", 5, 0, 0, 1, SystemField::DataOrCalc},
    {"DateOpen", 5, 0, 0, 1, SystemField::DataOrCalc},
    {"DateClose", 5, 0, 0, 1, SystemField::DataOrCalc},
    {"RejectCause", 3, 0, 0, 1, SystemField::DataOnly},
    {"LockStatus", 1, 0, 0, 1, SystemField::DataOnly},
    {"LockInfo", 3, 0, 0, 1, SystemField::DataOnly},
    {"NaturalKey", 3, 0, -1, 1, SystemField::Always},
    {"AttachedFiles", 1, -1, -1, 0, SystemField::Always},
    {"BudgetRef", 1, 0, 0, 1, SystemField::DataOrMultiBudget},
};

constexpr const char* kFacialAccMask = "999.99.999.9";

// A field row of the fields description read through its columns, without moving its cursor.
struct FieldRow {
  RecBuf record;
  std::string name;
  int32_t id, type, role, naturalKey, linkedField, aggregationType, position;
};

// Takes a snapshot of all visible field rows, so callers can sort and filter it freely. A column
// the set lacks reads as 0 or as empty text. Every call walks the whole set again.
std::vector<FieldRow> ReadFieldRows(TLayerFieldsDescription& fields) {
  const auto& c = fields.Cols();
  auto integer = [](TField* column, RecBuf record) {
    return column ? static_cast<int32_t>(column->Sector().AsInteger(record)) : 0;
  };
  std::vector<FieldRow> rows;
  for (RecBuf record : fields.Data().VisibleRecords()) {
    rows.push_back({record, c.fieldName ? c.fieldName->Sector().AsString(record) : std::string(), integer(c.id, record),
                    integer(c.fieldType, record), integer(c.fieldRole, record), integer(c.naturalKey, record),
                    c.linkedField && !c.linkedField->Sector().IsNull(record) ? integer(c.linkedField, record) : 0,
                    integer(c.aggregationType, record), integer(c.fieldPosition, record)});
  }
  return rows;
}

}  // namespace

void SetCurrentMetadataCache(ComPtr<IMetadataCache> cache) { CurrentMetadataCache() = std::move(cache); }

// With both a metadata cache and a database at hand the column list passes through the cache's
// filter first; otherwise the full list is selected. The single-layer form expects the parameter
// pID to be set before opening.
void SetLayersListSQL(TStaticSet& data, bool all, IQueryManager* database) {
  std::string columns = kLayerColumns;
  if (const ComPtr<IMetadataCache> cache = GetCurrentMetadataCache(); cache && database)
    columns = cache->FilterFieldList("Layers", columns, database);
  data.SetSQL(all ? "[PumpData] {select " + columns + " from Layers}"
                  : "[PumpData] {select " + columns + " from Layers where ID in (@pID)}");
}
ComPtr<IMetadataCache> GetCurrentMetadataCache() { return CurrentMetadataCache(); }

// Only an empty value and exactly "0" mean off; any other text, "false" included, switches it on.
bool IsMultiBudgetEnabled() {
  const std::string value = SystemProperties().Get("Платформа.ВключитьМногобюджетность");
  return !value.empty() && value != "0";
}

namespace {
// Shared by all callers in the process and atomic, so two threads cannot draw the same number.
std::atomic<int32_t> temporaryID{-10000};
}  // namespace

// fetch_sub returns the value before the subtraction, hence the extra -1: the first call turns
// -10000 into -10001 and returns -10001, the next returns -10002.
int32_t NextTemporaryID() { return temporaryID.fetch_sub(1) - 1; }

// =============================================================================================
// TLayerControlDescription

TLayerControlDescription::TLayerControlDescription() : ComImplements(false) {
  Data().AddField("ControlRef", FieldType::Integer);
}

void TLayerControlDescription::Set_ControlRef(int32_t value) { Data().FieldByName("ControlRef").SetAsInteger(value); }
int32_t TLayerControlDescription::Get_ControlRef() { return IntOf(Data().FindField("ControlRef")); }

// A statement set beforehand is kept. Such a statement should use the parameter name pLayerID,
// because that is the one Open fills.
void TLayerControlDescription::PrepareSQL() {
  if (!Trim(Data().SQL()).empty()) return;
  Data().SetSQL("[PumpData] {select ControlRef from LayerNeedControl where LayerRef in (@pLayerID) and (TaskRef is null)}");
}

// Needs a query manager on the data set. The parameter is set before Reopen, so calling again with
// another layer replaces the rules read earlier.
void TLayerControlDescription::Open(int32_t layerId) {
  if (!Data().QueryManager())
    throw EBaseException(ClassName(), "TLayerControlDescription.Open: объект не соединенен с базой данных", "Open");
  PrepareSQL();
  Data().SetParam("pLayerID", std::to_string(layerId));
  Data().Reopen();
  Data().First();
}

// =============================================================================================
// TLayerDescription

TLayerDescription::TLayerDescription(bool readOnlyFields)
    : ComImplements(false), fields_(MakeCom<TLayerFieldsDescription>(readOnlyFields)) {
  DefineLayerColumns(Data());
}

// Copies the row of one layer, and its fields, out of a template that holds many. SetScope filters
// by the template's index order, so the template has to be indexed by "ID", as Open(-1) leaves it.
TLayerDescription::TLayerDescription(ILayerDescription* templateDescription, int32_t layerId) : ComImplements(false) {
  TStaticSet& source = templateDescription->Data();
  Data().AssignFields(source);
  Data().Open();
  {
    // The block limits the guard's life: the template is shared, and its range is put back before
    // anything else reads it.
    TRangeGuard range(source);
    source.SetScope({Variant(layerId)});
    Data().PumpData(source, UpdateStatus::Unmodified);
  }
  Data().First();
  fields_ = MakeCom<TLayerFieldsDescription>(templateDescription->Fields().Get(), layerId);
}

TLayerDescription::~TLayerDescription() {
  if (fields_) fields_->ReleaseFieldDescriptions();
}

void TLayerDescription::InitFields() {
  TStaticSet& d = Data();
  // The pointers are matched to the members of Columns by position. They are all of one type, so a
  // swapped pair would still compile and the getters would read the wrong columns.
  cols_ = Columns{d.FindField("ID"),          d.FindField("Name"),       d.FindField("LayerType"),
                  d.FindField("TableName"),   d.FindField("ReadOnly"),   d.FindField("UseVersions"),
                  d.FindField("MacrosName"),  d.FindField("FacialAccCls"), d.FindField("Alias"),
                  d.FindField("Version"),     d.FindField("IsMultiBudget")};
  TGroupDataSet::InitFields();
}

// The getters go through here rather than to cols_, because the pointers are there only after
// InitFields has run.
const TLayerDescription::Columns& TLayerDescription::Cols() {
  EnsureInitialized();
  return cols_;
}

int32_t TLayerDescription::Get_ID() { return IntOf(Cols().id); }
std::string TLayerDescription::Get_Name() { return TextOf(Cols().name); }
int32_t TLayerDescription::Get_LayerType() { return IntOf(Cols().layerType); }
int32_t TLayerDescription::Get_ReadOnly() { return IntOf(Cols().readOnly); }
int32_t TLayerDescription::Get_UseVersions() { return IntOf(Cols().useVersions); }
std::string TLayerDescription::Get_MacrosName() { return TextOf(Cols().macrosName); }
int32_t TLayerDescription::Get_FacialAccCls() { return IntOf(Cols().facialAccCls); }
std::string TLayerDescription::Get_Alias() { return TextOf(Cols().alias); }

// Strips the database prefix first and the data layer number second: "Base.12@Rows" becomes
// "12@Rows" and then "Rows". A plain name comes back unchanged.
std::string TLayerDescription::GetTableName() {
  std::string table = TextOf(Cols().tableName);
  if (const size_t point = table.find('.'); point != std::string::npos) table.erase(0, point + 1);
  if (const size_t at = table.find('@'); at != std::string::npos) table.erase(0, at + 1);
  return table;
}

std::string TLayerDescription::GetDatabaseName() {
  const std::string table = TextOf(Cols().tableName);
  const size_t point = table.find('.');
  return point == std::string::npos ? std::string() : table.substr(0, point);
}

// The stored table name may carry the number of another layer whose data this one uses. In
// "Base.12@Rows" the point is at 4 and the "@" at 7, so the text from 5 up to 7 gives 12. Without
// "@" the layer's own ID is the answer.
int32_t TLayerDescription::GetDataLayerID() {
  const std::string table = TextOf(Cols().tableName);
  const size_t at = table.find('@');
  if (at == std::string::npos) return Get_ID();
  const size_t point = table.find('.');
  // A point counts as the database separator only when it stands before the "@"; otherwise the
  // number starts at the beginning of the name.
  const size_t start = point != std::string::npos && point < at ? point + 1 : 0;
  const std::string text = Trim(table.substr(start, at - start));
  int32_t id = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
  // The whole trimmed text has to be a number: empty text, "12a" and a value beyond 32 bits all
  // raise instead of yielding a partial number.
  if (text.empty() || error != std::errc() || end != text.data() + text.size())
    throw EBaseException(ClassName(),
                         "TLayerDescription.GetDataLayerID: неверный идентификатор слоя данных в имени таблицы " + table,
                         "GetDataLayerID");
  return id;
}

bool TLayerDescription::IsGeneralized() { return SameText(TextOf(Cols().version), "Generalized"); }

// A missing column and a null value both count as no. The column can be missing because the
// metadata cache may filter the selected list.
bool TLayerDescription::IsMultiBudget() {
  const TField* column = Cols().isMultiBudget;
  return column && !column->IsNull() && column->AsInteger() != 0;
}

// A name starting with "A_" counts as a data table too when the rest of it, after those two
// characters, is one.
bool TLayerDescription::IsDataTable() {
  const std::string table = GetTableName();
  if (IsTableOfLayerDataClass(table)) return true;
  return StartsText("A_", table) && IsTableOfLayerDataClass(table.substr(2));
}

bool TLayerDescription::IsCalcTable() { return SameText(GetTableName(), "CalcData"); }

std::string TLayerDescription::GetBlobText() { return fields_->BlobTextOf(Get_ID()); }

// Reads the rules once and keeps them; later calls return the same object, so changes made to it
// are seen by every holder.
ComPtr<ILayerControlDescription> TLayerDescription::GetControlDescription() {
  if (control_) return control_;
  control_ = MakeCom<TLayerControlDescription>();
  // Rules are read from the database this description is read from; a description built in
  // memory has none.
  if (ComPtr<IQueryManager> manager = Data().QueryManager()) {
    // The connection is lent for the read only and taken back on both paths.
    control_->Data().SetQueryManager(manager);
    try {
      control_->Open(Get_ID());
    } catch (...) {
      control_->Data().SetQueryManager(nullptr);
      // Forgetting the half-made object lets the next call try again; otherwise it would return an
      // unopened rule set as if it were read.
      control_ = nullptr;
      throw;
    }
    control_->Data().SetQueryManager(nullptr);
  } else {
    control_->Data().Open();
  }
  return control_;
}

// --- Field lists -----------------------------------------------------------------------------

std::string TLayerDescription::GetKeyFieldList() {
  // Key fields come in reading order, then the version column for a versioned layer, then
  // LayerRef, so the list is never empty. Keys A and B in a versioned layer give
  // "A,B,LayerVersion,LayerRef".
  std::vector<std::string> names;
  for (const FieldRow& row : ReadFieldRows(*fields_))
    if (row.role == FieldRole::Key) names.push_back(row.name);
  if (Get_UseVersions() != 0) names.push_back("LayerVersion");
  names.push_back("LayerRef");
  return JoinNames(names);
}

std::string TLayerDescription::GetDataFieldList() {
  // Takes every field whose role lies between Key and Data inclusive, so it depends on the numeric
  // order of the role constants. Unlike the key list, it adds BudgetRef by the system-wide switch,
  // not by this layer's own multi-budget mark.
  std::string list;
  for (const FieldRow& row : ReadFieldRows(*fields_))
    if (row.role >= FieldRole::Key && row.role <= FieldRole::Data) list += row.name + ",";
  if (Get_UseVersions() != 0) list += "LayerVersion,";
  list += "LayerRef";
  if (IsMultiBudgetEnabled()) list += ",BudgetRef";
  return list;
}

std::string TLayerDescription::GetGroupMapping(bool withAggregates) {
  // Key and data fields map to themselves. Value and calculated fields do so too, unless
  // aggregates are wanted: a field Total with the function SUM then gives "Total=SUM(Total);".
  // Fields of other roles are left out.
  std::string mapping;
  const TField* aggregate = fields_->Cols().aggregateFunc;
  for (const FieldRow& row : ReadFieldRows(*fields_)) {
    if (row.role == FieldRole::Key || row.role == FieldRole::Data) {
      mapping += row.name + "=" + row.name + ";";
    } else if (row.role == FieldRole::Value || row.role == FieldRole::CalculatedValue) {
      const std::string function = aggregate ? aggregate->Sector().AsString(row.record) : std::string();
      mapping += withAggregates ? row.name + "=" + function + "(" + row.name + ");" : row.name + "=" + row.name + ";";
    }
  }
  if (Get_UseVersions() != 0) mapping += "LayerVersion=LayerVersion;";
  mapping += "LayerRef=LayerRef;";
  return mapping;
}

// --- Natural key -------------------------------------------------------------------------------

void TLayerDescription::AddLinkedStoreNames(int32_t id, int32_t maxRole, std::string& store) {
  // Appends the fields linked to the field `id`, in reading order, leaving out those whose role is
  // above maxRole.
  for (const FieldRow& linked : ReadFieldRows(*fields_))
    if (linked.linkedField == id && linked.role <= maxRole) store += (store.empty() ? "" : ",") + linked.name;
}

void TLayerDescription::CollectNaturalKey(NaturalKeyLists& lists) {
  // Collects the fields with a positive key number, ordered by that number, and appends to the
  // lists without clearing them: the extended list relies on this to put its own fields first.
  // Fields B=2, A=1 and C=2, read in that order, come out as A, B, C.
  std::vector<FieldRow> keyFields;
  for (const FieldRow& row : ReadFieldRows(*fields_)) {
    if (row.naturalKey <= 0) continue;
    // Before the first collected field with a greater number: equal numbers keep reading order.
    auto at = std::find_if(keyFields.begin(), keyFields.end(),
                           [&](const FieldRow& other) { return other.naturalKey > row.naturalKey; });
    keyFields.insert(at, row);
  }
  auto append = [](std::string& list, const std::string& item) { (list.empty() ? list : list += ",") += item; };
  for (const FieldRow& field : keyFields) {
    append(lists.fields, field.name);
    // A field of type 13 enters the key under its own name, with "*" before it in the marker list,
    // but the store list gets the fields linked to it instead. Any other field is stored itself,
    // provided its role is not above Value.
    if (field.type == 13) {
      append(lists.markers, "*" + field.name);
      AddLinkedStoreNames(field.id, FieldRole::Value, lists.store);
    } else {
      append(lists.markers, field.name);
      if (field.role <= FieldRole::Value) append(lists.store, field.name);
    }
  }
}

void TLayerDescription::ComputeNaturalKey() {
  // State 0 means not computed, 1 computed with no key fields, 2 a key is defined. Keeping 1 apart
  // from 0 spares a layer without a key the walk over its fields at each question.
  if (naturalKeyState_ != 0) return;
  naturalKey_ = {};
  CollectNaturalKey(naturalKey_);
  naturalKeyState_ = naturalKey_.fields.empty() ? 1 : 2;
}

bool TLayerDescription::IsDefineNaturalKey() {
  ComputeNaturalKey();
  return naturalKeyState_ == 2;
}

std::string TLayerDescription::GetNaturalKeyList(bool withMarkers) {
  ComputeNaturalKey();
  return withMarkers ? naturalKey_.markers : naturalKey_.fields;
}

std::string TLayerDescription::GetNaturalKeyStoreList() {
  ComputeNaturalKey();
  return naturalKey_.store;
}

std::string TLayerDescription::GetExtendedNaturalKeyStoreList() {
  // An empty member means not built yet, so a result that came out empty is kept as "-" and turned
  // back into empty text on return.
  if (extendedStoreList_.empty()) {
    std::vector<FieldRow> rows = ReadFieldRows(*fields_);
    // The stable sort puts fields in position order and keeps reading order among equal positions.
    // It governs the two loops below; the natural key appended last is ordered by key number.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const FieldRow& a, const FieldRow& b) { return a.position < b.position; });
    NaturalKeyLists lists;
    auto append = [](std::string& list, const std::string& item) { (list.empty() ? list : list += ",") += item; };
    // Three groups follow one another in the store list: fields linked to type 13 fields of
    // aggregation type 3, then fields of aggregation type 4 with a role below CalculatedValue,
    // then the natural key.
    for (const FieldRow& row : rows) {
      if (row.type != 13 || row.aggregationType != 3) continue;
      append(lists.fields, row.name);
      append(lists.markers, "*" + row.name);
      AddLinkedStoreNames(row.id, FieldRole::Value, lists.store);
    }
    for (const FieldRow& row : rows) {
      if (row.aggregationType != 4) continue;
      append(lists.fields, row.name);
      append(lists.markers, row.name);
      if (row.role < FieldRole::CalculatedValue) append(lists.store, row.name);
    }
    CollectNaturalKey(lists);
    extendedStoreList_ = lists.store.empty() ? "-" : lists.store;
  }
  return extendedStoreList_ == "-" ? std::string() : extendedStoreList_;
}

void TLayerDescription::ResetNaturalKey() { naturalKeyState_ = 0; }

// --- System and level fields -------------------------------------------------------------------

void TLayerDescription::AddSystemFields() {
  // The kind of table decides which fixed columns are added. A layer that is neither data nor
  // calculation nor multi-budget gets the six rows marked Always, from ID to AttachedFiles.
  const bool data = IsDataTable();
  const bool calc = IsCalcTable();
  const bool multiBudget = IsMultiBudget();
  for (const SystemField& field : kSystemFields) {
    const bool wanted = field.when == SystemField::Always || (field.when == SystemField::DataOrCalc && (data || calc)) ||
                        (field.when == SystemField::DataOnly && data) ||
                        (field.when == SystemField::DataOrMultiBudget && (data || multiBudget));
    // A field already described under the same name stays as it is, with its own type and role,
    // and a second run adds no duplicates.
    if (!wanted || fields_->Find(field.name)) continue;
    fields_->Append();
    fields_->Set_FieldName(field.name);
    fields_->Set_DBName(field.name);
    fields_->Set_FieldType(field.type);
    fields_->Set_FieldRole(data ? field.role : field.otherRole);
    // Compared as string_view because the name is a plain char pointer, and == on two of those
    // would compare addresses.
    if (std::string_view(field.name) == "FacialAccCls") fields_->Set_Mask(kFacialAccMask);
    fields_->SetHidden(true);
    fields_->Set_SaveIntoDB(field.save);
    fields_->Post();
  }
}

void TLayerDescription::AddLevelFields() {
  // Adds calculated fields for the higher levels of a masked code, one per point in the mask. The
  // rows are built in a separate set and pumped over at the end, so the fields set does not change
  // while its record buffers are still being read.
  TStaticSet& fieldsData = fields_->Data();
  TStaticSet work;
  work.AssignFields(fieldsData);
  work.Open();
  const auto& c = fields_->Cols();
  if (!c.mask || !c.fieldName || !c.fieldType) return;
  struct Level {
    RecBuf source;
    int level;
  };
  std::vector<Level> levels;
  for (RecBuf record : fieldsData.VisibleRecords()) {
    const int64_t type = c.fieldType->Sector().AsInteger(record);
    if (type != 6 && type != 3 && type != 1) continue;
    const std::string mask = c.mask->Sector().AsString(record);
    const int points = static_cast<int>(std::count(mask.begin(), mask.end(), '.'));
    for (int level = 1; level <= points && level <= 99; ++level) levels.push_back({record, level});
  }
  // Levels first, then fields: the order in which rows are added level by level.
  std::stable_sort(levels.begin(), levels.end(), [](const Level& a, const Level& b) { return a.level < b.level; });
  auto* generator = dynamic_cast<TGenStaticSet*>(&fieldsData);
  for (const Level& item : levels) {
    const std::string source = c.fieldName->Sector().AsString(item.source);
    const std::string mask = c.mask->Sector().AsString(item.source);
    const int64_t type = c.fieldType->Sector().AsInteger(item.source);
    // The digits after the level-th point, as zeros: the divisor of the level's code.
    size_t at = 0;
    for (int n = 0; n < item.level; ++n) at = mask.find('.', at) + 1;
    std::string zeros;
    for (char ch : mask.substr(at))
      if (ch != '.') zeros += ch == '9' ? '0' : ch;
    char suffix[8];
    std::snprintf(suffix, sizeof suffix, "%.2d", item.level);
    // For a numeric field the formula clears the lower digits by integer division and
    // multiplication. With six zeros the code 123456789 div 1000000 is 123, and times 1000000 it
    // is 123000000. A string field gets the number of zeros and the zeros themselves as text.
    const std::string formula =
        IsStringFieldType(static_cast<int32_t>(type))
            ? "\"" + source + " div " + std::to_string(CharacterCount(zeros)) + " + '" + zeros + "'\""
            : "\"" + source + " div 1" + zeros + " * 1" + zeros + "\"";
    work.Append();
    // The level row starts as a full copy of its source, column by column; the index works for
    // both sets because `work` took its columns from the fields set. The lines below then replace
    // what must not be inherited, such as the handler and the links.
    for (int i = 0; i < work.FieldCount(); ++i)
      work.Fields(i).SetValue(fieldsData.Fields(i).Sector().AsVariant(item.source));
    // A level field is a row of its own: it gets an identifier of its own.
    work.FieldByName("ID").SetAsInteger(generator ? generator->NextTemporaryID() : 0);
    work.FieldByName("FieldName").SetAsString(source + ".Уровень" + suffix);
    work.FieldByName("Formula1").SetAsString(formula);
    work.FieldByName("Formula2").Clear();
    work.FieldByName("HandlerName").Clear();
    work.FieldByName("LinkedName").Clear();
    work.FieldByName("LinkedField").Clear();
    work.FieldByName("Hidden").SetAsInteger(1);
    work.FieldByName("FieldRole").SetAsInteger(FieldRole::CalculatedValue);
    work.Post();
  }
  // Pumped as inserted, not as unmodified, because these rows have no counterpart in the source
  // the fields were read from.
  fieldsData.PumpData(work, UpdateStatus::Inserted);
}

// --- Reading, copying ---------------------------------------------------------------------------

void TLayerDescription::Open(int32_t layerId) {
  TStaticSet& data = Data();
  const ComPtr<IQueryManager> manager = data.QueryManager();
  if (!manager) throw EBaseException(ClassName(), "TLayerDescription.Open: объект не соединен с базой данных", "Open");
  // The statement is chosen only while the text is empty, so one set earlier, by a caller or by a
  // previous Open, stays in force whatever layerId is passed now.
  if (Trim(data.SQL()).empty()) SetLayersListSQL(data, layerId == -1, manager.Get());
  data.SetParam("pID", std::to_string(layerId));
  // The key belongs to the rows about to be replaced, so it is dropped before they are read.
  naturalKeyState_ = 0;
  naturalKey_ = {};
  data.Close();
  data.SetIndexFieldNames("");
  data.Open();
  TStaticSet& fieldsData = fields_->Data();
  // The fields' data set borrows the connection for the read and gives it up on success and on
  // failure alike; after success the fields description itself keeps the manager.
  fieldsData.SetQueryManager(manager);
  try {
    fields_->Open(layerId);
  } catch (...) {
    fieldsData.SetQueryManager(nullptr);
    throw;
  }
  fields_->SetQueryManager(manager);
  fieldsData.SetQueryManager(nullptr);
  // The full set is indexed by "ID" so that the template constructor can narrow it to one layer.
  if (layerId == -1) data.SetIndexFieldNames("ID");
  data.First();
}

ComPtr<IObject> TLayerDescription::Clone() { return CloneDescription(); }

// Builds neither the standard columns nor an empty fields description: both come from `source`.
TLayerDescription::TLayerDescription(TLayerDescription* source) : ComImplements(false) {
  // The connection is attached only after the rows are in, so opening the copy cannot read from
  // the database. The control rules are not taken over: the copy fetches its own when first asked.
  TStaticSet& target = Data();
  target.AssignFields(source->Data());
  target.Open();
  target.PumpData(source->Data(), UpdateStatus::Unmodified);
  target.SetQueryManager(source->Data().QueryManager());
  target.First();
  fields_ = source->fields_->CopyFields({});
  fields_->Data().SetQueryManager(source->fields_->Data().QueryManager());
  fields_->SetQueryManager(source->fields_->GetQueryManager());
  naturalKey_ = source->naturalKey_;
  naturalKeyState_ = source->naturalKeyState_;
}

ComPtr<ILayerDescription> TLayerDescription::CloneDescription() {
  return ComPtr<TLayerDescription>(new TLayerDescription(this));
}

void TLayerDescription::Pump(ILayerDescription* source) {
  // Both rule sets are obtained before anything is replaced, so a failed read leaves this
  // description as it was. The second call is made for its effect: it ensures that control_ exists
  // for the copy below.
  ComPtr<ILayerControlDescription> sourceControl = source->GetControlDescription();
  GetControlDescription();
  CopyDataSet(Data(), source->Data());
  CopyDataSet(fields_->Data(), source->Fields()->Data());
  CopyDataSet(control_->Data(), sourceControl->Data());
  naturalKeyState_ = 0;
}

}  // namespace mv
