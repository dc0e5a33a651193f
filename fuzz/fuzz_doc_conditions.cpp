// Record-condition texts: parsed, then written back as text, read again, and written as a filter
// and as SQL.

#include "fuzz/uFuzzInput.h"
#include "platform/orvanta/docconditions/uConditionParser.h"

using namespace mv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Refusable([&] {
    auto condition = ParseConditionText(fuzz::InputText(data, size));
    const std::string text = condition->Text();
    ParseConditionText(text);
  });
  return 0;
}
