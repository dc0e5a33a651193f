#pragma once
// The password dialog "Задать пароль пользователю" (TfSetUserPassword): the user's name
// (read-only) and the password typed twice into edits that echo "*". "Сохранить" closes the
// dialog as saved only when both entries agree and are not empty; otherwise both password edits
// show, in maroon and unmasked, "Пароли не совпадают" or "Пароль не задан" until the user clicks
// into either of them, which empties both and masks them again. "Отмена" closes it unsaved.
//
// The password is a secret: it is never logged, GetPassword empties both edits as it answers,
// and closing the dialog empties them too.
//
// TSetUserPasswordDialog is the dialog as the controller library asks for it
// (ISetUserPasswordForm, registered under kSetUserPasswordFormName by RegisterLayerForms).
// Threads: the GUI thread.

#include "controllers/uSetUserPasswordFormItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/controls/uEditControls.h"
#include "platform/controls/uForm.h"
#include "platform/controls/uStdControls.h"

namespace mv {

class TfSetUserPassword : public TForm {
 public:
  TfSetUserPassword();

  void SetUserName(const std::string& name);
  // The password typed; both edits are emptied.
  std::string GetPassword();
  bool Saved() const { return saved_; }
  // Whether the password edits show a message instead of the password.
  bool MessageShown() const { return messageShown_; }

  TEdit* eUser;
  TEdit* ePasswd;
  TEdit* ePasswd2;
  TButton* btnSave;
  TButton* btnCancel;

 private:
  void SaveClick();
  void CancelClick();
  void ShowMessageInEdits(const QString& text);
  // Back from a message: both edits empty and masked.
  void ClearMessage();
  void ClearPasswords();

  bool saved_ = false;
  bool messageShown_ = false;
};

class TSetUserPasswordDialog : public ComImplements<TBaseObject, ISetUserPasswordForm> {
 public:
  void SetUserName(const std::string& userName) override { form_.SetUserName(userName); }
  bool ShowModal() override;
  std::string GetPassword() override { return form_.GetPassword(); }
  TfSetUserPassword& Form() { return form_; }

 private:
  TfSetUserPassword form_;
};

}  // namespace mv
