#pragma once
// Merging the rows of a backup copy into an open layer of the same alias, so that the layer
// shows what the copy holds and how it differs from the current data.
//
// Every row gets a difference mark in the added integer field "Backup_СтатусИД":
//   0 in the copy and now, no compared value differs;
//   1 in the copy and now, some compared value differs; the row shows the copy's values;
//   2 only now (marked so only when the compare type asks for it);
//   3 only in the copy; the row was added from the copy.
// Rows are matched by "ID" (the copy keeps each row's source ID), or, when asked, by natural key
// under the row's header context: the texts of the natural-key fields joined as the stored key
// joins them, together with the comma text of the header-context fields, so a row deleted and
// entered again under a new ID still matches its copy, and equal keys under different headers do
// not. A layer without natural-key fields is matched by "ID" either way. Compared are the fields the
// copy's catalogue lists that the layer still has, but for "ID", "LayerVersion", "BudgetRef" and
// blob fields; values are compared by their text, so Null and an empty text match. A field of the
// copy the layer no longer has leaves every changed row marked 1.
// A snapshot of the current rows is kept in the layer's context as "Backup_SourceLayer" (made on
// the first merge into the layer object and reused later), so the current values stay at hand
// next to the copy's. After the merge the layer has no pending changes: saving it writes nothing.
//
// Threads: the caller's (the user-interface thread).

#include <cstdint>
#include <string>
#include <vector>

#include "devtools/backups/uBackupStorage.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

inline constexpr const char* kBackupStatusField = "Backup_СтатусИД";
inline constexpr const char* kBackupSourceLayerKey = "Backup_SourceLayer";
inline constexpr const char* kBackupHeaderContextField = "Backup_КонтекстЗаголовка";

enum BackupMark : int32_t { bmSame = 0, bmChanged = 1, bmOnlyNow = 2, bmOnlyInCopy = 3, bmDetailsChanged = 16 };

// Whether rows that exist only now get mark 2 under the compare type: 0 and 2 in every layer,
// 1 only in layers whose caption flag is clear, any other type never.
bool MarksRowsOnlyNow(int32_t compareType, bool caption);

// Adds "Backup_СтатусИД" to the layer's open dataset when it lacks it, and with `context` the
// text field "Backup_КонтекстЗаголовка" (2048) filled with each row's header context; keeps the
// rows.
void EnsureBackupFields(ILayer& layer, bool context);

// The fields that tell which header a row belongs to, from the layer's fields description: the
// first field (by name) of aggregation type 3 that names a class leads, and the fields of role
// 0 to 2 linked to it are listed by name; then every field of aggregation type 4 and role below
// 3 not listed yet. Empty when there are none.
std::vector<std::string> HeaderContextFields(ILayer& layer);
// The comma text of the current row's values of `fields`.
std::string HeaderContextValue(const std::vector<std::string>& fields, TStaticSet& data);

// Where a main field of a copied field description (a row of "Платформа.Слои.ОписанияПолей":
// "ID", "СлойИД", "ИмяПоля", "ГлавноеПолеИД") was only renumbered since the copy, the copied row
// takes today's main field: the current row of the same layer and field name (case-insensitive)
// points at another main field of the same name as the copied one. The backup's current row
// stays.
void AlignMainFieldIDs(TStaticSet& snapshot, TStaticSet& backup);

// Merges the rows of `backup` (the layer's backup layer, open) into the layer, matching rows by
// natural key and header context when `byNaturalKey` is set; `caption` is the copy's caption flag
// of the layer. With `extensions` the system-data extensions are merged into the current rows
// first, so rows they extend compare as extended, and copied field descriptions follow main
// fields that were only renumbered. When some row got a mark other than 0, the linked fields of
// a layer that has them get their texts ("Платформа.Слои.ФормированиеДанных.ВыполнитьРазыменовки";
// its failure is shown as a warning and the merge stands). Answers whether some row got a mark
// other than 0.
bool MergeBackupIntoLayer(ILayersManager& manager, ILayer& layer, ILayer& backup, int32_t compareType, bool caption,
                          bool byNaturalKey = false, bool extensions = false);

// "Платформа.РезервноеКопирование.ЗагрузитьДанныеКопииВСлой": "ИДКопии" and "Слой" (required),
// "ТипСопоставления" (default 0), "ИспользоватьНК" (default false), "ПрименитьРасширения"
// (default false). Without "СлойЗаголовок" the copy's rows are read under the layer's context
// (its conditions but the description ID and version). With "СлойЗаголовок" (the comparison list
// whose data detail "Слой" is) the three settings come from its context values
// "Backups_CompareType", "Backups_CompareByNK" and "Backups_UseExtensions" where it has them, and
// the copy's rows of each layer are read once for the list and kept in its context
// ("Backup_BackupCache", by the backup layer's alias, so one list never mixes copies); rows added
// to the copy since are read again. A detail layer then gets only the copy's rows of its current
// master: the restriction filter runs on them under the layer's context. When the merge marked
// rows, every row shows under the layer's data version ("$Version.ВерсияДанных", when not empty)
// and, in a multi-budget layer, its budget ("$BudgetRef": above 0 that budget, -1 each row's own,
// else none). After the merge the restriction filter runs on the layer. A copy that does not hold
// the layer leaves it unchanged.
// Answers nothing; changes "Слой".
class TApplyBackupToLayer : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
