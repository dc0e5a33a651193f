#pragma once
// The configuration of the budget-classification tree shared by its handbook and controllers:
// the level fields in level order, the hidden (excluded) fields, the assembly a context works
// in and the name field of each level.
//
// The two field lists are computed on first use and kept as comma texts in the process-wide
// contextual properties; writing "Null" into a property makes the next call compute it again.
// Threads: the host thread. Errors: EBaseException family (metadata and database errors pass).

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/tarvel5/uVariables.h"

namespace mv {

struct ILayer;
struct ILayersManager;

inline constexpr const char* kClsTreeAlias = "Классификаторы.СтруктураБК.ДеревоБК";
inline constexpr const char* kClsTreeFieldListAlias = "Классификаторы.СтруктураБК.СписокПолей";
inline constexpr const char* kClsTreeBindingAlias = "Классификаторы.СтруктураБК.ПривязкаБКкЛицевымСчетам";
inline constexpr const char* kClsTreeKeysProperty = "Классификаторы.СписокКлючейБК";
inline constexpr const char* kClsTreeHiddenProperty = "Классификаторы.СписокСкрытыхПолейБК";

// The level fields: each record of the field list (by "Порядок") names by its "ИмяПоля" the
// display label (any case) of a tree field. Empty without configuration.
std::vector<std::string> GetTreeKeyFields();
// Fields of role 1 of the tree that are not levels, in description order.
std::vector<std::string> GetHiddenTreeFields();
// "$Version.Сборка" of the context, else -1; a context naming "$Version.ВерсияДанных" takes
// the assembly of that version of the tree layer.
int32_t GetContextAssembly(IVariables* context);
// The level field -> name field map of a "_Name" formula ("@Level1=@Name1;Level2=Name2").
std::map<std::string, std::string, TextLessNoCase> ParseNameFieldMap(const std::string& formula);
// The process's layers manager; EClassNotSupported before it is started.
ComPtr<ILayersManager> ClsTreeLayersManager();
// A context for tree layers of `assembly` (empty when -1).
ComPtr<IVariables> AssemblyContext(int32_t assembly);

}  // namespace mv
