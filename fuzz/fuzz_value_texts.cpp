// Property value texts of component settings and of view settings, and the contexts of aspects.

#include "engine/components/tests/uPathFixtures.h"
#include "engine/components/uAspectControllers.h"
#include "engine/components/uPropValueParser.h"
#include "fuzz/uFuzzInput.h"
#include "ui/framework/construction/uValueParsers.h"

using namespace mv;
using mv::pathtest::Document;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = fuzz::InputText(data, size);
  auto source = Document();
  fuzz::Refusable([&] { MakeCom<TPropValueParser>()->Parse(text, source.Get()); });
  fuzz::Refusable([&] { MakeCom<TStdValueParser>()->Parse(text, source.Get()); });
  fuzz::Refusable([&] { AspectContextHolds(text); });
  return 0;
}
