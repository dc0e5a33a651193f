/*
 * Keeps owned entries in a fixed number of buckets, each a vector created when its first entry
 * arrives. Lookup picks the bucket by hash and then asks Equals entry by entry, so equal entries
 * must give equal hashes.
 */
#include "engine/dataaccess/uSimpleHashTable.h"

#include <stdexcept>

namespace mv {

uint32_t StrHash(std::string_view key) {
  uint32_t hash = 0;
  // The unsigned byte keeps characters above 127 from sign-extending into the high bits. For "ab"
  // the hash is 97, then 194 ^ 98 = 160.
  for (unsigned char byte : key) hash = ((hash << 1) | (hash >> 31)) ^ byte;
  return hash;
}

bool TStrHashTableEntry::Equals(const THashTableEntry& other) const {
  auto* text = dynamic_cast<const TStrHashTableEntry*>(&other);
  return text && text->key_ == key_;
}

TSimpleHashTable::TSimpleHashTable(uint32_t bucketCount) : buckets_(bucketCount) {
  if (bucketCount == 0) throw std::invalid_argument("TSimpleHashTable: no buckets");
}

THashTableEntry* TSimpleHashTable::Find(const THashTableEntry& probe) const {
  const auto& bucket = buckets_[BucketOf(probe)];
  if (!bucket) return nullptr;
  for (const auto& entry : *bucket)
    if (entry->Equals(probe)) return entry.get();
  return nullptr;
}

THashTableEntry* TSimpleHashTable::Add(std::unique_ptr<THashTableEntry> entry) {
  if (THashTableEntry* existing = Find(*entry)) return existing;
  auto& bucket = buckets_[BucketOf(*entry)];
  if (!bucket) bucket = std::make_unique<std::vector<std::unique_ptr<THashTableEntry>>>();
  bucket->push_back(std::move(entry));
  return bucket->back().get();
}

void TSimpleHashTable::Clear() {
  for (auto& bucket : buckets_) bucket.reset();
}

}  // namespace mv
