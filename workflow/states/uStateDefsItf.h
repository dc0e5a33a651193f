#pragma once
// Workflow schemes as the eight metadata layers "Платформа.Состояния.*" describe them; each row
// is an entity of the system entity manager's list of its layer (uStateDefs.h registers the list
// classes).
//
//   "Платформа.Состояния.СхемыДокументооборота"         IWorkflowDef, one row per scheme
//   "Платформа.Состояния.СостоянияДокументов"            IStateDef (uStatefulDocumentItf.h)
//   "Платформа.Состояния.Переходы"                       IJumpDef and IJumpLocksDef
//   "Платформа.Состояния.СхемыДокументооборотаВСлоях"    IWorkflowInDocClassDef, a scheme's layer
//   "Платформа.Состояния.Действия"                       IActionDef, in "ПозицияКнопки" order
//   "Платформа.Состояния.ДействияПереходов"              IActionOfJumpDef, an action's jump
//   "Платформа.Состояния.ПереходыДляСлоя"                IJumpInDocClassDef and IJumpLocksDef
//   "Платформа.Состояния.БлокировкиДляПереходов"         ILocksForJumpDef, a lock of a jump
//
// Lists are new lists of the related rows in the order of their layer's entity list, read again
// on every call (nothing is cached, so corrected metadata counts at the next call). A getter of
// one referenced row raises EBaseException with its own message when the row is missing.
// Threads: the thread of the system entity manager.

#include <cstdint>
#include <string>

#include "platform/belmaro/uBelmaroItf.h"
#include "platform/orvanta/uStatefulDocumentItf.h"
#include "workflow/locks/uLockMetaItf.h"

namespace mv {

inline constexpr const char* kWorkflowDefsLayer = "Платформа.Состояния.СхемыДокументооборота";
inline constexpr const char* kStateDefsLayer = "Платформа.Состояния.СостоянияДокументов";
inline constexpr const char* kJumpDefsLayer = "Платформа.Состояния.Переходы";
inline constexpr const char* kWorkflowInDocClassDefsLayer = "Платформа.Состояния.СхемыДокументооборотаВСлоях";
inline constexpr const char* kActionDefsLayer = "Платформа.Состояния.Действия";
inline constexpr const char* kActionOfJumpDefsLayer = "Платформа.Состояния.ДействияПереходов";
inline constexpr const char* kJumpInDocClassDefsLayer = "Платформа.Состояния.ПереходыДляСлоя";
inline constexpr const char* kLocksForJumpDefsLayer = "Платформа.Состояния.БлокировкиДляПереходов";

struct IWorkflowDef : virtual IObject {
  MV_INTERFACE("{DF7F0AEB-F2EA-4568-AA95-CAD567E4B0CB}", IObject);
  // "Название".
  virtual std::string GetName() = 0;
  // The rows whose "ИДСхемы" is this row's "ИД": states (IStateDef), actions (IActionDef),
  // jumps (IJumpDef) and layer links (IWorkflowInDocClassDef).
  virtual ComPtr<IList> GetStates() = 0;
  virtual ComPtr<IList> GetActions() = 0;
  virtual ComPtr<IList> GetJumps() = 0;
  virtual ComPtr<IList> GetDocClassDefs() = 0;
};

// The locks attached to a jump or to a jump-for-layer row (rows of "БлокировкиДляПереходов"
// whose "ИДЗаголовка" is the owner's "ИД").
struct IJumpLocksDef : virtual IObject {
  MV_INTERFACE("{22A29B58-D235-4080-AF90-4F99079F1ED4}", IObject);
  // `records`: the rows themselves (ILocksForJumpDef); otherwise each row's lock description
  // (ILockMetaRec), in row order. A row whose lock description is missing raises
  // "Не найдено описание блокировки <ИДБлокировки> для записи <ИД>" (method "GetLocks").
  virtual ComPtr<IList> GetLocks(bool records) = 0;
};

struct IJumpDef : virtual IObject {
  MV_INTERFACE("{96ED7269-FC39-4415-B880-A5F7B62BF029}", IObject);
  virtual int32_t GetID() = 0;
  virtual std::string GetName() = 0;
  // The state rows of "ИДНачальногоСстояния" and "ИДКонечногоСостояния"; "Не удалось получить
  // начальное состояние" / "Не удалось получить конечное состояние" when missing.
  virtual ComPtr<IStateDef> GetFirstState() = 0;
  virtual ComPtr<IStateDef> GetSecondState() = 0;
  // The action (IActionDef) of each link row naming this jump; a dangling link raises.
  virtual ComPtr<IList> GetActions() = 0;
  // Handler connection rows (IControllerConnectionDef) whose "ИДЗаголовка" is this "ИД".
  virtual ComPtr<IList> GetHandlerConnections() = 0;
  // The jump-for-layer rows (IJumpInDocClassDef) of this jump.
  virtual ComPtr<IList> GetDocClassJumps() = 0;
};

struct IWorkflowInDocClassDef : virtual IObject {
  MV_INTERFACE("{4D09CFCA-FF82-4250-BE6D-AF3C5CC68516}", IObject);
  // The scheme of "ИДСхемы"; raises when it is missing.
  virtual ComPtr<IWorkflowDef> GetWorkflow() = 0;
  // "АлиасСлоя": the document class the scheme governs.
  virtual std::string GetLayerAlias() = 0;
  // "ИмяПоляССостоянием" (the layer documents keep their state in "DocStateRef" regardless).
  virtual std::string GetStateFieldName() = 0;
  // The jump-for-layer rows whose "ИДЗаписиОСлое" is this row's "ИДСвязи".
  virtual ComPtr<IList> GetJumpsForLayer() = 0;
};

struct IActionDef : virtual IObject {
  MV_INTERFACE("{37D48803-2B67-421F-95E4-B74F894357CB}", IObject);
  virtual std::string GetName() = 0;
  // "Примечание", "ИмяИконки".
  virtual std::string GetNote() = 0;
  virtual std::string GetIconName() = 0;
  // The jump (IJumpDef) of each link row naming this action, in link-row order; a dangling link raises.
  virtual ComPtr<IList> GetJumps() = 0;
  virtual ComPtr<IList> GetHandlerConnections() = 0;
};

struct IActionOfJumpDef : virtual IObject {
  MV_INTERFACE("{43A7FF13-DF0D-451C-BF8A-E18EA3AAEE0D}", IObject);
  virtual ComPtr<IActionDef> GetAction() = 0;
  virtual ComPtr<IJumpDef> GetJump() = 0;
};

struct IJumpInDocClassDef : virtual IObject {
  MV_INTERFACE("{946E2F56-E290-4BF4-8851-0D804CA9D87F}", IObject);
  // The layer link of "ИДЗаписиОСлое" and the jump of "ИДПерехода"; raise when missing.
  virtual ComPtr<IWorkflowInDocClassDef> GetDocClassDef() = 0;
  virtual ComPtr<IJumpDef> GetJumpDef() = 0;
  virtual ComPtr<IList> GetHandlerConnections() = 0;
};

struct ILocksForJumpDef : virtual IObject {
  MV_INTERFACE("{17353D23-6498-4664-9AFB-9BD7C4C569BE}", IObject);
  // The lock description of "ИДБлокировки"; empty when there is none.
  virtual ComPtr<ILockMetaRec> GetLock() = 0;
};

}  // namespace mv
