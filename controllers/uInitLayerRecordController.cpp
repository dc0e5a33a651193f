#include "controllers/uInitLayerRecordController.h"

#include "engine/layer/uLayerCustomizer.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/host/uHostItf.h"
#include "platform/orvanta/uController.h"

namespace mv {

namespace {

// System fields are read-only for users; the initialisation writes them all the same. A record
// that is not being edited (a fixed line that became a new record once posted) takes the value
// straight into its storage.
void SetIfPresent(TStaticSet& data, const char* name, const Variant& value) {
  TField* field = data.FindField(name);
  if (!field) return;
  if (data.State() == DataSetState::Browse)
    field->Sector().SetVariant(data.CurrentRecord(), value);
  else
    TLayerCustomizer::SetSystemValue(*field, value);
}

// The ID of the user the workplace runs for, when the host project can tell it.
bool CurrentUserID(ILayerCustomizer& customizer, int32_t& userID) {
  auto rights = QueryAs<IRightInfo>(customizer.GetProjectObject().Get());
  if (!rights) return false;
  userID = rights->GetCurrentUserID();
  return true;
}

}  // namespace

void TInitLayerRecordController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Слой"});
  auto layer = params->Get_Value("Слой").AsInterface<ILayer>();
  if (!layer) return;
  TStaticSet& data = *layer->GetData();
  ComPtr<ILayerCustomizer> customizer = layer->GetCustomizer();
  ComPtr<ILayerDescription> description = layer->GetDescription();
  ComPtr<ILayerFieldsDescription> fields = description->Fields()->CloneFields();
  TField* id = data.FindField("ID");
  if (fields->FindByName("ID")->Get_FieldRole() == FieldRole::System && id && id->IsNull())
    SetIfPresent(data, "ID", Variant(customizer->GetGenValue("G_Shared", 1)));
  SetIfPresent(data, "LayerRef", Variant(description->Get_ID()));
  if (fields->Find("Lock")) SetIfPresent(data, "Lock", Variant(int32_t{0}));
  int32_t userID = 0;
  if (data.FindField("OwnerUser") && CurrentUserID(*customizer, userID)) SetIfPresent(data, "OwnerUser", Variant(userID));
}

}  // namespace mv
