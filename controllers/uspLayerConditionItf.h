#pragma once
// The restriction of a parameter-panel object's layer by prefix: the entries its parameters give
// for the fields of the layer added under that prefix. The panel object ("spLayer") belongs to the
// parameter panels; controllers that are given the object reach its restriction only through
// this interface ("Платформа.Отчеты.ПолучитьКонтекстИзПанелиОтчета", uReportPanelContext.h).

#include <string>

#include "platform/com/uComPtr.h"
#include "platform/com/uUnknown.h"
#include "platform/tarvel5/uVariables.h"

namespace mv {

struct IspLayerCondition : virtual IUnknown {
  MV_INTERFACE("{C042E69D-5324-455E-863C-E6786D648AA9}", IUnknown);
  // The restriction of the layer added under `prefix` (a new collection the caller may keep); a
  // failed result (with its message) when no layer was added under it.
  virtual HRESULT ConditionByPrefix(const std::string& prefix, ComPtr<IVariables>& condition) = 0;
};

}  // namespace mv
