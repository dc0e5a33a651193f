// Object paths: split, read and written over a small document of collections.

#include "engine/components/tests/uPathFixtures.h"
#include "engine/components/uObjectPaths.h"
#include "fuzz/uFuzzInput.h"

using namespace mv;
using mv::pathtest::Document;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::InputText(data, size);
  const Variant root(Document());
  fuzz::Refusable([&] { SplitPathIndex(SplitPathHead(path).head); });
  fuzz::Refusable([&] { GetValueByPath(root, path); });
  fuzz::Refusable([&] { SetValueByPath(root, path, 1); });
  return 0;
}
