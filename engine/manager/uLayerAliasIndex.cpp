/*
 * Answers alias lookups from an in-memory copy of the table, indexed by a key upper-cased here.
 * The copy is filled on first use; a miss may then probe the database, and only a hit there causes
 * the whole table to be read again. Reread sets the negative-ID rows aside first, because closing
 * the set would lose them.
 */
#include "engine/manager/uLayerAliasIndex.h"

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"

namespace mv {

namespace {
constexpr const char* kSelectAliases = "select ID, Upper(Alias) as Alias, Alias as TextAlias from Layers";
// Whether the database holds an alias: one lookup in the upper-case alias index, much cheaper
// than reading the whole index again for every class name that is no layer.
constexpr const char* kProbeAlias = "select first 1 ID from Layers where Upper(Alias) = Upper(?)";
constexpr int kAliasSize = 255;
}  // namespace

TLayerAliasIndex::TLayerAliasIndex() {
  rows_.AddField("ID", FieldType::Integer);
  rows_.AddField("Alias", FieldType::String, kAliasSize);
  rows_.AddField("TextAlias", FieldType::String, kAliasSize);
}

void TLayerAliasIndex::EnsureOpen() {
  if (rows_.Active()) return;
  if (!queries_)
    throw EBaseException("TLayersManager", "TLayersManager.GetLayerID: нет соединения с базой данных", "GetLayerID");
  rows_.Open();
  // No index while the loop rewrites Alias: posting a changed key could move the row and make the
  // walk skip or repeat others.
  rows_.SetIndexFieldNames("");
  queries_->FetchInto(kSelectAliases, {}, rows_);
  // The database's Upper may leave letters it does not know; the key is ours.
  for (rows_.First(); !rows_.Eof(); rows_.Next()) {
    rows_.Edit();
    rows_.FieldByName("Alias").SetAsString(UpperCase(rows_.FieldByName("TextAlias").AsString()));
    rows_.Post();
  }
  // The rewritten keys are not edits to save, so they are committed at once.
  rows_.CommitUpdates();
  rows_.SetIndexFieldNames("Alias");
}

int32_t TLayerAliasIndex::Lookup(const std::string& alias) {
  EnsureOpen();
  if (!rows_.FindKey({Variant(UpperCase(alias))})) return -1;
  return static_cast<int32_t>(rows_.FieldByName("ID").AsInteger());
}

int32_t TLayerAliasIndex::Find(const std::string& alias, bool reload) {
  const int32_t id = Lookup(alias);
  // A known alias, or a call without reload, ends here without a query; the probe runs only after
  // a miss.
  if (id != -1 || !reload || !StoredInDatabase(alias)) return id;
  Reread();
  // This lookup does not probe again, so one call rereads at most once and may still give -1.
  return Lookup(alias);
}

bool TLayerAliasIndex::StoredInDatabase(const std::string& alias) {
  TStaticSet found;
  found.AddField("ID", FieldType::Integer);
  queries_->FetchInto(kProbeAlias, {Variant(alias)}, found);
  return found.RecordCount() > 0;
}

void TLayerAliasIndex::Reread() {
  TStaticSet kept;
  kept.AssignFields(rows_);
  kept.Open();
  // Leaves only the rows registered in memory, which are copied out before Close.
  rows_.SetFilter("ID < 0");
  rows_.SetFiltered(true);
  kept.PumpData(rows_, UpdateStatus::Unmodified);
  rows_.SetFiltered(false);
  rows_.SetFilter("");
  rows_.Close();
  EnsureOpen();
  rows_.GroupData(&kept, "keys=Alias;update=false");
  rows_.CheckDataOrder();
}

void TLayerAliasIndex::AddInMemory(int32_t id, const std::string& alias) {
  EnsureOpen();
  rows_.Append();
  rows_.FieldByName("ID").SetAsInteger(id);
  rows_.FieldByName("Alias").SetAsString(UpperCase(alias));
  rows_.FieldByName("TextAlias").SetAsString(alias);
  rows_.Post();
}

std::vector<std::string> TLayerAliasIndex::Aliases() {
  EnsureOpen();
  std::vector<std::string> aliases;
  aliases.reserve(static_cast<size_t>(rows_.RecordCount()));
  // The walk follows the Alias index and moves the current row.
  for (rows_.First(); !rows_.Eof(); rows_.Next()) aliases.push_back(rows_.FieldByName("TextAlias").AsString());
  return aliases;
}

}  // namespace mv
