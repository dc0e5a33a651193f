#include "workflow/rights/uFacialAccRightsControllers.h"

#include "controllers/uLayerHelpers.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/uStaticSet.h"
#include "workflow/rights/uFacialAccsRightInfoProvider.h"

namespace mv {

namespace {

constexpr const char* kAccountField = "FacialAccCls";
constexpr const char* kDisableParam = "$FacialAccRights.Disable";

ComPtr<IFacialAccsRightInfo> Provider() {
  return CreateObjectAs<IFacialAccsRightInfo>(kFacialAccsRightInfoName);
}

bool IsRightsLayer(ILayer& layer) { return layer.GetDescription()->Get_Alias() == kFacialAccRightsLayer; }

// Whether the value reads as true: a non-zero number, a true boolean, "true" or "да".
bool TrueValue(const Variant& value) {
  if (value.IsNullOrEmpty()) return false;
  const std::string text = Trim(value.AsString());
  int32_t number = 0;
  if (TryTextToInteger(text, number)) return number != 0;
  return SameText(text, "true") || SameText(text, "да");
}

bool RestrictionLifted(ILayer& layer) {
  ComPtr<IVariables> context = layer.GetContextParams();
  return context && context->Has(kDisableParam) && TrueValue(context->Get(kDisableParam));
}

}  // namespace

ComPtr<IDocCondition> TGetFacialAccRightsConditionController::GetCondition(IConditionEvent* event) {
  auto layer = QueryAs<ILayer>(event->GetSender());
  if (!layer || IsRightsLayer(*layer) || RestrictionLifted(*layer)) return {};
  ComPtr<IFacialAccsRightInfo> provider = Provider();
  if (!provider) return {};
  std::vector<int32_t> codes = provider->GetCurrentUserRightInfo();
  if (codes.empty()) return {};
  provider->AddGeneralizedAccounts(codes, layer->GetDescription()->Get_Alias());
  auto constructor = ConditionConstructor();
  ComPtr<IDocCondition> condition =
      constructor->CreateCondition(coIsNull, {Variant(constructor->CreateFieldOperand(kAccountField))});
  for (int32_t code : codes) {
    if (code == 0) return {};
    ComPtr<IDocCondition> range = constructor->CreateCondition(
        coBetween, {Variant(constructor->CreateFieldOperand(kAccountField)), Variant(code), Variant(AccountRangeEnd(code))});
    condition = constructor->CreateCondition(coOr, {Variant(condition), Variant(range)});
  }
  return condition;
}

const std::string& TFacialAccRightsCheckController::Filter(const std::vector<int32_t>& codes) {
  if (!filter_.empty() && codes == filterCodes_) return filter_;
  filterCodes_ = codes;
  filter_ = "(FACIALACCCLS is NULL)";
  for (int32_t code : codes) {
    if (code == 0) {
      filter_ = "0";
      break;
    }
    filter_ += " or (FACIALACCCLS between " + std::to_string(code) + " and " + std::to_string(AccountRangeEnd(code)) + ")";
  }
  return filter_;
}

void TFacialAccRightsCheckController::Execute(IParamValues* params) {
  CheckRequiredParams("TFacialAccRightsCheckController", params, {"Слой"});
  auto layer = params->Get_Value("Слой").AsInterface<ILayer>();
  TStaticSet* data = layer ? layer->GetData() : nullptr;
  if (!data || !data->UpdatesPending() || IsRightsLayer(*layer)) return;
  ComPtr<IFacialAccsRightInfo> provider = Provider();
  if (!provider) return;
  const std::vector<int32_t> codes = provider->GetCurrentUserRightInfo();
  if (codes.empty()) return;
  const std::string filter = Filter(codes);
  if (filter == "0" || !data->FindField(kAccountField)) return;

  TPositionGuard position(*data, true);
  TViewGuard view(*data);
  data->ResetView(ViewReset::All);
  data->SetFilter("not (" + filter + ")");
  data->SetFiltered(true);
  for (data->First(); !data->Eof(); data->Next()) {
    const UpdateStatus status = data->GetUpdateStatus();
    if (status == UpdateStatus::Modified || status == UpdateStatus::Inserted)
      throw EBaseException("TFacialAccRightsCheckController",
                           "Вам не разрешена запись по лицевому счёту " + data->FieldByName(kAccountField).AsString() + "!");
  }
}

void RegisterFacialAccRights() {
  ObjectFactory()->RegisterObject(kFacialAccsRightInfoName, MakeCom<TFacialAccsRightInfoProvider>().As<IUnknown>());
  ControllersFactory()->Registrator()->RegisterInstance(kFacialAccRightsCheck, MakeCom<TFacialAccRightsCheckController>());
}

}  // namespace mv
