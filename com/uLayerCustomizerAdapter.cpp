#include "com/uLayerCustomizerAdapter.h"

#include "com/uAdapterConversions.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/tarvel5/uDataSetAdapter.h"

namespace mv {

namespace {
using Args = std::span<Variant>;
constexpr const char* kSender = "TLayerCustomizerAdapter";
}  // namespace

TLayerCustomizerAdapter::TLayerCustomizerAdapter(IAdapterOwner* owner, ComPtr<ILayerCustomizer> customizer)
    : TLayersAdapter(owner), customizer_(std::move(customizer)) {
  if (!customizer_) throw EIllegalArgumentException(kSender, "Не задан настройщик слоя", "Create");
}

const TDispatchTable<TLayerCustomizerAdapter>& TLayerCustomizerAdapter::DispatchMembers() {
  using A = TLayerCustomizerAdapter;
  static const auto table =
      TDispatchTable<A>()
          .Method("CustomizeData", 2, 2,
                  [](A& a, Args args) {
                    TStaticSet* dataset = DataSetOfAdapter(args[0].IfUnknown());
                    if (!dataset) throw EBaseException(kSender, "CustomizeData: передан не набор данных", "CustomizeData");
                    a.customizer_->CustomizeData(dataset, static_cast<uint8_t>(args[1].AsInt32()));
                    return Variant();
                  })
          .Method("CustomizeGrid", 1, 1,
                  [](A& a, Args args) {
                    a.customizer_->CustomizeGrid(args[0].IfUnknown());
                    return Variant();
                  })
          .Property("LinkedFieldsList", 0,
                    [](A& a, Args) { return Variant(ObjectHandleOf(a.customizer_->LinkedFieldsList().Get())); })
          .Method("GetLinkedFieldData", 1, 1,
                  [](A& a, Args args) { return Variant(a.customizer_->GetLinkedFieldData(args[0].AsString())); })
          .Property("HandbookCache", 0,
                    [](A& a, Args) { return Variant(CacheView(a.Owner(), a.customizer_->HandbookCache().Get())); });
  return table;
}

}  // namespace mv
