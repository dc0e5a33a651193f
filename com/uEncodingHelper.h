#pragma once
// Base64 (the MIME form) of streams and of texts: what the script library "Encoding" gives
// scripts (uEncodingImpl.h).
//
// Encoding uses the standard alphabet with "=" filling the last group, and breaks lines with
// CR LF after every 76 characters (also after the last line when it is full). Decoding ignores
// every character outside the alphabet and "=" (line breaks, spaces), so it reads what it
// wrote; a group left with 2 or 3 characters at the end reads as if filled.
//
// Texts are Windows-1251 bytes on the encoded side: EncodeString converts the UTF-8 text to
// Windows-1251 before encoding (a character that code page lacks becomes its substitution
// character), DecodeString reads the decoded bytes as Windows-1251.
//
// Errors (EBaseException): the streams' own read and write failures ("Ошибка чтения из потока",
// "Ошибка записи в поток"); a text whose "=" stands inside a group or that ends with a single
// character: "Неверный текст Base64: ...". What was written to the target before the error
// stays there. Threads: the caller's; the helper holds nothing.

#include <string>

#include "platform/belmaro/uBaseObject.h"
#include "platform/com/uStream.h"

namespace mv {

struct IEncodingHelper : virtual IObject {
  MV_INTERFACE("{1E9BA7BB-8B45-4D86-8C26-5C8A3F7EDEA5}", IObject);
  // Reads `source` from its position to its end and writes the encoding (or the decoded bytes)
  // to `target` at its position.
  virtual void EncodeStream(IStream* source, IStream* target) = 0;
  virtual void DecodeStream(IStream* source, IStream* target) = 0;
  virtual std::string EncodeString(const std::string& text) = 0;
  virtual std::string DecodeString(const std::string& text) = 0;
};

class TEncodingHelper : public ComImplements<TBaseObject, IEncodingHelper> {
 public:
  void EncodeStream(IStream* source, IStream* target) override;
  void DecodeStream(IStream* source, IStream* target) override;
  std::string EncodeString(const std::string& text) override;
  std::string DecodeString(const std::string& text) override;
};

}  // namespace mv
