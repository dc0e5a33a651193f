/*
 * Wires a detail layer for history mode through event controllers. Setting up a detail stores the
 * mode in its context, adds the status field and connects handlers for later events. After the
 * layer's data open, one handler rebuilds them through OpenHistoryData; before a commit, another
 * rolls the edits back and shows a warning. A separate controller copies history parameters from
 * one context to another, so that a layer can take over the mode of its header or of a given
 * context.
 */
#include "refdata/history/uHistoryControllers.h"

#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/com/uObjectHandles.h"
#include "platform/orvanta/uController.h"
#include "refdata/history/uHistoryBuild.h"
#include "refdata/history/uHistoryParams.h"
#include "refdata/uHistoryMode.h"

namespace mv {

using namespace requests;

namespace {

constexpr const char* kCreateDetailEvent = "СозданиеДетализации";
constexpr const char* kGridSetUpEvent = "ПослеНастройкиГрида";
constexpr const char* kAfterOpenEvent = "ПослеОткрытияДанныхСлоя";
constexpr const char* kBeforeCommitEvent = "ДоСохраненияИзменений";
constexpr int32_t kSaveBlockedWarningMs = 10000;

ComPtr<ILayer> LayerParam(IParamValues* params, const char* name) {
  return params->HasValue(name) ? params->Get_Value(name).AsInterface<ILayer>() : nullptr;
}

// A variables collection given as an object or as the handle of one.
ComPtr<IVariables> VariablesParam(IParamValues* params, const char* name) {
  // Null comes back both for a missing parameter and for a handle that resolves to nothing or to
  // an object of another kind, since the dynamic_cast then fails. Callers test for null and keep
  // what they already had.
  if (!params->HasValue(name)) return nullptr;
  const Variant value = params->Get_Value(name);
  if (value.Type() == VarType::Unknown) return value.AsInterface<IVariables>();
  return ComPtr<IVariables>(dynamic_cast<IVariables*>(ResolveHandle(value.AsInt64Or(0))));
}

// Connects the controller once: a second initialisation of the same layer replaces, not adds.
void ConnectOnce(ILayer& layer, const char* event, ComPtr<IController> controller) {
  layer.DisconnectController(event, controller.Get());
  layer.ConnectController(event, controller);
}

}  // namespace

void TNCICreateInPlaceDetailController::Execute(IParamValues* params) {
  CheckRequiredParams("Создание детализации с НСИ", params, {"Детализация", "Слой"});
  ComPtr<ILayer> detail = LayerParam(params, "Детализация");
  if (!detail) throw EIllegalArgumentException(ClassName(), "В \"Детализация\" требуется слой", "Perform");
  detail->GetContextParams()->Set(kHistoryVar, Variant(kHistoryInitialised));
  EnsureHistoryStatusField(*detail);
  // The controller connects itself to the detail, so details created beneath it get the same
  // set-up, level by level.
  ConnectOnce(*detail, kCreateDetailEvent, ComPtr<IController>(this));
  const std::string detailName = params->HasValue("ИмяДетализации") ? params->Get_AsString("ИмяДетализации") : "";
  // A detail named "Root", or one given no name, gets no style controller; the other handlers are
  // connected regardless.
  if (params->HasValue("ИмяДетализации") && detailName != "Root")
    ConnectOnce(*detail, kGridSetUpEvent, CreateController(kHistoryStyleController));
  ConnectOnce(*detail, kAfterOpenEvent, CreateController(kHistoryOpenController));
  ConnectOnce(*detail, kBeforeCommitEvent, CreateController(kHistorySaveBlocker));
}

void TNCIOpenInPlaceDetailController::Execute(IParamValues* params) {
  CheckRequiredParams("Открытие данных детализации с НСИ", params, {"Слой"});
  ComPtr<ILayer> layer = LayerParam(params, "Слой");
  // No mode check is needed here: OpenHistoryData returns early when the layer's context is not in
  // history mode.
  if (layer) OpenHistoryData(*layer);
}

void TNCIBlockDetailUpdateSave::Execute(IParamValues* params) {
  CheckRequiredParams("Сохранение данных в режиме истории НСИ", params, {"Слой"});
  ComPtr<ILayer> layer = LayerParam(params, "Слой");
  // Outside history mode the handler does nothing, so ordinary saves go on.
  if (!layer || !HistoryModeOn(*layer->GetContextParams())) return;
  // The rollback comes first and does not depend on the warning: the edits are dropped even when
  // no warning controller is found.
  layer->Rollback(false);
  auto warning = MakeCom<TParamValues>();
  warning->Set_AsString("Текст", kHistorySaveBlockedMessage);
  warning->Set_AsInteger("Время", kSaveBlockedWarningMs);
  if (ComPtr<IController> show = FindController(kShowWarningController)) show->Execute(warning.Get());
}

void TNCIHistoryAssignParams::Execute(IParamValues* params) {
  ComPtr<IVariables> source;
  if (ComPtr<ILayer> header = LayerParam(params, "Заголовок")) source = header->GetContextParams();
  // A given context wins over the header's; if it resolves to null, the header's context stays in
  // use. The target below is chosen the same way.
  if (ComPtr<IVariables> given = VariablesParam(params, "КонтекстИсточник")) source = given;
  if (!source)
    throw EBaseException(ClassName(),
                         "Не задан параметр заголовка или контекста-источника в контроллере НСИ.История.ПередатьПараметры",
                         "Perform");
  ComPtr<IVariables> target;
  if (ComPtr<ILayer> layer = LayerParam(params, "Слой")) target = layer->GetContextParams();
  if (ComPtr<IVariables> given = VariablesParam(params, "КонтекстЦель")) target = given;
  if (!target)
    throw EBaseException(ClassName(), "Не задан параметр слоя или контекста в контроллере НСИ.История.ПередатьПараметры",
                         "Perform");
  // A source with none of these three variables leaves the target as it was.
  if (!source->Has(kHistoryVar) && !source->Has(kHistoryView) && !source->Has(kHistoryRequests)) return;
  // Absent or non-integer values give mode 1, while an explicit 0 is passed on as 0.
  const int32_t mode = params->HasValue("ВключитьИсторию") ? params->Get_Value("ВключитьИсторию").AsInt32Or(1) : 1;
  CopyHistoryParams(*target, *source, mode);
}

}  // namespace mv
