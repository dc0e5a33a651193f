/*
 * Moves fields of a layer to other database columns in the three places that can name those
 * columns: field tasks of block descriptors, field extensions, and the layer's stored description.
 * UpdateFieldDBNames goes through a field map; for each field it handles the tasks, then the
 * extensions, and turns to the description only when no extension took the new list. Extension
 * rows, new descriptors and log events are committed here through their layers, while changes to
 * task rows and LAYERFIELDS are only put in the caller's queue. Until the caller runs that queue,
 * those rows keep their old columns. Many helpers hand over their result as the current row of a
 * shared row set, so the order of calls matters.
 */
#include "devtools/designer/uBlockDescriptorFields.h"

#include <algorithm>
#include <cstdio>

#include "devtools/designer/uFieldColumnMaps.h"
#include "devtools/designer/uFieldTasks.h"
#include "devtools/designer/uTableCatalogue.h"
#include "engine/components/uBlockDescriptorsDefItf.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"
#include "platform/com/uDateTime.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

namespace {

// Part of the stored name of a made descriptor: prefix "Тест" gives "Клиентский.Тест". With
// another text here, descriptors made earlier would no longer be found by that name.
constexpr const char* kClientDescriptorPrefix = "Клиентский.";
// The fallback when no leading part of an alias names a descriptor. It is used as it stands,
// whatever its scope.
constexpr const char* kDefaultDescriptor = "Планирование";
constexpr const char* kParamMappingsLayer = "Платформа.Компоненты.ОписаниеПередачиПараметров";
constexpr int kClientScope = 1;

// Gives eight digits with leading zeros, so month 3 and day 4 end in 0304. The text fits the 8
// characters of "Время" and sorts by date.
std::string TodayCode() {
  const DateParts today = DecodeDateTime(Today());
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", today.year, today.month, today.day);
  return text;
}

// For log messages only: quotes inside the text are not escaped.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Reads the current row. A missing field, a null and an empty text all give an empty string, so
// callers cannot tell them apart.
std::string TextOf(const TStaticSet& rows, const char* name) {
  const TField* field = rows.FindField(name);
  return field && !field->IsNull() ? field->AsString() : std::string();
}

// For fields that a layer's metadata may lack; such a value is dropped silently. Fields the code
// depends on go through FieldByName instead. The row must already be in append or edit state.
void SetIfPresent(TStaticSet& rows, const char* name, const Variant& value) {
  if (TField* field = rows.FindField(name)) field->SetValue(value);
}

// An extension counts as enabled unless its mark holds a number other than 0; a missing field or a
// null mark also means enabled.
bool IsEnabled(const TStaticSet& rows) {
  const TField* disabled = rows.FindField("Extensions_Отключено");
  return !disabled || disabled->IsNull() || disabled->Value().AsInt32Or(0) == 0;
}

// Keeps the order of first appearance, which is the order in the report. The comparison is exact,
// so names that differ in case both stay.
void AddName(std::vector<std::string>& names, const std::string& name) {
  if (std::none_of(names.begin(), names.end(), [&](const std::string& n) { return n == name; })) names.push_back(name);
}

// The caller must hold the returned pointer for as long as it uses the row set, because the
// reference from GetData does not keep the layer alive.
ComPtr<ILayer> OpenWhole(ILayersManager& manager, const char* alias) {
  ComPtr<ILayer> layer = manager.CreateLayerEx(Variant(alias), 1);
  layer->Open(nullptr, false);
  return layer;
}

// A new key shared by every workplace: the generator the data tables take their IDs from.
Variant NewSharedID(ILayersManager& manager) {
  TStaticSet next;
  // GEN_ID advances the generator outside transaction control, so two workplaces never get the
  // same key and a rollback leaves a gap. RDB$DATABASE has one row, so the generator moves once
  // per query.
  manager.GetQueryManager()->FetchInto("SELECT GEN_ID(G_Shared, 1) AS NEXT_ID FROM RDB$DATABASE", {}, next);
  next.First();
  return next.FieldByName("NEXT_ID").Value();
}

// Positions `descriptors` on the row whose "Имя" is `name` (any case).
bool LocateDescriptor(TStaticSet& descriptors, const std::string& name) {
  return descriptors.Locate("Имя", Variant(name), {.caseInsensitive = true});
}

// Moves the cursor of `descriptors`. A null or unmatched id gives "UNKNOWN", so a dangling
// reference still appears in the log and the report and does not stop the update.
std::string DescriptorName(TStaticSet& descriptors, const Variant& id) {
  if (!id.IsNull() && descriptors.Locate("ИД", id, {})) return TextOf(descriptors, "Имя");
  return "UNKNOWN";
}

// The client descriptor that takes the extensions of a layer under `prefix`: one whose name
// begins with the prefix, the one made for the prefix before, or a new one committed at once.
// Positions `descriptors` on it.
void UseClientDescriptor(ILayersManager& manager, ILayer& descriptors, const std::string& prefix) {
  TStaticSet& rows = *descriptors.GetData();
  const std::string madeName = kClientDescriptorPrefix + prefix;
  // Returning from inside the loop leaves the cursor on the match, which is how the caller
  // receives it. The scope test is needed because the descriptor "Тест" of scope 0 also begins
  // with the prefix "Тест".
  for (rows.First(); !rows.Eof(); rows.Next()) {
    const std::string name = TextOf(rows, "Имя");
    if ((StartsText(prefix, name) || SameText(name, madeName)) &&
        rows.FieldByName("ОбластьПрименения").Value().AsInt32Or(0) == kClientScope)
      return;
  }
  const Variant id = NewSharedID(manager);
  rows.Append();
  // "ИД" is the value extension rows store in "ИДЗаголовка"; it is separate from the record's own
  // ID.
  SetIfPresent(rows, "ИД", id);
  rows.FieldByName("Имя").SetAsString(madeName);
  SetIfPresent(rows, "Описание", Variant(prefix));
  SetIfPresent(rows, "МаркетинговоеНазвание", Variant(prefix));
  rows.FieldByName("ОбластьПрименения").SetAsInteger(kClientScope);
  SetIfPresent(rows, "Версия", Variant("1.0." + TodayCode()));
  rows.Post();
  // The caller reads "ИД" from the current row right after this method, so the cursor is brought
  // back to the added row after the commit.
  const TBookmark added = rows.GetBookmark();
  descriptors.CommitUpdates(false);
  if (rows.BookmarkValid(added)) rows.GotoBookmark(added);
}

// The layer-extension row of `alias` under the descriptor `descriptorID`, appended and committed
// when there is none.
void EnsureLayerExtension(ILayersManager& manager, const std::string& alias, const Variant& descriptorID) {
  // Without this layer the step is skipped, and the field extension is still made.
  if (!manager.LayerExists(kLayerExtensionsLayer)) return;
  ComPtr<ILayer> layers = OpenWhole(manager, kLayerExtensionsLayer);
  TStaticSet& rows = *layers->GetData();
  for (rows.First(); !rows.Eof(); rows.Next()) {
    const TField* header = rows.FindField("ИДЗаголовка");
    // A layer without "ИДЗаголовка" cannot tell descriptors apart, so there the alias alone
    // decides.
    if (SameText(TextOf(rows, "LAYERALIAS"), alias) && (!header || header->Value() == descriptorID)) return;
  }
  rows.Append();
  rows.FieldByName("LAYERALIAS").SetAsString(alias);
  SetIfPresent(rows, "ИДЗаголовка", descriptorID);
  rows.Post();
  layers->CommitUpdates(false);
}

// The enabled extension rows of `field` of `alias` that name columns.
std::vector<TBookmark> ColumnExtensionsOf(TStaticSet& rows, const std::string& alias, const std::string& field) {
  // Bookmarks are collected first and the rows edited later, so the edits cannot disturb this
  // walk. Rows with a blank DBNAME are left out because they do not override the columns.
  std::vector<TBookmark> found;
  for (rows.First(); !rows.Eof(); rows.Next())
    if (SameText(TextOf(rows, "LAYERALIAS"), alias) && SameText(TextOf(rows, "FIELDNAME"), field) &&
        !Trim(TextOf(rows, "DBNAME")).empty() && IsEnabled(rows))
      found.push_back(rows.GetBookmark());
  return found;
}

}  // namespace

void LogSynchronizationEvent(ILayersManager& manager, const std::string& message) {
  ComPtr<ILayer> events = manager.CreateLayer(Variant(std::string(kSynchronizationEventsLayer)));
  // Only a new row is added, so the existing events are not loaded. Each message is committed on
  // its own.
  events->OpenEmpty();
  TStaticSet& rows = *events->GetData();
  rows.Append();
  rows.FieldByName("Время").SetAsString(TodayCode());
  rows.FieldByName("Текст").SetAsString(message);
  rows.Post();
  events->CommitUpdates(false);
}

// Changes no task itself: it logs each replacement and collects the record IDs, from which
// QueueFieldTaskUpdate builds the statement. Two tasks of one descriptor give two IDs but one
// name.
TFieldTaskRows ReplaceDBNameInFieldTasks(ILayersManager& manager, const std::string& alias, const std::string& field,
                                         const std::string& newList) {
  TFieldTaskRows found;
  const std::vector<TFieldTask> tasks = ReadFieldTasks(manager, alias);
  if (tasks.empty() || !manager.LayerExists(kBlockDescriptorsLayer)) return found;
  ComPtr<ILayer> descriptors = OpenWhole(manager, kBlockDescriptorsLayer);
  TStaticSet& descriptorRows = *descriptors->GetData();
  for (const TFieldTask& task : tasks) {
    if (!task.columns || !SameText(task.field, field)) continue;
    const std::string descriptor = DescriptorName(descriptorRows, task.descriptorID);
    LogSynchronizationEvent(manager, "В дескрипторе " + descriptor +
                                         " заменено полеБД в задании описания поля. Имя поля: " + Quoted(field) +
                                         ". Слой: " + alias + " Старое значение: " +
                                         Quoted(task.columns->Get_SourceString()) + ". Новое значение: " + newList);
    AddName(found.descriptors, descriptor);
    found.ids.push_back(task.columns->Get_AttributeValue("ID"));
  }
  return found;
}

void QueueFieldTaskUpdate(IQueryManager& queries, const TFieldTaskRows& rows, const std::string& newList,
                          TStatementQueue& queue) {
  // An empty list would produce "in()", which is not valid SQL; it also spares layers without such
  // tasks the need for the mappings layer.
  if (rows.ids.empty()) return;
  TStoredLayer mappings;
  if (!ReadStoredLayer(queries, kParamMappingsLayer, mappings, nullptr))
    throw EBaseException("UpdateFieldDBNames", "Не найдено описание слоя " + std::string(kParamMappingsLayer));
  std::string column;
  for (const TTransferField& mapped : mappings.fields)
    if (SameText(mapped.name, "СтрокаИсточника")) column = Trim(mapped.dbName);
  // The names come from metadata: the catalogue must know them before a statement carries them.
  const std::vector<TTableColumn> columns = RequireTableColumns(queries, mappings.table);
  RequireColumn(columns, mappings.table, column);
  std::string placeholders;
  TQueuedStatement statement;
  // Parameters are bound by position, so the new list comes before the IDs. For the IDs 7 and 9
  // the text ends in "=? WHERE ID in(?,?)" and the parameters are the list, 7, 9.
  statement.params.push_back(Variant(newList));
  for (const Variant& id : rows.ids) {
    placeholders += placeholders.empty() ? "?" : ",?";
    statement.params.push_back(id);
  }
  statement.sql = "UPDATE " + mappings.table + " SET " + column + "=? WHERE ID in(" + placeholders + ")";
  queue.push_back(std::move(statement));
}

// On true, `extensions` stands on the field's row, found or newly added, and the caller takes its
// bookmark. On false no extension is to be made, and the stored description remains the place to
// change.
bool EnsureClientDescriptorForField(ILayersManager& manager, const std::string& alias, const std::string& field,
                                    ILayer& extensions, ILayer& descriptors) {
  TStaticSet& rows = *descriptors.GetData();
  const std::vector<std::string> parts = SplitText(alias, '.');
  bool chosen = false;
  std::string prefix;
  // Tries ever longer beginnings of the alias but never the whole of it: "А.Б.В" gives "А", then
  // "А.Б". The first that names a descriptor decides.
  for (size_t count = 1; count < parts.size() && !chosen; ++count) {
    prefix += (prefix.empty() ? "" : ".") + parts[count - 1];
    if (!LocateDescriptor(rows, prefix)) continue;
    // The layer already belongs to a client descriptor, so its description is changed directly
    // instead of being extended.
    if (rows.FieldByName("ОбластьПрименения").Value().AsInt32Or(0) == kClientScope) return false;
    UseClientDescriptor(manager, descriptors, prefix);
    chosen = true;
  }
  if (!chosen && !LocateDescriptor(rows, kDefaultDescriptor)) return false;
  // Must be read here, while the cursor is still on the row chosen by UseClientDescriptor or by
  // the fallback search.
  const Variant descriptorID = rows.FieldByName("ИД").Value();
  EnsureLayerExtension(manager, alias, descriptorID);
  TStaticSet& fields = *extensions.GetData();
  // Reuses a row that ColumnExtensionsOf passed over, such as one with a blank DBNAME, so that the
  // field does not get a second row under the same descriptor.
  for (fields.First(); !fields.Eof(); fields.Next())
    if (fields.FieldByName("ИДЗаголовка").Value() == descriptorID && SameText(TextOf(fields, "LAYERALIAS"), alias) &&
        SameText(TextOf(fields, "FIELDNAME"), field))
      return true;
  fields.Append();
  fields.FieldByName("ИДЗаголовка").SetValue(descriptorID);
  fields.FieldByName("LAYERALIAS").SetAsString(alias);
  fields.FieldByName("FIELDNAME").SetAsString(field);
  SetIfPresent(fields, "Extensions_Отключено", Variant(0));
  // Posted but not committed: the caller fills DBNAME first and then commits the row once.
  fields.Post();
  return true;
}

// True means that extensions now carry the new columns, so the caller must leave the stored
// description alone. With `create` false, a field without a suitable extension gives false and
// nothing is written.
bool ReplaceDBNameInFieldExtensions(ILayersManager& manager, const std::string& alias, const std::string& field,
                                    const std::string& newList, std::vector<std::string>& descriptors, bool create) {
  if (!manager.LayerExists(kFieldExtensionsLayer) || !manager.LayerExists(kBlockDescriptorsLayer)) return false;
  ComPtr<ILayer> descriptorLayer = OpenWhole(manager, kBlockDescriptorsLayer);
  ComPtr<ILayer> extensions = OpenWhole(manager, kFieldExtensionsLayer);
  TStaticSet& rows = *extensions->GetData();
  std::vector<TBookmark> targets = ColumnExtensionsOf(rows, alias, field);
  if (targets.empty()) {
    if (!create || !EnsureClientDescriptorForField(manager, alias, field, *extensions, *descriptorLayer)) return false;
    targets.push_back(rows.GetBookmark());
  }
  TStaticSet& descriptorRows = *descriptorLayer->GetData();
  for (const TBookmark& target : targets) {
    rows.GotoBookmark(target);
    // Searches the same row set to which a new client descriptor was added, so its name is found
    // as well.
    const std::string name = DescriptorName(descriptorRows, rows.FieldByName("ИДЗаголовка").Value());
    // Logged before the edit, because the message quotes the old DBNAME from the current row.
    LogSynchronizationEvent(manager, "В дескрипторе " + name + " заменено поле БД в расширенном описании поля. Имя поля: " +
                                         Quoted(field) + ". Слой: " + alias + " Старое значение: " +
                                         Quoted(TextOf(rows, "DBNAME")) + ". Новое значение: " + newList);
    rows.Edit();
    rows.FieldByName("DBNAME").SetAsString(newList);
    rows.Post();
    AddName(descriptors, name);
  }
  extensions->CommitUpdates(false);
  return true;
}

// Returns a readable summary, empty when the map is empty or nothing matched. Names in it may
// stand for statements that are still waiting in `queue`.
std::string UpdateFieldDBNames(ILayersManager& manager, const std::string& alias, const std::string& map,
                               bool createExtensions, TStatementQueue& queue) {
  const std::vector<TFieldMapItem> items = SplitFieldMap(map);
  if (items.empty()) return {};
  ComPtr<IQueryManager> queries = manager.GetQueryManager();
  TStoredLayer stored;
  // Read with the field tasks: a field whose columns a task sets keeps its row, the task is re-pointed.
  if (!ReadStoredLayer(*queries, alias, stored, &manager))
    throw EBaseException("UpdateFieldDBNames", "Не найдено описание слоя " + alias);
  bool descriptionUpdated = false;
  std::vector<std::string> descriptors;
  for (const TFieldMapItem& item : items) {
    const std::string list = ToCommaForm(item.columns);
    const TFieldTaskRows tasks = ReplaceDBNameInFieldTasks(manager, alias, item.field, list);
    for (const std::string& name : tasks.descriptors) AddName(descriptors, name);
    QueueFieldTaskUpdate(*queries, tasks, list, queue);
    // An extension that took the list overrides the description, so the LAYERFIELDS row keeps its
    // columns. A re-pointed task alone does not end the work on this field.
    if (ReplaceDBNameInFieldExtensions(manager, alias, item.field, list, descriptors, createExtensions)) continue;
    for (const TTransferField& field : stored.fields)
      if (!field.addedByDescriptor && SameText(field.name, item.field)) {
        // Addressed by the record ID of the first matching field that is not added by a
        // descriptor.
        queue.push_back({"UPDATE LAYERFIELDS SET DBNAME=? WHERE ID=?", {Variant(list), Variant(field.id)}});
        descriptionUpdated = true;
        break;
      }
  }
  std::string report = descriptionUpdated ? "Обновлено описание слоя " + alias : std::string();
  if (!descriptors.empty()) report += (report.empty() ? "" : ", ") + std::string(" дескрипторы блоков ") + JoinText(descriptors, ",");
  return report;
}

}  // namespace mv
