/*
 * Regroups rows by first copying the visible ones into a separate set and then feeding that copy
 * to GroupData. When the old rows are to be replaced, they are marked by record buffer, hidden
 * while the grouping runs and cleared afterwards, and a failure removes the records that were not
 * there before. GroupRowsInPlace works without a copy and puts update statuses back after the
 * grouping.
 */
#include "controllers/uRegroupData.h"

#include <memory>
#include <vector>

namespace mv {

namespace {

// Slots marked by record buffer; slots made later count as unmarked.
class TRecordMarks {
 public:
  explicit TRecordMarks(const std::vector<RecBuf>& records) {
    for (RecBuf record : records) {
      if (record >= marks_.size()) marks_.resize(record + 1, 0);
      marks_[record] = 1;
    }
  }
  bool Has(RecBuf record) const { return record < marks_.size() && marks_[record] != 0; }

 private:
  std::vector<uint8_t> marks_;
};

std::unique_ptr<TStaticSet> CopyOfVisibleRows(TStaticSet& data) {
  auto copy = std::make_unique<TStaticSet>();
  copy->AssignFields(data);
  for (int i = 0; i < copy->FieldCount(); ++i) {
    // The copy only carries values, so the field rules of the source must not stop rows from being
    // pumped in.
    copy->Fields(i).SetRequired(false);
    copy->Fields(i).SetReadOnly(false);
  }
  copy->Open();
  copy->PumpData(data, UpdateStatus::Unmodified);
  return copy;
}

// Within a pushed view: the view as it was, less the marked records.
void HideRecords(TStaticSet& data, const TRecordMarks& hidden) {
  // The old handler counts only if filtering was on; otherwise a handler that was set but idle
  // would start hiding rows.
  TStaticSet::FilterRecordHandler previous = data.Filtered() ? data.OnFilterRecord() : nullptr;
  if (!data.Filtered()) data.SetFilter("");
  data.SetOnFilterRecord([&hidden, previous](TStaticSet& set, RecBuf record) {
    return !hidden.Has(record) && (!previous || previous(set, record));
  });
  data.SetFiltered(true);
}

// Clears exactly the marked records, through the set's own clear (its hooks run).
void ClearMarked(TStaticSet& data, const TRecordMarks& marks) {
  TViewGuard view(data);
  data.ResetView(ViewReset::Filter | ViewReset::Range | ViewReset::FilterRecord);
  // A marked record has to be reached whatever its update status is.
  data.SetUpdateRecordTypes(UpdateKinds::All);
  data.SetFilter("");
  data.SetOnFilterRecord([&marks](TStaticSet&, RecBuf record) { return marks.Has(record); });
  data.SetFiltered(true);
  data.Clear();
}

// After a failure: the records that were not there before leave the store, without hooks.
void DropAddedRecords(TStaticSet& data, const TRecordMarks& before) noexcept {
  // Errors are swallowed so that the caller can rethrow the one that caused the rollback.
  try {
    data.Relation().RemoveRecordsIf([&before](RecBuf record) { return !before.Has(record); });
    data.Synchronize();
  } catch (...) {
  }
}

}  // namespace

void RegroupVisibleRows(TStaticSet& data, std::string_view rule, bool replace) {
  data.CheckBrowseMode();
  std::unique_ptr<TStaticSet> copy = CopyOfVisibleRows(data);
  if (!replace) {
    data.GroupData(copy.get(), rule);
    return;
  }
  const TRecordMarks grouped(data.VisibleRecords());
  // Both mark sets are taken before the grouping: the visible rows to be cleared, and all existing
  // records to tell added ones apart.
  const TRecordMarks before(data.RecordBuffers());
  try {
    {
      // This inner scope restores the view before ClearMarked builds its own, and ends the
      // handler's use of the marks.
      TViewGuard view(data);
      HideRecords(data, grouped);
      data.GroupData(copy.get(), rule);
    }
    ClearMarked(data, grouped);
  } catch (...) {
    DropAddedRecords(data, before);
    throw;
  }
}

void GroupRowsInPlace(TStaticSet& data, std::string_view rule) {
  data.CheckBrowseMode();
  TRelation& relation = data.Relation();
  std::vector<RecBuf> unchanged;
  for (RecBuf record : data.VisibleRecords())
    if (relation.StatusOf(record) == UpdateStatus::Unmodified) unchanged.push_back(record);
  data.GroupData(nullptr, rule);
  for (RecBuf record : unchanged)
    if (relation.IsRecord(record) && relation.StatusOf(record) == UpdateStatus::Modified)
      relation.SetStatus(record, UpdateStatus::Unmodified);
  data.Synchronize();
}

}  // namespace mv
