#include "amendments/balancing/uBasisEditSaving.h"

#include "amendments/balancing/uBalancingRules.h"
#include "amendments/balancing/uBasisOperationSupport.h"
#include "amendments/balancing/uGroupDataOperToBasis.h"
#include "controllers/uControllerParams.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uCoolTree.h"

namespace mv {

namespace {

constexpr int64_t kPlusMinusSubtype = 1;

struct TBasisMappings {
  std::vector<std::string> keys;
  std::vector<std::string> sums;
};

TBasisMappings MappingsOf(ITruncBalanceManItf& manager) {
  return {MappingNameList(manager.GetMappingKeys()), MappingNameList(manager.GetMappingParams())};
}

bool OnGroupRow(TStaticSet& basis) {
  return HasAutoGroupData(basis) && FictiveNode(basis.FieldByName(kGroupNodeField).Value());
}

// One contribution less on the basis row being edited; whether the row then has none and exists
// only because of operation data, so that it goes once posted.
bool UncountContribution(TStaticSet& basis) {
  TField& count = basis.FieldByName("Count");
  count.SetAsInteger(count.AsInteger() - 1);
  return count.AsInteger() == 0 &&
         (basis.FieldByName("ID").IsNull() || basis.FieldByName("ЗаписьВставлена").AsInteger() == 1);
}

// What the field of the basis row held before the user's edit: during the edit, the row's value
// outside it (a new row's is empty); after the post, the old value kept since the basis's changes
// were last accepted. The old value alone would not do during an edit: the basis as prepared is
// not accepted, so a sum the preparation put there would count as typed.
Variant PriorValue(TStaticSet& basis, const TField& field) {
  switch (basis.State()) {
    case DataSetState::Insert: return Variant::Null();
    case DataSetState::Edit: return field.Sector().AsVariant(basis.CurrentRecord());
    default: return field.OldValue();
  }
}

// The basis row's SUpd columns back to what they held before the user's edit.
void RevertBasisUpd(TStaticSet& basis, const std::vector<std::string>& sums) {
  if (basis.State() == DataSetState::Edit || basis.State() == DataSetState::Insert) {
    basis.Cancel();
    return;
  }
  if (basis.IsEmpty()) return;
  ChangeBasisRow(basis, [&] {
    for (const std::string& sum : sums) {
      TField& upd = basis.FieldByName(SumColumn(sum, BasisColumn::Upd));
      upd.SetValue(upd.OldValue());
    }
  });
}

// The parameters the two operation-data controllers share, checked ("Событие" is required but
// not used).
struct TOperationRowCall {
  ComPtr<ITruncBalanceManItf> manager;
  ComPtr<ILayer> basis;
  ComPtr<ILayer> data;
};

TOperationRowCall ReadOperationRowCall(const char* name, IParamValues* params) {
  CheckRequiredParams(name, params, {"МенеджерТаблицы", "Базис", "ДанныеОперации", "Событие"});
  return {ManagerOf(name, params, "МенеджерТаблицы"), RequiredLayerParam(name, params, "Базис"),
          RequiredLayerParam(name, params, "ДанныеОперации")};
}

// Hidden operations are not in the basis.
bool OperationShown(ILayer& data) {
  ComPtr<ILayer> operation = data.GetCaption();
  return operation && operation->GetData()->FieldByName("Показать_Скрыть").AsInteger() != 0;
}

template <class Routine>
void RunOnOperationRow(const char* name, IParamValues* params, Routine routine) {
  TOperationRowCall call = ReadOperationRowCall(name, params);
  if (TEditingMark::IsEditing(*call.manager)) return;
  TEditingMark mark(call.manager);
  TStaticSet& basis = *call.basis->GetData();
  TSetUpdateBracket updates(basis);
  if (!OperationShown(*call.data)) return;
  const TBasisMappings m = MappingsOf(*call.manager);
  routine(basis, *call.data->GetData(), m.keys, m.sums);
}

}  // namespace

void SaveBasisRowToOperation(TStaticSet& basis, TStaticSet& data, const std::vector<std::string>& keys,
                             const std::vector<std::string>& sums) {
  TSetUpdateBracket updates(data);
  const auto change = [&](const std::string& sum) {
    const TField& upd = basis.FieldByName(SumColumn(sum, BasisColumn::Upd));
    return AmountOf(upd.Value()) - AmountOf(PriorValue(basis, upd));
  };
  if (data.Locate(JoinNames(keys, ";"), Variant::MakeArray(KeyValuesOf(basis, keys)))) {
    data.Edit();
    for (const std::string& sum : sums) {
      const double delta = change(sum);
      if (IsZeroMoney(delta)) continue;
      TField& field = data.FieldByName(sum);
      field.SetAsFloat(AmountOf(field.Value()) + delta);
    }
    data.Post();
    return;
  }
  data.Append();
  try {
    for (const std::string& key : keys) data.FieldByName(key).SetValue(basis.FieldByName(key).Value());
    for (const std::string& sum : sums) data.FieldByName(sum).SetAsFloat(change(sum));
    ChangeBasisRow(basis, [&] { CountBasisContribution(basis); });
    data.Post();
  } catch (...) {
    if (data.State() == DataSetState::Insert) data.Cancel();
    throw;
  }
}

void SubtractOperationRowFromBasis(TStaticSet& basis, TStaticSet& row, const std::vector<std::string>& keys,
                                   const std::vector<std::string>& sums) {
  WithBasisUnfiltered(basis, [&] {
    if (!LocateBasisRow(basis, keys, KeyValuesOf(row, keys))) return;
    basis.Edit();
    for (const std::string& sum : sums) AddToBasisUpd(basis, sum, -AmountOf(row.FieldByName(sum).Value()));
    const bool goes = UncountContribution(basis);
    basis.Post();
    if (goes) basis.Delete();
  });
}

void UndoOperationRowInBasis(TStaticSet& basis, TStaticSet& row, const std::vector<std::string>& keys,
                             const std::vector<std::string>& sums) {
  WithBasisUnfiltered(basis, [&] {
    std::vector<Variant> prior;
    bool keyChanged = false;
    for (const std::string& key : keys) {
      const TField& field = row.FieldByName(key);
      prior.push_back(field.OldValue());
      keyChanged = keyChanged || (!prior.back().IsNullOrEmpty() && prior.back() != field.Value());
    }
    const UpdateStatus status = row.GetUpdateStatus();
    const auto current = [&](const std::string& sum) { return AmountOf(row.FieldByName(sum).Value()); };
    const auto old = [&](const std::string& sum) { return AmountOf(row.FieldByName(sum).OldValue()); };
    // The keys the row came from get back what it held there.
    if (status == UpdateStatus::Modified && keyChanged && LocateBasisRow(basis, keys, prior)) {
      basis.Edit();
      for (const std::string& sum : sums) AddToBasisUpd(basis, sum, old(sum));
      basis.Post();
    }
    if (!LocateBasisRow(basis, keys, KeyValuesOf(row, keys))) {
      if (status == UpdateStatus::Deleted) RestoreOperationRowToBasis(basis, row, keys, sums);
      return;
    }
    basis.Edit();
    for (const std::string& sum : sums) {
      double taken = 0;
      if (status == UpdateStatus::Inserted || (status == UpdateStatus::Modified && keyChanged))
        taken = current(sum);
      else if (status == UpdateStatus::Modified)
        taken = current(sum) - old(sum);
      AddToBasisUpd(basis, sum, -taken);
    }
    const bool goes = status == UpdateStatus::Inserted && UncountContribution(basis);
    basis.Post();
    if (goes) basis.Delete();
    if (status == UpdateStatus::Deleted) RestoreOperationRowToBasis(basis, row, keys, sums);
  });
}

void TSaveUpdateBasisToOperController::Execute(IParamValues* params) {
  CheckRequiredParams(kSaveUpdateBasisToOperName, params, {"МенеджерТаблицы", "Базис"});
  ComPtr<ITruncBalanceManItf> manager = ManagerOf(kSaveUpdateBasisToOperName, params, "МенеджерТаблицы");
  ComPtr<ILayer> basisLayer = RequiredLayerParam(kSaveUpdateBasisToOperName, params, "Базис");
  if (TEditingMark::IsEditing(*manager)) return;
  TStaticSet& basis = *basisLayer->GetData();
  if (OnGroupRow(basis)) return;
  TEditingMark mark(manager);
  ComPtr<ILayer> operations = manager->GetOpersList();
  if (!operations) return;
  TStaticSet& list = *operations->GetData();
  TPositionGuard position(list, true);
  list.Last();
  if (list.IsEmpty() || list.FieldByName("ПодТипОперации").AsInteger() != kPlusMinusSubtype) return;
  ComPtr<ILayer> data = OperationData(*operations);
  const TBasisMappings m = MappingsOf(*manager);
  // An operation whose data takes no new rows (that of an approved amendment) takes no change
  // either: the edit is refused rather than left in the basis alone.
  if (!data->GetCustomizer()->CanInsert()) {
    RevertBasisUpd(basis, m.sums);
    throw EBaseException(kSaveUpdateBasisToOperName, kApprovedAmendmentRefusal);
  }
  SaveBasisRowToOperation(basis, *data->GetData(), m.keys, m.sums);
}

void TSubtractSumOperDataFromBasis::Execute(IParamValues* params) {
  RunOnOperationRow(kSubtractOperDataFromBasisName, params, SubtractOperationRowFromBasis);
}

void TCancelRecordInsModDel::Execute(IParamValues* params) {
  RunOnOperationRow(kCancelRecordInsModDelName, params, UndoOperationRowInBasis);
}

}  // namespace mv
