#pragma once
// The bytes of the streams that signatures and signed documents travel in.
// Threads: the caller's.

#include <cstddef>
#include <string>

#include "platform/com/uStream.h"

namespace mv {

// Every byte of `stream` from its start; the position ends after them. More than `maxBytes`
// raises EBaseException "<what>: больше <maxBytes> байт".
std::string ReadWholeStream(IStream& stream, size_t maxBytes, const std::string& what);
// Makes `stream` hold exactly `bytes`, positioned at its start.
void ReplaceStreamBytes(IStream& stream, const std::string& bytes);

}  // namespace mv
