#pragma once
// Checks that metadata connects to a jump's "ПроверкаНаКомандуПерехода" and actions on documents
// of layers, registered by RegisterStateJumpControllers in "System.Controllers" (singletons):
//
//   "Платформа.Состояния.Переходы.ПроверкаЗалоченностиПоляСостоянияДокумента"
//       TIsDocStateRefLockedController: "Документы", "Переход"; a document whose "DocStateRef"
//       may not be modified gets an error of level 1
//   "Платформа.Состояния.Переходы.ПроверкаПринятостиСсылающихсяДокументов"
//       TIsAcceptedReferredDocumentsControllers: a document referring through a handbook link
//       (its own or its aggregated details') to a record that has a state and no "AcceptDate"
//       gets an error of level 1 per such link
//   "Платформа.Состояния.Переходы.ПолеПричинаОтклоненияПроверитьНаЗаполненность"
//       TCheckNoEmptyRejectCauseControllers: a Null "RejectCause" is an error of level 2
//   "Платформа.Состояния.Действия.СохранитьДокументы"  TStateDocumentsCommitControllers
//   "Платформа.Состояния.Переходы.ПроверитьСсылкиНаДокументы"  TCheckLinksOnDocuments:
//       "Документы", "УровеньОшибки" (a negative level adds nothing); a document that records of
//       other layers refer to (rejected ones aside) gets "На документ имеются ссылки из других слоёв"
//   "Платформа.Состояния.Переходы.ОтклонитьЗаявкиСНПА"  TRejectAuthoritiesLinkedToNPA
//   "Платформа.Состояния.Переходы.УтвердитьДокументы"  TStateDocumentsApprovedControllers
//   "Платформа.Состояния.Переходы.ВыполнитьДействиеДляДокументов"
//       TStateDocumentsPerformActionControllers
//
// The checks report their verdict to the document editor through the control-result controllers
// that metadata defines ("Платформа.Интерфейсы.РедакторДокументов.Слои.ПроставитьРезультатыКонтроля*"):
// level 5 with an empty text marks a document as passed. Every error they add is not
// continuable, so the document stays out of the jump.
//
// Approving or performing an action over "ИДДокументов" (whole numbers separated by commas):
// "Слой" is reopened with only those records, each record is moved by the action and committed,
// and a record that reached the action's final state gets one history row, written in the same
// commit as its state. A list that is no list of whole numbers, a missing layer or an action the
// workflow lacks is refused before any record changes.
//
// Threads: the host thread. Errors: EBaseException with the messages of the code.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TIsDocStateRefLockedController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TIsAcceptedReferredDocumentsControllers : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TCheckNoEmptyRejectCauseControllers : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TStateDocumentsCommitControllers : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TCheckLinksOnDocuments : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TRejectAuthoritiesLinkedToNPA : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// Runs `action` (the fixed "Утвердить", else the parameter "Действие") over "ИДДокументов".
class TStateDocumentsPerformActionControllers : public ComImplements<TBaseObject, IController> {
 public:
  TStateDocumentsPerformActionControllers() = default;
  void Execute(IParamValues* params) override;

 protected:
  explicit TStateDocumentsPerformActionControllers(const char* action) : action_(action) {}

 private:
  const char* action_ = nullptr;
};

class TStateDocumentsApprovedControllers : public ComImplements<TStateDocumentsPerformActionControllers> {
 public:
  TStateDocumentsApprovedControllers() : ComImplements("Утвердить") {}
};

void RegisterStateJumpControllers();

}  // namespace mv
