/*
 * Turns the version in a request's parameters into a condition on the layer's rows, or answers
 * with nothing, which adds no restriction. Both listeners read the parameters through VersionParam
 * and build the answer with VersionCondition. The new-mode listener has FillLayerDataVersion put
 * the version into the parameters and then reads it back, so that order must hold. The old-mode
 * listener sets no parameter itself and may ask the layer's own table for a version instead.
 */
#include "workflow/versions/uVersionConditions.h"

#include "controllers/uLayerHelpers.h"
#include "engine/dataaccess/uSqlNames.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/com/uHResult.h"
#include "platform/zelmar5/uStaticSet.h"
#include "workflow/versions/uLayerDataVersion.h"

namespace mv {

namespace {

ComPtr<IDocCondition> VersionCondition(int32_t operation, int32_t version) {
  auto constructor = ConditionConstructor();
  return constructor->CreateCondition(
      operation, {Variant(constructor->CreateFieldOperand(kLayerVersionField)), Variant(version)});
}

// The table's name without its owner part.
std::string BareTableName(const std::string& table) {
  // Cuts at the last dot, so "dbo.CalcData" gives "CalcData" and a name without a dot stays whole.
  // The result is joined into SQL text, where a table name cannot be a bound parameter, hence the
  // CheckSqlTableName call.
  const size_t dot = table.rfind('.');
  return CheckSqlTableName(dot == std::string::npos ? table : table.substr(dot + 1));
}

// The greatest version of the layer's rows whose task was not rejected; none without rows.
std::optional<int32_t> GreatestLiveVersion(ILayer& layer) {
  ComPtr<ILayerDescription> description = layer.GetDescription();
  TStaticSet rows;
  rows.SetQueryManager(layer.GetCustomizer()->GetLayerQueryManager());
  rows.SetSQL("[PumpData]{select max(ld.LayerVersion) MaxVersion from " + BareTableName(description->GetTableName()) +
              " ld left join LayerTasks lt on (lt.ID = ld.TaskRef) where "
              "((lt.RejectDate is null) or (lt.ID is null)) and (ld.LayerRef = @pLayerRef)}");
  rows.SetParam("pLayerRef", std::to_string(layer.GetLayerID()));
  rows.Open();
  if (rows.RecordCount() == 0) return std::nullopt;
  const Variant value = rows.FieldByName("MaxVersion").Value();
  // In SQL, max without group by returns one row even when nothing matches, holding null. That
  // null becomes 0, so the caller restricts to version 0 instead of dropping the restriction.
  return value.IsNullOrEmpty() ? 0 : value.AsInt32();
}

constexpr const char* kOldListener = "TLayerOldVersionConditionListener";

}  // namespace

ComPtr<IDocCondition> TLayerVersionConditionListener::GetCondition(IConditionEvent* event) {
  auto layer = QueryAs<ILayer>(event->GetSender());
  ComPtr<IVariables> params = EventParams(event);
  if (!layer) CheckHResult(E_NOINTERFACE);
  if (!params || ParamHasValue(params.Get(), kSelectAllVersionsParam)) return {};
  // Runs before the flag test: a request with another flag gets no condition, yet the version is
  // already settled in the parameters.
  FillLayerDataVersion(layer.Get(), params.Get());
  const std::optional<int32_t> version = VersionParam(params.Get(), kDataVersionParam);
  if (!version || event->GetFlag() != 1) return {};
  return VersionCondition(coEqual, *version);
}

ComPtr<IDocCondition> TLayerOldVersionConditionListener::GetCondition(IConditionEvent* event) {
  ComPtr<IUnknown> sender = event->GetSender();
  if (!sender)
    throw EBaseException(kOldListener, "TLayerOldVersionConditionListener.GetCodition: не задан вызывающий объект "
                                       "(ConditionEvent.Sender)");
  auto layer = QueryAs<ILayer>(sender);
  if (!layer)
    throw EBaseException(kOldListener, "TLayerOldVersionConditionListener.GetCodition: Неправильно задан вызывающий "
                                       "объект (ConditionEvent.Sender <> ILayer)");
  // Every layer carries this listener in the old mode; only a versioned one of the shared layer
  // data needs the request's parameters (the engine asks for joins and filters without them).
  if (layer->GetDescription()->Get_UseVersions() == 0 || !layer->IsLayerDataClass()) return {};
  ComPtr<IVariables> params = EventParams(event);
  if (!params) throw EBaseException(kOldListener, "TLayerOldVersionConditionListener.GetConditionConditionEvent.Params = nil");
  const std::optional<int32_t> noRestriction = VersionParam(params.Get(), kOldNoRestrictionParam);
  if (noRestriction && *noRestriction != 0) return {};
  if (ParamHasValue(params.Get(), kOldTaskVersionParam)) return {};
  std::optional<int32_t> version = VersionParam(params.Get(), kOldDataVersionParam);
  // The table is asked only when the parameter is absent: a greatest live version of 7 then gives
  // "LayerVersion" in (7). A parameter that is present but yields no number skips the query, and
  // the layer stays unrestricted.
  if (!version && !params->Has(kOldDataVersionParam)) version = GreatestLiveVersion(*layer);
  if (!version) return {};
  return VersionCondition(coIn, *version);
}

}  // namespace mv
