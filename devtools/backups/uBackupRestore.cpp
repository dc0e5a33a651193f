/*
 * Writes rows of a backup copy back into current layers, driven by the difference marks a
 * comparison leaves on them. The controller runs the comparison controller first, then takes the
 * merged layers from the context of the comparison layer it returns, where they are kept by alias.
 * Each merged layer's marks become edits, deletions or insertions in a target layer, which is
 * either the one the caller gave or one opened here. All saving happens between BeginUpdates and
 * EndUpdates, so an exception or a declined confirmation rolls it back. The counts gathered along
 * the way feed the confirmation text.
 */
#include "devtools/backups/uBackupRestore.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "controllers/uControllerParams.h"
#include "devtools/backups/uBackupCompare.h"
#include "devtools/backups/uBackupMerge.h"
#include "engine/components/uProjectUtils.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/uFieldWriteGuard.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

namespace {

constexpr const char* kCompareName = "Платформа.РезервноеКопирование.СопоставитьКопию";

// The update, insert and remove flags decide only when there is no dialog. With a dialog they are
// overridden, and the rows selected there decide instead.
struct TRestoreOptions {
  bool dialog = true;
  bool update = true;
  bool insert = true;
  bool remove = false;
  std::set<std::string> ids;  // empty: every row
};

// The data fields a restore writes: stored fields of role 1 and 2 the merged rows carry.
std::vector<std::string> WrittenFields(ILayer& target, TStaticSet& merged) {
  // A field must exist on both sides, because CopyValues looks each name up in both datasets with
  // FieldByName. "ID" is left out since it serves as the row's key: an update must not touch it,
  // and an insertion sets it separately.
  std::vector<std::string> names;
  ComPtr<ILayerFieldsDescription> fields = target.GetDescription()->Fields();
  for (fields->First(); !fields->Eof(); fields->Next()) {
    const int32_t role = fields->Get_FieldRole();
    if ((role == 1 || role == 2) && !fields->IsBlob() && !SameText(fields->Get_FieldName(), "ID") &&
        merged.FindField(fields->Get_FieldName()) && target.GetData()->FindField(fields->Get_FieldName()))
      names.push_back(fields->Get_FieldName());
  }
  return names;
}

void CopyValues(TStaticSet& from, TStaticSet& to, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    TField& field = to.FieldByName(name);
    // The guard is made anew for each field and lasts for one assignment.
    const TFieldWriteGuard writable(field);
    field.SetValue(from.FieldByName(name).Value());
  }
}

// With a dialog, a row whose "Backup_Selected" is 0 or less is refused; merged rows without that
// field pass this test. The ID list then applies in both modes, and an empty list lets every row
// through.
bool IsChosen(TStaticSet& merged, const TRestoreOptions& options) {
  if (options.dialog)
    if (const TField* selected = merged.FindField("Backup_Selected"); selected && selected->AsInteger() <= 0) return false;
  return options.ids.empty() || options.ids.contains(merged.FieldByName("ID").AsString());
}

// Writes the marked rows of `merged` into `target` (not saved); adds to the counts.
void ApplyMarks(TStaticSet& merged, ILayer& target, const TRestoreOptions& options, TRestoreCounts& counts) {
  TStaticSet& data = *target.GetData();
  const std::vector<std::string> names = WrittenFields(target, merged);
  TField& mark = merged.FieldByName(kBackupStatusField);
  for (merged.First(); !merged.Eof(); merged.Next()) {
    // Mark 0 means the row equals its copy, so there is nothing to write.
    if (mark.AsInteger() <= 0 || !IsChosen(merged, options)) continue;
    const Variant id(merged.FieldByName("ID").AsInteger());
    switch (mark.AsInteger()) {
      case bmChanged:
        // Locate also places the target on the row that the following edit changes. A row no
        // longer found there is skipped and not counted, so the counts hold only changes really
        // made.
        if ((options.update || options.dialog) && data.Locate("ID", id)) {
          data.Edit();
          CopyValues(merged, data, names);
          data.Post();
          ++counts.updated;
        }
        break;
      case bmOnlyNow:
        // Rows that exist only now are deleted, which takes them back to the state of the copy.
        // Without a dialog this needs the remove flag, which is off by default.
        if ((options.remove || options.dialog) && data.Locate("ID", id)) {
          data.Delete();
          ++counts.deleted;
        }
        break;
      case bmOnlyInCopy:
        // The row returns under the ID it had in the copy. If the target already has that ID
        // nothing is appended, which avoids a duplicate key.
        if ((options.insert || options.dialog) && !data.Locate("ID", id)) {
          data.Append();
          {
            TField& key = data.FieldByName("ID");
            const TFieldWriteGuard writable(key);
            key.SetValue(id);
          }
          CopyValues(merged, data, names);
          data.Post();
          ++counts.inserted;
        }
        break;
      // Other marks, such as bmDetailsChanged (16), call for no write to the row itself.
      default:
        break;
    }
  }
}

bool Confirmed(const TRestoreCounts& counts) {
  return GetDialogService()->Ask({"Подтвердите сохранение", RestoreConfirmationText(counts), TDialogIcon::Warning,
                                  dbYes | dbNo}) == dbYes;
}

}  // namespace

// Kinds with a zero count are left out. With 2 updated, 0 inserted and 1 deleted the text reads
// "Будет обновлено 2 записей", "удалено 1 записей" and "Сохранить?", each on its own line.
std::string RestoreConfirmationText(const TRestoreCounts& counts) {
  std::string text = "Будет ";
  if (counts.updated > 0) text += "обновлено " + std::to_string(counts.updated) + " записей\r\n";
  if (counts.inserted > 0) text += "добавлено " + std::to_string(counts.inserted) + " записей\r\n";
  if (counts.deleted > 0) text += "удалено " + std::to_string(counts.deleted) + " записей\r\n";
  return text + "Сохранить?";
}

void TBackupRestoreController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"ИДКопии"});
  ComPtr<ILayersManager> manager = RequiredLayersManager(ClassName());
  ComPtr<ILayer> given;
  if (params->HasValue("Слой")) given = RequiredLayerParam(ClassName(), params);
  TRestoreOptions options;
  options.dialog = OptionalBoolParam(*params, "ПоказатьДиалог", true);
  options.update = OptionalBoolParam(*params, "Обновлять", true);
  options.insert = OptionalBoolParam(*params, "Добавлять", true);
  options.remove = OptionalBoolParam(*params, "Удалять", false);
  // IDs are trimmed because they are later compared as text: in "5, 7" the second entry must
  // become "7" to match a row's ID.
  if (params->HasValue("ИДЗаписей"))
    for (const std::string& id : ReadCommaList(params->Get_AsString("ИДЗаписей"))) options.ids.insert(Trim(id));
  std::vector<std::string> listed;
  if (params->HasValue("АлиасыСлоев")) listed = ReadCommaList(params->Get_AsString("АлиасыСлоев"));
  // An absent or empty list, or one that starts with "*", means all layers; the alias list is then
  // not passed to the comparison.
  const bool allLayers = listed.empty() || listed.front() == "*";
  // The flag matters only for a given layer, which by default stays unsaved for the caller to
  // commit. Layers opened here are committed whatever its value.
  const bool save = OptionalBoolParam(*params, "СохранитьВБД", !given);

  auto compare = MakeCom<TParamValues>();
  compare->Set_AsInteger("ИДКопии", params->Get_AsInteger("ИДКопии"));
  compare->Set_AsInteger("ТипСопоставления", OptionalIntParam(*params, "ТипСопоставления", 0));
  compare->Set_AsInteger("Сборка", OptionalIntParam(*params, "Сборка", 0));
  compare->Set_AsBoolean("ПоказатьДиалог", options.dialog);
  compare->Set_AsBoolean("ИспользоватьНК", OptionalBoolParam(*params, "ИспользоватьНК", false));
  compare->Set_AsBoolean("ПросматриватьИзменения", OptionalBoolParam(*params, "ПросматриватьИзменения", true));
  compare->Set_AsBoolean("Выбор", true);
  if (!allLayers) compare->Set_AsString("АлиасыСлоев", CommaText(listed));
  CreateController(kCompareName)->Execute(compare.Get());
  // Any dialog result but 1, or none, ends the restore before anything is written, and "результат"
  // is then not set.
  if (options.dialog && (!compare->HasValue("МодальныйРезультат") || compare->Get_AsInteger("МодальныйРезультат") != 1))
    return;
  ComPtr<ILayer> comparison = QueryAs<ILayer>(compare->Get_AsItf("результат"));
  ComPtr<IVariables> merged = comparison->GetContextParams();

  ComPtr<IQueryManager> queries = manager->GetQueryManager();
  // Opened before the first commit, so that the layers saved one by one below can still be undone
  // together.
  queries->BeginUpdates();
  TRestoreCounts counts;
  try {
    for (const std::string& alias : AliasesInDependencyOrder(*manager, *comparison)) {
      if (!merged->Has(alias)) continue;
      ComPtr<ILayer> data = QueryAs<ILayer>(merged->Get(alias).AsUnknown());
      // A layer without the mark field carries no merge result, so there is nothing to apply.
      if (!data || !data->GetData()->FindField(kBackupStatusField)) continue;
      // The alias is matched without regard to case, and the changes go into the caller's own
      // layer object instead of a fresh one. Its commit waits until after the loop and depends on
      // the save flag.
      if (given && SameText(given->GetDescription()->Get_Alias(), alias)) {
        ApplyMarks(*data->GetData(), *given, options, counts);
        continue;
      }
      ComPtr<ILayer> target = manager->CreateLayerEx(Variant(alias), 0);
      target->Open(nullptr, false);
      ApplyMarks(*data->GetData(), *target, options, counts);
      target->CommitUpdates(false);
    }
    if (save && given) given->CommitUpdates(false);
    // The question comes after the commits because the counts are known only once every layer has
    // been processed; answering anything but yes rolls the commits back. With no changes, or
    // without a dialog, nothing is asked.
    if (options.dialog && counts.Total() > 0 && !Confirmed(counts)) queries->RollBack();
  } catch (...) {
    // The rollback comes before EndUpdates, and the exception is passed on only after both, so the
    // update block opened above does not stay open on failure.
    queries->RollBack();
    queries->EndUpdates();
    throw;
  }
  queries->EndUpdates();
  // The caller gets its own layer back if it gave one, otherwise the comparison layer. This is set
  // after a declined confirmation too, so its presence does not show that anything was saved.
  params->Set_AsItf("результат", given ? ComPtr<IUnknown>(given) : ComPtr<IUnknown>(comparison));
}

}  // namespace mv
