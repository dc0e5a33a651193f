/*
 * Shows messages through the host and keeps alert texts in one list per context until they are
 * flushed. The lists live in the controller instance registered under kShowAlertName; the save,
 * read and flush controllers keep nothing and look that instance up on each call, so it must be
 * registered before they run. An empty context name means the default one throughout.
 */
#include "ui/layer/registration/uAlertControllers.h"

#include <algorithm>

#include "engine/components/uProjectUtils.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uOrvantaExceptions.h"

namespace mv {

namespace {

std::string ContextName(const std::string& context) { return context.empty() ? kDefaultAlertContext : context; }

std::string OptionalText(IParamValues* params, const char* name) {
  return params->HasValue(name) ? params->Get_Value(name).AsString() : std::string();
}

bool OptionalFlag(IParamValues* params, const char* name, bool byDefault) {
  return params->HasValue(name) ? params->Get_Value(name).AsBoolOr(byDefault) : byDefault;
}

// The store kept by the registered show controller.
ComPtr<IAlertController> AlertStore() {
  auto store = QueryAs<IAlertController>(FindController(kShowAlertName).Get());
  // Also raised when the registered controller does not offer IAlertController, since the query
  // then gives an empty pointer too.
  if (!store) throw EControllerNotRegistered(kShowAlertName);
  return store;
}

}  // namespace

void TShowAlertController::Execute(IParamValues* params) {
  CheckRequiredParams("TShowAlertController", params, {"Текст"});
  const int32_t milliseconds = params->HasValue("Время") ? params->Get_Value("Время").AsInt32Or(5000) : 5000;
  ShowMessageViaHost(params->Get_AsString("Текст"), OptionalText(params, "Заголовок"), milliseconds,
                     OptionalFlag(params, "ВызватьОшибку", false));
}

void TShowAlertController::AddText(const std::string& text, const std::string& context, bool withoutDuplicates,
                                   const std::string& source) {
  std::vector<TAlert>& alerts = contexts_[ContextName(context)];
  const auto same = [&](const TAlert& alert) { return SameText(alert.text, text) && SameText(alert.source, source); };
  // A duplicate needs both the same text and the same source, ignoring case, within this context;
  // the same text from another source is added.
  if (withoutDuplicates && std::ranges::any_of(alerts, same)) return;
  alerts.push_back({text, source});
}

std::string TShowAlertController::GetText(const std::string& context, bool flush) {
  const auto found = contexts_.find(ContextName(context));
  if (found == contexts_.end() || found->second.empty()) return {};
  std::string text;
  for (const TAlert& alert : found->second) {
    // Tests the text built so far, not the position, so empty alerts at the start leave no leading
    // separator.
    if (!text.empty()) text += "\n\r";
    text += alert.text;
  }
  if (flush) contexts_.erase(found);
  return text;
}

// An empty name stands for "Default" here too, as it does when texts are added and read.
void TShowAlertController::FlushContext(const std::string& context) { contexts_.erase(ContextName(context)); }

void TSaveAlertController::Execute(IParamValues* params) {
  CheckRequiredParams("TSaveAlertController", params, {"Текст"});
  AlertStore()->AddText(params->Get_AsString("Текст"), OptionalText(params, "Контекст"),
                        OptionalFlag(params, "БезДублирования", false), OptionalText(params, "Источник"));
}

void TGetAlertController::Execute(IParamValues* params) {
  params->Set_AsString("Результат",
                       AlertStore()->GetText(OptionalText(params, "Контекст"), OptionalFlag(params, "Сбросить", true)));
}

void TFlushAlertController::Execute(IParamValues* params) {
  // The parameter must be present but may be empty, which flushes the default context.
  CheckRequiredParams("TFlushAlertController", params, {"Контекст"});
  AlertStore()->FlushContext(params->Get_AsString("Контекст"));
}

}  // namespace mv
