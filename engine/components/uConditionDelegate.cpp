#include "engine/components/uConditionDelegate.h"

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"

namespace mv {

namespace {
constexpr std::string_view kResult = "Результат";

// A listener's answer: empty when it gave none; an answer that is not a condition is an error.
ComPtr<IDocCondition> AnswerOf(IParamValues* reply) {
  const Variant answer = reply->Get_Value(kResult);
  if (answer.IsNullOrEmpty()) return {};
  auto condition = answer.IsUnknown() ? answer.AsInterface<IDocCondition>() : nullptr;
  if (!condition)
    throw EIllegalArgumentException("TConditionDelegate", "Результат обработчика не является условием", "Perform");
  return condition;
}
}  // namespace

void TConditionDelegate::Perform(IParamValues* params) {
  if (Get_Disabled()) return;
  auto constructor = CreateObjectAs<IConditionConstructor>(kConditionConstructorName);
  if (!constructor)
    throw EBaseException(ClassName(), "TConditionDelegate.Perform: не задан конструктор для ограничений", "Perform");

  ComPtr<IDocCondition> joined;
  const auto listeners = Snapshot();
  for (const auto& listener : *listeners) {
    auto reply = CloneParams(params);
    reply->RemoveValue(kResult);  // only the listener's own answer counts, not what the event held
    listener.controller->Execute(reply.Get());
    auto condition = AnswerOf(reply.Get());
    if (!condition) continue;
    joined = joined ? constructor->CreateCondition(coAnd, {Variant(joined), Variant(condition)}) : condition;
  }
  if (joined && params) params->Set_Value(kResult, Variant(joined));
}

}  // namespace mv
