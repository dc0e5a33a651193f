#pragma once
// The data version a versioned layer reads and writes, and the two versioning modes.
//
// The mode comes from the system property "Системные.Версии.ИспользоватьНовуюВерсионность"
// ("да" in any letter case: the new mode), read again whenever a system property has changed
// since the last call, so that a change of the property takes effect at once. The new mode keeps the version in "$Version.ВерсияДанных" beside the
// other "$Version." parameters, the old one in "СлоиВерсия".
//
// Threads: the host thread. Errors: as each function says; version texts that are no integer
// raise the integer error of GetIntParam (controllers/uLayerHelpers.h), never read as 0.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/layer/uLayerItf.h"
#include "platform/tarvel5/uVariables.h"

namespace mv {

inline constexpr const char* kDataVersionParam = "$Version.ВерсияДанных";
inline constexpr const char* kSelectAllVersionsParam = "$Version.ВыбратьБезОграничений";
inline constexpr const char* kAssemblyParam = "$Version.Сборка";
inline constexpr const char* kOnlyFromAssemblyParam = "$Version.Сборка.ТолькоИзСборки";
inline constexpr const char* kWithSubAssembliesParam = "$Version.Сборка.ВклПодчиненные";
inline constexpr const char* kLayerNotInAssemblyParam = "$Version.Сборка.СлойНеНайденВСборке";
inline constexpr const char* kDontStampVersionParam = "$Version.НеПроставлятьВерсию";
inline constexpr const char* kTaskVersionParam = "$Version.ВерсияЗадачи";
inline constexpr const char* kVersionContextParam = "$Version.Контекст";
inline constexpr const char* kOldDataVersionParam = "СлоиВерсия";
inline constexpr const char* kOldTaskVersionParam = "ВерсияЗадачи";
inline constexpr const char* kOldNoRestrictionParam = "НеОграничиватьПоВерсии";
inline constexpr const char* kLayerVersionField = "LayerVersion";

// Whether the new versioning mode is on; false without the property.
bool UseNewVersioning();
// "$Version.ВерсияДанных" or "СлоиВерсия" by the mode (the one given, or the one in force).
const char* DataVersionParamName(bool newMode);
std::string DataVersionParamName();
// "$Version.ВыбратьБезОграничений" or "НеОграничиватьПоВерсии" by the mode.
const char* NoVersionRestrictionParamName(bool newMode);
std::string NoVersionRestrictionParamName();

// Writes `version` under the mode's data-version name; -1 (no version) writes nothing.
void SetLayerVersionVariable(IVariables* vars, int32_t version);

// Settles "$Version.ВерсияДанных" in `vars` for `layer` (its own context, or the source side of a
// parameter passing): removed when all versions are asked for, kept when given, else taken from
// "$Version.Сборка" (with "$Version.Сборка.ТолькоИзСборки" only from the assembly's own rows, or its
// whole tree with "$Version.Сборка.ВклПодчиненные"; -1 and "$Version.Сборка.СлойНеНайденВСборке" = 1
// when they hold no version of the layer) or the layer's current version. A layer of "CalcData"
// without a current version stays without one; for any other ECurrentVersionNotFound passes out,
// as do EDoubleCurrentVersion and EDoubleVersionInAssembly.
void FillLayerDataVersion(ILayer* layer, IVariables* vars);

// The integer under `name` when it has a value; raises when its text is no integer.
std::optional<int32_t> VersionParam(IVariables* vars, const char* name);

}  // namespace mv
