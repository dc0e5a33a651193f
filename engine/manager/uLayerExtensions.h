#pragma once
// Layer extensions: rows of extension layers (metadata layers kept in LayerData) that change
// other metadata in memory each time it is read, and are never written back. Three kinds:
//   - layers (kind 0): "Платформа.ДескрипторыБлоков.РасширенияСлоев" overrides columns of layer
//     rows, located by "ALIAS" = the extension row's "LAYERALIAS";
//   - fields (kind 1): "Платформа.ДескрипторыБлоков.РасширенияПолейСлоя" overrides or adds
//     field rows, located by "RECORDINDEX;FIELDNAME";
//   - system data (any other kind): the extension layer, keys, field mapping and formulas the
//     handbook "Платформа.ДескрипторыБлоков.РасширенияСистемныхДанныхСправочник" names for the
//     data set's alias override, add or delete its rows.
// Extension rows apply in descending "Extensions_Приоритет"; rows whose "Extensions_Отключено"
// is set are never read. Afterwards the target keeps no change marks.
//
// Formulas ("FORMULAS" of the handbook), separated by ";" outside quotes: an option text of the
// dataset's grouping applied to the target after the extension, or
// "РазыменоватьДо(alias, keys, mapping)" / "РазыменоватьПосле(alias, keys, mapping)", which fill
// the extension rows (before) or the target (after) from the rows of another layer (its alias;
// empty: the set itself).
//
// Configuration errors never propagate: they are shown to the user with the caption "Ошибка
// настройки системных данных" (logged without a dialog service), and the routine stops or goes
// on row by row. Database errors propagate. Extension names and aliases reach SQL only as bound
// values; column names read from metadata only when they are plain SQL names.
//
// Threads: host thread; the handbook cache and the counter of added rows' IDs are unit-wide.

#include <string>

#include "platform/zelmar5/uStaticSet.h"

namespace mv {

namespace LayerExtensionKind {
inline constexpr int Layers = 0;
inline constexpr int Fields = 1;
inline constexpr int SystemData = -1;
}  // namespace LayerExtensionKind

// Applies the extensions of `kind` to `target` (which must have its query manager attached);
// `alias` names the system data set (and the target in messages); `markChanged` sets the
// target's "Extensions_RecordModified" to 1 on changed rows. True when any row got a value.
bool LoadLayerExtensions(int kind, TStaticSet& target, const std::string& alias, bool markChanged);

// Forgets the handbook of system-data extensions: the next run reads it again.
void DropSystemDataExtensionHandbook();

}  // namespace mv
