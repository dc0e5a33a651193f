/*
 * Forwards automation calls to a layer customizer, converting on the way: incoming arguments are
 * unpacked into a dataset, object, number or string, and the linked fields list and the handbook
 * cache go back through conversion helpers. The table is built once and shared by all adapters, so
 * its lambdas get their adapter as a parameter.
 */
#include "com/uLayerCustomizerAdapter.h"

#include "com/uAdapterConversions.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/tarvel5/uDataSetAdapter.h"

namespace mv {

namespace {
using Args = TAutomationArgs;
constexpr const char* kSender = "TLayerCustomizerAdapter";
}  // namespace

TLayerCustomizerAdapter::TLayerCustomizerAdapter(IAdapterOwner* owner, ComPtr<ILayerCustomizer> customizer)
    : TLayersAdapter(owner), customizer_(std::move(customizer)) {
  // The member is tested because the parameter has been moved from; the lambdas below rely on
  // customizer_ being set.
  if (!customizer_) throw EIllegalArgumentException(kSender, "Не задан настройщик слоя", "Create");
}

const TAutomationTable<TLayerCustomizerAdapter>& TLayerCustomizerAdapter::AutomationMembers() {
  using A = TLayerCustomizerAdapter;
  static const auto table =
      TAutomationTable<A>("ILayerCustomizer")
          .Member("CustomizeData",
                  [](A& a, Args args) {
                    // Null means the argument is no dataset adapter; the call then fails before
                    // the customizer is reached.
                    TStaticSet* dataset = DataSetOfAdapter(args[0].IfUnknown());
                    if (!dataset) throw EBaseException(kSender, "CustomizeData: передан не набор данных", "CustomizeData");
                    // The cast keeps the low eight bits of the number, so 3 arrives as 3.
                    a.customizer_->CustomizeData(dataset, static_cast<uint8_t>(args[1].AsInt32()));
                  })
          .Member("CustomizeGrid", [](A& a, Args args) { a.customizer_->CustomizeGrid(args[0].IfUnknown()); })
          .Member("LinkedFieldsList", [](A& a, Args) { return ObjectHandleOf(a.customizer_->LinkedFieldsList().Get()); })
          .Member("GetLinkedFieldData", [](A& a, Args args) { return a.customizer_->GetLinkedFieldData(args[0].AsString()); })
          .Member("HandbookCache", [](A& a, Args) { return CacheView(a.Owner(), a.customizer_->HandbookCache().Get()); });
  return table;
}

}  // namespace mv
