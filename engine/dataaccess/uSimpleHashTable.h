#pragma once
// A small chained hash table with a bucket count fixed at creation, keyed by text. The pool of
// additional databases keeps its databases and their users in it.
//
// Entries own their objects; the table owns its entries. Threads: one at a time.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mv {

class THashTableEntry {
 public:
  virtual ~THashTableEntry() = default;
  virtual uint32_t Hash() const = 0;
  virtual bool Equals(const THashTableEntry& other) const = 0;
};

// Whatever a text entry owns.
class THashTableValue {
 public:
  virtual ~THashTableValue() = default;
};

// Rotate-left-and-xor over the key's bytes; the empty key hashes to 0.
uint32_t StrHash(std::string_view key);

class TStrHashTableEntry : public THashTableEntry {
 public:
  TStrHashTableEntry(std::string key, std::unique_ptr<THashTableValue> object)
      : key_(std::move(key)), object_(std::move(object)) {}
  uint32_t Hash() const override { return StrHash(key_); }
  // Keys compare exactly (letter case counts).
  bool Equals(const THashTableEntry& other) const override;
  const std::string& Key() const { return key_; }
  THashTableValue* Object() const { return object_.get(); }

 private:
  std::string key_;
  std::unique_ptr<THashTableValue> object_;
};

class TSimpleHashTable {
 public:
  // `bucketCount` must be at least 1.
  explicit TSimpleHashTable(uint32_t bucketCount);
  // The first entry of `probe`'s bucket equal to it, or nullptr.
  THashTableEntry* Find(const THashTableEntry& probe) const;
  // Takes the entry unless an equal one is there already (then the given entry is freed); gives
  // the entry kept in the table.
  THashTableEntry* Add(std::unique_ptr<THashTableEntry> entry);
  void Clear();

 private:
  std::vector<std::unique_ptr<std::vector<std::unique_ptr<THashTableEntry>>>> buckets_;
  size_t BucketOf(const THashTableEntry& entry) const { return entry.Hash() % buckets_.size(); }
};

}  // namespace mv
