/*
 * Takes a password from a modal dialog and stores its hash in one field of the layer's current
 * record. Both fields are looked up before the dialog opens, so a wrong field name fails before
 * the user has typed anything. The edit starts only after hashing, so neither a cancelled dialog
 * nor a failed hash leaves the record in edit.
 */
#include "controllers/uSetUserPassword.h"

#include <openssl/crypto.h>

#include "controllers/uControllerParams.h"
#include "controllers/uPasswordHash.h"
#include "controllers/uSetUserPasswordFormItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/orvanta/uController.h"

namespace mv {

namespace {

constexpr const char* kClassName = "TSetUserPassword";

// The password typed into the dialog, wiped from memory when it goes.
class TTypedPassword {
 public:
  explicit TTypedPassword(std::string text) : text_(std::move(text)) {}
  // The optimiser may drop a plain memset on a dying string; OPENSSL_cleanse is made not to be
  // dropped.
  ~TTypedPassword() { OPENSSL_cleanse(text_.data(), text_.size()); }
  TTypedPassword(const TTypedPassword&) = delete;
  TTypedPassword& operator=(const TTypedPassword&) = delete;
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

ComPtr<ISetUserPasswordForm> CreateForm() {
  auto form = CreateObjectAs<ISetUserPasswordForm>(kSetUserPasswordFormName);
  if (!form) throw EClassNotSupported(kSetUserPasswordFormName);
  return form;
}

}  // namespace

void TSetUserPassword::Execute(IParamValues* params) {
  CheckRequiredParams(kClassName, params, {"Документ", "ПолеПользователь", "ПолеПароль"});
  ComPtr<ILayer> layer = RequiredLayerParam(kClassName, params, "Документ");
  TStaticSet& data = *layer->GetData();
  const std::string userName = data.FieldByName(params->Get_AsString("ПолеПользователь")).AsString();
  TField& passwordField = data.FieldByName(params->Get_AsString("ПолеПароль"));

  ComPtr<ISetUserPasswordForm> form = CreateForm();
  form->SetUserName(userName);
  if (!form->ShowModal()) return;
  // The temporary lives to the end of this statement, so Text() stays valid while the hash is
  // computed and the wipe follows at once.
  const std::string stored = HashPassword(TTypedPassword(form->GetPassword()).Text());
  data.Edit();
  try {
    passwordField.SetAsString(stored);
    data.Post();
  } catch (...) {
    data.Cancel();
    throw;
  }
}

}  // namespace mv
