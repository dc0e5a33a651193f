/*
 * Lays extension rows, kept in database layers, over an already loaded set of system data.
 * LoadLayerExtensions builds one ExtensionRun per call, which picks the extension layer by kind or
 * through the cached handbook, reads its enabled rows, fills in references, binds columns and
 * applies the rows to the target by priority. Formulas run around that step, some on the extension
 * rows beforehand, others on the target afterwards. Set-up errors stop the run, while an error in
 * one row or formula is shown and the rest goes on. Accepted changes stay in memory.
 */
#include "engine/manager/uLayerExtensions.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "engine/components/uProjectUtils.h"
#include "engine/dataaccess/uSqlNames.h"
#include "engine/fields/uCommonUtils.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uLog.h"
#include "platform/belmaro/uText.h"
#include "platform/host/uHostItf.h"

namespace mv {

namespace {

constexpr const char* kCaption = "Ошибка настройки системных данных";
constexpr const char* kCrLf = "\r\n";
// A null extension value leaves the target column as it is, so a row needs this text to ask for
// the column to be emptied.
constexpr const char* kNullMarker = "<!--NULL-->";
constexpr const char* kLayersExtensions = "Платформа.ДескрипторыБлоков.РасширенияСлоев";
constexpr const char* kFieldsExtensions = "Платформа.ДескрипторыБлоков.РасширенияПолейСлоя";
constexpr const char* kDisabled = "Extensions_Отключено";
constexpr const char* kPriority = "Extensions_Приоритет";
constexpr const char* kMayAdd = "Extensions_ДобавлениеЗаписи";
constexpr const char* kDeletes = "Extensions_УдалениеЗаписи";
constexpr const char* kRecordModified = "Extensions_RecordModified";
constexpr size_t kFormulaPart = 512;

// Raised inside the routine for the configuration errors it shows and stops at.
struct Stop {};

void ShowConfigurationError(const std::string& text) {
  // Logged first, so the text is kept even when the project server offers no dialog service.
  Log::Write(LogLevel::Error, "LayerExtensions", text);
  if (auto dialogs = QueryAs<IDialogService>(GetProjectServer()))
    dialogs->Ask(TDialogRequest{kCaption, text, TDialogIcon::Error, dbOK});
}

[[noreturn]] void StopWith(const std::string& text) {
  ShowConfigurationError(text);
  // Stop does not derive from std::exception, so the handlers for that type let it pass up to
  // LoadLayerExtensions.
  throw Stop{};
}

// --- the handbook of system-data extensions ---

struct HandbookEntry {
  // keys and fieldMap are comma texts read by MappingItems, formulas a text read by ParseFormulas.
  // BuildMapping replaces an empty keys or fieldMap with pairs derived from the field
  // descriptions.
  std::string extensionAlias, keys, fieldMap, formulas;
  bool allowAdding = false, allowDeleting = false;
};

struct Handbook {
  // Tells a handbook that was read and found empty from one not read yet, so an empty one is not
  // queried again on each call.
  bool read = false;
  std::vector<std::pair<std::string, HandbookEntry>> entries;  // by "LayerAlias"
};

Handbook& CachedHandbook() {
  static Handbook handbook;
  return handbook;
}

// Counts down: the first added row without an ID gets -1, the next -2, so generated IDs are
// negative and do not repeat while the process runs.
std::atomic<int64_t> addedRowID{0};

bool FlagOf(const TField* field) { return field && !field->IsNull() && field->AsInteger() != 0; }
std::string TextOf(const TStaticSet& set, const char* name) {
  const TField* field = set.FindField(name);
  return field && !field->IsNull() ? field->AsString() : std::string();
}

// The manager serves only the first read; later calls answer from the cache. The returned pointer
// leads into that cache and is void after DropSystemDataExtensionHandbook, which is why
// ReadExtensionFields copies what it needs at once.
const HandbookEntry* FindHandbookEntry(IQueryManager* manager, const std::string& alias) {
  Handbook& handbook = CachedHandbook();
  if (!handbook.read) {
    TStaticSet rows;
    rows.SetQueryManager(ComPtr<IQueryManager>(manager));
    rows.SetSQL(
        "[PumpData]{SELECT STRFIELD00 LAYERALIAS, STRFIELD01 EXTALIAS, STRFIELD02 KEYS, STRFIELD03 FIELDMAP, "
        "STRFIELD04 CONTROLLER, STRFIELD05 FORMULAS, INTFIELD01 AllowAdding, INTFIELD02 AllowDeleting FROM LayerData "
        "WHERE LayerRef=(SELECT ID FROM LAYERS WHERE Upper(ALIAS)=Upper(cast(@pHandbook as varchar(255)))) "
        "AND (INTFIELD00=0 OR INTFIELD00 is NULL)}");
    rows.SetParam("pHandbook", "Платформа.ДескрипторыБлоков.РасширенияСистемныхДанныхСправочник");
    rows.Open();
    for (rows.First(); !rows.Eof(); rows.Next())
      handbook.entries.emplace_back(
          TextOf(rows, "LAYERALIAS"),
          HandbookEntry{TextOf(rows, "EXTALIAS"), TextOf(rows, "KEYS"), TextOf(rows, "FIELDMAP"),
                        TextOf(rows, "FORMULAS"), FlagOf(rows.FindField("AllowAdding")),
                        FlagOf(rows.FindField("AllowDeleting"))});
    // Set only after the whole read, so a query that throws is tried again by the next call.
    handbook.read = true;
  }
  // Aliases are compared without regard to case, and the first of several entries for one layer
  // wins.
  for (const auto& [layerAlias, entry] : handbook.entries)
    if (SameText(layerAlias, alias)) return &entry;
  return nullptr;
}

// --- reading the rows of a layer kept by field descriptions ---

// The field rows of the layer `alias` (only of a writable layer when `writableOnly`).
std::unique_ptr<TStaticSet> ReadLayerFields(IQueryManager* manager, const std::string& alias, bool writableOnly,
                                            bool withTable) {
  auto fields = std::make_unique<TStaticSet>();
  fields->SetQueryManager(ComPtr<IQueryManager>(manager));
  // An alias without a matching layer makes the subquery null, which equals no RECORDINDEX, so the
  // caller gets an empty set and not an error.
  const std::string layer =
      "(SELECT ID FROM LAYERS WHERE Upper(ALIAS)=Upper(cast(@pAlias as varchar(255)))" +
      std::string(writableOnly ? " AND READONLY<>1)" : ")");
  fields->SetSQL(withTable ? "[PumpData]{SELECT lf.*, l.TABLENAME FROM LayerFields lf INNER JOIN LAYERS l on "
                             "l.ID=lf.RECORDINDEX WHERE lf.RECORDINDEX=" + layer + "}"
                           : "[PumpData]{SELECT * FROM LayerFields WHERE RECORDINDEX=" + layer + "}");
  fields->SetParam("pAlias", alias);
  fields->Open();
  return fields;
}

// The column expression of a field's "DBName": one column, or several joined as texts.
std::string ColumnOf(const std::string& dbName) {
  if (dbName.find(',') == std::string::npos) return CheckSqlName(Trim(dbName), "поля");
  std::string joined;
  // "A, B" becomes COALESCE of A joined by || to COALESCE of B. Without COALESCE one null part
  // would make the whole joined text null in standard SQL.
  for (const std::string& part : SplitQuotedList(dbName, ','))
    joined += (joined.empty() ? "" : "||") + std::string("COALESCE(") + CheckSqlName(Trim(part), "поля") + ",'')";
  return joined;
}

// Reads the rows of the layer `layerRef` from `table`, one column per field of roles 1 and 2
// (and, when `withNullRoles`, a null integer per field of roles 3 and 4), into a set whose
// columns carry the field names. Returns nil when no field is read.
std::unique_ptr<TStaticSet> ReadLayerRows(IQueryManager* manager, TStaticSet& fields, const std::string& table,
                                          int64_t layerRef, bool withNullRoles, const std::string& condition) {
  std::string columns;
  std::vector<std::pair<std::string, std::string>> names;  // alias -> field name
  for (fields.First(); !fields.Eof(); fields.Next()) {
    const int64_t role = fields.FieldByName("FIELDROLE").AsInteger();
    // The query names a column after the field's ID, such as Field17 for ID 17, so the SQL does
    // not depend on how the field is called; names keeps the way back to the field name.
    const std::string alias = "Field" + fields.FieldByName("ID").AsString();
    if (role == 1 || role == 2)
      columns += ColumnOf(fields.FieldByName("DBNAME").AsString()) + " AS " + alias + "," + kCrLf;
    else if (withNullRoles && (role == 3 || role == 4))
      columns += "CAST(NULL as Integer) AS " + alias + "," + kCrLf;
    else
      continue;
    names.emplace_back(alias, fields.FieldByName("FIELDNAME").AsString());
  }
  if (columns.empty()) return nullptr;
  // Each column ends with a comma and the two characters of kCrLf, so cutting three characters
  // removes the last separator.
  columns.resize(columns.size() - 3);
  TStaticSet raw;
  raw.SetQueryManager(ComPtr<IQueryManager>(manager));
  raw.SetSQL("[PumpData]{/*Загрузка расширений слоев*/" + std::string(kCrLf) +
             "SELECT ID, cast(NULL as integer) MatchingID," + columns + " FROM " + CheckSqlTableName(table) +
             " WHERE " + kCrLf + " LayerRef=@pLayerRef" + condition + "}");
  raw.SetParam("pLayerRef", std::to_string(layerRef));
  raw.Open();

  auto rows = std::make_unique<TStaticSet>();
  rows->AddField("ID", FieldType::LargeInt);
  rows->AddField("MatchingID", FieldType::Integer);
  std::vector<std::pair<TField*, TField*>> copies{{&raw.FieldByName("ID"), nullptr}};
  for (const auto& [alias, name] : names) {
    TField* source = raw.FindField(alias);
    // A name already taken is skipped, so the first field of that name wins and a field called ID
    // or MatchingID does not replace the fixed columns.
    if (!source || rows->FindField(name)) continue;
    rows->AddField(name, source->DataType(), source->Size());
    copies.emplace_back(source, nullptr);
  }
  rows->Open();
  // Targets are bound by position once all columns exist: copies[0] goes to column 0, then target
  // 1 is stepped over, so copies[1] goes to column 2 and copies[2] to column 3.
  for (size_t i = 0, target = 0; i < copies.size(); ++i, ++target) {
    if (target == 1) ++target;  // MatchingID stays null
    copies[i].second = &rows->Fields(static_cast<int>(target));
  }
  for (raw.First(); !raw.Eof(); raw.Next()) {
    rows->Append();
    for (auto& [source, target] : copies) target->SetValue(source->Value());
    rows->Post();
  }
  // The new set was given no query manager, so this settles the appended rows in memory only.
  rows->CommitUpdates();
  return rows;
}

// --- the formulas ---

struct Operation {
  // For kind 0 mapping holds the whole statement and the other texts are empty. For kinds 1 and 2
  // an empty sourceAlias means that the set looks values up in itself.
  int kind = 0;  // 0 statement, 1 dereference before, 2 dereference after
  std::string sourceAlias, mapping, keys;
};

// Statements at ";" outside quotes (and brackets), trimmed, empty ones skipped.
std::vector<std::string> SplitStatements(const std::string& text) {
  std::vector<std::string> statements;
  for (const std::string& statement : SplitQuotedList(text, ';'))
    if (std::string trimmed = Trim(statement); !trimmed.empty()) statements.push_back(std::move(trimmed));
  return statements;
}

std::string Unquoted(std::string item) {
  item = Trim(item);
  // Strips one pair of equal quotes; the size check keeps a single quote character from counting
  // as both ends. Spaces inside the quotes stay, as trimming comes first.
  if (item.size() >= 2 && (item.front() == '\'' || item.front() == '"') && item.back() == item.front())
    item = item.substr(1, item.size() - 2);
  return item;
}

// Only the emptiness of extensionKeys matters here, not its content. Malformed dereferences throw,
// and Run turns that into a stop before any row is applied.
std::vector<Operation> ParseFormulas(const std::string& text, const std::string& extensionKeys) {
  std::vector<Operation> operations;
  for (const std::string& statement : SplitStatements(text)) {
    const size_t bracket = statement.find('(');
    const std::string head = bracket == std::string::npos ? std::string() : Trim(statement.substr(0, bracket));
    const int kind = SameText(head, "РазыменоватьДо") ? 1 : SameText(head, "РазыменоватьПосле") ? 2 : 0;
    if (kind == 0) {
      operations.push_back({0, {}, statement, {}});
      continue;
    }
    std::string rest = Trim(statement.substr(bracket + 1));
    if (!rest.empty() && rest.back() == ')') rest.pop_back();
    if (Trim(rest).empty()) throw EBaseException("LayerExtensions", "Ошибка при разборе формулы: " + statement);
    const std::vector<std::string> items = SplitQuotedList(rest, ',');
    if (items.size() < 3) throw EBaseException("LayerExtensions", "Недостаточно параметров в формуле: " + statement);
    // The formula gives source layer, keys, mapping, while Operation stores mapping before keys,
    // hence items[2] ahead of items[1]. Mapping items after the third are appended below.
    Operation operation{kind, Unquoted(items[0]), Unquoted(items[2]), Unquoted(items[1])};
    for (size_t i = 3; i < items.size(); ++i) operation.mapping += "," + Unquoted(items[i]);
    if (!extensionKeys.empty()) {
      // With keys "A=B,C" and mapping "X=Y" the mapping becomes "A=B,C;X=Y" and keys shrink to the
      // target names "A,C"; the replacement below then gives "A=B;C;X=Y". The full pairs must be
      // moved into the mapping first, because the loop drops the part after "=".
      operation.mapping = operation.keys + ";" + operation.mapping;
      std::string names;
      for (const std::string& key : SplitQuotedList(operation.keys, ','))
        names += (names.empty() ? "" : ",") + Trim(key.substr(0, key.find('=')));
      operation.keys = names;
    }
    // The mapping ends up inside the option text of GroupData, where ";" separates the items. keys
    // is left alone and keeps its commas.
    std::replace(operation.mapping.begin(), operation.mapping.end(), ',', ';');
    operations.push_back(operation);
  }
  return operations;
}

void RunOperation(const Operation& operation, TStaticSet& set, IQueryManager* manager) {
  if (operation.kind == 0) {
    set.GroupData(nullptr, operation.mapping);
    return;
  }
  std::unique_ptr<TStaticSet> source;
  // The set is copied before it serves as its own source, so GroupData does not read from the same
  // set it is updating.
  if (operation.sourceAlias.empty()) {
    source = std::make_unique<TStaticSet>();
    source->AssignFields(set);
    source->Open();
    source->PumpData(set, UpdateStatus::Unmodified);
  } else {
    std::unique_ptr<TStaticSet> fields = ReadLayerFields(manager, operation.sourceAlias, false, true);
    if (fields->IsEmpty()) throw EBaseException("LayerExtensions", "Не найден слой " + operation.sourceAlias);
    fields->First();
    const std::string table = fields->FieldByName("TABLENAME").AsString();
    // Here the rows come from the layer's own table, without null columns and without the
    // condition on disabled rows that Run applies to extension layers.
    source = ReadLayerRows(manager, *fields, table, fields->FieldByName("RECORDINDEX").AsInteger(), false, "");
  }
  // No source rows means nothing to look up, and the set stays as it is without an error.
  if (!source || source->IsEmpty()) return;
  set.GroupData(source.get(),
                "keys=" + operation.keys + "; insert=false; update=true; default=false; " + operation.mapping);
}

void RunPhase(const std::vector<Operation>& operations, std::initializer_list<int> kinds, TStaticSet& set,
              IQueryManager* manager, const std::string& alias) {
  for (const Operation& operation : operations) {
    // Operations of the chosen kinds run in the order of the formula text, so in a phase with
    // kinds 0 and 2 the two may alternate.
    if (std::find(kinds.begin(), kinds.end(), operation.kind) == kinds.end()) continue;
    try {
      RunOperation(operation, set, manager);
    } catch (const std::exception& e) {
      // The error is shown and the loop goes on, so one failing formula does not hold back the
      // later ones.
      ShowConfigurationError("Ошибка при вычислении формул в слое расширения: " + alias + ": " + kCrLf + e.what());
    }
  }
}

// --- applying the rows ---

struct Mapping {
  // The pairs point at field objects, so reading them gives the values of whatever record is
  // current in each set.
  std::vector<std::pair<TField*, TField*>> copied;  // target, extension
  std::vector<std::pair<TField*, TField*>> keys;
  std::string keyText;                               // "target=source" items, for dereferences
};

// Items of a comma text: "target=source", or one name for both.
std::vector<std::pair<std::string, std::string>> MappingItems(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> items;
  for (const std::string& item : SplitQuotedList(text, ',')) {
    const size_t eq = item.find('=');
    // "A=B, C" gives the pairs (A, B) and (C, C). Without "=" the position is npos and substr
    // takes the whole item; items with an empty target are dropped.
    const std::string target = Trim(item.substr(0, eq));
    if (target.empty()) continue;
    items.emplace_back(target, eq == std::string::npos ? target : Trim(item.substr(eq + 1)));
  }
  return items;
}

std::vector<std::pair<TField*, TField*>> Bind(const std::vector<std::pair<std::string, std::string>>& items,
                                              TStaticSet& target, TStaticSet& extension) {
  std::vector<std::pair<TField*, TField*>> bound;
  for (const auto& [targetName, sourceName] : items)
    bound.emplace_back(&target.FieldByName(targetName), &extension.FieldByName(sourceName));
  return bound;
}

// Serves a single Run, whose steps fill the members in order: field descriptions, then rows, then
// the mapping that points into them. It works directly on the caller's target and moves its
// cursor.
class ExtensionRun {
 public:
  ExtensionRun(int kind, TStaticSet& target, const std::string& alias, bool markChanged)
      : kind_(kind), target_(target), alias_(alias), markChanged_(markChanged), manager_(target.QueryManager().Get()) {
    if (!manager_)
      throw EBaseException("LayerExtensions", "LoadLayerExtensions: набор данных не соединен с базой данных",
                           "LoadLayerExtensions");
  }

  bool Run() {
    if (!ReadExtensionFields()) return false;
    CheckRequiredFields();
    // Columns of roles 3 and 4 are read as null integers, so they exist in the rows and can be
    // filled by FillReferences or by the formulas that run beforehand.
    rows_ = ReadLayerRows(manager_, *extFields_, "LayerData", extFields_->FieldByName("RECORDINDEX").AsInteger(), true,
                          DisabledCondition());
    if (!rows_ || rows_->IsEmpty()) return false;
    // Has to precede the applying of rows, since LocateTarget looks up a field row by the
    // RECORDINDEX that may be filled here.
    FillReferences();
    if (!BuildMapping()) return false;
    std::vector<Operation> operations;
    try {
      operations = ParseFormulas(formulas_, mapping_.keyText);
    } catch (const std::exception& e) {
      StopWith("Ошибка в формулах полей расширения для слоя: " + alias_ + ": " + kCrLf + e.what() + kCrLf);
    }
    RunPhase(operations, {1}, *rows_, manager_, alias_);
    bool changed = false;
    // ApplyRow stands left of ||, because the other way round the first changed row would keep all
    // later ones from being applied. Where two rows set the same column of one target record, the
    // row applied last decides.
    for (RecBuf row : RowsByPriority()) changed = ApplyRow(row) || changed;
    if (!changed) return false;
    RunPhase(operations, {0, 2}, target_, manager_, alias_);
    // Extension values live in memory only: accept them without the database.
    ComPtr<IQueryManager> manager(manager_);
    // The local pointer above keeps the manager alive while the target lets go of it. It is given
    // back after the commit, so the target can use the database again.
    target_.SetQueryManager({});
    target_.CommitUpdates();
    target_.SetQueryManager(manager);
    return true;
  }

 private:
  bool ReadExtensionFields() {
    std::string name;
    if (kind_ == LayerExtensionKind::Layers || kind_ == LayerExtensionKind::Fields) {
      name = kind_ == LayerExtensionKind::Layers ? kLayersExtensions : kFieldsExtensions;
      // These two kinds bypass the handbook, so keys_, fieldMap_ and formulas_ stay empty: the
      // mapping comes from the field descriptions and no formula runs.
      allowAdding_ = allowDeleting_ = true;
    } else {
      const HandbookEntry* entry = FindHandbookEntry(manager_, alias_);
      if (!entry) return false;
      name = entry->extensionAlias;
      keys_ = entry->keys;
      fieldMap_ = entry->fieldMap;
      formulas_ = entry->formulas;
      allowAdding_ = entry->allowAdding;
      allowDeleting_ = entry->allowDeleting;
    }
    extensionName_ = name;
    // For the two fixed extension layers the layer must not be marked read-only, or no fields are
    // found; layers named by the handbook are read either way.
    extFields_ = ReadLayerFields(manager_, name, kind_ == LayerExtensionKind::Layers || kind_ == LayerExtensionKind::Fields,
                                 false);
    // No extension layer, nothing to apply.
    return !extFields_->IsEmpty();
  }

  bool HasExtensionField(const char* name) {
    // Besides answering, this leaves extFields_ on the row it found, which DisabledCondition
    // relies on.
    return extFields_->Locate("FIELDNAME", Variant(name), LocateOptions{.caseInsensitive = true});
  }

  void CheckRequiredFields() {
    for (const char* required : {kDisabled, kPriority})
      if (!HasExtensionField(required))
        StopWith("В слое расширений " + extensionName_ + " отсутствует обязательное поле " + required);
  }

  std::string DisabledCondition() {
    // Called for its move to the row of that field; CheckRequiredFields has already made sure that
    // it exists.
    HasExtensionField(kDisabled);
    const std::string dbName = Trim(extFields_->FieldByName("DBNAME").AsString());
    // An empty DBNAME gives "NULL=0 OR NULL is NULL", which holds for each row, so nothing is
    // filtered out. With a column, rows holding 0 or null pass.
    const std::string column = dbName.empty() ? "NULL" : ColumnOf(dbName);
    return " AND (" + column + "=0 OR " + column + " is NULL)";
  }

  // Fills an identifier column from its name column through the table of names.
  void FillReference(const char* idColumn, const char* nameColumn, const std::string& statement) {
    TField* ids = rows_->FindField(idColumn);
    TField* names = rows_->FindField(nameColumn);
    // An extension layer need not have these columns; without both of them there is nothing to
    // fill.
    if (!ids || !names) return;
    TStaticSet table;
    table.SetQueryManager(ComPtr<IQueryManager>(manager_));
    table.SetSQL(statement);
    table.Open();
    for (rows_->First(); !rows_->Eof(); rows_->Next()) {
      // Rows without a name, or with one not in the table, keep the identifier they had. The
      // statement has to name its columns as idColumn and nameColumn for this lookup to work.
      if (names->IsNull() || !table.Locate(nameColumn, names->Value(), LocateOptions{.caseInsensitive = true})) continue;
      rows_->Edit();
      ids->SetValue(table.FieldByName(idColumn).Value());
      rows_->Post();
    }
    rows_->CommitUpdates();
  }

  void FillReferences() {
    FillReference("ENUMREF", "ENUM", "[PumpData]{SELECT ID EnumRef, NAME Enum FROM ENUMS}");
    FillReference("RECORDINDEX", "LAYERALIAS", "[PumpData]{SELECT ID RECORDINDEX, ALIAS LAYERALIAS FROM LAYERS}");
    FillReference("FIELDTYPEREF", "FIELDTYPENAME",
                  "[PumpData]{SELECT ID FIELDTYPEREF, ALIAS FIELDTYPENAME FROM LAYERFIELDTYPES}");
  }

  bool BuildMapping() {
    std::vector<std::pair<std::string, std::string>> copied, keys;
    // The pairs are derived when either text is empty; a text that is given then replaces its
    // derived half below. So a handbook entry may set the keys alone and still copy all matching
    // fields.
    if (keys_.empty() || fieldMap_.empty()) {
      for (extFields_->First(); !extFields_->Eof(); extFields_->Next()) {
        const int64_t role = extFields_->FieldByName("FIELDROLE").AsInteger();
        const std::string name = extFields_->FieldByName("FIELDNAME").AsString();
        if (role < 1 || role > 3 || !target_.FindField(name)) continue;
        copied.emplace_back(name, name);
        const TField* validate = extFields_->FindField("VALIDATEVALUES");
        // Key fields also stay among the copied ones. Role 1 makes a field a key, and so does a
        // set VALIDATEVALUES flag on a field of role 2 or 3.
        if (role == 1 || FlagOf(validate)) keys.emplace_back(name, name);
      }
    }
    if (!fieldMap_.empty()) copied = MappingItems(fieldMap_);
    if (!keys_.empty()) keys = MappingItems(keys_);
    try {
      mapping_.copied = Bind(copied, target_, *rows_);
      mapping_.keys = Bind(keys, target_, *rows_);
    } catch (const std::exception& e) {
      StopWith("Ошибка в маппинге полей расширения для слоя: " + alias_ + ": " + kCrLf + e.what() + kCrLf);
    }
    for (const auto& [target, source] : keys)
      mapping_.keyText += (mapping_.keyText.empty() ? "" : ",") + target + "=" + source;
    if (mapping_.copied.empty()) return false;
    // Layers and fields are exempt, because LocateTarget finds them by fixed columns and not by
    // the mapped keys.
    if (kind_ != LayerExtensionKind::Layers && kind_ != LayerExtensionKind::Fields && mapping_.keys.empty())
      StopWith("Не задано ключей для расширения слоя " + alias_);
    return true;
  }

  std::vector<RecBuf> RowsByPriority() {
    std::vector<RecBuf> rows = rows_->VisibleRecords();
    const TSector priority = rows_->SectorByName(kPriority);
    // Higher priorities first; rows without one last; equal ones in the order read.
    std::stable_sort(rows.begin(), rows.end(), [&](RecBuf a, RecBuf b) {
      // Two rows without a priority must compare as equal, or the sort would lack a valid order.
      // Priorities 5, null, 10, 5 come out as 10, 5, 5, null, with the two fives in the order
      // read.
      if (priority.IsNull(a) || priority.IsNull(b)) return !priority.IsNull(a) && priority.IsNull(b);
      return priority.AsFloat(a) > priority.AsFloat(b);
    });
    return rows;
  }

  Variant Value(const char* column) {
    const TField* field = rows_->FindField(column);
    // A missing column reads as null, so callers treat optional columns and unset values alike.
    return field ? field->Value() : Variant::Null();
  }

  bool LocateTarget() {
    const LocateOptions noCase{.caseInsensitive = true};
    if (kind_ == LayerExtensionKind::Layers) return target_.Locate("ALIAS", Value("LAYERALIAS"), noCase);
    if (kind_ == LayerExtensionKind::Fields)
      return target_.Locate("RECORDINDEX;FIELDNAME", Variant::MakeArray({Value("RECORDINDEX"), Value("FIELDNAME")}),
                            noCase);
    std::string names;
    std::vector<Variant> values;
    for (const auto& [target, source] : mapping_.keys) {
      names += (names.empty() ? "" : ";") + target->FieldName();
      values.push_back(source->Value());
    }
    // Two keys A and B give the names "A;B" with an array of two values; a single key passes its
    // value bare.
    return target_.Locate(names, values.size() == 1 ? values[0] : Variant::MakeArray(values), noCase);
  }

  // False when the row neither finds nor may add a target row.
  bool PositionTarget(bool& added) {
    added = false;
    if (LocateTarget()) {
      target_.Edit();
      if (kind_ == LayerExtensionKind::Fields) SetFlag(8);
      return true;
    }
    // Layers are not added, fields may be, and for other kinds the handbook decides. On top of
    // that the row itself can refuse with an explicit 0, while a null flag leaves the permission
    // standing.
    const bool mayAdd = kind_ == LayerExtensionKind::Fields || (kind_ != LayerExtensionKind::Layers && allowAdding_);
    const Variant addFlag = Value(kMayAdd);
    if (!mayAdd || (!addFlag.IsNull() && addFlag.AsInt64() == 0)) return false;
    // A field row whose layer was not resolved has nowhere to belong, so it is passed over.
    if (kind_ == LayerExtensionKind::Fields && Value("RECORDINDEX").IsNull()) return false;
    target_.Append();
    added = true;
    if (kind_ == LayerExtensionKind::Fields) SetFlag(4);
    // Writes the keys into the new record, so that after the post a later extension row with the
    // same keys finds it instead of adding another.
    for (const auto& [target, source] : mapping_.keys) target->SetValue(source->Value());
    if (TField* id = target_.FindField("ID"); id && id->IsNull()) id->SetAsInteger(--addedRowID);
    return true;
  }

  void SetFlag(int64_t bit) {
    // Bits already set are kept: 1 with bit 8 gives 9. A null value counts as 0.
    if (TField* flags = target_.FindField("FieldFlags"))
      flags->SetAsInteger((flags->IsNull() ? 0 : flags->AsInteger()) | bit);
  }

  bool ApplyRow(RecBuf row) {
    rows_->GotoRecord(row);
    try {
      bool added = false;
      // From here on the target is in edit or insert state, and each way out has to end that state
      // by Post or Cancel.
      if (!PositionTarget(added)) return false;
      const Variant deletes = Value(kDeletes);
      if (allowDeleting_ && !deletes.IsNull() && deletes.AsInt64() != 0) {
        if (added) {
          target_.Cancel();
        } else {
          // The edit begun by PositionTarget is dropped before the record itself is deleted; for
          // an added record above, Cancel alone is enough.
          target_.Cancel();
          target_.Delete();
        }
        return false;
      }
      bool written = false;
      for (const auto& [target, source] : mapping_.copied) {
        // Null means that the extension has no say about this column. Clearing by the marker text
        // counts as a written value too.
        if (source->IsNull()) continue;
        if (source->DataType() == FieldType::String && source->AsString() == kNullMarker)
          target->Clear();
        else
          target->SetValue(source->Value());
        written = true;
      }
      if (written && markChanged_)
        if (TField* mark = target_.FindField(kRecordModified)) mark->SetAsInteger(1);
      // Comes before Post and after the copying, so its derived values go into the same edit and
      // override copied ones.
      if (kind_ == LayerExtensionKind::Fields) ApplyFieldRow(added);
      target_.Post();
      return written;
    } catch (const std::exception& e) {
      // Drops the half-written record, so the next extension row starts from a settled target.
      if (target_.State() == DataSetState::Edit || target_.State() == DataSetState::Insert) target_.Cancel();
      ShowConfigurationError("Ошибка при применении расширений из записи: " + RowText() + ": " + kCrLf + e.what());
      return false;
    }
  }

  std::string RowText() {
    std::string text;
    for (const auto& [target, source] : mapping_.copied) text += source->FieldName() + "=" + source->AsString() + "; " + kCrLf;
    return text + "ID=" + rows_->FieldByName("ID").AsString();
  }

  void ApplyFieldRow(bool added) {
    // Overrides whatever was copied into SaveIntoDB for fields of a role below 3.
    if (TField* role = target_.FindField("FieldRole"); role && !role->IsNull() && role->AsInteger() < 3)
      if (TField* save = target_.FindField("SaveIntoDB")) save->SetAsInteger(1);
    const Variant formula = Value("FORMULA");
    if (!formula.IsNull()) {
      const std::string text = formula.AsString() == kNullMarker ? std::string() : formula.AsString();
      // A formula of 700 bytes puts 512 into Formula1 and 188 into Formula2. Both are written each
      // time, so a shorter formula or the null marker also clears what an older one left in them.
      SetText("Formula1", text.substr(0, std::min(text.size(), kFormulaPart)));
      SetText("Formula2", text.size() > kFormulaPart ? text.substr(kFormulaPart, kFormulaPart) : std::string());
    }
    // The default is for new fields only; an existing field keeps its null.
    if (TField* hidden = target_.FindField("Hidden"); added && hidden && hidden->IsNull()) hidden->SetAsInteger(0);
    ApplyNaturalKeyPosition();
    ApplyLinkedField();
  }

  void SetText(const char* column, const std::string& text) {
    TField* field = target_.FindField(column);
    if (!field) return;
    if (text.empty())
      field->Clear();
    else
      field->SetAsString(text);
  }

  // Takes the field out of its layer's natural key, or puts it in at the end.
  void ApplyNaturalKeyPosition() {
    const Variant position = Value("NATURALKEYPOS");
    TField* naturalKey = target_.FindField("NaturalKey");
    if (position.IsNull() || !naturalKey) return;
    const bool takeOut = position.AsInt64() == 0;
    // Nothing to do when the field is already out and should be out, or already in and should stay
    // in. The number in NATURALKEYPOS picks only between out (0) and in; it is not used as the
    // position.
    if (takeOut == naturalKey->IsNull()) return;
    const int64_t layer = target_.FieldByName("RecordIndex").AsInteger();
    const RecBuf current = target_.ActiveBuffer();
    const TSector recordIndex = target_.SectorByName("RecordIndex");
    const TSector keyPosition = target_.SectorByName("NaturalKey");
    const int64_t own = naturalKey->IsNull() ? 0 : naturalKey->AsInteger();
    int64_t highest = 0;
    for (RecBuf record : target_.RecordBuffers()) {
      if (record == current || recordIndex.IsNull(record) || recordIndex.AsInteger(record) != layer ||
          keyPosition.IsNull(record) || keyPosition.AsInteger(record) <= 0)
        continue;
      const int64_t at = keyPosition.AsInteger(record);
      // Closes the gap: with positions 1, 2, 3, 4 and the field at 2 leaving, 3 becomes 2 and 4
      // becomes 3. The sector writes straight into the other records, so the cursor stays on the
      // one being edited.
      if (takeOut && at > own) keyPosition.SetInteger(record, at - 1);
      highest = std::max(highest, at);
    }
    if (takeOut)
      naturalKey->Clear();
    else
      naturalKey->SetAsInteger(highest + 1);
  }

  void ApplyLinkedField() {
    const Variant master = Value("LINKEDFIELDNAME");
    TField* linked = target_.FindField("LinkedField");
    if (master.IsNull() || !linked) return;
    if (master.AsString() == kNullMarker) {
      linked->Clear();
      return;
    }
    const int64_t layer = target_.FieldByName("RecordIndex").AsInteger();
    const TSector recordIndex = target_.SectorByName("RecordIndex");
    const TSector fieldName = target_.SectorByName("FieldName");
    const TSector id = target_.SectorByName("ID");
    // Walks the buffers instead of calling Locate, which would move the cursor off the record
    // being edited. The master field must already be in the target, so one that is itself added by
    // an extension has to come from a row applied earlier.
    for (RecBuf record : target_.RecordBuffers())
      if (!recordIndex.IsNull(record) && recordIndex.AsInteger(record) == layer &&
          SameText(fieldName.AsString(record), master.AsString())) {
        linked->SetValue(id.AsVariant(record));
        return;
      }
    // Caught in ApplyRow, which cancels this row and shows the text.
    throw EBaseException("LayerExtensions",
                         "Не найдено главное поле " + master.AsString() + " в слое " + Value("LAYERALIAS").AsString());
  }

  int kind_;
  TStaticSet& target_;
  std::string alias_;
  bool markChanged_;
  // Held without a reference of its own; the target's pointer keeps it alive, except during the
  // commit in Run.
  IQueryManager* manager_;
  std::string extensionName_, keys_, fieldMap_, formulas_;
  bool allowAdding_ = false, allowDeleting_ = false;
  std::unique_ptr<TStaticSet> extFields_;
  std::unique_ptr<TStaticSet> rows_;
  // Points into target_ and rows_, so rows_ must not be replaced once BuildMapping has run.
  Mapping mapping_;
};

}  // namespace

bool LoadLayerExtensions(int kind, TStaticSet& target, const std::string& alias, bool markChanged) {
  try {
    return ExtensionRun(kind, target, alias, markChanged).Run();
  } catch (const Stop&) {
    // The error has already been shown, so the caller only learns that nothing was applied. Other
    // exceptions, such as the one for a target without a query manager, pass through.
    return false;
  }
}

// Puts back an unread handbook, so the next lookup queries the database again and sees entries
// changed since.
void DropSystemDataExtensionHandbook() { CachedHandbook() = Handbook{}; }

}  // namespace mv
