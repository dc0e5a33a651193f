/*
 * Moves blocks of any size through a COM stream, whose calls take 32-bit counts and report failure
 * by HRESULT. Both directions loop in steps and turn each failure or impossible count into an
 * exception.
 */
#include "com/uExternStream.h"

#include <algorithm>
#include <cstdint>

#include "platform/belmaro/uBaseExceptions.h"

namespace mv {

namespace {
// One call of the stream moves at most this much.
constexpr size_t kMaxStep = UINT32_MAX;

[[noreturn]] void Raise(const char* what, const std::string& reason, const char* method) {
  throw EBaseException("TExternStream", std::string(what) + reason, method);
}
}  // namespace

TExternStream::TExternStream(ComPtr<IStream> stream) : stream_(std::move(stream)) {
  // Read and Write use the pointer unchecked and rely on this test.
  if (!stream_) throw EComError(E_POINTER, HResultText(E_POINTER));
}

size_t TExternStream::Read(void* buffer, size_t count) {
  auto* bytes = static_cast<uint8_t*>(buffer);
  size_t total = 0;
  while (total < count) {
    // On a 64-bit build a request of 5368709120 bytes goes as 4294967295 and then 1073741825.
    const auto step = static_cast<uint32_t>(std::min(count - total, kMaxStep));
    uint32_t read = 0;
    const HRESULT hr = stream_->Read(bytes + total, step, &read);
    if (Failed(hr)) Raise("Ошибка чтения из потока: ", HResultText(hr), "Read");
    // A larger count would push `total` past `count`, and `count - total` would wrap round to a
    // huge size.
    if (read > step) Raise("Ошибка чтения из потока: ", "поток вернул больше байтов, чем запрошено", "Read");
    total += read;
    if (read == 0) break;  // the end
  }
  return total;
}

void TExternStream::Write(const void* buffer, size_t count) {
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  size_t total = 0;
  while (total < count) {
    const auto step = static_cast<uint32_t>(std::min(count - total, kMaxStep));
    uint32_t written = 0;
    const HRESULT hr = stream_->Write(bytes + total, step, &written);
    if (Failed(hr)) Raise("Ошибка записи в поток: ", HResultText(hr), "Write");
    // This also ends the loop for a stream that reports success but takes 0 bytes, which would
    // otherwise repeat forever.
    if (written != step) Raise("Ошибка записи в поток: ", "записана только часть данных", "Write");
    total += written;
  }
}

}  // namespace mv
