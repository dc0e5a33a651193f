/*
 * Raises a layer's events to listeners, adding the layer, the event name and a logging switch to
 * the parameters before the base delegate dispatches them. The field-permission delegate replaces
 * that dispatch with its own loop, which combines the listeners' answers into one. Both its
 * permission and hint queries prefer no listener over another and treat a disabled delegate as
 * having nothing to object to.
 */
#include "engine/layer/uLayerControllerDelegate.h"

#include "platform/belmaro/uLog.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"

namespace mv {

namespace {
constexpr std::string_view kLayer = "Слой";
constexpr std::string_view kDisableLog = "$Платформа.DisableLog";
constexpr std::string_view kFieldName = "ИмяПоля";
constexpr std::string_view kIsCurrentRecord = "ЭтоТекущаяЗапись";
constexpr std::string_view kResult = "Результат";
constexpr int32_t kListenerLogThreshold = 4;
}  // namespace

TLayerControllerDelegate::TLayerControllerDelegate(std::string eventName, ILayer* layer, int32_t logThreshold,
                                                   std::string logName)
    : ComImplements(std::move(eventName), 1), layer_(layer), logThreshold_(logThreshold), logName_(std::move(logName)) {}

bool TLayerControllerDelegate::LogReaches(int32_t threshold) const {
  return Log::LayerEnabled(logName_, static_cast<LogLevel>(threshold));
}

void TLayerControllerDelegate::Perform(IParamValues* params) {
  if (Get_Disabled()) return;
  params->Set_Value(kLayer, ComPtr<ILayer>(layer_));
  params->Set_Value("$EventName", Get_EventName());
  if (LogReaches(logThreshold_))
    Log::Write(LogLevel::Trace, "Слои", "Событие датасета " + Get_EventName());
  else
    params->Set_Value(kDisableLog, true);
  TControllerDelegate::Perform(params);
}

void TLayerControllerDelegate::FireForLayer() {
  auto params = MakeCom<TParamValues>();
  Perform(params.Get());
}

// A logged event continues even without listeners, because Perform is what writes the log line.
void TLayerControllerDelegate::FireForRecords(int64_t data, int32_t recordIndex, int32_t recordCount) {
  // Fired for every record a pump brings: unheard and unlogged, it costs no parameters.
  if (ListenerCount() == 0 && !LogReaches(logThreshold_)) return;
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Данные", data);
  params->Set_Value("ИндексЗаписи", recordIndex);
  params->Set_Value("КоличествоЗаписей", recordCount);
  Perform(params.Get());
}

// Adapts the parameter form of the question to CanModify; the result is written even when the
// delegate is disabled, as true.
void TCanModifyFieldDelegate::Perform(IParamValues* params) {
  const bool answer = CanModify(Layer(), params->Get_AsString(kFieldName), params->Get_AsBoolean(kIsCurrentRecord));
  params->Set_Value(kResult, answer);
}

// One refusal is final. If a direct listener answers false, later direct listeners are not asked,
// while parameter-based ones still execute but can no longer change the answer.
bool TCanModifyFieldDelegate::CanModify(ILayer* layer, const std::string& fieldName, bool isCurrentRecord) {
  if (Get_Disabled()) return true;
  bool answer = true;
  const auto listeners = Snapshot();
  for (const auto& listener : *listeners) {
    if (auto direct = listener.controller.As<ICanModifyField>()) {
      if (answer) answer = direct->CanModifyField(layer, fieldName, isCurrentRecord);
      continue;
    }
    // Fresh parameters for each listener keep one listener's result from being read as the next
    // one's.
    auto params = MakeCom<TParamValues>();
    params->Set_Value(kLayer, ComPtr<ILayer>(layer));
    params->Set_Value(kFieldName, fieldName);
    params->Set_Value(kIsCurrentRecord, isCurrentRecord);
    if (!LogReaches(kListenerLogThreshold)) params->Set_Value(kDisableLog, true);
    listener.controller->Execute(params.Get());
    // A listener that sets no result leaves the answer as it was.
    if (answer && params->HasValue(kResult)) answer = params->Get_AsBoolean(kResult);
  }
  return answer;
}

// Hints are gathered whether or not the field is locked; replies " a ", "" and "b" give "a" and
// "b" on two lines.
std::string TCanModifyFieldDelegate::GetHint(ILayer* layer, const std::string& fieldName) {
  std::string hint;
  if (Get_Disabled()) return hint;
  const auto listeners = Snapshot();
  for (const auto& listener : *listeners) {
    auto hinting = listener.controller.As<ICanModifyFieldHint>();
    if (!hinting) continue;
    const std::string reply = Trim(hinting->GetFieldLockHint(layer, fieldName));
    if (reply.empty()) continue;
    if (!hint.empty()) hint += "\r\n";
    hint += reply;
  }
  return hint;
}

}  // namespace mv
