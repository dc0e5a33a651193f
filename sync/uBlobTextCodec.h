#pragma once
// The BLOB text codec: the bytes of a binary field as one line of letters that an exchange
// document carries as the text of an element, and back. It is the system's own encoding, fixed
// between installations: every byte becomes exactly one letter, preceded by a marker when its
// high bit is not the text's default.
//
// The text is single-byte windows-1251 text (the exchange converts it at the XML boundary, so in
// a file values 62 to 125 appear as the Cyrillic letters А to я). The low seven bits of a byte are
// its letter:
//   0-9 digits "0"-"9", 10-35 "A"-"Z", 36-61 "a"-"z", 62-93 "А"-"Я" without "Ё" (0xC0-0xDF),
//   94-125 "а"-"я" without "ё" (0xE0-0xFF), 126 "_", 127 ".";
// reading, any character outside the first six ranges (the full stop too) is 127.
// The text is an optional ":" (the default high bit is set; without it, clear), then one group per
// byte: the letter, after a "!" when the byte's high bit differs from the default. The writer puts
// the ":" only when bytes of 128 and above strictly outnumber the others; a reader takes a space as
// a marker too. No separators, padding or length; an empty value is the empty text. The length is
// 2 x high + low characters without the colon, 1 + high + 2 x low with it.
//
// A text whose last character is a marker, or with a marker right after a marker, is never
// written and is refused on reading (EBaseException naming the position): the decoder never
// reads past the text, and the count it answers is always the number of bytes it wrote.
//
// Threads: any; a stream must not be written by anyone else while it is encoded.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/com/uComPtr.h"
#include "platform/com/uStream.h"

namespace mv {

// The 7-bit value a windows-1251 character reads as.
uint8_t BlobLetterValue(char letter);
// The letter of the byte's low seven bits; `high` gets its high bit.
char BlobValueLetter(uint8_t byte, bool& high);

// The whole stream, read from position 0 in blocks of 2048 bytes twice (counting, then writing);
// it is left at its end. Empty for a null or empty stream. When the stream changes between the
// two passes, raises EBaseException "Ошибка в расчетах размера".
std::string BlobToText(IStream* stream);
// Decodes `text` and writes its bytes at the target's position (its size set once beforehand);
// the number of bytes, 0 (and nothing written) for an empty text or a lone ":".
// Stream errors of the target pass through.
int64_t TextToBlobStream(std::string_view text, IStream* target);
// The bytes in a new memory stream, left at its end; null when the text holds none.
ComPtr<IStream> TextToBlob(std::string_view text);

}  // namespace mv
