/*
 * Moves a dataset's handlers into members and back, so that records can be changed while none of
 * them runs, and works out new-record defaults on a separate scratch layer. The scratch layer is
 * made and opened empty once, in the constructor. TakeOver and GiveBack are paired through
 * takenOver_, so repeating either does nothing. ApplyNewRecordDefaults does not look at that flag:
 * it appends to the scratch set, whose handlers stay in place, and copies the result into the
 * handbook's active buffer.
 */
#include "refdata/uDisableDatasetEvents.h"

#include "controllers/uControllerParams.h"
#include "engine/manager/uLayerDescription.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "refdata/uRequestModel.h"

namespace mv::requests {

namespace {
constexpr const char* kCaller = "TNCIDisableDatasetEvents";
constexpr int32_t kNotModifiableRole = 3;
}  // namespace

TNCIDisableDatasetEvents::TNCIDisableDatasetEvents(ILayer& handbook)
    : data_(*handbook.GetData()),
      scratch_(RequiredLayersManager(kCaller)->CreateLayerByDescription(handbook.GetDescription().Get())) {
  if (ComPtr<IVariables> context = handbook.GetContextParams()) scratch_->GetContextParams()->Assign(context.Get());
  // The scratch record's ID is no system field to number: its new records take no generator value.
  ComPtr<ILayerFieldsDescription> fields = scratch_->GetDescription()->Fields();
  if (fields->Locate("FieldName", Variant(kID))) {
    fields->Edit();
    fields->Set_FieldRole(kNotModifiableRole);
    fields->Post();
  }
  scratch_->OpenEmpty();
}

TNCIDisableDatasetEvents::~TNCIDisableDatasetEvents() { GiveBack(); }

void TNCIDisableDatasetEvents::TakeOver() {
  // A second pass would park the emptied handlers over the real ones and lose them.
  if (takenOver_) return;
  parked_ = {std::move(data_.OnNewRecord),  std::move(data_.BeforeAction),   std::move(data_.AfterAction),
             std::move(data_.OnCursorMove), std::move(data_.OnRecordPumped), std::move(data_.OnCalcFields)};
  // Moving from a handler does not promise to leave it empty, so each one is cleared explicitly.
  data_.OnNewRecord = nullptr;
  data_.BeforeAction = nullptr;
  data_.AfterAction = nullptr;
  data_.OnCursorMove = nullptr;
  data_.OnRecordPumped = nullptr;
  data_.OnCalcFields = nullptr;
  fields_.clear();
  for (int i = 0; i < data_.FieldCount(); ++i) {
    TField& field = data_.Fields(i);
    fields_.push_back({std::move(field.OnChange), std::move(field.OnValidate), field.Required()});
    field.OnChange = nullptr;
    field.OnValidate = nullptr;
    field.SetRequired(false);
  }
  takenOver_ = true;
}

void TNCIDisableDatasetEvents::GiveBack() {
  if (!takenOver_) return;
  data_.OnNewRecord = std::move(parked_.onNewRecord);
  data_.BeforeAction = std::move(parked_.beforeAction);
  data_.AfterAction = std::move(parked_.afterAction);
  data_.OnCursorMove = std::move(parked_.onCursorMove);
  data_.OnRecordPumped = std::move(parked_.onRecordPumped);
  data_.OnCalcFields = std::move(parked_.onCalcFields);
  // Matching is by index, so the fields must keep their order between the two calls. Fields
  // appended meanwhile have no parked entry and stay as they are.
  for (size_t i = 0; i < fields_.size() && static_cast<int>(i) < data_.FieldCount(); ++i) {
    TField& field = data_.Fields(static_cast<int>(i));
    field.OnChange = std::move(fields_[i].onChange);
    field.OnValidate = std::move(fields_[i].onValidate);
    field.SetRequired(fields_[i].required);
  }
  fields_.clear();
  takenOver_ = false;
}

void TNCIDisableDatasetEvents::ApplyNewRecordDefaults() {
  TStaticSet& scratch = *scratch_->GetData();
  scratch.Append();
  const RecBuf target = data_.ActiveBuffer();
  // Written as the buffer holds them: the defaults are values, not edits to react to.
  for (int i = 0; i < scratch.FieldCount(); ++i) {
    const TField& from = scratch.Fields(i);
    TField* to = data_.FindField(from.FieldName());
    if (from.IsNull() || !to || to->IsCalculated() || from.FieldName() == kID) continue;
    to->Sector().SetVariant(target, from.Value());
  }
  TSector id = data_.SectorByName(kID);
  // Only a missing ID is filled; a record that already carries one keeps it.
  if (id.IsNull(target)) id.SetInteger(target, NextTemporaryID());
  // The scratch record is never posted, so the next call starts from an empty set again.
  scratch.Cancel();
}

}  // namespace mv::requests
