#pragma once
// TPaintCellIndex: finds a cell of a paint table (a set indexed by its two key fields, record
// and field, both 32-bit whole numbers) by its keys in constant time: the grid asks for every
// cell it draws, and a search per cell cost more than the rest of the drawing.
//
// It holds the view position of the first record of each key pair, taken from the view when
// first asked after the table changed (uSetChangeWatch.h tells when, and what it cannot see).
// Threads: the table's thread.

#include <bit>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/zelmar5/uStaticSet.h"
#include "ui/layer/paint/uSetChangeWatch.h"

namespace mv {

class TPaintCellIndex {
 public:
  // `recordKey` and `fieldKey` are the table's key fields, in its index order; the table must
  // outlive the index.
  TPaintCellIndex(TStaticSet& table, const TField& recordKey, const TField& fieldKey);

  // The view position (from 0) of the first record holding both keys; -1 when there is none.
  int Find(int64_t recordId, int64_t fieldId);

  // Brackets a write of values through the table's cursor that need not cost a rebuild: when
  // the cursor's record ends with the keys and the place it had and the view kept its size,
  // the index stays as good as it was; otherwise it is rebuilt when next asked.
  class TValueWrite {
   public:
    explicit TValueWrite(TPaintCellIndex& index);
    ~TValueWrite();
    TValueWrite(const TValueWrite&) = delete;
    TValueWrite& operator=(const TValueWrite&) = delete;

   private:
    struct Place {
      RecBuf record;
      int recNo;
      int count;
      std::optional<uint64_t> key;
      friend bool operator==(const Place&, const Place&) = default;
    };
    Place Now() const;

    TPaintCellIndex& index_;
    const bool current_;
    const Place before_;
  };

 private:
  struct Slot {
    uint64_t key;
    int32_t position;  // -1: empty
  };
  // The key columns, looked up per use: the table's fields may be rearranged.
  struct Keys {
    const Column& records;
    const Column& fields;
    // Both keys of a record in one number; none when either is null.
    std::optional<uint64_t> Of(RecBuf record) const;
  };
  Keys KeyColumns() const;
  void Rebuild();
  // Probing, asked per painted cell: defined here so that it is inlined.
  // The slot holding the key, or the empty slot where it would go (the table is never full).
  size_t Probe(uint64_t key) const {
    const size_t mask = slots_.size() - 1;
    // Fibonacci hashing: the packed keys run in steps that a plain mask would crowd together.
    size_t i = static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - std::countr_zero(slots_.size())));
    while (slots_[i].position >= 0 && slots_[i].key != key) i = (i + 1) & mask;
    return i;
  }
  int Lookup(uint64_t key) const { return slots_.empty() ? -1 : slots_[Probe(key)].position; }

  TStaticSet& table_;
  const TField& recordKey_;
  const TField& fieldKey_;
  TSetChangeWatch watch_;
  std::vector<Slot> slots_;  // open addressing, a power of two in size, at most half full
};

}  // namespace mv
