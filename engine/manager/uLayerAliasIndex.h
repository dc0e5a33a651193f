#pragma once
// The alias index of the layers manager: every layer of the table Layers as (ID, upper-case
// Alias, TextAlias as written), read on first lookup and kept until Close. Layers registered in
// memory (negative IDs) are rows of the index that the database does not have; a reread keeps
// them.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/zelmar5/uStaticSet.h"

namespace mv {

class TLayerAliasIndex {
 public:
  TLayerAliasIndex();

  // The query manager the index is read through; without one a lookup raises.
  void SetQueryManager(ComPtr<IQueryManager> queries) { queries_ = std::move(queries); }

  // The ID of `alias` (any letter case), -1 when unknown. With `reload` an unknown alias that
  // the database holds (a layer added since the index was read) rereads the index once.
  int32_t Find(const std::string& alias, bool reload);
  // Adds a row kept in memory only (a registered prototype).
  void AddInMemory(int32_t id, const std::string& alias);
  // Every TextAlias, ordered by the upper-case alias.
  std::vector<std::string> Aliases();
  // The index is read again on the next lookup; in-memory rows go with it.
  void Close() { rows_.Close(); }

 private:
  void EnsureOpen();
  void Reread();
  bool StoredInDatabase(const std::string& alias);
  int32_t Lookup(const std::string& alias);

  ComPtr<IQueryManager> queries_;
  TStaticSet rows_;
};

}  // namespace mv
