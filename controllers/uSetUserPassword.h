#pragma once
// "Платформа.ЗадатьПарольПользователю" (TSetUserPassword): lets the user set the password of the
// user record at the cursor of a layer. Parameters (all required): "Документ" (the layer),
// "ПолеПользователь" (the field holding the user's name) and "ПолеПароль" (the field that keeps
// the password).
//
// The password dialog (uSetUserPasswordFormItf.h) shows the user's name. When it is saved, the
// record is put into edit, the password field gets the stored form of the password (a salted
// hash, uPasswordHash.h; never the password itself) and the record is posted; the layer is not
// saved here. When it is cancelled nothing changes and the record stays out of edit. A failure
// while writing cancels the edit. The password never goes into a log, a message or a context.
//
// Errors: a missing parameter (CheckRequiredParams), "TSetUserPassword.Perform: в Документ
// требуется слой", a field the data lacks (the dataset's error), EClassNotSupported
// "TfSetUserPassword" without a registered dialog.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TSetUserPassword : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
