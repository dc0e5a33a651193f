#include "com/uEnumStoreAdapter.h"

namespace mv {

namespace {
using Args = std::span<Variant>;
}  // namespace

const TDispatchTable<TEnumStoreAdapter>& TEnumStoreAdapter::DispatchMembers() {
  using A = TEnumStoreAdapter;
  static const auto table =
      TDispatchTable<A>()
          .Property("Manager", 0, &A::ManagerMember)
          .Method("GetName", 2, 2,
                  [](A& a, Args args) {
                    const int32_t value = args[1].AsInt32();
                    return Variant(args[0].IsString() ? a.store_.GetValueNameByEnumName(args[0].AsString(), value)
                                                      : a.store_.GetValueName(args[0].AsInt32(), value));
                  })
          .Method("GetValue", 2, 2,
                  [](A& a, Args args) {
                    const std::string name = args[1].AsString();
                    return Variant(args[0].IsString() ? a.store_.GetValueByEnumName(args[0].AsString(), name)
                                                      : a.store_.GetValueByName(args[0].AsInt32(), name));
                  })
          .Method("GetNames", 1, 1, [](A& a, Args args) { return Variant(a.store_.GetValuesCommaText(args[0], true)); })
          .Method("GetEnumIDByName", 1, 1,
                  [](A& a, Args args) { return Variant(a.store_.GetEnumIDByName(args[0].AsString())); });
  return table;
}

}  // namespace mv
