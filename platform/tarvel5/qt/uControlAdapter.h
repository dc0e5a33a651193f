#pragma once
// The control adapter: a control as an object scripts and automation clients call by name, the
// counterpart of the dataset adapter (uDataSetAdapter.h) for screens. The adapter follows the
// control without owning it: once the control is gone every member raises "Элемент управления
// уничтожен".
//
// Members (names without regard to case):
//   Name, ClassName        the control's component name and class;
//   Property(Имя)          a published property of the control (uPublishedProps.h), read and
//                          assigned; a name the control does not publish raises "Свойство <Имя>
//                          не найдено";
//   DataSet                for a grid, the dataset adapter of the set it shows (Null without one);
//                          Null for other controls.
//
// Threads: the GUI thread.

#include <cstdint>

#include "platform/com/uDispatch.h"

namespace mv {

class TControl;

// `owner` is the object the adapter is made for (the host project's server object), passed on
// to the dataset adapters it makes; `flags` is kept for callers that pass one and changes nothing.
ComPtr<IDispatch> GetControlAdapter(IUnknown* owner, TControl* control, int32_t flags);

}  // namespace mv
