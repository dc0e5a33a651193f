/*
 * Writes a backup copy: a header row, then the rows of the chosen layers and, on request, of their
 * detail layers into LayerData_Backup. TBackupLayersController opens the bracket, saves the header
 * and runs TBackupLayerDataController by name for each layer that has rows. That one builds a
 * request for WriteLayerData, which lets the server copy stored rows, inserts the others from
 * memory and reaches details through WriteDetails, which calls it again. One cache travels through
 * these calls and remembers the aliases written and the detail layers opened. A failure or a
 * cancel leaves as an exception, and the outer controller rolls the copy back.
 */
#include "devtools/backups/uBackupWriter.h"

#include <algorithm>
#include <cmath>
#include <set>

#include <fmt/format.h>

#include "controllers/uControllerParams.h"
#include "devtools/designer/uTableCatalogue.h"
#include "engine/components/uProjectUtils.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/com/uDateTime.h"
#include "platform/host/uTextInputDialogItf.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/db/uIntegerListSql.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

namespace {

constexpr const char* kWriteLayerDataName = "Платформа.РезервноеКопирование.ЗаписатьДанныеСлоя";
constexpr int32_t kProgressRange = 1000;
// A detail reached through a reference: the layer named by the field's class is opened whole, so
// it does not depend on the current record.
constexpr int32_t kDetailRefType = 14;
// A detail that belongs to the current record and has to be fetched again for each row.
constexpr int32_t kDetailRecordType = 19;

// The moment of the copy as a literal the database reads as a timestamp.
std::string TimestampLiteral(double moment) {
  // Gives 21 characters, 19 of text and two quotes, with fractions of a second dropped.
  // InsertRowsFromMemory relies on this fixed width when it cuts the quotes off.
  const DateParts p = DecodeDateTime(moment);
  return fmt::format("'{:04}-{:02}-{:02} {:02}:{:02}:{:02}'", p.year, p.month, p.day, p.hour, p.minute, p.second);
}

std::string TableWithoutDatabase(const std::string& table) {
  const size_t point = table.find('.');
  return point == std::string::npos ? table : table.substr(point + 1);
}

// A cancel is raised as an exception so that it takes the same way out as a failure and the copy
// is rolled back. The progress is closed before the throw because the normal closing at the end is
// then not reached. Without a progress object nothing is checked.
void CheckCancel(IServerProgress* progress) {
  if (progress && progress->Cancelled()) {
    progress->Close();
    throw EBaseException("Backups", kBackupCancelledMessage);
  }
}

// The pairs of one copy: the backup column and the source column of every data field the
// copy keeps, checked against both tables.
struct TColumnPairs {
  // The three lists run in parallel, one entry per column, so a field with two columns has its
  // name in fieldNames twice. sourceColumns stays empty for rows taken from memory.
  std::vector<std::string> backupColumns;
  std::vector<std::string> sourceColumns;
  std::vector<std::string> fieldNames;  // per pair, for the copy of rows held in memory
};

TColumnPairs PairColumns(ILayerFieldsDescription& fields, const TBackupLayerInfo& info,
                         const std::vector<TTableColumn>& backupTable, const std::vector<TTableColumn>* sourceTable) {
  TColumnPairs pairs;
  for (const TBackupColumn& column : info.columns) {
    if (!fields.Find(column.fieldName)) continue;  // a field deleted since the copy was begun
    const int32_t role = fields.Get_FieldRole();
    const std::string dbName = fields.Get_DBName();
    if (role < 0 || role > 2 || IsBlobStoredColumn(dbName)) continue;
    const std::vector<std::string> source = SplitColumns(dbName);
    // Columns are paired by position up to the shorter list: with A,B in the source and just X in
    // the copy, A goes to X and B is not copied.
    const size_t count = std::min(source.size(), column.backupColumns.size());
    for (size_t i = 0; i < count; ++i) {
      const TTableColumn* to = FindColumn(backupTable, column.backupColumns[i]);
      // The name goes into the statement text, so it is taken from the table's own column list and
      // must pass as a plain identifier.
      if (!to || !IsCatalogueIdentifier(to->name))
        throw EUnknownTableName("Нет столбца " + column.backupColumns[i] + " в таблице " + kBackupTable);
      if (sourceTable) {
        const TTableColumn* from = FindColumn(*sourceTable, source[i]);
        if (!from || !IsCatalogueIdentifier(from->name))
          throw EUnknownTableName("Нет столбца " + source[i] + " поля " + column.fieldName + " в таблице источника");
        pairs.sourceColumns.push_back(from->name);
      }
      pairs.backupColumns.push_back(to->name);
      pairs.fieldNames.push_back(column.fieldName);
    }
  }
  return pairs;
}

// The IDs of the layer's rows not yet in the copy of this layer.
std::vector<int64_t> IDsToCopy(ILayer& layer, IQueryManager& queries, int32_t backupLayerID, bool seenBefore) {
  // Serves two purposes: it holds the IDs stored earlier and collects those met in this pass, so
  // repeated rows are dropped as well. With 1 and 2 stored and rows 2, 3, 3, 4 in the layer, the
  // result is 3, 4. Rows with a null ID are left out.
  std::set<int64_t> already;
  if (seenBefore) {
    TStaticSet stored;
    queries.FetchInto("select SourceID from LayerData_Backup where LayerRef = ?", {Variant(backupLayerID)}, stored);
    for (stored.First(); !stored.Eof(); stored.Next()) already.insert(stored.Fields(0).AsInteger());
  }
  std::vector<int64_t> ids;
  TStaticSet& data = *layer.GetData();
  TField& id = data.FieldByName("ID");
  for (data.First(); !data.Eof(); data.Next())
    if (!id.IsNull() && already.insert(id.AsInteger()).second) ids.push_back(id.AsInteger());
  return ids;
}

// Rows of a layer stored in this database: the server copies them.
void CopyStoredRows(ILayer& layer, IQueryManager& queries, const TBackupLayerInfo& info, int32_t copyID,
                    const std::vector<int64_t>& ids, const std::vector<TTableColumn>& backupTable) {
  ComPtr<ILayerDescription> description = layer.GetDescription();
  const std::string table = TableWithoutDatabase(description->GetTableName());
  const auto sourceTable = ReadTableColumns(queries, table);
  if (!sourceTable) throw EUnknownTableName("Нет таблицы " + table + " слоя " + description->Get_Alias());
  TColumnPairs pairs = PairColumns(*description->Fields(), info, backupTable, &*sourceTable);
  // Done before the fixed columns are added, because some of those are literals, which must not
  // get the prefix.
  for (std::string& column : pairs.sourceColumns) column = "src." + column;
  const auto add = [&](std::string value, const char* column) {
    pairs.sourceColumns.push_back(std::move(value));
    pairs.backupColumns.push_back(column);
  };
  add("0", "OwnerUser");
  add("src.ID", "SourceID");
  add(std::to_string(info.backupLayerID), "LayerRef");
  add(std::to_string(copyID), "DocumentID");
  // Put into the text once, so the statements for the separate chunks of IDs store the same
  // moment.
  add(TimestampLiteral(Now()), "BackupDate");
  const std::string statement = BackupInsertStatementText(description->Get_Alias(), table, pairs.backupColumns,
                                                          pairs.sourceColumns);
  for (const Variant& chunk : ChunkIDs(ids)) queries.Execute(statement, {chunk});
}

// Rows with no stored source in this database (calculated layers, other databases): their
// values in memory go in one by one, bound.
void InsertRowsFromMemory(ILayer& layer, IQueryManager& queries, const TBackupLayerInfo& info, int32_t copyID,
                          const std::vector<int64_t>& ids, const std::vector<TTableColumn>& backupTable) {
  const TColumnPairs pairs = PairColumns(*layer.GetDescription()->Fields(), info, backupTable, nullptr);
  std::string columns, marks;
  for (const std::string& column : pairs.backupColumns) {
    // Each entry ends with a comma because fixed columns follow: one data column gives VALUES (?,
    // 0, ?, ?, ?, ?).
    columns += column + ", ";
    marks += "?, ";
  }
  const std::string sql = "INSERT INTO LayerData_Backup (" + columns +
                          "OwnerUser, SourceID, LayerRef, DocumentID, BackupDate) VALUES (" + marks + "0, ?, ?, ?, ?)";
  const std::set<int64_t> wanted(ids.begin(), ids.end());
  const double moment = Now();
  TStaticSet& data = *layer.GetData();
  for (data.First(); !data.Eof(); data.Next()) {
    const int64_t id = data.FieldByName("ID").AsInteger();
    if (!wanted.contains(id)) continue;
    std::vector<Variant> values;
    for (const std::string& field : pairs.fieldNames) values.push_back(data.FieldByName(field).Value());
    // Follows the order of the marks: the data columns first, then SourceID, LayerRef, DocumentID
    // and BackupDate. The moment is bound as a value here, so its literal loses the quotes:
    // substr(1, 19) keeps the text between them.
    values.insert(values.end(), {Variant(id), Variant(info.backupLayerID), Variant(copyID), Variant(TimestampLiteral(moment).substr(1, 19))});
    queries.Execute(sql, values);
  }
}

// The IDs of `ids` whose rows the system-data extensions changed in memory.
std::vector<int64_t> ExtendedRowIDs(TStaticSet& data, const std::vector<int64_t>& ids) {
  std::vector<int64_t> extended;
  // Without the marking column no extensions were applied, and the list stays empty.
  const TField* modified = data.FindField("Extensions_RecordModified");
  if (!modified) return extended;
  const std::set<int64_t> wanted(ids.begin(), ids.end());
  TField& id = data.FieldByName("ID");
  for (data.First(); !data.Eof(); data.Next())
    if (modified->AsInteger() == 1 && !id.IsNull() && wanted.contains(id.AsInteger())) extended.push_back(id.AsInteger());
  return extended;
}

// True when something follows a point in the table name: "DB1.Goods" is cut to "Goods" and
// differs, while "Goods" stays the same and counts as local.
bool IsOtherDatabase(ILayerDescription& description) {
  return !TableWithoutDatabase(description.GetTableName()).empty() &&
         TableWithoutDatabase(description.GetTableName()) != description.GetTableName();
}

void WriteDetails(ILayersManager& manager, ILayer& layer, const TLayerWriteRequest& request) {
  const std::vector<std::string> names = ReadCommaList(layer.GetDetailsNames(static_cast<uint32_t>(request.detailKinds)));
  TStaticSet& data = *layer.GetData();
  if (names.empty() || data.IsEmpty()) return;
  // The progress one detail of one row may use. Details get half the layer's step, hence the 2: a
  // step of 1000 with 2 details and 5 rows gives 1000 / 4 / 5 = 50, ten portions that fill 500.
  // Kept as a fraction so that rounding does not add up from row to row. The early return above
  // keeps both divisors above zero.
  const double share = static_cast<double>(request.progressStep) / (2.0 * names.size()) / data.RecordCount();
  double base = request.progressStart;
  bool perRecord = request.perRecord;
  ComPtr<ILayerFieldsDescription> fields = layer.GetDescription()->Fields();
  for (data.First(); !data.Eof(); data.Next()) {
    for (size_t q = 0; q < names.size(); ++q) {
      const int32_t type = fields->Find(names[q]) ? fields->Get_FieldType() : 0;
      if (request.progress) {
        request.progress->SetText("Копирование детализации " + names[q]);
        CheckCancel(request.progress);
      }
      ComPtr<ILayer> detail;
      if (type == kDetailRecordType) {
        detail = layer.GetDetail(names[q], false, false);
        // One such detail is enough to make the loop visit the remaining rows, since each has a
        // detail of its own.
        perRecord = true;
      } else if (type == kDetailRefType) {
        const std::string key = "DetailSource:" + fields->Get_ClsName();
        // With perRecord off, a class in the cache has been written or is being written, which
        // also stops a class that refers back to itself. With it on, the cached layer goes through
        // WriteLayerData again, where IDsToCopy leaves out the rows already stored.
        if (request.cache->Has(key) && !perRecord) continue;
        if (!request.cache->Has(key)) {
          ComPtr<ILayer> source = manager.CreateLayer(Variant(fields->Get_ClsName()));
          if (!source) throw EBaseException("Backups", "Не найдено описание слоя " + fields->Get_ClsName());
          source->Open(nullptr, true);
          // The cache holds the reference that keeps the opened layer alive for later rows and
          // later layers of the same copy.
          request.cache->Set(key, Variant(ComPtr<IUnknown>(source)));
        }
        detail = QueryAs<ILayer>(request.cache->Get(key).AsUnknown());
      }
      if (!detail || detail->GetData()->IsEmpty()) continue;
      TLayerWriteRequest inner = request;
      inner.caption = perRecord;
      inner.perRecord = false;
      inner.progressStart = static_cast<int32_t>(std::nearbyint(q * share + base));
      inner.progressStep = static_cast<int32_t>(std::nearbyint(share));
      WriteLayerData(manager, *detail, inner);
    }
    base += names.size() * share;
    // Without details of a record's own the first row is enough, because the referenced layers
    // were opened whole and do not change from row to row.
    if (!perRecord) break;
  }
}

}  // namespace

// Five IDs with perStatement 2 give chunks of 2, 2 and 1. An empty list gives no chunk, so no
// statement is run. perStatement must be above 0, or the loop would not advance.
std::vector<Variant> ChunkIDs(const std::vector<int64_t>& ids, size_t perStatement) {
  std::vector<Variant> chunks;
  for (size_t from = 0; from < ids.size(); from += perStatement) {
    const auto begin = ids.begin() + static_cast<ptrdiff_t>(from);
    const auto end = begin + static_cast<ptrdiff_t>(std::min(perStatement, ids.size() - from));
    chunks.push_back(Variant::MakeArray(std::vector<Variant>(begin, end)));
  }
  return chunks;
}

std::string BackupInsertStatementText(const std::string& alias, const std::string& sourceTable,
                                      const std::vector<std::string>& insertColumns,
                                      const std::vector<std::string>& selectExpressions) {
  std::string comment = alias;
  ReplaceTextAll(comment, "*/", "");
  ReplaceTextAll(comment, "/*", "");
  const auto join = [](const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : ",") + item;
    text.erase(std::remove(text.begin(), text.end(), '"'), text.end());
    return text;
  };
  // The two lists are matched by position and must be equally long. The one parameter is the array
  // of IDs, which the subquery turns into rows with the column Val. The inner join means that an
  // ID with no row in the source table inserts nothing.
  return "/*Резервное копирование слоя " + comment + " */\r\nINSERT INTO LayerData_Backup (" + join(insertColumns) +
         ")\r\nSELECT " + join(selectExpressions) + "\r\n FROM (" + kIntegerListSelect + ") ids\r\n JOIN " + sourceTable +
         " src ON src.ID = ids.Val";
}

void WriteLayerData(ILayersManager& manager, ILayer& layer, const TLayerWriteRequest& request) {
  ComPtr<ILayerDescription> description = layer.GetDescription();
  const std::string alias = description->Get_Alias();
  ComPtr<IQueryManager> queries = manager.GetQueryManager();

  // Has to come before the rows are examined, because it changes values in memory and sets the
  // marks that ExtendedRowIDs looks for.
  if (request.extensions) ApplySystemDataExtensions(layer, true);
  // Asked before the alias is entered below; afterwards the answer would be true on the first
  // visit as well.
  const bool seenBefore = request.cache->Has(alias);
  TBackupLayerInfo info;
  PrepareBackupLayer(manager, layer, request.copyID, false, request.caption, info);
  request.cache->Set(alias, Variant(info.backupLayerID));

  const auto backupTable = ReadTableColumns(*queries, kBackupTable);
  if (!backupTable) throw EUnknownTableName(std::string("В базе данных нет таблицы ") + kBackupTable);
  std::vector<int64_t> ids = IDsToCopy(layer, *queries, info.backupLayerID, seenBefore);
  if (SameText(TableWithoutDatabase(description->GetTableName()), "CalcData") || IsOtherDatabase(*description)) {
    if (!ids.empty()) InsertRowsFromMemory(layer, *queries, info, request.copyID, ids, *backupTable);
  } else {
    // Rows the extensions changed hold values the table does not: they go in from memory first.
    const std::vector<int64_t> extended = ExtendedRowIDs(*layer.GetData(), ids);
    if (!extended.empty()) {
      InsertRowsFromMemory(layer, *queries, info, request.copyID, extended, *backupTable);
      const std::set<int64_t> done(extended.begin(), extended.end());
      // What went in from memory must leave the list, or the server would insert the same IDs a
      // second time.
      std::erase_if(ids, [&](int64_t id) { return done.contains(id); });
    }
    if (!ids.empty()) CopyStoredRows(layer, *queries, info, request.copyID, ids, *backupTable);
  }

  if (request.progress) {
    request.progress->SetPosition(request.progressStart + request.progressStep / 2, kProgressRange);
    CheckCancel(request.progress);
  }
  if (request.detailKinds != 0) {
    TLayerWriteRequest details = request;
    // The layer's own rows take the first half of its step: a start of 200 and a step of 400 put
    // the details at 400. The step itself is passed on whole, since WriteDetails halves it.
    details.progressStart = request.progressStart + request.progressStep / 2;
    WriteDetails(manager, layer, details);
  }
}

void TBackupLayerDataController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"ИДКопии", "Слой"});
  ComPtr<ILayer> layer = RequiredLayerParam(ClassName(), params);
  ComPtr<ILayersManager> manager = RequiredLayersManager(ClassName());
  ComPtr<IVariables> cache;
  if (params->HasValue("Стек")) cache = QueryAs<IVariables>(params->Get_AsItf("Стек"));
  // Without a cache from the caller the memory of written layers lasts for this call alone.
  if (!cache) cache = MakeCom<TVariables>();
  ComPtr<IServerProgress> progress;
  if (params->HasValue("Прогресс")) progress = QueryAs<IServerProgress>(params->Get_AsItf("Прогресс"));

  TLayerWriteRequest request;
  request.extensions = OptionalBoolParam(*params, "ПрименитьРасширения", false);
  // Done once here, ahead of the writing, and not again for each detail layer.
  if (request.extensions) RefreshSystemDataExtensions();
  request.copyID = params->Get_AsInteger("ИДКопии");
  request.detailKinds = OptionalIntParam(*params, "ВключаяДетализации", 0);
  request.caption = true;
  request.perRecord = request.extensions || OptionalIntParam(*params, "ТипКопии", 0) == 1;
  // The request holds plain pointers, so the cache and the progress must be kept by the local
  // variables until the writing ends.
  request.cache = cache.Get();
  request.progress = progress.Get();
  request.progressStart = OptionalIntParam(*params, "Прогресс_Старт", 0);
  request.progressStep = OptionalIntParam(*params, "Прогресс_Шаг", kProgressRange);
  WriteLayerData(*manager, *layer, request);
}

namespace {

std::string HeaderOptions(bool extensions, int32_t detailKinds) {
  std::string options;
  if (extensions) options += "+Применены расширения\r\n";
  if (detailKinds != 0) options += "+Включая детализации: " + DetailKindsText(detailKinds) + "\r\n";
  return options;
}

int32_t SaveHeader(ILayersManager& manager, const std::string& name, int32_t type, const std::string& options) {
  ComPtr<ILayer> header = manager.CreateLayer(Variant(std::string(kBackupHeaderLayer)));
  if (!header) throw EBaseException("Backups", std::string("Не найдено описание слоя ") + kBackupHeaderLayer);
  header->OpenEmpty();
  TStaticSet& row = *header->GetData();
  row.Append();
  row.FieldByName("Название").SetAsString(name);
  row.FieldByName("Дата").SetAsDateTime(Now());
  row.FieldByName("Тип").SetAsInteger(type);
  row.FieldByName("Опции").SetAsString(options);
  row.Post();
  header->CommitUpdates(false);
  // Read after the save, with the row set still on the new record. The layers' rows carry this ID
  // as DocumentID.
  return static_cast<int32_t>(row.FieldByName("ID").AsInteger());
}

// The label the user types for the new copy; false when he cancels.
bool AskCopyLabel(std::string& label) {
  ComPtr<ITextInputDialog> input = QueryAs<ITextInputDialog>(GetDialogService());
  if (!input)
    throw EBaseException("Backups", "Метку резервной копии нельзя запросить: у хоста нет окна ввода текста");
  return input->AskText("Имя копии", "Введите метку для резервной копии данных", label);
}

}  // namespace

void TBackupLayersController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"АлиасыСлоев"});
  ComPtr<ILayersManager> manager = RequiredLayersManager(ClassName());
  const std::vector<std::string> aliases = ReadCommaList(params->Get_AsString("АлиасыСлоев"));
  // The whole list is checked before the user is asked for a label or a row is written.
  for (const std::string& alias : aliases)
    if (!manager->HasLayer(alias)) throw EBaseException(ClassName(), "Не найдено описание слоя " + alias, "Execute");

  auto context = MakeCom<TVariables>();
  if (params->HasValue("Версия")) context->Set("$Version.ВерсияДанных", Variant(params->Get_AsInteger("Версия")));
  if (params->HasValue("Сборка")) context->Set("$Version.Сборка", Variant(params->Get_AsInteger("Сборка")));
  const bool extensions = OptionalBoolParam(*params, "ПрименитьРасширения", false);
  const int32_t detailKinds = OptionalIntParam(*params, "ВключаяДетализации", 0);
  const int32_t copyType = OptionalIntParam(*params, "ТипКопии", 0);
  std::string name = params->HasValue("НазваниеКопии") ? params->Get_AsString("НазваниеКопии") : std::string();
  // A cancelled dialog ends the call quietly, before the bracket opens; "ИДКопии" is then not set.
  if (name.empty() && !AskCopyLabel(name)) return;
  ComPtr<IServerProgress> progress;
  if (OptionalBoolParam(*params, "ПоказатьПрогресс", false)) progress = GetServerService();

  ComPtr<IQueryManager> queries = manager->GetQueryManager();
  queries->BeginUpdates();
  int32_t copyID = 0;
  try {
    copyID = SaveHeader(*manager, name, copyType, HeaderOptions(extensions, detailKinds));
    auto call = MakeCom<TParamValues>();
    call->Set_AsInteger("ИДКопии", copyID);
    call->Set_AsBoolean("ПрименитьРасширения", extensions);
    // One cache for the whole run, so a detail layer that two of the listed layers refer to is
    // recognised the second time.
    call->Set_AsItf("Стек", ComPtr<IUnknown>(MakeCom<TVariables>()));
    call->Set_AsInteger("ВключаяДетализации", detailKinds);
    call->Set_AsInteger("ТипКопии", copyType);
    // Three layers get 333 each and end at 999 of 1000. The lower bound of 1 prevents a division
    // by zero for an empty list.
    const int32_t share = kProgressRange / static_cast<int32_t>(std::max<size_t>(aliases.size(), 1));
    if (progress) {
      call->Set_AsItf("Прогресс", ComPtr<IUnknown>(progress));
      if (aliases.size() > 1) call->Set_AsInteger("Прогресс_Шаг", share);
      progress->Begin(1);
      progress->SetText("Создание резервной копии данных");
    }
    for (size_t i = 0; i < aliases.size(); ++i) {
      if (progress) progress->SetText("Копирование данных слоя: " + aliases[i]);
      ComPtr<ILayer> layer = manager->CreateLayer(Variant(aliases[i]));
      layer->Open(context.Get(), true);
      // A layer without rows is not handed on, so it gets no catalogue rows either and
      // CreateBackupLayer answers empty for it.
      if (!layer->GetData()->IsEmpty()) {
        call->Set_AsItf("Слой", ComPtr<IUnknown>(layer));
        CreateController(kWriteLayerDataName)->Execute(call.Get());
      }
      if (progress) {
        call->Set_AsInteger("Прогресс_Старт", share * static_cast<int32_t>(i + 1));
        progress->SetPosition(share * static_cast<int32_t>(i + 1), kProgressRange);
        CheckCancel(progress.Get());
      }
    }
    if (progress) progress->Close();
  } catch (...) {
    // The header was saved inside the bracket too, so it is undone together with the rows.
    // EndUpdates is still needed to match BeginUpdates before the exception goes on to the caller.
    queries->RollBack();
    queries->EndUpdates();
    throw;
  }
  // Stands outside the try block, so a failure while closing the bracket does not lead to a second
  // EndUpdates. The copy's ID is handed out after this point, when the bracket has closed.
  queries->EndUpdates();
  params->Set_AsInteger("ИДКопии", copyID);
}

}  // namespace mv
