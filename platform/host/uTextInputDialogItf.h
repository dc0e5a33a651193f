#pragma once
// A line of text asked of the user: what a dialog service offers besides IDialogService when it
// can ask for one (the desktop's input box, a headless service's expected answers).
//
// Threads: the user-interface thread.

#include <string>

#include "platform/com/uUnknown.h"

namespace mv {

struct ITextInputDialog : virtual IUnknown {
  MV_INTERFACE("{20EB1181-3F88-4600-8D6E-15E0D088AFC6}", IUnknown);
  // Shows `prompt` under `caption` with `text` filled in. Answers true with the text the user
  // confirmed (an empty text is a valid answer), false when he cancelled (`text` unchanged).
  virtual bool AskText(const std::string& caption, const std::string& prompt, std::string& text) = 0;
};

}  // namespace mv
