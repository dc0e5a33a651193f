#pragma once
// The dereference object of the host's report engine: the engine selects a code found in a
// report template, then asks for the value a key dereferences to under that code. A boundary
// interface: every operation answers an HRESULT, and a failure leaves its message as error
// information (platform/com/uHResult.h). Called on the report engine's thread.

#include "platform/com/uComPtr.h"
#include "platform/com/uVariant.h"

namespace mv {

struct IReportDereferences : virtual IUnknown {
  MV_INTERFACE("{0146B521-662A-11D5-9B45-5254AB1A8A09}", IUnknown);
  // The text of the selected code.
  virtual HRESULT Get_Code(Variant& code) = 0;
  // Selects `code`, as SelectCode without the answer.
  virtual HRESULT Set_Code(const Variant& code) = 0;
  // The value `key` dereferences to under the selected code; empty when nothing answers it.
  virtual HRESULT Dereference(const Variant& key, Variant& value) = 0;
  // Selects `code`; `found` tells whether the object knows it.
  virtual HRESULT SelectCode(const Variant& code, bool& found) = 0;
  // A new object over the same sources, with nothing selected or cached.
  virtual HRESULT Clone(ComPtr<IReportDereferences>& clone) = 0;
  // Forgets what was kept for the codes selected so far.
  virtual HRESULT ClearCache() = 0;
};

}  // namespace mv
