// Layer codes of report templates ("Слои[Orders@Year,Num].Sum[Год=<ГодОтчета>]") and the comma
// text of their parameters.

#include "com/uUniReportDereferences.h"
#include "engine/fields/uCommonUtils.h"
#include "fuzz/uFuzzInput.h"

using namespace mv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string code = fuzz::InputText(data, size);
  fuzz::Refusable([&] {
    std::optional<TLayerCode> parts = ParseLayerCode(code);
    if (parts)
      for (const std::string& item : ReadCommaList(parts->parameters)) (void)ExtractPairValue(item, false);
  });
  return 0;
}
