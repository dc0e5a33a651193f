#pragma once
// Helpers of the view adapter tests: an adapter over a new control, parameter collections from
// lists, the value a view lists under a name, the message of a failure, the events a view lists.

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/components/tests/uControllerTestUtils.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/controls/uControlView.h"

namespace mv::testing {

// A view that owns its new control; finalised at the end of the test.
template <class View, class Control>
struct Viewed {
  Control* control = new Control();
  ComPtr<View> view = MakeCom<View>(control, true);
  IObjectPropsAccessor& Props() { return *view.template As<IObjectPropsAccessor>(); }
  Variant AsParam() { return Variant(ComPtr<IView>(view)); }
  ~Viewed() { view->Finalize(); }
};

// The text of the value listed under `name`, or "<не указано>" when the listing has no such row.
inline std::string Listed(IObjectPropsAccessor& props, const std::string& name) {
  ComPtr<IList> list = props.EnumPropsList();
  for (int32_t i = 0; i < list->Size(); ++i) {
    auto row = QueryAs<IParamValues>(list->Get(i).Get());
    if (row->Get_AsString(AccPropParams::Name) == name) return row->Get_Value(AccPropParams::Value).AsString();
  }
  return "<не указано>";
}

// The message of what `action` raises; empty when it raises nothing.
inline std::string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& error) {
    return error.what();
  }
  return {};
}

// The event names a view lists, in order.
inline std::vector<std::string> ConnectionPoints(TEventedObject& view) {
  std::vector<std::string> names;
  ComPtr<IList> list = view.EnumConnectionPoints();
  for (int32_t i = 0; i < list->Size(); ++i) names.push_back(QueryAs<IParamValues>(list->Get(i).Get())->Get_AsString("Name"));
  return names;
}

}  // namespace mv::testing
