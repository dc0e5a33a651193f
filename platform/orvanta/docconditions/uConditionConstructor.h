#pragma once
// The condition constructor: the one process-wide object through which every record condition
// is built, registered in the root object factory as "DocumentConditions.ConditionConstructor".

#include "platform/belmaro/uDispatchTable.h"
#include "platform/orvanta/uDocConditionsItf.h"

namespace mv {

// Scripts reach the constructor by name (IDispatch): CreateFieldOperand(name),
// CreateValueOperand(value), CreateCondition(operation, operand...) with the operands as
// arguments or as one array, and ParseCondition(text); each answers the new object.
class TConditionConstructor
    : public ComImplements<TDispatchable<TConditionConstructor>, IAdvancedConditionConstructor> {
 public:
  static const TDispatchTable<TConditionConstructor>& DispatchMembers();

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
