// Object paths: split, read and written over a small document of collections.

#include "engine/components/uObjectPaths.h"
#include "fuzz/uFuzzInput.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uInterfaceCollections.h"

using namespace mv;

namespace {
// {"Номер": 7, "Сумма.Итого": 100, "Строки": {"первая": {"Цена": 5}}, "Контекст": variables {"$Год": 2020}}
ComPtr<IParamValues> Document() {
  auto line = MakeCom<TParamValues>();
  line->Set_Value("Цена", 5);
  auto lines = MakeCom<TInterfaceMap>();
  lines->Put("первая", line);
  auto context = CoVariables::Create();
  context->Set("$Год", 2020);
  auto document = MakeCom<TParamValues>();
  document->Set_Value("Номер", 7);
  document->Set_Value("Сумма.Итого", 100);
  document->Set_Value("Строки", Variant(lines));
  document->Set_Value("Контекст", Variant(context));
  return document;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::InputText(data, size);
  const Variant root(Document());
  fuzz::Refusable([&] { SplitPathIndex(SplitPathHead(path).head); });
  fuzz::Refusable([&] { GetValueByPath(root, path); });
  fuzz::Refusable([&] { SetValueByPath(root, path, 1); });
  return 0;
}
