// Texts of the BLOB codec: decoding any text either answers exactly the bytes it counted or
// refuses; whatever bytes are encoded decode back to themselves.

#include <cstdlib>

#include "fuzz/uFuzzInput.h"
#include "sync/uBlobTextCodec.h"

using namespace mv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = fuzz::InputText(data, size);
  fuzz::Refusable([&] {
    auto decoded = MakeCom<TMemoryStream>();
    const int64_t count = TextToBlobStream(text, decoded.Get());
    if (static_cast<uint64_t>(count) != decoded->Bytes().size()) std::abort();
  });

  auto bytes = MakeCom<TMemoryStream>(text);
  const std::string encoded = BlobToText(bytes.Get());
  auto back = MakeCom<TMemoryStream>();
  TextToBlobStream(encoded, back.Get());
  if (back->Bytes() != text) std::abort();
  return 0;
}
