// How the balancing grid looks and what its node column does, without a window: the screens
// (registers/qt) call these from the grid's handlers.

#include <cmath>

#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uText.h"
#include "platform/zelmar5/uStaticSet.h"
#include "registers/uBalanceTable.h"

namespace mv {

namespace {

// A missing or null field holds no value, not even 0, so an unset mark is never taken for a zero
// one.
bool Holds(TStaticSet& data, const char* name, int64_t value) {
  TField* field = data.FindField(name);
  return field && !field->IsNull() && field->AsInteger() == value;
}

}  // namespace

// The fictive test comes second so that it wins: a header row marked fictive ends up light green,
// not button-face, and also turns callPrevious off.
TBalanceRowLook BalanceRowLook(TStaticSet& data) {
  TBalanceRowLook look;
  if (Holds(data, kBalanceRowStatus, BalanceRow::Header) || Holds(data, kBalanceRowStatus, BalanceRow::Remainder))
    look.background = BalanceColor::ButtonFace;
  if (Holds(data, kBalanceFictive, 1)) {
    look.background = BalanceColor::LightGreen;
    look.callPrevious = false;
  }
  return look;
}

// Returns -1 when the cell gets no colour from here. Sum columns are settled first, so a sum that
// is also a split field never reaches the split field test.
int32_t BalanceCellBackground(TStaticSet& data, const std::string& fieldName, const std::vector<std::string>& sumNames,
                              bool isSplitField, bool columnEditable, const std::function<bool()>& canModify) {
  for (const std::string& sum : sumNames) {
    if (!SameText(sum, fieldName)) continue;
    if (!Holds(data, kBalanceRowStatus, BalanceRow::Remainder)) return -1;
    TField* field = data.FindField(fieldName);
    const double remainder = field && !field->IsNull() ? field->AsFloat() : 0.0;
    // The absolute value treats a shortfall and an excess alike. A null or missing remainder
    // counts as 0.0, which is within any non-negative materiality and so shows green.
    return std::fabs(remainder) <= kBalanceMateriality ? BalanceColor::LightGreen : BalanceColor::LightRed;
  }
  if (SameText(fieldName, kBalanceNoteColumn)) return BalanceColor::ButtonFace;
  // canModify is called only for a split field in an editable column, so the other cells do not
  // pay for the query.
  if (isSplitField && (!columnEditable || !canModify())) return BalanceColor::ButtonFace;
  return -1;
}

std::string BalanceHint(TStaticSet& data, std::string hint) {
  if (!Holds(data, kBalanceFictive, 1)) return hint;
  return hint.empty() ? std::string("Фиктивная запись") : hint + "\n\rФиктивная запись";
}

// A stored 0 gives 2 and a stored 1 gives 1, the same numbers as the actions of BalanceNodeClick
// that store them; null or anything else gives 0.
int32_t BalanceNodeState(TStaticSet& data) {
  if (Holds(data, kBalanceNodeState, 0)) return 2;
  if (Holds(data, kBalanceNodeState, 1)) return 1;
  return 0;
}

// Action 2 expands and action 1 collapses; another action or a missing header buffer changes
// nothing.
void BalanceNodeClick(TStaticSet& data, RecBuf header, int32_t action) {
  if ((action != 1 && action != 2) || header == kNoBuffer) return;
  const bool expand = action == 2;
  // The node's state and the rows' visibility are how the grid shows the group, not data: they
  // are written in place, leaving the rows' update status alone.
  const TSector groups = data.FieldByName(kBalanceGroup).Sector();
  const TSector statuses = data.FieldByName(kBalanceRowStatus).Sector();
  const TSector visible = data.FieldByName(kBalanceVisible).Sector();
  // The node's state is written even for a header without a group; only the search for its rows is
  // then skipped.
  data.FieldByName(kBalanceNodeState).Sector().SetInteger(header, expand ? 0 : 1);
  if (!groups.IsNull(header)) {
    const int64_t group = groups.AsInteger(header);
    // Going through the buffers leaves the cursor where it was. Only split rows of the group
    // change, so its remainder stays visible when the group is collapsed.
    for (RecBuf record : data.RecordBuffers())
      if (record != header && !groups.IsNull(record) && groups.AsInteger(record) == group && !statuses.IsNull(record) &&
          statuses.AsInteger(record) == BalanceRow::Split)
        visible.SetInteger(record, expand ? 1 : 0);
  }
  data.Synchronize();
}

// A split layer that is gone or finalized answers false here, while CanModify answers true in the
// same case: without a layer there is no customizer to forbid the edit.
bool TBalanceGridPresentation::IsSplitField(const std::string& fieldName) {
  ComPtr<ILayer> layer = split && !split->Finalized() ? split->GetStubLayer() : nullptr;
  return layer && layer->GetDescription()->Fields()->Find(fieldName);
}

bool TBalanceGridPresentation::CanModify(const std::string& fieldName, TStaticSet* data, bool currentRecord) {
  ComPtr<ILayer> layer = split && !split->Finalized() ? split->GetStubLayer() : nullptr;
  return !layer || layer->GetCustomizer()->CanModifyField(fieldName, data, currentRecord);
}

// Finalized is tested first, so a finalized object is not asked for its layer.
bool TBalanceGridPresentation::BalancedAlive() { return balanced && !balanced->Finalized() && balanced->GetStubLayer(); }

}  // namespace mv
