#pragma once
// The condition constructor: the one process-wide object through which every record condition
// is built, registered in the root object factory as "DocumentConditions.ConditionConstructor".

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uDocConditionsItf.h"

namespace mv {

class TConditionConstructor : public ComImplements<TBaseObject, IAdvancedConditionConstructor> {
 public:
  ComPtr<IConditionOperandField> CreateFieldOperand(const std::string& fieldName) override;
  ComPtr<IConditionOperand> CreateValueOperand(const Variant& value) override;
  ComPtr<IDocCondition> CreateCondition(int32_t operation, const std::vector<Variant>& operands) override;
  ComPtr<IDocCondition> ParseCondition(const std::string& text) override;
  ComPtr<IConditionOperand> CreateParamOperand(ComPtr<IUnknown> queryParam) override;
};

// Creates the constructor and registers it in the root object factory as the object
// "DocumentConditions.ConditionConstructor" (replacing one registered before).
void RegisterConditionConstructor();

}  // namespace mv
