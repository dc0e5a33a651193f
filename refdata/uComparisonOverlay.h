#pragma once
// The administrator's overlay: the change rows of several requests laid over one handbook level
// side by side, each change a row of its own next to the stored record it changes.
//
// The comparison rows of a level (its data indexed kComparisonOrder):
//   - "ТипИзменений" -1: the stored records as read (those nothing changes are dropped; all of them
//     stay in the copy kept in the level's context as "КопияИсходныхДанных");
//   - one row per change of a compared request: a copy of the stored record (a new record for an
//     insertion or a record no longer stored) with the change's values, "FacialAccClsAdm" and
//     "НомерЗаявки" of its request, and "ТипИзменений" 2 (competing change, folded under its record);
//   - the record's result row ("ТипИзменений" 1, no account, no number): what accepting the
//     selected changes will leave (uComparisonSelection.h). A record only inserted has no result
//     row; its insertions head their groups themselves ("ТипИзменений" 1).
// Tree fields: "_AutoGroupData" 1 for a shown row, "_AutoGroupDataCounter" 1 on a collapsed head,
// -1 on a row that is no node. The level is left filtered on "_AutoGroupData='1'".
//
// Conflicts (ControlResult 3 on the row and on the current rows of the levels above): a change
// row that finds no stored record ("В слое:[<alias>] указанная запись уже была удалена"), an
// insertion whose key is stored ("В слое:[<alias>] уже присутствует указанная запись").
//
// Threads: the host thread. Errors: what the layers and datasets raise.

#include <optional>

#include "engine/layer/uLayerItf.h"
#include "refdata/uLoadRequestChanges.h"
#include "refdata/uRecordIDReservation.h"

namespace mv::requests {

inline constexpr const char* kComparisonOrder = "NaturalKey;ТипИзменений;FacialAccClsAdm;НомерЗаявки;$NSI_CaptionContext";
// "ТипИзменений" of comparison rows and of compared change rows.
inline constexpr int32_t kStoredRecordKind = -1;
inline constexpr int32_t kResultKind = 1;
inline constexpr int32_t kCompetingKind = 2;
// Whether the current row of a comparison's change rows is a result row (kind 1 of no request):
// it belongs to the comparison and is never saved. Every request's row carries its request number
// (the personal account may be missing), so a row of no number is the comparison's own.
bool IsResultChangeRow(TStaticSet& changes);
// The tree grouping fields of a comparison level.
inline constexpr const char* kGroupShown = "_AutoGroupData";
inline constexpr const char* kGroupNote = "_AutoGroupDataNote";
inline constexpr const char* kGroupCounter = "_AutoGroupDataCounter";
inline constexpr const char* kShownRowsFilter = "_AutoGroupData='1'";

// The request a comparison level is limited to (its master record's "FacialAccClsAdm" and
// "НомерЗаявки"); a master row of neither (a result row) selects nothing.
struct SelectedRequest {
  Variant account = Variant::Null();
  Variant number = Variant::Null();
  bool Any() const { return !account.IsNullOrEmpty() || !number.IsNullOrEmpty(); }
};
SelectedRequest SelectedRequestOf(ILayer& handbook);

// Whether the change rows are a comparison's (they carry "ТипИзменений").
bool IsComparisonChanges(ILayer& changes);

// Readies the change rows of the compared requests: gives them "ТипИзменений" (2 for a request's
// change), and adds to every changed record that lacks one its result change row ("ТипИзменений"
// 1, no account, no number, "Состояние" 0, "СтатусИД" 0: nothing selected), which is the
// comparison's own and is not saved (a row of no request number already there is taken as it). Records
// only inserted get no result row; their insertions get "ТипИзменений" 1.
void EnsureResultChangeRows(ILayer& changes);

// The change rows of the requests compared: the detail "Изменения" of the history layer (the
// header layer of the compared requests), given the rows of every request the history layer holds
// the first time, and readied by EnsureResultChangeRows. Saved with the history layer, each row
// goes under its own request (the header record its account and number name) and keeps its check
// of the values as read; the comparison's own rows are not written.
ComPtr<ILayer> PrepareComparedChanges(ILayer& history);

// The field-change rows of every request among the (scoped) change rows, indexed by the change
// key followed by "FacialAccCls;НомерЗаявки".
ComPtr<ILayer> OpenComparedFieldChanges(TStaticSet& changes);

// One comparison overlay run over a level: LoadRow for each change row in turn (the run's change
// and field-change rows positioned and scoped), then Finish.
class TComparisonOverlay {
 public:
  TComparisonOverlay(OverlayRun& run, const SelectedRequest& selected);
  void LoadRow();
  // Drops the stored records nothing changes, sets the selection marks and shows the tree's rows.
  void Finish();

 private:
  bool Compared() const;
  void DropUnchangedStoredRecords();
  void CollapseGroupsWithCompetingChanges();

  OverlayRun& run_;
  SelectedRequest selected_;
  std::string alias_;
  // Every change row appends one record with an ID of its own.
  TRecordIDReservation newRecordIDs_;
};

}  // namespace mv::requests
