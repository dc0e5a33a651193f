#pragma once
// How a script library describes itself to the engine: a thin front over the engine's declarer
// (IScriptDeclarer) that raises at once when the engine refuses a declaration, so a library's
// DeclareTypes reads as the list of its functions, classes and members in declaration order.
//
//   TScriptDeclarations(declarer)
//       .Globals()
//       .Method("Кодировщик", 1, kEncoderClass)
//       .Class("Кодировщик", kEncoderClass)
//       .Method("КодироватьСтроку", 3, atcString, 1, 1).Param("Источник", atcString);
//
// Errors: EComError with the engine's code and message. Threads: the engine's, during the call.

#include <cstdint>
#include <string>

#include "platform/host/uAblScriptLibraryItf.h"

namespace mv {

class TScriptDeclarations {
 public:
  explicit TScriptDeclarations(IScriptDeclarer& declarer) : declarer_(declarer) {}

  // Opens the library's global scope: the methods that follow are its global functions.
  TScriptDeclarations& Globals();
  // Opens a class; `parentType` is a class ID of this library, a type of another library
  // (AblClassType) or kAblNoParent.
  TScriptDeclarations& Class(const std::string& name, int32_t classId, int32_t parentType = kAblNoParent);
  // A method of the open class taking from `minArgs` to `maxArgs` arguments; `flag` is
  // kAblDeclareWritable for a member scripts may also assign to.
  TScriptDeclarations& Method(const std::string& name, int32_t memberId, int32_t resultType, int minArgs = 0,
                              int maxArgs = 0, int32_t flag = kAblDeclareReadOnly);
  // A parameter of the method declared last.
  TScriptDeclarations& Param(const std::string& name, int32_t type);
  TScriptDeclarations& Property(const std::string& name, int32_t memberId, int32_t type,
                                int32_t flag = kAblDeclareReadOnly);
  TScriptDeclarations& Const(const std::string& name, const Variant& value);

 private:
  IScriptDeclarer& declarer_;
};

}  // namespace mv
