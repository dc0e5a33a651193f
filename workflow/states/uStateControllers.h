#pragma once
// The controllers that attach a document workflow to a layer, registered by
// RegisterStateControllers in "System.Controllers" (singletons, each checks its required
// parameters first under its class name):
//
//   "Платформа.Состояния.СозданиеДокумента"                 TNewRecordController: "Слой",
//       "СхемаДокументооборота"; the current record gets the workflow's initial state
//   "Платформа.Состояния.ДобавитьПроверкуПоляСостоянияДокумента"  TAddCheckDocStateRefController:
//       "Кэш", "СхемаСостояний", "АлиасСлоя"; one activated bind of
//       "Платформа.Состояния.Аспекты.КонтрольНаПереходыВнутренний" per jump, cached (owned) under
//       "CheckJumpBind<i>"
//   "Платформа.Состояния.ВернутьБулевоЗначение"             TReturnBoolValueController: "Результат" :=
//       "Значение" as a Boolean
//   "Платформа.Состояния.ПроверкаНаПереходПоПолю"           THardCheckByFieldEquStr: "ИмяПоля",
//       "Значение", "СУчетомРегистра", "Документы"; a document whose field text differs gets an
//       error of level 1
//   "Платформа.Слои.ПроверитьАктуальностьИзмененныхДанных"  TCheckRVersionController: "Слой",
//       "ПродолжатьПриОшибке" (optional "СообщениеОбОшибке"); compares the row versions of the
//       modified records with the database's, at most kRowVersionChunk IDs a statement
//   "Платформа.Состояния.ЗадатьНачальноеСостояниеЕслиНеЗадано"  TSetStartStateIfNeeded
//   "Платформа.Состояния.ДобавитьБлокировкиКСхеме"          TAddLocksMetaData (locks on jumps)
//   "Платформа.Состояния.Права.ПодключитьОбработчики"       TConnectRightControllers ("RightBind<i>")
//   "Платформа.Состояния.Права.Обработчик"                  TCheckRightByJump
//   "Платформа.Состояния.ДобавитьБлокировкуНаПереход"       TAddLockOnJumpController
//   "Платформа.Состояния.ПодключитьВедениеИсторииПереходов" TAddIncidentController ("IncidentBind<i>")
//   "Платформа.Состояния.ЗаписатьИсториюПереходов"          TIncidentController
//   "Платформа.Состояния.ИсторияПереходовНаЗакачкуЗаписей"  TIncidentPumpRecordController
//   "Платформа.Состояния.ДобавитьКонтроллерКСхеме"          TConnectControllerToWorkflow
// TShowIncidentsClickController is the click of the state bar's history button, made by the bar.
//
// Rights on jumps: the kinds "Переход" (TJumpRightSystemInfoProvider, keyed "ИДПерехода") and
// "ПереходПоСлою" (TJumpInLayerRightSystemInfoProvider, keyed "ИДСхемыСостояний", "АлиасСлоя",
// "ИДПерехода"); the rights object is the parameter collection with "СхемаСостояний", "Переход"
// and "АлиасСлоя". Layer rights decide as soon as any row exists for the scheme, layer and jump.
//
// Locks on jumps: a lock attached to a jump applies (TCheckBlocked) while the document on the
// layer's current record stands in the jump's start state; on an empty layer while a new
// document would start there.
//
// Transition history: one row of "Платформа.Состояния.ИсторияПереходов" per jump and document,
// joined to the document layer through "JoinedLayers", so the document's commit saves it.
//
// Threads: the host thread. Errors: EBaseException with the messages of the code.

#include <cstdint>
#include <map>
#include <string>

#include "engine/components/uRightSystemInfo.h"
#include "engine/layer/uLayerItf.h"
#include "engine/layer/uLockItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"
#include "platform/orvanta/uStateWorkflowItf.h"

namespace mv {

inline constexpr const char* kTransitionHistoryLayer = "Платформа.Состояния.ИсторияПереходов";
inline constexpr int32_t kRowVersionChunk = 500;

class TNewRecordController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TSetStartStateIfNeeded : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TReturnBoolValueController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class THardCheckByFieldEquStr : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TCheckRVersionController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TAddCheckDocStateRefController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TConnectControllerToWorkflow : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// --- rights on jumps ---

class TJumpRightSystemInfoProvider : public ComImplements<TCommonRightSystemInfoProvider> {
 public:
  TJumpRightSystemInfoProvider(std::string userRightsLayer, std::string groupRightsLayer,
                               std::vector<std::string> operations)
      : ComImplements(std::move(userRightsLayer), std::move(groupRightsLayer), std::move(operations)) {}
  std::string GetObjectTypeName() override { return "Переход"; }
  // True when the scheme has any jump: the rows are not consulted.
  bool HasRightsDefined(IUnknown* object) override;

 protected:
  std::map<std::string, std::string> GetObjectKeys(IUnknown* object) override;
};

class TJumpInLayerRightSystemInfoProvider : public ComImplements<TCommonRightSystemInfoProvider> {
 public:
  TJumpInLayerRightSystemInfoProvider(std::string userRightsLayer, std::string groupRightsLayer,
                                      std::vector<std::string> operations)
      : ComImplements(std::move(userRightsLayer), std::move(groupRightsLayer), std::move(operations)) {}
  std::string GetObjectTypeName() override { return "ПереходПоСлою"; }

 protected:
  std::map<std::string, std::string> GetObjectKeys(IUnknown* object) override;
};

class TCheckRightByJump : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TConnectRightControllers : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// --- locks on jumps ---

class TCheckBlocked : public ComImplements<TBaseObject, ILockController, IController> {
 public:
  // The flag of an empty layer is fixed here: whether a new document of `documentType` starts
  // in the jump's start state.
  TCheckBlocked(ComPtr<IStateWorkflow> workflow, const std::string& documentType, ComPtr<IJump> jump);
  // The answer follows the current record, so it is never kept.
  bool CheckLock(ILayer* layer, ILayer* mainLayer, bool& noCache) override;
  void Execute(IParamValues* params) override;

 private:
  bool Fired(ILayer* layer);
  ComPtr<IStateWorkflow> workflow_;
  ComPtr<IJump> jump_;
  bool startsInitially_;
};

class TAddLocksMetaData : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TAddLockOnJumpController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// --- transition history ---

// Appends and posts one history row and joins the history layer to the document layer
// ("JoinedLayers"), once per alias. An empty `documentKey` takes the document layer's current
// "NaturalKey"; an empty `signature` writes no "ЭЦПИнфо".
void WriteTransitionHistory(const std::string& workflowName, const std::string& startState,
                            const std::string& finalState, const std::string& documentKey,
                            const std::string& signature, int32_t documentVersion, ILayer& documentLayer,
                            ILayer& historyLayer, const std::string& login);

class TAddIncidentController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TIncidentController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TIncidentPumpRecordController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// Shows the history of the current document of "Слой" through "Платформа.ПоказатьСправочникМодально"
// under the caption "История сделанных переходов".
class TShowIncidentsClickController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// Registers the controllers above, then the two jump-rights providers with
// "RightSystemInfoManager" (EClassNotSupported "RightSystemInfoManager" without it). The state
// buttons and state pictures join through SetStateScreenControllersRegistration.
void RegisterStateControllers();

// The screens' state controllers (buttons, pictures) are registered by the user-interface side:
// it hands its registration in here for RegisterStateControllers to run; none skips it.
void SetStateScreenControllersRegistration(void (*registration)());

}  // namespace mv
