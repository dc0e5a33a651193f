#pragma once
// The checks behind opening a document's attached files: whether the document can take files
// at all, and the user's rights to attach, detach and reject them on a layer or on a workflow
// jump. Not registered by name: TShowLinkFiles creates them and calls them through IController
// with a fresh parameter collection. Required parameters are checked under the class name.
//
// TCheckPossibilityFileAttachForDocument: "Документ" (ILayer, required). Writes "ЕстьОшибка"
//   (1 with "ТекстОшибки" "Не выбран документ" for a document layer without records, or
//   "Сначала нужно сохранить документ" while it inserts a record; else 0 and an empty text) and
//   "ТолькоПросмотрФайлов" (1 when the record has "AcceptDate" or "RejectDate", else 0).
// TCheckRigthFileAttachForLayer: "Слой" (ILayer, required). Asks the rights service for the
//   protected-object type "Слой" with the layer as the object.
// TCheckRigthFileAttachForJump: "СхемаСостояний", "Переход", "АлиасСлоя" (required). The
//   parameter collection itself is the protected object, of the type "ПереходПоСлою" when the
//   rights service has rights settings for it under that type, else "Переход".
// TCheckRigthFileAttach: "Слой" (ILayer, required), "СхемаСостояний" (IStateWorkflow, optional).
//   Without a scheme the layer's rights. With one, a right is granted when the jump check grants
//   it on any of the scheme's available jumps (in the scheme's order) out of the state whose code
//   is the document's "DocStateRef" ("АлиасСлоя" the layer's alias); none is granted when no
//   state has that code or no such jump is open. A scheme value that is no scheme raises
//   EIllegalArgumentException "TCheckRigthFileAttach.Perform: в СхемаСостояний требуется схема
//   состояний".
//
// Each of the three rights checks writes the Booleans "МожноПрикреплять", "МожноОткреплять" and
// "МожноОтклонять" (operations "Прикрепление", "Открепление", "Отклонение" of the current
// user's login). The layer and jump checks raise EBaseException "Не зарегестирован
// классRightSystemInfoManager" without the rights service and "Менеджер пользователей и групп не
// зарегистрирован в фабрике как сервис" without the user service (method "Perform"); the rights
// service's own failures pass unchanged.
//
// Threads: the host thread.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TCheckPossibilityFileAttachForDocument : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TCheckRigthFileAttachForLayer : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TCheckRigthFileAttachForJump : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TCheckRigthFileAttach : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
