/*
 * Mirrors the operation row being typed into the basis row with the same keys, before the row
 * itself is posted. The controller filters out calls that must not count, switches off the basis's
 * side effects through scoped guards, and then branches on the state of the data set: a new row is
 * added whole, an edited one as the difference between its present and held values. Both paths
 * rely on locating a basis row, which also makes it the current one for the edits that follow.
 */
#include "amendments/balancing/uGroupDataOperToBasis.h"

#include <string>
#include <vector>

#include "amendments/balancing/uBasisOperationSupport.h"
#include "controllers/uControllerParams.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

namespace {

struct TMappings {
  std::vector<std::string> keys;
  std::vector<std::string> sums;
};

// What the field held before the edit under way. Not the field's old value: after an earlier
// edit of the same row that is the stored value, which the basis no longer holds.
Variant HeldValue(TStaticSet& data, const std::string& name) {
  return data.FieldByName(name).Sector().AsVariant(data.CurrentRecord());
}

std::vector<Variant> HeldKeyValues(TStaticSet& data, const std::vector<std::string>& keys) {
  std::vector<Variant> values;
  for (const std::string& key : keys) values.push_back(HeldValue(data, key));
  return values;
}

// Suppose a stored row goes from key A with 100 to key B with 150: A's SUpd drops by 100 and B's
// rises by 150. If only the amount changes, the one row rises by 50.
void UpdateForModifiedRow(TStaticSet& basis, TStaticSet& data, const TMappings& m) {
  bool keysChanged = false;
  for (const std::string& key : m.keys) keysChanged = keysChanged || data.FieldByName(key).Value() != HeldValue(data, key);
  const UpdateStatus status = data.GetUpdateStatus();
  if (keysChanged && status != UpdateStatus::Inserted && LocateBasisRow(basis, m.keys, HeldKeyValues(data, m.keys))) {
    basis.Edit();
    for (const std::string& sum : m.sums) AddToBasisUpd(basis, sum, -AmountOf(HeldValue(data, sum)));
    basis.Post();
  }
  const bool found = LocateBasisRow(basis, m.keys, KeyValuesOf(data, m.keys));
  // A missing row takes the full new amount even with unchanged keys, as there is no old amount in
  // the basis to subtract from.
  if (!found || keysChanged) {
    RestoreOperationRowToBasis(basis, data, m.keys, m.sums);
    // Applies to the row RestoreOperationRowToBasis has just posted and left current, so it must
    // follow that call directly.
    basis.SetUpdateStatus(static_cast<UpdateStatus>(static_cast<int>(status) & 0x7F));
    return;
  }
  basis.Edit();
  for (const std::string& sum : m.sums)
    AddToBasisUpd(basis, sum, AmountOf(data.FieldByName(sum).Value()) - AmountOf(HeldValue(data, sum)));
  basis.Post();
}

}  // namespace

void RestoreOperationRowToBasis(TStaticSet& basis, TStaticSet& row, const std::vector<std::string>& keys,
                                const std::vector<std::string>& sums) {
  if (LocateBasisRow(basis, keys, KeyValuesOf(row, keys))) {
    basis.Edit();
    for (const std::string& sum : sums) AddToBasisUpd(basis, sum, AmountOf(row.FieldByName(sum).Value()));
    // Needs the row still in edit state; the Post shared by both branches comes after it.
    CountBasisContribution(basis);
  } else {
    basis.Append();
    for (const std::string& key : keys) basis.FieldByName(key).SetValue(row.FieldByName(key).Value());
    for (const std::string& sum : sums) AddToBasisUpd(basis, sum, AmountOf(row.FieldByName(sum).Value()));
    basis.FieldByName("Count").SetAsInteger(1);
    basis.FieldByName("ЗаписьВставлена").SetAsInteger(1);
  }
  basis.Post();
}

void TGroupDataOperToBasisController::Execute(IParamValues* params) {
  CheckRequiredParams(kGroupDataOperToBasisName, params, {"Базис", "ДанныеОперации", "МенеджерТаблицы"});
  ComPtr<ILayer> basisLayer = RequiredLayerParam(kGroupDataOperToBasisName, params, "Базис");
  ComPtr<ILayer> dataLayer = RequiredLayerParam(kGroupDataOperToBasisName, params, "ДанныеОперации");
  ComPtr<ITruncBalanceManItf> manager = ManagerOf(kGroupDataOperToBasisName, params, "МенеджерТаблицы");
  // Tested before the mark is made, since the mark sets the very flag this reads.
  if (TEditingMark::IsEditing(*manager)) return;
  TEditingMark mark(manager);
  TStaticSet& basis = *basisLayer->GetData();
  TSetControlsOff controls(basis);
  TCursorMoveDetached detached(basis);
  ComPtr<ILayer> operation = dataLayer->GetCaption();
  if (!operation || operation->GetData()->FieldByName("Показать_Скрыть").AsInteger() == 0) return;
  const TMappings mappings{MappingNameList(manager->GetMappingKeys()), MappingNameList(manager->GetMappingParams())};
  TStaticSet& data = *dataLayer->GetData();
  const DataSetState state = data.State();
  if (state != DataSetState::Insert && state != DataSetState::Edit) return;
  // A basis row hidden by the filter would not be located, and a second row with the same keys
  // would be appended.
  WithBasisUnfiltered(basis, [&] {
    if (state == DataSetState::Insert)
      RestoreOperationRowToBasis(basis, data, mappings.keys, mappings.sums);
    else
      UpdateForModifiedRow(basis, data, mappings);
  });
}

}  // namespace mv
