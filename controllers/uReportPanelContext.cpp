/*
 * Asks a report's panel object for its variables for a given prefix and hands them to the caller
 * in an output parameter. The variables can be renamed on the way, and a failure is logged and
 * replaced by an empty collection so that the report still runs.
 */
#include "controllers/uReportPanelContext.h"

#include "controllers/uspLayerConditionItf.h"
#include "platform/belmaro/uLog.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"

namespace mv {

namespace {

// The panel's variables with the prefix of each name that carries it replaced by "$Layer".
ComPtr<IVariables> RenamedToLayer(IVariables& source, const std::string& prefix) {
  ComPtr<IVariables> renamed = CoVariables::Create();
  for (int32_t i = source.Count() - 1; i >= 0; --i) {
    const std::string name = source.NameAt(i);
    // With the prefix "Pan", "PanDate" becomes "$LayerDate", while "Date" is kept.
    renamed->Set(name.starts_with(prefix) ? "$Layer" + name.substr(prefix.size()) : name, source.ValueAt(i));
  }
  return renamed;
}

}  // namespace

void TGetCustomConditionFromSPLayer::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Префикс", "SPLayer"});
  ComPtr<IVariables> context;
  try {
    const std::string prefix = params->Get_AsString("Префикс");
    const Variant panelValue = params->Get_Value("SPLayer");
    ComPtr<IspLayerCondition> panel =
        panelValue.IsUnknown() ? panelValue.AsInterface<IspLayerCondition>() : ComPtr<IspLayerCondition>();
    // Returning here skips the assignment at the end, so the output parameter stays untouched.
    if (Trim(prefix).empty() || !panel) return;
    CheckHResult(panel->ConditionByPrefix(prefix, context));
    const bool rename = params->HasValue("Переименовать") && params->Get_Value("Переименовать").AsBoolOr(false);
    if (rename && context) context = RenamedToLayer(*context, prefix);
  } catch (const std::exception& e) {
    Log::Write(LogLevel::Warning, ClassName(),
               std::string("Контекст панели отчёта не получен, отчёт строится без её ограничений: ") + e.what());
    // If the renaming failed, the context still holds the panel's original names; dropping it
    // keeps them from reaching the report.
    context.Reset();
  }
  // A panel that succeeds but gives no collection also ends in an empty one.
  params->Set_AsItf("Контекст", context ? context : CoVariables::Create());
}

}  // namespace mv
