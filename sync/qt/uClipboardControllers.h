#pragma once
// Exchange documents through the system clipboard, as plain text:
//
//   TPutToClipboardController ("Платформа.ОперационнаяСистема.ПоместитьОбъектВБуферОбмена"):
//       "Объект" (an exchange document). Places the document's XML text on the clipboard. The
//       text must be one windows-1251 can carry, as every peer reading it expects: a character
//       it lacks is refused by name (EBaseException), and the clipboard keeps what it held.
//   TGetToClipboardController ("Платформа.ОперационнаяСистема.ПолучитьОбъектИзБуфераОбмена"):
//       "ТипОбъекта" (a clipboard format; 1 is plain text) → "Объект": the clipboard's text cut
//       at its first NUL, or the empty text for any other format, an empty clipboard or a process
//       without a clipboard.
//
// Without a QGuiApplication there is no clipboard: the put does nothing, the get answers empty.
//
// Threads: the GUI thread.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

inline constexpr const char* kPutToClipboardController = "Платформа.ОперационнаяСистема.ПоместитьОбъектВБуферОбмена";
inline constexpr const char* kGetFromClipboardController = "Платформа.ОперационнаяСистема.ПолучитьОбъектИзБуфераОбмена";
// The clipboard format of plain text.
inline constexpr int32_t kClipboardText = 1;

class TPutToClipboardController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TGetToClipboardController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// Registers both controllers in "System.Controllers" under their names.
void RegisterClipboardControllers();

}  // namespace mv
