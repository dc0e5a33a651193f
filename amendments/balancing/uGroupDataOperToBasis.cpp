#include "amendments/balancing/uGroupDataOperToBasis.h"

#include <string>
#include <vector>

#include "amendments/balancing/uBalancingRules.h"
#include "amendments/balancing/uBasisOperationSupport.h"
#include "controllers/uControllerParams.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uCoolTree.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

namespace {

struct TMappings {
  std::vector<std::string> keys;
  std::vector<std::string> sums;
};

double Amount(const Variant& value) { return value.IsNullOrEmpty() ? 0.0 : value.AsDouble(); }

// What the field held before the edit under way. Not the field's old value: after an earlier
// edit of the same row that is the stored value, which the basis no longer holds.
Variant HeldValue(TStaticSet& data, const std::string& name) {
  return data.FieldByName(name).Sector().AsVariant(data.CurrentRecord());
}

std::vector<Variant> KeyValues(TStaticSet& data, const std::vector<std::string>& keys, bool held) {
  std::vector<Variant> values;
  for (const std::string& key : keys) values.push_back(held ? HeldValue(data, key) : data.FieldByName(key).Value());
  return values;
}

// The basis row of the key values made current, group rows of a tree-grouped basis skipped.
bool LocateRow(TStaticSet& basis, const std::vector<std::string>& keys, const std::vector<Variant>& values) {
  if (!basis.Locate(JoinNames(keys, ";"), Variant::MakeArray(values))) return false;
  if (!HasAutoGroupData(basis)) return true;
  while (!basis.Eof() && FictiveNode(basis.FieldByName(kGroupNodeField).Value())) basis.Next();
  return !basis.Eof();
}

void AddToUpd(TStaticSet& basis, const std::string& sum, double amount) {
  TField& field = basis.FieldByName(SumColumn(sum, BasisColumn::Upd));
  field.SetAsFloat(Amount(field.Value()) + amount);
}

// Adds the row's current amounts and one contribution to the basis row of its current keys,
// appending that row when the keys are new.
void AddRow(TStaticSet& basis, TStaticSet& data, const TMappings& m) {
  if (LocateRow(basis, m.keys, KeyValues(data, m.keys, false))) {
    basis.Edit();
    for (const std::string& sum : m.sums) AddToUpd(basis, sum, Amount(data.FieldByName(sum).Value()));
    TField& count = basis.FieldByName("Count");
    if (TField* fromNext = basis.FindField("CntRecFromNextBasis"))
      if (count.AsInteger() <= fromNext->AsInteger()) basis.FieldByName("ЗаписьВставлена").SetAsInteger(1);
    count.SetAsInteger(count.AsInteger() + 1);
  } else {
    basis.Append();
    for (const std::string& key : m.keys) basis.FieldByName(key).SetValue(data.FieldByName(key).Value());
    for (const std::string& sum : m.sums) AddToUpd(basis, sum, Amount(data.FieldByName(sum).Value()));
    basis.FieldByName("Count").SetAsInteger(1);
    basis.FieldByName("ЗаписьВставлена").SetAsInteger(1);
  }
  basis.Post();
}

void UpdateForModifiedRow(TStaticSet& basis, TStaticSet& data, const TMappings& m) {
  bool keysChanged = false;
  for (const std::string& key : m.keys) keysChanged = keysChanged || data.FieldByName(key).Value() != HeldValue(data, key);
  const UpdateStatus status = data.GetUpdateStatus();
  if (keysChanged && status != UpdateStatus::Inserted && LocateRow(basis, m.keys, KeyValues(data, m.keys, true))) {
    basis.Edit();
    for (const std::string& sum : m.sums) AddToUpd(basis, sum, -Amount(HeldValue(data, sum)));
    basis.Post();
  }
  const bool found = LocateRow(basis, m.keys, KeyValues(data, m.keys, false));
  if (!found || keysChanged) {
    AddRow(basis, data, m);
    basis.SetUpdateStatus(static_cast<UpdateStatus>(static_cast<int>(status) & 0x7F));
    return;
  }
  basis.Edit();
  for (const std::string& sum : m.sums)
    AddToUpd(basis, sum, Amount(data.FieldByName(sum).Value()) - Amount(HeldValue(data, sum)));
  basis.Post();
}

}  // namespace

void TGroupDataOperToBasisController::Execute(IParamValues* params) {
  CheckRequiredParams(kGroupDataOperToBasisName, params, {"Базис", "ДанныеОперации", "МенеджерТаблицы"});
  ComPtr<ILayer> basisLayer = RequiredLayerParam(kGroupDataOperToBasisName, params, "Базис");
  ComPtr<ILayer> dataLayer = RequiredLayerParam(kGroupDataOperToBasisName, params, "ДанныеОперации");
  ComPtr<ITruncBalanceManItf> manager = ManagerOf(kGroupDataOperToBasisName, params, "МенеджерТаблицы");
  if (TEditingMark::IsEditing(*manager)) return;
  TEditingMark mark(manager);
  TStaticSet& basis = *basisLayer->GetData();
  TControlsOff controls(basis);
  TCursorMoveDetached detached(basis);
  ComPtr<ILayer> operation = dataLayer->GetCaption();
  if (!operation || operation->GetData()->FieldByName("Показать_Скрыть").AsInteger() == 0) return;
  const TMappings mappings{MappingNameList(manager->GetMappingKeys()), MappingNameList(manager->GetMappingParams())};
  TStaticSet& data = *dataLayer->GetData();
  const DataSetState state = data.State();
  if (state != DataSetState::Insert && state != DataSetState::Edit) return;
  WithBasisUnfiltered(basis, [&] {
    if (state == DataSetState::Insert)
      AddRow(basis, data, mappings);
    else
      UpdateForModifiedRow(basis, data, mappings);
  });
}

}  // namespace mv
