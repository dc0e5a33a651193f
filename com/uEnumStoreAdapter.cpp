/*
 * Serves automation calls on the enumeration store: a member name is looked up in one table, whose
 * entries convert the arguments and forward them to the store.
 */
#include "com/uEnumStoreAdapter.h"

namespace mv {

namespace {
using Args = TAutomationArgs;
}  // namespace

const TAutomationTable<TEnumStoreAdapter>& TEnumStoreAdapter::AutomationMembers() {
  using A = TEnumStoreAdapter;
  // Built on the first call and shared by all adapters of this type, so the entries receive the
  // adapter as a parameter and capture nothing.
  static const auto table =
      TAutomationTable<A>("IEnumStore")
          .Member("Manager", &A::ManagerMember)
          .Member("GetName",
                  [](A& a, Args args) {
                    const int32_t value = args[1].AsInt32();
                    // The variant's type decides, not its content: the text "5" is looked up as an
                    // enumeration name, the number 5 as an ID.
                    return args[0].IsString() ? a.store_.GetValueNameByEnumName(args[0].AsString(), value)
                                              : a.store_.GetValueName(args[0].AsInt32(), value);
                  })
          .Member("GetValue",
                  [](A& a, Args args) {
                    const std::string name = args[1].AsString();
                    return args[0].IsString() ? a.store_.GetValueByEnumName(args[0].AsString(), name)
                                              : a.store_.GetValueByName(args[0].AsInt32(), name);
                  })
          .Member("GetNames", [](A& a, Args args) { return a.store_.GetValuesCommaText(args[0], true); })
          .Member("GetEnumIDByName", [](A& a, Args args) { return a.store_.GetEnumIDByName(args[0].AsString()); });
  return table;
}

}  // namespace mv
