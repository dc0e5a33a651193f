/*
 * Moves whole byte strings out of and into streams; both functions seek to the start themselves,
 * so the position a caller left does not matter.
 */
#include "workflow/signatures/uSignatureStreams.h"

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/com/uHResult.h"

namespace mv {

std::string ReadWholeStream(IStream& stream, size_t maxBytes, const std::string& what) {
  CheckHResult(stream.Seek(0, soFromBeginning, nullptr));
  std::string bytes;
  char chunk[64 * 1024];
  for (;;) {
    uint32_t read = 0;
    CheckHResult(stream.Read(chunk, sizeof chunk, &read));
    if (read == 0) break;
    // Tested before appending: with a limit of 1,048,576, sixteen full chunks of 65,536 pass and
    // one byte more raises.
    if (bytes.size() + read > maxBytes)
      throw EBaseException("ReadWholeStream", what + ": больше " + std::to_string(maxBytes) + " байт", "Read");
    bytes.append(chunk, read);
  }
  return bytes;
}

void ReplaceStreamBytes(IStream& stream, const std::string& bytes) {
  // Cut to nothing first, so that a shorter text leaves no tail of the old one.
  CheckHResult(stream.SetSize(0));
  CheckHResult(stream.Seek(0, soFromBeginning, nullptr));
  uint32_t written = 0;
  if (!bytes.empty()) CheckHResult(stream.Write(bytes.data(), static_cast<uint32_t>(bytes.size()), &written));
  CheckHResult(stream.Seek(0, soFromBeginning, nullptr));
}

}  // namespace mv
