#pragma once
// Several rows of metadata layers saved as one: rows are appended to, or changed in, the data of
// the entity lists of one entity manager, so that lookups and next numbers see them at once, and
// Commit saves every layer touched in one transaction of each query manager involved. When
// anything fails before that transaction commits, nothing is saved: the touched layers drop
// their changes and the manager lets go of them, so the next request reads the database again.
// Changes neither committed nor cancelled when the object goes are cancelled.
//
//   TMetadataChanges changes(entities);
//   ComPtr<IVersionDef> copy = changes.Append<IVersionDef>(kVersions, {{"АлиасСлоя", alias}, ...});
//   copy->Set_Name(name);          // a definition's setter marks its record changed
//   changes.Touch(kVersions);      // for rows changed in place rather than appended
//   changes.Commit();
//
// Threads: the host thread. Errors: those of posting and committing the layers, and
// "Изменения метаданных не сохранены: транзакция отменена" when a query manager undid the work.

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/manager/uEntityListItf.h"

namespace mv {

class TMetadataChanges {
 public:
  explicit TMetadataChanges(ILayersEntityManager& entities) : entities_(entities) {}
  ~TMetadataChanges();
  TMetadataChanges(const TMetadataChanges&) = delete;
  TMetadataChanges& operator=(const TMetadataChanges&) = delete;

  using Columns = std::initializer_list<std::pair<const char*, Variant>>;
  // Appends a record to the layer's data with these columns set (the key and required columns
  // must be, since the record is posted at once) and answers its entity as I.
  template <class I>
  ComPtr<I> Append(const std::string& layerName, Columns columns) {
    return QueryAs<I>(AppendRecord(layerName, columns));
  }
  // The layer's data was changed in place; it is saved by Commit.
  void Touch(const std::string& layerName);
  // Saves the touched layers in one transaction and puts their data back in key order.
  void Commit();
  // Drops the changes: the touched layers cancel theirs and are read again on next request.
  void Cancel();

 private:
  ComPtr<IEntity> AppendRecord(const std::string& layerName, Columns columns);
  void SaveAll();

  ILayersEntityManager& entities_;
  std::vector<std::pair<std::string, ComPtr<ILayer>>> touched_;  // in the order first touched
};

}  // namespace mv
