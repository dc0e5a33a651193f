/*
 * Moves a layer's stored data when the description's table or the database columns of its fields
 * change, asking the developer at each decision unless told to copy without questions. The main
 * controller walks the header rows and hands each to MigrateRow, which collects the differences,
 * settles shared columns, fits the fields to a new table and passes one request to the data
 * transfer. The other two controllers prepare parameters and end in the main one. Differences come
 * from comparing current with old values, so the edits must still be pending when the check runs.
 * Remembered answers and the check's settings are shared by all rows of a call; the statement
 * queue belongs to one row.
 */
#include "devtools/designer/uMigrationChecks.h"

#include <algorithm>
#include <optional>

#include "controllers/uControllerParams.h"
#include "devtools/designer/uBlockDescriptorFields.h"
#include "devtools/designer/uFieldColumnMaps.h"
#include "devtools/designer/uMigrationConfirmations.h"
#include "engine/components/uProjectUtils.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uVariables.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

namespace {

constexpr const char* kCancelledMessage = "Изменение описания слоёв отменено";
constexpr const char* kCopyCaption = "Копирование данных";
constexpr const char* kLayerDescriptions = "Платформа.Слои.ОписанияСлоев";
constexpr const char* kFieldsDetail = "Поля";
// Cancel is in this set because these questions come up in the middle of a walk over several
// layers: No skips or refuses one thing, Cancel ends the whole run through Cancelled.
constexpr uint32_t kFiveButtons = dbYes | dbNo | dbCancel | dbNoToAll | dbYesToAll;

// Ends the whole run, not just the current layer: the exception leaves Execute before the result
// is set and before the remembered answers are saved.
[[noreturn]] void Cancelled(const char* sender) { throw EBaseException(sender, kCancelledMessage); }

// A set may lack the column, so the field pointer can be null; the caller picks the value that
// stands for "no such column".
int IntOf(const TField* field, int missing) { return field ? field->Value().AsInt32Or(missing) : missing; }
int OldIntOf(const TField* field, int missing) { return field ? field->OldValue().AsInt32Or(missing) : missing; }
// The callers read an absent role as -1, which falls outside 0 to 2, so a row without a role is
// treated as holding no data.
bool IsDataRole(int role) { return role >= 0 && role <= 2; }

// The changes of one header row: what changed and the maps of the changed fields.
struct TRowChanges {
  std::string alias;
  std::string newTable, oldTable;
  // Set only when both the old and the new table pass IsMigratableTable; a change from or to
  // another kind of table moves nothing by itself.
  bool tableChanged = false;
  bool fieldsChanged = false;
  // Weaker than fieldsChanged: some data field was edited or added, which is enough to check for
  // shared columns even when there is nothing to move.
  bool fieldsSeen = false;
  // The new and old items are "field=columns" texts. Several columns of one field are joined by
  // "+", because the comma already separates the items of a map: "A=F1+F2,B=F3".
  std::vector<std::string> edited, newItems, oldItems;
  std::string NewMap() const { return Joined(newItems); }
  std::string OldMap() const { return Joined(oldItems); }
  static std::string Joined(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : ",") + item;
    return text;
  }
};

// Asks a question whose answer may be remembered: a set "yes" or "no" bit answers it at once;
// "Yes to all" and "No to all" set their bit and count as Yes and No.
TDialogButton AskRemembered(IDialogService& dialogs, uint16_t& answers, uint16_t yesBit, uint16_t noBit,
                            const std::string& caption, const std::string& text, uint32_t buttons) {
  // The bits live in the caller's variable, so an answer given for one layer also settles the same
  // question for the layers after it.
  if (answers & yesBit) return dbYes;
  if (answers & noBit) return dbNo;
  const TDialogButton answer = dialogs.Ask({caption, text, TDialogIcon::Question, buttons});
  if (answer == dbYesToAll) {
    answers |= yesBit;
    return dbYes;
  }
  if (answer == dbNoToAll) {
    answers |= noBit;
    return dbNo;
  }
  // A plain Yes, No or Cancel is returned without being remembered, so the next layer asks again.
  return answer;
}

// The designer's field rows that changed, seen with every row shown and the view restored after.
void CollectChangedFields(TStaticSet& rows, TRowChanges& changes) {
  rows.PushView();
  try {
    rows.SetFiltered(false);
    rows.CancelRange();
    // Limits the walk to pending edits and additions; unchanged and deleted rows add nothing to
    // the maps.
    rows.SetUpdateRecordTypes(UpdateKinds::Modified | UpdateKinds::Inserted);
    for (rows.First(); !rows.Eof(); rows.Next()) {
      const bool modified = rows.GetUpdateStatus() == UpdateStatus::Modified;
      if (!IsDataRole(IntOf(rows.FindField("РольПоля"), -1))) continue;
      // A field that had no data role before has no stored values to move, even if its row names a
      // column now. Added rows have no earlier role to test.
      if (modified && !IsDataRole(OldIntOf(rows.FindField("РольПоля"), -1))) continue;
      const std::string name = rows.FieldByName("ИмяПоля").AsString();
      // Both sides are brought to the "+" form before they are compared, so a mere difference in
      // separators does not count as a change.
      const std::string current = ToPlusForm(rows.FieldByName("ИмяПоляБД").AsString());
      const std::string stored = ToPlusForm(rows.FieldByName("ИмяПоляБД").OldValue().AsString());
      changes.fieldsSeen = true;
      changes.edited.push_back(name + "=" + current);
      // A blob column on either side keeps the field out of the move maps, but the row has already
      // been noted as seen, so the check for shared columns still runs.
      if (IsBlobColumnList(current) || IsBlobColumnList(stored)) continue;
      // Only an edited row with a column before and after is a move. A field going from F1 to F2
      // yields "field=F2" in the new items and "field=F1" in the old; an added row or a cleared
      // column yields nothing.
      if (current.empty() || stored.empty() || current == stored || !modified) continue;
      changes.fieldsChanged = true;
      changes.newItems.push_back(name + "=" + current);
      changes.oldItems.push_back(name + "=" + stored);
    }
  } catch (...) {
    // The view is restored on failure too, otherwise the designer's grid would stay limited to
    // changed rows.
    rows.PopView();
    throw;
  }
  rows.PopView();
}

// The message of a column that several fields name.
std::string DuplicateMessage(const std::string& column, const std::vector<std::string>& fields) {
  std::string names;
  for (const std::string& field : fields) names += (names.empty() ? "" : ",") + field;
  return "Поле БД " + column + " используется в нескольких полях слоя:\n\r" + names;
}

// Accepts a column that several fields name only when the developer does.
void AcceptDuplicate(const std::string& message, IDialogService* dialogs, bool alwaysCopy) {
  // Without anyone to ask, a shared column is an error rather than silently accepted.
  if (alwaysCopy || !dialogs) throw EBaseException("CheckDuplicateDBFields", message);
  if (dialogs->Ask({"Дублирование полей", message + "\r\nВсе равно сохранить?", TDialogIcon::Warning, dbYes | dbNo}) != dbYes)
    throw EBaseException("CheckDuplicateDBFields", message);
}

// One column and the data fields (roles 1 and 2) that name it.
struct TColumnUse {
  std::string column;
  std::vector<std::string> fields;
};

// The columns of the designer's data fields. A field whose columns its descriptor's field task
// sets (`ownedByDescriptors`, by row ID) does not read those of its row: it is checked with the
// descriptors' fields.
std::vector<TColumnUse> DesignerColumnUses(TStaticSet& rows, const TTransferFields& ownedByDescriptors,
                                           std::vector<std::string>& usedColumns) {
  std::vector<TColumnUse> uses;
  for (RecBuf record : rows.VisibleRecords()) {
    rows.InitTempBuffer(record);
    // The values needed are taken into locals while the record's temporary buffer is in place, and
    // the checks below use only these locals.
    const int role = IntOf(rows.FindField("РольПоля"), -1);
    const int32_t id = IntOf(rows.FindField("ID"), 0);
    const std::string name = rows.FieldByName("ИмяПоля").AsString();
    const std::string list = rows.FieldByName("ИмяПоляБД").AsString();
    rows.DoneTempBuffer();
    // Requiring a positive ID keeps rows with no ID, read as 0, and rows with negative temporary
    // IDs from matching a descriptor's field by accident.
    const auto owns = [&](const TTransferField& field) { return field.addedByDescriptor && field.id > 0 && field.id == id; };
    if (std::any_of(ownedByDescriptors.begin(), ownedByDescriptors.end(), owns)) continue;
    // Columns of roles 0 to 2 all count as taken when a free column is sought, while only roles 1
    // and 2 can clash. A role 0 field may therefore share a column without a question, yet its
    // column is not offered to another field.
    if (IsDataRole(role))
      for (const std::string& column : SplitColumnList(list)) usedColumns.push_back(column);
    if (role != 1 && role != 2) continue;
    for (const std::string& column : SplitColumnList(list)) {
      auto use = std::find_if(uses.begin(), uses.end(), [&](const TColumnUse& u) { return SameText(u.column, column); });
      if (use == uses.end()) use = uses.insert(uses.end(), {column, {}});
      // A field is noted once per column, so one that names the same column twice, such as F1 and
      // F1, is not reported as sharing it with itself.
      if (std::find(use->fields.begin(), use->fields.end(), name) == use->fields.end()) use->fields.push_back(name);
    }
  }
  return uses;
}
std::string MoveQuestion(const TRowChanges& changes) {
  std::string text = "Переместить данные в слое " + changes.alias;
  if (changes.tableChanged) text += " из таблицы " + changes.oldTable + " в " + changes.newTable;
  if (changes.fieldsChanged) {
    std::string map = changes.NewMap();
    std::string shown;
    // Turns the map into readable lines: "A=F2,B=F3" is shown as "A в F2" and "B в F3", each on
    // its own line.
    for (char c : map) shown += c == ',' ? std::string("\n\r") : c == '=' ? std::string(" в ") : std::string(1, c);
    text += "\n\rиз полей: \n\r" + shown;
  }
  return text + "?";
}

// The parts of a check call that stay the same for every header row.
struct TCheckRun {
  // Execute fills this structure by position, so the order of the members must match its
  // initializer; two swapped flags would still compile.
  ILayersManager& manager;
  IQueryManager& queries;
  IDialogService* dialogs;  // none with "ВсегдаКопировать"
  bool alwaysCopy;
  bool checkTable, checkFields, checkDescriptor;
  bool deleteData;
  // A "field=columns" map of moves to make even though no designer row shows the change; empty
  // when there are none.
  std::string forcedMap;
  // Starts from the saved answers and gathers new ones over all rows; Execute compares it with the
  // starting value to decide whether to save.
  uint16_t answers;
};

// Refuses a column that two data fields of the designer's rows name, unless the developer accepts
// it. A column that a field a block descriptor adds (or whose columns its field task sets) shares
// with the designer's fields may instead move that field to a free compatible column of the
// table: its descriptor's field extension is re-pointed at once, its field task and its data with
// the layer's other changes.
void CheckDuplicateDBFields(TCheckRun& run, TStaticSet& rows, TRowChanges& changes, TStatementQueue& queue) {
  TStoredLayer stored;
  const bool storedRead = ReadStoredLayer(run.queries, changes.alias, stored, &run.manager);
  std::vector<std::string> used;
  const std::vector<TColumnUse> uses = DesignerColumnUses(rows, stored.fields, used);
  // Clashes among the designer's own fields are settled first, before the tests below that can end
  // the check early, because they need neither a stored layer nor a readable table.
  for (const TColumnUse& use : uses)
    if (use.fields.size() >= 2) AcceptDuplicate(DuplicateMessage(use.column, use.fields), run.dialogs, run.alwaysCopy);

  if (!storedRead || !IsMigratableTable(changes.newTable)) return;
  const bool descriptorFields = std::any_of(stored.fields.begin(), stored.fields.end(),
                                            [](const TTransferField& field) { return field.addedByDescriptor; });
  if (!descriptorFields) return;
  ComPtr<ILayer> layer = run.manager.CreateLayerEx(Variant(changes.alias), 65);
  // Columns of the built layer are added to those of the designer's rows, so that a substitute is
  // not a column some other field already uses.
  for (const std::string& column : ColumnsNamedBy(*layer->GetDescription()->Fields()->CloneFields())) used.push_back(column);
  // The built layer need not hold the fields field tasks set up; their columns are taken all the same.
  for (const TTransferField& field : stored.fields)
    if (field.addedByDescriptor)
      for (const std::string& column : SplitColumnList(field.dbName)) used.push_back(column);
  std::optional<std::vector<TTableColumn>> tableColumns;
  // Kept apart from the optional result so that the catalogue is asked at most once per layer,
  // even when the read gives nothing.
  bool tableRead = false;
  for (const TTransferField& field : stored.fields) {
    if (!field.addedByDescriptor || (field.role != 1 && field.role != 2) || IsBlobColumnList(field.dbName)) continue;
    std::vector<std::string> list = SplitColumnList(field.dbName);
    bool moved = false;
    // Works on the list's own elements: a substitute replaces the clashing column in place, and
    // the field's other columns keep their positions.
    for (std::string& column : list) {
      const auto use = std::find_if(uses.begin(), uses.end(), [&](const TColumnUse& u) { return SameText(u.column, column); });
      if (use == uses.end()) continue;
      if (!tableRead) {
        tableRead = true;
        // A table the catalogue cannot read offers no free column.
        tableColumns = ReadTableColumns(run.queries, changes.newTable);
      }
      const std::string free = tableColumns ? FindSubstituteColumn(*tableColumns, field, used, {}, 1) : std::string();
      // With no free column there is nothing to offer, so the question is skipped and the clash is
      // handled as a plain duplicate. When copying without questions, a free column is taken at
      // once.
      TDialogButton answer = free.empty() ? dbNo : dbYes;
      if (!free.empty() && !run.alwaysCopy)
        answer = AskRemembered(*run.dialogs, run.answers, MigrationAnswer::DescriptorFieldYes,
                               MigrationAnswer::DescriptorFieldNo, kCopyCaption,
                               "Поле " + column + " занято полем слоя, добавленным через дескриптор. Заменить поле бд в "
                               "дескрипторе на " + free + " и перенести данные?",
                               kFiveButtons);
      if (answer == dbCancel) Cancelled("TCopyDataOnTableOrFieldChangeController");
      if (answer == dbYes) {
        // Marks the column as taken right away; otherwise the next clashing field could be given
        // the same substitute.
        used.push_back(free);
        column = free;
        moved = true;
        continue;
      }
      // Reached when no substitute exists or it was declined. The developer may still accept the
      // sharing; refusing it throws and stops the run.
      std::vector<std::string> names = use->fields;
      names.push_back(field.name);
      AcceptDuplicate(DuplicateMessage(use->column, names), run.dialogs, run.alwaysCopy);
    }
    if (!moved) continue;
    // Rebuilds the whole list, not only the replaced part: F1 and F2 with F2 moved to F7 give
    // "F1+F7", so the old and new items name the same number of columns.
    std::string newList;
    for (const std::string& column : list) newList += (newList.empty() ? "" : "+") + column;
    const std::string item = field.name + "=" + newList;
    // The old columns are noted before the descriptor stops naming them.
    changes.oldItems.push_back(field.name + "=" + ToPlusForm(field.dbName));
    changes.newItems.push_back(item);
    changes.fieldsChanged = true;
    UpdateFieldDBNames(run.manager, changes.alias, item, false, queue);
  }
}

// Notes the stored columns of the fields a forced move names, before they are re-pointed.
void NoteForcedOldColumns(TCheckRun& run, TRowChanges& changes) {
  TStoredLayer stored;
  if (!ReadStoredLayer(run.queries, changes.alias, stored, &run.manager)) return;
  // Only fields found in the stored layer get an old item, the first match for each name; if the
  // layer cannot be read, nothing is noted.
  for (const TFieldMapItem& item : SplitFieldMap(run.forcedMap))
    for (const TTransferField& field : stored.fields)
      if (SameText(field.name, item.field)) {
        changes.oldItems.push_back(field.name + "=" + ToPlusForm(field.dbName));
        break;
      }
}

// Moves the rows of one header row's layer as its changes ask; true when the data transfer ran.
bool MigrateRow(TCheckRun& run, ILayer& header, TRowChanges& changes) {
  // Works on the header's current row, so the caller must have positioned the set. The answer
  // false covers both "nothing to move" and "the developer declined".
  TStaticSet& data = *header.GetData();
  const int32_t layerID = data.FieldByName("ID").Value().AsInt32Or(0);
  const bool modified = data.GetUpdateStatus() == UpdateStatus::Modified;
  changes.newTable = Trim(data.FieldByName("ТаблицаБД").AsString());
  changes.oldTable = Trim(data.FieldByName("ТаблицаБД").OldValue().AsString());
  // Only an edited header row can move between tables; a newly added one has no earlier table to
  // take data from.
  if (run.checkTable && modified)
    changes.tableChanged = changes.newTable != changes.oldTable && IsMigratableTable(changes.newTable) &&
                           IsMigratableTable(changes.oldTable);
  TStatementQueue queue;
  ComPtr<ILayer> fields;
  if (run.checkFields && IsMigratableTable(changes.newTable)) fields = header.GetDetailByID(layerID, kFieldsDetail);
  TStaticSet* rows = fields ? fields->GetData() : nullptr;
  if (rows) CollectChangedFields(*rows, changes);
  // Forced moves count as seen and changed without any edited row, so the check for shared columns
  // and the transfer run for them as well.
  if (!run.forcedMap.empty()) {
    changes.fieldsChanged = changes.fieldsSeen = true;
    for (const std::string& item : MapItemTexts(run.forcedMap)) changes.newItems.push_back(item);
    NoteForcedOldColumns(run, changes);
    if (run.checkDescriptor) UpdateFieldDBNames(run.manager, changes.alias, run.forcedMap, false, queue);
  }
  if (changes.fieldsSeen && rows) CheckDuplicateDBFields(run, *rows, changes, queue);
  if (!changes.tableChanged && !changes.fieldsChanged) return false;
  // Until the transfer runs, the rows still lie in the old table, so that is where data is looked
  // for; with only fields changed, it is the current table.
  const std::string dataTable = changes.tableChanged ? changes.oldTable : changes.newTable;
  if (!LayerHasData(run.queries, layerID, dataTable, changes.alias)) return false;

  bool deleteOld = run.deleteData;
  std::string newMap = changes.NewMap(), oldMap = changes.OldMap(), missing;
  // Fitting may extend both maps with substituted columns. Fields then count as changed even if
  // the table alone was edited, because otherwise the maps would be left out of the request below.
  const auto fit = [&] {
    FitFieldsToNewTable(run.manager, changes.alias, changes.newTable, rows, missing, queue, oldMap, newMap);
    if (!missing.empty()) changes.fieldsChanged = true;
  };
  if (run.alwaysCopy) {
    if (changes.tableChanged) fit();
  } else {
    IDialogService& dialogs = *run.dialogs;
    const TDialogButton move = AskRemembered(dialogs, run.answers, MigrationAnswer::MoveYes, MigrationAnswer::MoveNo,
                                             kCopyCaption, MoveQuestion(changes), kFiveButtons);
    if (move == dbCancel) Cancelled("TCopyDataOnTableOrFieldChangeController");
    // Declining skips this layer only; the walk goes on with the next header row.
    if (move != dbYes) return false;
    if (changes.tableChanged) {
      try {
        fit();
      } catch (const std::exception& error) {
        const std::string text = "Ошибка обращения к таблице " + changes.newTable + ":\r\n" + error.what() +
                                 "\r\nПродолжить сохранение со следующего изменённого слоя?";
        // Yes gives up moving this layer and continues with the next; any other answer passes the
        // error on and ends the run.
        if (dialogs.Ask({"Ошибка", text, TDialogIcon::Error, dbYes | dbNo}) == dbYes) return false;
        throw;
      }
      if (!missing.empty()) {
        const std::string text = "Поля " + missing + " не найдены в таблице " + changes.newTable +
                                 ".\r\nПодобрать подходящие поля БД и перенести данные?\r\n\"Нет\" - отменить перемещение "
                                 "данных в слое\r\n\"Отмена\" - прервать изменение описания слоёв";
        // Here the substitutes are already chosen, and the question decides whether the move goes
        // ahead with them.
        const TDialogButton substitute =
            AskRemembered(dialogs, run.answers, MigrationAnswer::SubstituteYes, MigrationAnswer::SubstituteNo,
                          "Отсутствующие поля таблицы", text, kFiveButtons);
        if (substitute == dbCancel) Cancelled("TCopyDataOnTableOrFieldChangeController");
        if (substitute != dbYes) return false;
      }
    }
    // Asked only when the parameters allow deletion at all. Deleting after a table change and
    // clearing unused columns have separate remembered answers, so "Yes to all" for one does not
    // settle the other.
    if (deleteOld) {
      const bool afterTableChange = changes.tableChanged;
      const TDialogButton answer = AskRemembered(
          dialogs, run.answers, afterTableChange ? MigrationAnswer::DeleteOldYes : MigrationAnswer::ClearUnusedYes,
          afterTableChange ? MigrationAnswer::DeleteOldNo : MigrationAnswer::ClearUnusedNo, kCopyCaption,
          afterTableChange ? "Удалить старые данные?" : "Очистить неиспользуемые поля?",
          dbYes | dbNo | dbNoToAll | dbYesToAll);
      deleteOld = answer == dbYes;
    }
  }
  TTransferRequest request;
  request.alias = changes.alias;
  // The new table is filled in only for a change of table, and the maps only for changed fields;
  // an empty text means that part stays as it is.
  request.newTable = changes.tableChanged ? changes.newTable : std::string();
  request.oldTable = dataTable;
  request.designerRows = rows;
  request.noQuestions = run.alwaysCopy;
  request.deleteOld = deleteOld;
  request.oldMap = changes.fieldsChanged ? oldMap : std::string();
  request.newMap = changes.fieldsChanged ? newMap : std::string();
  // Carries the statements gathered for this layer by the shared-column check and the fitting, so
  // that they go with its data move.
  request.queue = &queue;
  request.manager = &run.manager;
  return TransferLayerData(run.queries, run.dialogs, request);
}

}  // namespace

// Needs the header layer with its edits still uncommitted. "Результат" becomes 2 if the transfer
// ran for at least one row and 0 otherwise; it is not set when both checks are off or an exception
// leaves the method.
void TCopyDataOnTableOrFieldChangeController::Execute(IParamValues* params) {
  constexpr const char* kClassName = "TCopyDataOnTableOrFieldChangeController";
  CheckRequiredParams(kClassName, params, {"Слой"});
  ComPtr<ILayer> header = RequiredLayerParam(kClassName, params);
  ComPtr<ILayersManager> manager = RequiredLayersManager(kClassName);
  const bool alwaysCopy = OptionalBoolParam(*params, "ВсегдаКопировать", false);
  ComPtr<IQueryManager> queries = manager->GetQueryManager();
  // The dialog service is not even requested when copying without questions, so the code below
  // must test alwaysCopy or the pointer before asking.
  ComPtr<IDialogService> dialogs = alwaysCopy ? nullptr : GetDialogService();
  TCheckRun run{*manager,
                *queries,
                dialogs.Get(),
                alwaysCopy,
                OptionalBoolParam(*params, "ПроверятьТаблицу", true),
                OptionalBoolParam(*params, "ПроверятьПоля", true),
                OptionalBoolParam(*params, "ПроверятьДескриптор", false),
                OptionalBoolParam(*params, "УдалятьДанные", true),
                params->HasValue("ОбязательныйПереносПолей") ? params->Get_AsString("ОбязательныйПереносПолей") : "",
                0};
  if (!run.checkTable && !run.checkFields) return;
  run.answers = LoadMigrationAnswers();
  const uint16_t answersBefore = run.answers;
  TStaticSet& data = *header->GetData();
  if (!data.FindField("ТаблицаБД")) throw EBaseException(kClassName, std::string(kClassName) + ": Не найдено поле ТаблицаБД");

  int32_t result = 0;
  // The walk moves the cursor of the caller's own set, so the position is noted here and put back
  // after a successful run.
  const TBookmark position = data.GetBookmark();
  data.BeginUpdate();
  try {
    for (data.First(); !data.Eof(); data.Next()) {
      TRowChanges changes;
      changes.alias = data.FieldByName("АлиасСлоя").AsString();
      if (MigrateRow(run, *header, changes)) result = 2;
    }
  } catch (...) {
    // Balances BeginUpdate on the failure path; without it the set would stay in its update state
    // after the exception.
    data.EndUpdate();
    throw;
  }
  if (data.BookmarkValid(position)) data.GotoBookmark(position);
  data.EndUpdate();
  // Written only when some "to all" answer was added during this run.
  if (!alwaysCopy && run.answers != answersBefore) SaveMigrationAnswers(*manager, run.answers);
  params->Set_AsInteger("Результат", result);
}

// Passes on just the layer, in a parameter set of its own, so other settings of the caller have no
// effect and "Результат" does not come back to it. The check is created by its registered name
// rather than by class.
void TCopyDataOnTableOrFieldChangeNoConfirmController::Execute(IParamValues* params) {
  CheckRequiredParams("TCopyDataOnTableOrFieldChangeNoConfirmController", params, {"Слой"});
  auto forwarded = MakeCom<TParamValues>();
  forwarded->Set_Value("Слой", params->Get_Value("Слой"));
  forwarded->Set_AsInteger("ВсегдаКопировать", 1);
  forwarded->Set_AsBoolean("УдалятьДанные", true);
  CreateController("Платформа.Слои.Интерфейс.ПроверитьИзменениеТаблицИПолей")->Execute(forwarded.Get());
}

// Makes the requested changes as ordinary edits of the layer's description, then runs the same
// check a designer's save would need, and commits the description after the data has moved.
void TCopyDataManualController::Execute(IParamValues* params) {
  constexpr const char* kClassName = "TCopyDataManualController";
  CheckRequiredParams(kClassName, params, {"Алиас"});
  const std::string alias = params->Get_AsString("Алиас");
  const bool withTable = params->HasValue("Таблица"), withFields = params->HasValue("Поля");
  if (!withTable && !withFields) return;
  ComPtr<ILayersManager> manager = RequiredLayersManager(kClassName);
  ComPtr<IQueryManager> queries = manager->GetQueryManager();

  ComPtr<ILayer> header = manager->CreateLayerEx(Variant(kLayerDescriptions), 1);
  ComPtr<IVariables> context = CoVariables::Create();
  context->Set("$Layer.АлиасСлоя", Variant(alias));
  header->Open(context.Get(), false);
  TStaticSet& data = *header->GetData();
  if (!data.Locate("АлиасСлоя", Variant(alias), {.caseInsensitive = true}))
    throw EBaseException(kClassName, "Не найдено описание слоя " + alias);
  if (withTable) {
    // Editing the row is what makes the check see a table change: it compares the field's current
    // value with its old one and requires the row to be modified.
    data.Edit();
    data.FieldByName("ТаблицаБД").SetAsString(params->Get_AsString("Таблица"));
    data.Post();
  }
  std::vector<std::string> forced;
  if (withFields) {
    TStoredLayer stored;
    ReadStoredLayer(*queries, alias, stored, manager.Get());
    ComPtr<ILayer> fields = header->GetDetail(kFieldsDetail, false, false);
    TStaticSet& rows = *fields->GetData();
    for (const TFieldMapItem& item : SplitFieldMap(params->Get_AsString("Поля"))) {
      if (rows.Locate("ИмяПоля", Variant(item.field), {.caseInsensitive = true})) {
        rows.Edit();
        // The description's rows hold column lists separated by commas, while the maps use "+",
        // hence the conversion.
        rows.FieldByName("ИмяПоляБД").SetAsString(ToCommaForm(item.columns));
        rows.Post();
        continue;
      }
      // A field without a row in the description may still belong to the stored layer, for
      // instance one added by a descriptor. It cannot be edited as a row, so it goes into the
      // forced map; a name found in neither place is an error.
      const bool inLayer = std::any_of(stored.fields.begin(), stored.fields.end(),
                                       [&](const TTransferField& field) { return SameText(field.name, item.field); });
      if (!inLayer) throw EBaseException(kClassName, "Не найдено поле " + item.field + " в слое " + alias);
      forced.push_back(MapItemText(item));
    }
  }
  // The caller's own parameter set is extended and reused, so options it already holds, such as
  // "ВсегдаКопировать", reach the check, and "Результат" is returned in it.
  params->Set_Value("Слой", header);
  params->Set_AsBoolean("ПроверятьПоля", withFields);
  params->Set_AsBoolean("ПроверятьТаблицу", withTable);
  if (!forced.empty()) params->Set_AsString("ОбязательныйПереносПолей", TRowChanges::Joined(forced));

  // The data move and the commit of the description share one update scope, so a failure in either
  // rolls back both.
  queries->BeginUpdates();
  try {
    // Must come before CommitUpdates, since the check relies on the pending edits and their old
    // values.
    MakeCom<TCopyDataOnTableOrFieldChangeController>()->Execute(params);
    header->CommitUpdates(false);
  } catch (...) {
    // The scope is marked as failed and rolled back before it is closed, and the exception is then
    // passed on to the caller.
    queries->SetUpdateError(true);
    queries->RollBack();
    queries->EndUpdates();
    throw;
  }
  queries->EndUpdates();
}

// Replaces columns the new table lacks with suitable free ones. It changes the designer's rows,
// the descriptors, the queue and both maps as it goes; `missing` returns the absent columns,
// including those that were replaced, and stays empty when every column was found.
void FitFieldsToNewTable(ILayersManager& manager, const std::string& alias, const std::string& newTable,
                         TStaticSet* designerRows, std::string& missing, TStatementQueue& queue, std::string& oldMap,
                         std::string& newMap) {
  // The smart pointer holds the query manager for as long as the reference below is used.
  ComPtr<IQueryManager> lease = manager.GetQueryManager();
  IQueryManager& queries = *lease;
  missing.clear();
  if (Trim(newTable).empty()) return;
  TStoredLayer stored;
  if (!ReadStoredLayer(queries, alias, stored, &manager) || !SameText(stored.alias, alias)) return;
  // The copy takes the pending changes while the stored list keeps the old columns. The two are
  // paired by index further down, so steps applied to the copy must keep its order.
  TTransferFields fresh = stored.fields;
  if (designerRows) {
    ApplyDesignerRows(fresh, *designerRows, true);
    ApplyDesignerRows(fresh, *designerRows, false);
  }
  // Applied after the designer's rows, so the columns given in the map win over those of the rows.
  SetDBNamesFromMap(fresh, newMap, false);
  const std::vector<TTableColumn> columns = RequireTableColumns(queries, Trim(newTable));

  const auto isDataField = [](const TTransferField& field) { return field.role >= 0 && field.role < 3 && !IsBlobColumnList(field.dbName); };
  // Collected from all data fields before any replacement, so a substitute for an early field
  // cannot take a column that a later field names.
  std::vector<std::string> used;
  for (const TTransferField& field : fresh)
    if (isDataField(field))
      for (const std::string& column : SplitColumnList(field.dbName)) used.push_back(column);

  std::vector<std::string> newItems = MapItemTexts(newMap), oldItems = MapItemTexts(oldMap);
  std::string unfitted;
  for (size_t i = 0; i < fresh.size(); ++i) {
    TTransferField& field = fresh[i];
    if (!isDataField(field)) continue;
    if (Trim(field.dbName).empty()) throw EBaseException("FitFieldsToNewTable", "Не задано поле БД для поля слоя " + field.name);
    std::vector<std::string> list = SplitColumnList(field.dbName);
    bool replaced = false;
    for (std::string& column : list) {
      if (FindColumn(columns, column)) continue;
      missing += (missing.empty() ? "" : ",") + column;
      const std::string substitute =
          FindSubstituteColumn(columns, field, used, {}, static_cast<int>(SplitColumnList(field.dbName).size()));
      // A column without a substitute does not stop the walk; it is remembered, so that the
      // remaining fields are examined before the error is raised at the end.
      if (substitute.empty()) {
        unfitted += column + " ";
        continue;
      }
      column = substitute;
      used.push_back(substitute);
      replaced = true;
    }
    if (!replaced) continue;
    // Kept because the list is rebuilt next, and it is the fallback for the old map when the
    // stored layer has no columns for the field.
    const std::string oldList = field.dbName;
    field.dbName.clear();
    // Two notations come from one list: "F1,F9" with F9 replaced by F4 is stored as "F1,F4" and
    // put into the map as "F1+F4".
    for (const std::string& column : list) field.dbName += (field.dbName.empty() ? "" : ",") + column;
    const std::string item = field.name + "=" + ToPlusForm(field.dbName);
    const int index = IndexOfMapItem(newItems, field.name);
    // A field already in the map only has its target changed, since its old item was noted
    // earlier. A field new to the maps gets an item in both.
    if (index >= 0) {
      newItems[static_cast<size_t>(index)] = item;
    } else {
      newItems.push_back(item);
      oldItems.push_back(field.name + "=" + ToPlusForm(stored.fields[i].dbName.empty() ? oldList : stored.fields[i].dbName));
    }
    if (field.addedByDescriptor) {
      // The descriptor that adds the field or sets its columns names them; a row it may have is not read.
      QueueFieldTaskUpdate(queries, ReplaceDBNameInFieldTasks(manager, alias, field.name, field.dbName), field.dbName,
                           queue);
      std::vector<std::string> descriptors;
      ReplaceDBNameInFieldExtensions(manager, alias, field.name, field.dbName, descriptors, false);
    } else if (designerRows && designerRows->Locate("ИмяПоля", Variant(field.name), {.caseInsensitive = true})) {
      // The designer's save stores the row; writing it here too would have that save refused as stale.
      designerRows->Edit();
      designerRows->FieldByName("ИмяПоляБД").SetAsString(field.dbName);
      designerRows->Post();
    } else {
      // Left for fields with neither a descriptor nor a designer row. The statement is queued, not
      // run here, so it goes with the layer's move.
      queue.push_back({"UPDATE LayerFields SET DBName=? WHERE ID=?", {Variant(field.dbName), Variant(field.id)}});
    }
  }
  // With nothing missing, the caller's maps are left exactly as they were passed in.
  if (!missing.empty()) {
    newMap = TRowChanges::Joined(newItems);
    oldMap = TRowChanges::Joined(oldItems);
  }
  if (!unfitted.empty())
    throw EBaseException("FitFieldsToNewTable", "В новой таблице недостаточно полей, чтобы заменить все отсутствующие!\r\n"
                                                "Отсутствуют поля: " + missing);
}

}  // namespace mv
