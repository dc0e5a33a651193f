#include "platform/orvanta/docconditions/uConditionConstructor.h"

#include "platform/belmaro/uObjectFactory.h"
#include "platform/orvanta/docconditions/uConditionParser.h"
#include "platform/orvanta/docconditions/uDocConditions.h"

namespace mv {

ComPtr<IConditionOperandField> TConditionConstructor::CreateFieldOperand(const std::string& fieldName) {
  return MakeCom<TFieldOperand>(fieldName);
}

ComPtr<IConditionOperand> TConditionConstructor::CreateValueOperand(const Variant& value) {
  return TValueOperand::MakeValue(value);
}

ComPtr<IDocCondition> TConditionConstructor::CreateCondition(int32_t operation, const std::vector<Variant>& operands) {
  return MakeCondition(operation, OperandsFromVariants(operation, operands));
}

ComPtr<IDocCondition> TConditionConstructor::ParseCondition(const std::string& text) {
  return ParseConditionText(text);
}

ComPtr<IConditionOperand> TConditionConstructor::CreateParamOperand(ComPtr<IUnknown> queryParam) {
  return TValueOperand::MakeParam(std::move(queryParam));
}

void RegisterConditionConstructor() {
  ObjectFactory()->RegisterObject("DocumentConditions.ConditionConstructor", MakeCom<TConditionConstructor>());
}

}  // namespace mv
