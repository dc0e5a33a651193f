#pragma once
// TExternStream: a stream of the object model (IStream) as the codecs read and write it. A
// failed read or write raises, so a broken stream never passes for its end or for a write of
// nothing.
//
// Threads: the caller's; the stream is held for the wrapper's life.

#include <cstddef>

#include "platform/com/uStream.h"

namespace mv {

class TExternStream {
 public:
  explicit TExternStream(ComPtr<IStream> stream);

  // Reads up to `count` bytes from the stream's position; fewer only at the end of the stream.
  // Raises "Ошибка чтения из потока: <reason>".
  size_t Read(void* buffer, size_t count);
  // Writes all `count` bytes at the stream's position. Raises "Ошибка записи в поток: <reason>",
  // also when the stream took fewer bytes.
  void Write(const void* buffer, size_t count);

 private:
  ComPtr<IStream> stream_;
};

}  // namespace mv
