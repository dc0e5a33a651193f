/*
 * Applies personal-account rights to a data layer twice: as a condition on the rows it reads and
 * as a check on its pending changes before a save. Both ask the provider for the current user's
 * codes and restrict nothing when there is no provider or no code. Reading widens the codes by
 * generalized accounts; saving uses the plain codes. The connection function attaches both
 * controllers to a layer and finds the check by name, so registration puts the check into the
 * factory before it fills the slot.
 */
#include "workflow/rights/uFacialAccRightsControllers.h"

#include <algorithm>

#include "controllers/uLayerHelpers.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayerConnectionSlots.h"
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

// The provider reads this layer to learn the rights, so it is exempt from them.
bool IsRightsLayer(ILayer& layer) { return layer.GetDescription()->Get_Alias() == kFacialAccRightsLayer; }

// Whether the value reads as true: a non-zero number, a true boolean, "true" or "да".
bool TrueValue(const Variant& value) {
  if (value.IsNullOrEmpty()) return false;
  const std::string text = Trim(value.AsString());
  int32_t number = 0;
  // Numbers are tried first: "0" is false and "1" is true. A text such as "нет" is neither a
  // number nor one of the two words and counts as false.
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
  // Without this return the seed would become the whole condition, and a user without rights rows
  // would see only the rows that have no account.
  if (codes.empty()) return {};
  // Works on a local copy of the list, so the provider's cached codes are not widened.
  provider->AddGeneralizedAccounts(codes, layer->GetDescription()->Get_Alias());
  auto constructor = ConditionConstructor();
  // The null test goes in as the seed, so rows without an account stay visible beside those in the
  // ranges.
  return AccountRangesCondition(
      kAccountField, codes,
      constructor->CreateCondition(coIsNull, {Variant(constructor->CreateFieldOperand(kAccountField))}));
}

ComPtr<IDocCondition> AccountRangesCondition(const std::string& field, const std::vector<int32_t>& codes,
                                             ComPtr<IDocCondition> seed) {
  auto constructor = ConditionConstructor();
  ComPtr<IDocCondition> condition = std::move(seed);
  for (int32_t code : codes) {
    // Gives up the seed and the ranges joined so far: the codes 15 and 0 together restrict
    // nothing.
    if (code == 0) return {};
    ComPtr<IDocCondition> range = constructor->CreateCondition(
        coBetween, {Variant(constructor->CreateFieldOperand(field)), Variant(code), Variant(AccountRangeEnd(code))});
    // Each range is joined to the right of what is already there. With a nil seed, 2000000 and 15
    // give "(ID between 2000000 and 2999999) or (ID between 15 and 15)".
    condition = condition ? constructor->CreateCondition(coOr, {Variant(condition), Variant(range)}) : range;
  }
  return condition;
}

namespace {

// Whether the account lies in the range of one of `codes` (none of them 0).
bool Allowed(const std::vector<int32_t>& codes, int64_t account) {
  for (int32_t code : codes)
    if (account >= code && account <= AccountRangeEnd(code)) return true;
  return false;
}

}  // namespace

void TFacialAccRightsCheckController::Execute(IParamValues* params) {
  CheckRequiredParams("TFacialAccRightsCheckController", params, {"Слой"});
  auto layer = params->Get_Value("Слой").AsInterface<ILayer>();
  TStaticSet* data = layer ? layer->GetData() : nullptr;
  if (!data || !data->UpdatesPending() || IsRightsLayer(*layer)) return;
  ComPtr<IFacialAccsRightInfo> provider = Provider();
  if (!provider) return;
  const std::vector<int32_t> codes = provider->GetCurrentUserRightInfo();
  const TSector account = data->FindSector(kAccountField);
  // A 0 must be caught here, because the range test would take it for 0 to 999999 instead of every
  // account. A layer without the account field has nothing to check.
  if (codes.empty() || std::find(codes.begin(), codes.end(), 0) != codes.end() || !account) return;
  // Comes before the change log is copied, so that the log is taken outside an edit.
  data->CheckBrowseMode();
  // Only what is to be saved can break the rights: the pending changes are read where they are
  // stored, without touching the layer's view. The first offending record in storage order is named.
  const std::vector<TChangeLogEntry> changes = data->ChangeLog();
  // Points into the local copy of the log, which lives until the message has been built.
  const TChangeLogEntry* refused = nullptr;
  for (const TChangeLogEntry& change : changes) {
    // A changed record without an account passes, just as such rows stay readable.
    if (change.status == ChangeStatus::Deleted || account.IsNull(change.buffer) ||
        Allowed(codes, account.AsInteger(change.buffer)))
      continue;
    // The log need not follow storage order, so the whole of it is searched for the lowest record
    // number.
    if (!refused || change.recordNo < refused->recordNo) refused = &change;
  }
  if (refused)
    throw EBaseException("TFacialAccRightsCheckController",
                         "Вам не разрешена запись по лицевому счёту " + account.AsString(refused->buffer) + "!");
}

namespace {

// A data layer's rows restricted to the user's personal accounts, and its changes checked
// against them before a save.
void ConnectFacialAccRights(ILayer& layer, const TLayerConnectionContext&) {
  layer.ConnectController("ПолучениеОграниченийДляСлоя", MakeCom<TGetFacialAccRightsConditionController>());
  // When no check is registered under the name, the layer still gets the read restriction.
  if (auto check = FindController(kFacialAccRightsCheck)) layer.ConnectController("ДоСохраненияИзменений", check);
}

}  // namespace

void RegisterFacialAccRights() {
  // One registered instance serves all layers, so they share its cached rights.
  ObjectFactory()->RegisterObject(kFacialAccsRightInfoName, MakeCom<TFacialAccsRightInfoProvider>().As<IUnknown>());
  ControllersFactory()->Registrator()->RegisterInstance(kFacialAccRightsCheck, MakeCom<TFacialAccRightsCheckController>());
  SetLayerConnection("ConnectFacialAccRights", &ConnectFacialAccRights);
}

}  // namespace mv
