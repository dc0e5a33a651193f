#include "com/uLayerCalculatorAdapter.h"

#include "platform/belmaro/uBaseExceptions.h"

namespace mv {

namespace {
using Args = std::span<Variant>;
}  // namespace

TLayerCalculatorAdapter::TLayerCalculatorAdapter(IAdapterOwner* owner, std::unique_ptr<TLayerCalculator> calculator)
    : TLayersAdapter(owner), calculator_(std::move(calculator)) {
  if (!calculator_) throw EIllegalArgumentException("TLayerCalculatorAdapter", "Не задан калькулятор слоя", "Create");
}

const TDispatchTable<TLayerCalculatorAdapter>& TLayerCalculatorAdapter::DispatchMembers() {
  using A = TLayerCalculatorAdapter;
  static const auto table = TDispatchTable<A>()
                                .Method("CalcSumLayer", 1, 1,
                                        [](A& a, Args args) {
                                          a.calculator_->CalcSumLayer(args[0].AsString());
                                          return Variant();
                                        })
                                .Method("ShowModal", 1, 1, [](A& a, Args args) {
                                  return Variant(a.calculator_->ShowModal(args[0].AsString()));
                                });
  return table;
}

}  // namespace mv
