/*
 * Finds cells through a hash table of packed key pairs that is rebuilt lazily: Find asks the
 * change watch, refills the table from the view if needed, then probes. TValueWrite compares the
 * cursor's place before and after a write and, when nothing moved, marks the index as up to date.
 */
#include "ui/layer/paint/uPaintCellIndex.h"

#include <limits>

namespace mv {

namespace {

bool Fits32(int64_t value) {
  return value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
}

// The casts to uint32_t stop a negative field ID from spreading its sign bits over the record
// half: record 2 with field -1 packs to 0x00000002FFFFFFFF.
uint64_t Pack(int64_t recordId, int64_t fieldId) {
  return (uint64_t{static_cast<uint32_t>(recordId)} << 32) | static_cast<uint32_t>(fieldId);
}

}  // namespace

TPaintCellIndex::TPaintCellIndex(TStaticSet& table, const TField& recordKey, const TField& fieldKey)
    : table_(table), recordKey_(recordKey), fieldKey_(fieldKey) {
  watch_.Watch(&table_);
}

TPaintCellIndex::Keys TPaintCellIndex::KeyColumns() const {
  const TRelation& relation = table_.Relation();
  return {relation.ColumnAt(recordKey_.Index()), relation.ColumnAt(fieldKey_.Index())};
}

std::optional<uint64_t> TPaintCellIndex::Keys::Of(RecBuf record) const {
  if (records.IsNull(record) || fields.IsNull(record)) return std::nullopt;
  return Pack(records.Int32Data()[record], fields.Int32Data()[record]);
}

int TPaintCellIndex::Find(int64_t recordId, int64_t fieldId) {
  // The keys are 32-bit: no record holds a number outside that range.
  if (!Fits32(recordId) || !Fits32(fieldId)) return -1;
  const uint64_t key = Pack(recordId, fieldId);
  if (watch_.Changed()) Rebuild();
  return Lookup(key);
}

void TPaintCellIndex::Rebuild() {
  const std::vector<RecBuf>& view = table_.ViewRecords();
  // Five rows give bit_ceil(10) = 16 slots. An empty view gives no slots, which Lookup answers
  // with -1 before Probe could mask by a size of zero.
  slots_.assign(view.empty() ? 0 : std::bit_ceil(view.size() * 2), Slot{0, -1});
  const Keys keys = KeyColumns();
  for (size_t at = 0; at < view.size(); ++at) {
    const std::optional<uint64_t> key = keys.Of(view[at]);
    if (!key) continue;
    // The view is in key order: the first record of a pair is the one kept.
    Slot& slot = slots_[Probe(*key)];
    if (slot.position < 0) slot = {*key, static_cast<int32_t>(at)};
  }
  // Renewed last, so that an exception during the refill leaves the index marked as changed.
  watch_.Renew();
}

TPaintCellIndex::TValueWrite::TValueWrite(TPaintCellIndex& index)
    : index_(index), current_(!index.watch_.Changed()), before_(Now()) {}

TPaintCellIndex::TValueWrite::~TValueWrite() {
  try {
    // An index that was stale before the write stays stale, since renewing it would hide the
    // earlier change.
    if (current_ && before_.record != kNoBuffer && Now() == before_) index_.watch_.Renew();
  } catch (...) {
    // The index is left to be rebuilt, which is always right.
  }
}

TPaintCellIndex::TValueWrite::Place TPaintCellIndex::TValueWrite::Now() const {
  TStaticSet& table = index_.table_;
  const RecBuf record = table.CurrentRecord();
  return {record, table.RecNo(), table.RecordCount(),
          record == kNoBuffer ? std::nullopt : index_.KeyColumns().Of(record)};
}

}  // namespace mv
