/*
 * Gives an alias its own version metadata by copying the rows of a layer that already has some.
 * Execute settles the source alias and the aliases to treat, and calls RegisterLayerAlias for each
 * of them. That function finds the source rows with RowsOf, then lets CopyVersions and
 * CopyVersionsInAssemblies append copies through one TMetadataChanges, whose Commit saves both
 * layers together. The copy steps take their values out with Read and drop repeats with SeenBefore
 * before they append.
 */
#include "workflow/versions/uRegLayerInVersioning.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/components/uVersionsDef.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersEntityManager.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uText.h"
#include "platform/com/uHResult.h"
#include "platform/orvanta/uController.h"
#include "workflow/versions/uMetadataChanges.h"

namespace mv {

namespace {

constexpr const char* kSender = "TRegLayerInVersioning";
constexpr const char* kAliasColumn = "АлиасСлоя";
constexpr const char* kNumberColumn = "НомерВерсии";
constexpr const char* kAssemblyColumn = "КодСборки";
constexpr const char* kLayerDescriptions = "Платформа.Слои.ОписанияСлоев";

[[noreturn]] void Raise(const std::string& message, const char* method) {
  throw EBaseException(kSender, std::string(kSender) + ": " + message, method);
}

// The rows of `list` whose alias is `alias`: exactly, or letter case aside. Aliases are compared
// as texts, never as patterns, so "_" and "%" in them are plain characters.
std::vector<ComPtr<IEntity>> RowsOf(ILayerEntityList& list, const std::string& alias, bool exact) {
  std::vector<ComPtr<IEntity>> rows;
  const int32_t size = list.Size();
  for (int32_t i = 0; i < size; ++i) {
    auto row = QueryAs<IEntity>(list.Get(i));
    if (!row) continue;
    const std::string rowAlias = row->Get_AttributeValue(kAliasColumn).AsString();
    if (exact ? rowAlias == alias : SameText(rowAlias, alias)) rows.push_back(row);
  }
  return rows;
}

// The values of `columns` of each row, read before any row is added.
using Values = std::vector<Variant>;
// Each item keeps the order of `columns`, and callers pick values by position, so a column added
// in the middle shifts the indexes they use.
std::vector<Values> Read(const std::vector<ComPtr<IEntity>>& rows, std::initializer_list<const char*> columns) {
  std::vector<Values> values;
  for (const ComPtr<IEntity>& row : rows) {
    Values item;
    for (const char* column : columns) item.push_back(row->Get_AttributeValue(column));
    values.push_back(std::move(item));
  }
  return values;
}

// Whether `seen` holds values equal to `item` in the first `count` columns (texts letter case aside),
// adding them when not.
bool SeenBefore(std::vector<Values>& seen, const Values& item, size_t count) {
  const auto same = [&](const Values& other) {
    // Only the first `count` values decide, so the key columns must come first in the Read call.
    // With a count of 1, rows (3, "A") and (3, "B") are the same and the first one wins.
    for (size_t i = 0; i < count; ++i)
      if (!SameText(other[i].AsString(), item[i].AsString()) || other[i].IsNullOrEmpty() != item[i].IsNullOrEmpty())
        return false;
    return true;
  };
  if (std::any_of(seen.begin(), seen.end(), same)) return true;
  seen.push_back(item);
  return false;
}

ComPtr<ILayersEntityManager> Entities() {
  auto entities = CreateObjectAs<ILayersEntityManager>(kLayersEntityManagerName);
  if (!entities) throw EBaseException(kSender, "Менеджер сущностей LayersEntityManager не зарегистрирован", "Execute");
  return entities;
}

void CopyVersions(TMetadataChanges& changes, ILayerEntityList& versions, const std::string& source,
                  const std::string& alias) {
  std::vector<Values> copied;
  // The range is built in full before the loop body runs, which matters because the body appends
  // to the same layer the rows are read from.
  for (const Values& row :
       Read(RowsOf(versions, source, true), {kNumberColumn, "Название", "ТекущаяВерсия", kAssemblyColumn})) {
    // The number alone is the key here: a second source row with the same number is dropped, even
    // if its name or assembly differs.
    if (SeenBefore(copied, row, 1)) continue;
    changes.Append<IEntity>(kVersionsLayer, {{kAliasColumn, Variant(alias)},
                                             {kNumberColumn, row[0]},
                                             {"Название", row[1]},
                                             {"ТекущаяВерсия", row[2]},
                                             {kAssemblyColumn, row[3]}});
  }
}

void CopyVersionsInAssemblies(TMetadataChanges& changes, ILayerEntityList& inAssemblies, const std::string& source,
                              const std::string& alias) {
  std::vector<Values> copied;
  for (const Values& row : Read(RowsOf(inAssemblies, source, true), {kNumberColumn, kAssemblyColumn})) {
    // Number and assembly together form the key: (3, 10) and (3, 11) are both copied, a second (3,
    // 10) is not.
    if (SeenBefore(copied, row, 2)) continue;
    changes.Append<IEntity>(kVersionsInAssembliesLayer,
                            {{kAliasColumn, Variant(alias)}, {kNumberColumn, row[0]}, {kAssemblyColumn, row[1]}});
  }
}

// The aliases of the rows of the layer descriptions to register: versioned rows that are new or
// changed, or whose details changed.
std::vector<std::string> AliasesToRegister(ILayer& descriptions) {
  std::vector<std::string> aliases;
  TStaticSet& data = *descriptions.GetData();
  const TRelation& relation = data.Relation();
  const TSector versioned = data.SectorByName("Многоверсионный");
  const TSector alias = data.SectorByName(kAliasColumn);
  const TSector id = data.SectorByName("ID");
  for (RecBuf record : data.VisibleRecords()) {
    if (versioned.IsNull(record) || versioned.AsInteger(record) == 0) continue;
    const UpdateStatus status = relation.StatusOf(record);
    // Details are asked about only when the row itself is unchanged, so an edit made purely in the
    // details still gets the alias registered.
    if (status == UpdateStatus::Modified || status == UpdateStatus::Inserted ||
        descriptions.HasChangedDetails("*", id.AsInteger(record)))
      aliases.push_back(alias.AsString(record));
  }
  return aliases;
}

}  // namespace

void RegisterLayerAlias(const std::string& alias, const std::string& sourceAlias) {
  ComPtr<ILayersEntityManager> entities = Entities();
  ComPtr<ILayerEntityList> versions = entities->GetEntityList(kVersionsLayer);
  // Checked before the source, so an alias that has rows returns quietly even when the source has
  // none.
  if (!RowsOf(*versions, alias, false).empty()) return;
  const std::vector<ComPtr<IEntity>> sourceRows = RowsOf(*versions, sourceAlias, false);
  if (sourceRows.empty()) Raise("не найдено описание версий слоя " + sourceAlias, "RegisterLayerAlias");
  // The copy steps match exactly, so they need the stored spelling: for a request of "orders" with
  // a first row "Orders", rows under "Orders" are copied and rows under "ORDERS" are not.
  const std::string source = sourceRows.front()->Get_AttributeValue(kAliasColumn).AsString();
  // Holds a reference to the manager in `entities`, which is declared earlier and so outlives it.
  // If a copy step throws, the destructor cancels what was appended and neither layer is saved.
  TMetadataChanges changes(*entities);
  CopyVersions(changes, *versions, source, alias);
  CopyVersionsInAssemblies(changes, *entities->GetEntityList(kVersionsInAssembliesLayer), source, alias);
  changes.Commit();
}

void TRegLayerInVersioning::Execute(IParamValues* params) {
  std::string source = params->HasValue("АлиасИсточника") ? params->Get_AsString("АлиасИсточника") : std::string();
  if (source.empty()) source = defaultSourceAlias_;
  if (source.empty())
    Raise("Не задан алиас слоя, который берётся за основу для регистрации в версионности", "Execute");
  if (params->HasValue("АлиасСлоя")) {
    RegisterLayerAlias(params->Get_AsString("АлиасСлоя"), source);
    return;
  }
  CheckRequiredParams(kSender, params, {"Слой"});
  auto layer = params->Get_Value("Слой").AsInterface<ILayer>();
  if (!layer) CheckHResult(E_NOINTERFACE);
  if (layer->GetDescription()->Get_Alias() != kLayerDescriptions)
    Raise("передан неизвестный слой, ожидались описания слоёв.", "Execute");
  // Each alias has its own commit: if the third fails, the first two stay registered and the rest
  // are not tried.
  for (const std::string& alias : AliasesToRegister(*layer)) RegisterLayerAlias(alias, source);
}

}  // namespace mv
