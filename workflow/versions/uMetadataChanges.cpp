#include "workflow/versions/uMetadataChanges.h"

#include <algorithm>
#include <exception>

#include "engine/layer/uLayerCustomizerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"
#include "platform/zelmar5/uQueryManagerItf.h"

namespace mv {

TMetadataChanges::~TMetadataChanges() {
  try {
    Cancel();
  } catch (...) {
    // Nothing may leave a destructor; the lists are read again at worst.
  }
}

void TMetadataChanges::Touch(const std::string& layerName) {
  for (const auto& [name, layer] : touched_)
    if (SameText(name, layerName)) return;
  touched_.emplace_back(layerName, entities_.GetEntityList(layerName)->GetLayer());
}

ComPtr<IEntity> TMetadataChanges::AppendRecord(const std::string& layerName, Columns columns) {
  auto list = QueryAs<ILayerEntityListEx>(entities_.GetEntityList(layerName));
  if (!list) throw EBaseException("TMetadataChanges", "Слой " + layerName + " не дает списка сущностей", "Append");
  Touch(layerName);
  TStaticSet& data = *list->GetLayer()->GetData();
  data.Append();
  try {
    for (const auto& [column, value] : columns) data.SectorByName(column).SetVariant(data.ActiveBuffer(), value);
    data.Post();
  } catch (...) {
    data.Cancel();
    throw;
  }
  return list->GetCurrentEntity();
}

void TMetadataChanges::Commit() {
  try {
    SaveAll();
  } catch (...) {
    Cancel();
    throw;
  }
  for (const auto& [name, layer] : touched_) layer->GetData()->CheckDataOrder();
  touched_.clear();
}

// One bracket per query manager around every layer's save: the layers' own brackets nest inside
// it, and their data accept what they wrote only when it commits.
void TMetadataChanges::SaveAll() {
  std::vector<ComPtr<IQueryManager>> managers;
  for (const auto& [name, layer] : touched_) {
    ComPtr<IQueryManager> manager = layer->GetCustomizer()->GetLayerQueryManager();
    if (manager && std::find(managers.begin(), managers.end(), manager) == managers.end()) managers.push_back(manager);
  }
  for (const auto& manager : managers) manager->BeginUpdates();
  std::exception_ptr failure;
  try {
    for (const auto& [name, layer] : touched_) layer->CommitUpdates(false);
  } catch (...) {
    failure = std::current_exception();
  }
  bool kept = !failure;
  for (const auto& manager : managers) {
    if (failure) manager->SetUpdateError(true);
    try {
      kept = manager->EndUpdates() && kept;
    } catch (...) {
      if (!failure) failure = std::current_exception();
      kept = false;
    }
  }
  if (failure) std::rethrow_exception(failure);
  if (!kept) throw EBaseException("TMetadataChanges", "Изменения метаданных не сохранены: транзакция отменена", "Commit");
}

void TMetadataChanges::Cancel() {
  for (const auto& [name, layer] : touched_) {
    try {
      layer->Rollback(false);
    } catch (...) {
      // The layer is let go of below; its data is read again either way.
    }
    entities_.InvalidateLayer(name);
  }
  touched_.clear();
}

}  // namespace mv
