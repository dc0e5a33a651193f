/*
 * Walks from the view to its line collection to the named line, asking each object for
 * IObjectPropsAccessor. A step that fails ends the walk with nil, which SetRowCollapsed accepts,
 * so callers can chain the two unchecked.
 */
#include "params/newer/uParamInspectorRows.h"

namespace mv {

ComPtr<IObjectPropsAccessor> InspectorRow(IUnknown* view, const std::string& name) {
  auto accessor = QueryAs<IObjectPropsAccessor>(view);
  if (!accessor) return {};
  auto rows = QueryAs<IObjectPropsAccessor>(accessor->GetPropValue("Параметры").IfUnknown());
  if (!rows) return {};
  return QueryAs<IObjectPropsAccessor>(rows->GetPropValue(name).IfUnknown());
}

ComPtr<IObjectPropsAccessor> InspectorRowOf(IParamDescription& param) {
  return InspectorRow(param.GetContext()->Get("Представление").IfUnknown(), param.GetName());
}

void SetRowCollapsed(IObjectPropsAccessor* row, bool collapsed) {
  if (row) row->SetPropValue("Свернутый", Variant(collapsed));
}

}  // namespace mv
