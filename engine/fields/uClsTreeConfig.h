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
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

struct ILayer;
struct ILayersManager;
struct ILayerFieldsDescription;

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
// the assembly (its code) that version of the tree layer was made from, when the versions
// helper (CreateVersionsHelper) describes it. Raises EBaseException for a
// data version that is no whole number.
int32_t GetContextAssembly(IVariables* context);
// The level field -> name field map of a "_Name" formula ("@Level1=@Name1;Level2=Name2").
std::map<std::string, std::string, TextLessNoCase> ParseNameFieldMap(const std::string& formula);
// The process's layers manager; EClassNotSupported before it is started.
ComPtr<ILayersManager> ClsTreeLayersManager();
// A context for tree layers of `assembly` (empty when -1).
ComPtr<IVariables> AssemblyContext(int32_t assembly);
// In a fields description, gives the level fields, in level order, the positions ("FieldPosition")
// they hold, taken in ascending order. Position and index of the description are kept.
void PutLevelsInLevelOrder(ILayerFieldsDescription& fields, const std::vector<std::string>& levels);

// Keeps a fields description's index and current field across a walk or a change of its order.
class TDescriptionPositionKeeper {
 public:
  explicit TDescriptionPositionKeeper(TStaticSet& data)
      : data_(data), index_(data.IndexFieldNames()), bookmark_(data.GetBookmark()) {}
  ~TDescriptionPositionKeeper() {
    data_.CheckBrowseMode();
    data_.SetIndexFieldNames(index_);
    if (!data_.IsEmpty() && data_.BookmarkValid(bookmark_)) data_.GotoBookmark(bookmark_);
  }
  TDescriptionPositionKeeper(const TDescriptionPositionKeeper&) = delete;
  TDescriptionPositionKeeper& operator=(const TDescriptionPositionKeeper&) = delete;

 private:
  TStaticSet& data_;
  std::string index_;
  TBookmark bookmark_;
};

}  // namespace mv
