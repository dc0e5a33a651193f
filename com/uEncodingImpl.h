#pragma once
// The script library "Encoding" (ID 20015): Base64 of streams and texts for scripts.
//
//   global  1 "Кодировщик"(): a new coder (class 1110)
//   1110 "Кодировщик":
//     1 "КодироватьПоток"(Источник, Приемник)    2 "ДекодироватьПоток"(Источник, Приемник)
//     3 "КодироватьСтроку"(Источник): string      4 "ДекодироватьСтроку"(Источник): string
// Streams are objects of the stream interface (IStream); anything else fails the cast. How the
// coding works and which byte encoding texts use: uEncodingHelper.h.

#include "com/uCoreBaseImpl.h"

namespace mv {

class TEncodingImpl : public TBaseImpl {
 public:
  static constexpr uint16_t kLibraryId = 20015;
  static constexpr int32_t kCoderClass = 1110;

 protected:
  uint16_t LibraryId() const override { return kLibraryId; }
  void DeclareLibraryTypes(TScriptDeclarations& declare) override;
  bool InvokeMember(IScriptCallContext& context, int32_t memberId, uint16_t classId, uint16_t argCount) override;
};

}  // namespace mv
