/*
 * Builds fields, values, parameters and whole conditions for C++ callers and for scripts. The
 * operand methods make the parts, CreateCondition joins them, and ParseCondition leaves the work
 * to the parser. The dispatch table leads script calls to the same methods, after converting the
 * arguments and wrapping each result as an object, so both kinds of caller take one path.
 */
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

namespace {

// The operands of a scripted CreateCondition: its arguments after the operation, or the items
// of the one array given there.
std::vector<Variant> ScriptOperands(std::span<Variant> args) {
  // CreateCondition(op, [a, b]) thus means the same as CreateCondition(op, a, b). A lone array is
  // always spread, so an array meant as one operand must itself be an item of an array. The
  // operation is args[0]; with nothing after it the operand list is empty.
  if (args.size() == 2 && args[1].IsArray()) return args[1].Array().Items();
  return std::vector<Variant>(args.begin() + 1, args.end());
}

}  // namespace

const TDispatchTable<TConditionConstructor>& TConditionConstructor::DispatchMembers() {
  using Self = TConditionConstructor;
  // Built once and shared by every instance, so the entries capture nothing and receive the object
  // as self.
  static const auto table =
      TDispatchTable<Self>()
          .Method("CreateFieldOperand", 1, 1,
                  [](Self& self, std::span<Variant> a) {
                    return Variant(ComPtr<IUnknown>(self.CreateFieldOperand(a[0].AsString())));
                  })
          .Method("CreateValueOperand", 1, 1,
                  [](Self& self, std::span<Variant> a) { return Variant(ComPtr<IUnknown>(self.CreateValueOperand(a[0]))); })
          .Method("CreateCondition", 1, 4,
                  [](Self& self, std::span<Variant> a) {
                    return Variant(ComPtr<IUnknown>(self.CreateCondition(a[0].AsInt32(), ScriptOperands(a))));
                  })
          .Method("ParseCondition", 1, 1, [](Self& self, std::span<Variant> a) {
            return Variant(ComPtr<IUnknown>(self.ParseCondition(a[0].AsString())));
          });
  return table;
}

void RegisterConditionConstructor() {
  ObjectFactory()->RegisterObject("DocumentConditions.ConditionConstructor", MakeCom<TConditionConstructor>());
}

}  // namespace mv
