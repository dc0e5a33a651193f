#pragma once
// The inspector line of a parameter as the panel's controllers reach it without the screens'
// library: through the panel view a parameter's context holds as "Представление". The view
// answers IObjectPropsAccessor, whose "Параметры" gives the lines by name (a line's name is its
// parameter's name) as accessors of "Значение", "Свернутый" and "Опции" (flag lists: ",poLocked,"
// adds, "-,poLocked," removes).
//
// Threads: the GUI thread, as the view's.

#include <string>

#include "params/newer/uConstraintParamsItf.h"

namespace mv {

// The line named `name` of the panel view `view`; nil when the view is no panel view or has no
// such line.
ComPtr<IObjectPropsAccessor> InspectorRow(IUnknown* view, const std::string& name);

// The line of `param` in the view its context holds as "Представление"; nil without one.
ComPtr<IObjectPropsAccessor> InspectorRowOf(IParamDescription& param);

// Collapses or expands a line; nothing for nil.
void SetRowCollapsed(IObjectPropsAccessor* row, bool collapsed);

}  // namespace mv
