#pragma once
// The dialog in which a password for a user is typed twice. The screens register it in the
// object factory under kSetUserPasswordFormName; without one, asking for a password raises
// EClassNotSupported.
//
// The password is a secret: an implementation shows it masked, never logs it, and keeps no copy
// after GetPassword has answered. Threads: the host thread; the dialog is modal.

#include <string>

#include "platform/com/uComPtr.h"

namespace mv {

inline constexpr const char* kSetUserPasswordFormName = "TfSetUserPassword";

struct ISetUserPasswordForm : virtual IUnknown {
  MV_INTERFACE("{2F61A8FF-EEC0-4B73-A831-8A5DDADB9670}", IUnknown);
  // The user shown (read-only) in the form.
  virtual void SetUserName(const std::string& userName) = 0;
  // Shows the form modally under the caption "Задать пароль пользователю"; true when the user
  // saved two agreeing entries, false when he cancelled.
  virtual bool ShowModal() = 0;
  // The password entered, once ShowModal answered true.
  virtual std::string GetPassword() = 0;
};

}  // namespace mv
