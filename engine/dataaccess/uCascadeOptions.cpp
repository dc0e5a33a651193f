/*
 * Keeps a layer's cascade confirmation table and flags word as object variables of the layer
 * itself. One table is stored twice, as an owning adapter and as a bare integer handle, so the two
 * names must be written and cleared together. Readers return null or 0 when the layer keeps no
 * variables, while writers go through RequireVariables and raise.
 */
#include "engine/dataaccess/uCascadeOptions.h"

#include <memory>

#include "engine/components/uProjectUtils.h"
#include "engine/fields/uLayerFieldTypes.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/tarvel5/uDataSetAdapter.h"

namespace mv {

namespace {

constexpr const char* kTableName = "$CascadeOptions";
constexpr const char* kHandleName = "$CascadeOptions_Obj";
constexpr const char* kFlagsName = "$CascadeOptions_Flags";
constexpr int32_t kIntegerFieldType = 1;
constexpr int32_t kStringFieldType = 3;

ComPtr<ILayerAttributes> VariablesOf(ILayer& layer) { return QueryAs<ILayerAttributes>(&layer); }

ComPtr<ILayerAttributes> RequireVariables(ILayer& layer) {
  ComPtr<ILayerAttributes> variables = VariablesOf(layer);
  if (!variables) throw EBaseException("TLayer", "Слой не хранит переменные объекта", "CascadeOptions");
  return variables;
}

std::unique_ptr<TStaticSet> NewOptionsTable() {
  auto table = std::make_unique<TStaticSet>();
  CreateLayerField(*table, kStringFieldType, "FieldName");
  CreateLayerField(*table, kIntegerFieldType, "ConfirmOnUpdate");
  CreateLayerField(*table, kIntegerFieldType, "ConfirmOnDelete");
  table->Open();
  table->SetIndexFieldNames("FieldName");
  return table;
}

}  // namespace

// The adapter is tried first; the handle serves a layer where only that name leads to a dataset.
// The pointer is borrowed and must not be used once the table is freed, for instance after
// DropCascadeOptions.
TStaticSet* FindCascadeOptions(ILayer& layer) {
  ComPtr<ILayerAttributes> variables = VariablesOf(layer);
  if (!variables) return nullptr;
  if (TStaticSet* table = DataSetOfValue(variables->GetAttribute(kTableName))) return table;
  return DataSetOfValue(variables->GetAttribute(kHandleName));
}

TStaticSet& FetchCascadeOptions(ILayer& layer) {
  if (TStaticSet* found = FindCascadeOptions(layer)) return *found;
  ComPtr<ILayerAttributes> variables = RequireVariables(layer);
  std::unique_ptr<TStaticSet> table = NewOptionsTable();
  // Taken before the move empties `table`; the dataset itself stays at the same address, now owned
  // by the adapter stored in the layer.
  TStaticSet& kept = *table;
  variables->SetAttribute(kTableName, Variant(GetOwningDataSetAdapter(GetProjectServer().Get(), std::move(table))));
  variables->SetAttribute(kHandleName, Variant(int32_t{kept.ObjectHandle()}));
  return kept;
}

int32_t CascadeGeneralFlags(ILayer& layer) {
  ComPtr<ILayerAttributes> variables = VariablesOf(layer);
  return variables ? variables->GetAttribute(kFlagsName).AsInt32Or(0) : 0;
}

void SetCascadeGeneralFlags(ILayer& layer, int32_t flags) {
  RequireVariables(layer)->SetAttribute(kFlagsName, Variant(flags));
}

void DropCascadeOptions(ILayer& layer) {
  ComPtr<ILayerAttributes> variables = VariablesOf(layer);
  if (!variables) return;
  // The handle goes before the adapter, so the layer at no point keeps a handle to a table whose
  // owner it has released.
  for (const char* name : {kHandleName, kTableName, kFlagsName})
    if (variables->HasAttribute(name)) variables->SetAttribute(name, Variant::Null());
}

}  // namespace mv
