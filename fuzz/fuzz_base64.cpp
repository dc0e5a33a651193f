// Base64 texts of the script library "Encoding": decoding any text either answers bytes or
// refuses; whatever bytes are encoded decode back to themselves.

#include <cstdlib>

#include "com/uEncodingHelper.h"
#include "fuzz/uFuzzInput.h"

using namespace mv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = fuzz::InputText(data, size);
  auto coder = MakeCom<TEncodingHelper>();
  fuzz::Refusable([&] { coder->DecodeString(text); });

  auto bytes = MakeCom<TMemoryStream>(text);
  auto encoded = MakeCom<TMemoryStream>();
  coder->EncodeStream(bytes.Get(), encoded.Get());
  encoded->Seek(0, soFromBeginning, nullptr);
  auto decoded = MakeCom<TMemoryStream>();
  coder->DecodeStream(encoded.Get(), decoded.Get());
  if (decoded->Bytes() != text) std::abort();
  return 0;
}
