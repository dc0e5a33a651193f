/*
 * Lets automation callers drive a layer calculator: the member table turns the first argument of a
 * call into a string and forwards it to the wrapped calculator.
 */
#include "com/uLayerCalculatorAdapter.h"

#include "platform/belmaro/uBaseExceptions.h"

namespace mv {

namespace {
using Args = TAutomationArgs;
}  // namespace

TLayerCalculatorAdapter::TLayerCalculatorAdapter(IAdapterOwner* owner, std::unique_ptr<TLayerCalculator> calculator)
    : TLayersAdapter(owner), calculator_(std::move(calculator)) {
  // Tests the member, since the parameter was moved from and is null by now. The table's lambdas
  // dereference calculator_ without a check of their own.
  if (!calculator_) throw EIllegalArgumentException("TLayerCalculatorAdapter", "Не задан калькулятор слоя", "Create");
}

const TAutomationTable<TLayerCalculatorAdapter>& TLayerCalculatorAdapter::AutomationMembers() {
  using A = TLayerCalculatorAdapter;
  static const auto table =
      TAutomationTable<A>("ILayerCalculator")
          .Member("CalcSumLayer", [](A& a, Args args) { a.calculator_->CalcSumLayer(args[0].AsString()); })
          .Member("ShowModal", [](A& a, Args args) { return a.calculator_->ShowModal(args[0].AsString()); });
  return table;
}

}  // namespace mv
