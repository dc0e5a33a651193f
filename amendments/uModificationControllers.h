#pragma once
// Amendment rows of data layers and the controllers that work on them.
//
// A data layer's table holds its base rows (empty "UpdateGroupIndex") and the amendment rows of
// operations of the amendments register: "UpdateGroupIndex" is the operation's "ИД",
// "UpdateStatus" the kind of change (1 replaces the base row with the same keys, 2 adds a row,
// 3 marks the base row with the same keys deleted). Amendment rows repeat the keys of the base row
// they concern (the layer's key-field list); they are matched by keys, never by "ID".
//
// Per-layer handlers (ConnectModificationHandlers, a new instance each, data layers only):
//   "ПолучениеОграниченийДляСлоя"  TModificationCommonLayerCondition: a query of the layer
//       (an opening, the natural-key check) reads base rows only ("UpdateGroupIndex" IS NULL)
//       unless its context names an operation ("$Layer.UpdateGroupIndex") or asks for the
//       amendments with the base data ("$Modification.ВыбратьПоправкиСОсновнымиДанными");
//       "$Modification.НеПоказыватьУдаленные" holding a non-zero integer hides deletion marks
//       (rows whose "UpdateStatus" is 3; rows without a status stay).
//   "ПрисвоениеПараметровПриПолученииДанныхПоправок"  TModificationAssignParamsController: the
//       context of a copy that reads amendment rows gets the version and the key-field
//       restrictions of the layer on screen, and nothing else of it.
//   "ПередачаПараметров"  TModificationAssignParamsCommonController: the natural-key check's
//       context (variant 6) keeps "$Modification.ВыбратьПоправкиСОсновнымиДанными".
//
// Named controllers ("System.Controllers", one instance each, RegisterModificationControllers):
//   "Платформа.Поправки.ПрименитьВставку"    TApplyInsertedByKeysController
//   "Платформа.Поправки.ПрименитьИзменение"  TApplyModifiedByKeysController
//   "Платформа.Поправки.ПрименитьУдаление"   TApplyDeletedByKeysController
//       Parameters "Слой" (the open target), "Операция.ИД" (a whole number), optional
//       "ПараметрыОграниченийОпераций" (variables added when the rows are read). They read the
//       operation's rows of their kind from a fresh layer of the target's description and merge
//       them into the target's data by its keys; each merged row takes the amendment's "ID",
//       "UpdateStatus" and "UpdateGroupIndex". The target's context switches:
//       "$Modifications.SourceData" (absent or non-zero: the target shows base rows, so changed
//       and deleted rows only update rows it has; 0: they are added when missing) and
//       "Поправки.СвернутьПоправки" (false: the rows are appended as they are, unchanged).
//   "Платформа.Поправки.СохранитьИзмененияСлояВПоправку"  TSaveModificationController
//       ("Слой", "Операция.ИД"): before a save, turns the layer's pending edits into amendment
//       rows of the operation (an edited or deleted base row becomes an inserted row with a new
//       "G_Shared" ID; the base row is never written), and fills an empty "OwnerUser".
//   "Платформа.Поправки.ЗапретРедактированияКлючевыхПолей"  TModificationCanModifyField
//       ("Слой", "ИмяПоля"; writes "Результат"): value fields of live rows may be edited, other
//       fields only in added rows; never "LayerVersion", nothing of a deletion mark.
//   "Платформа.Поправки.ПроверитьУникальностьКлючей"  TModificationCheckUniqueKeys ("Слой"): an
//       added row (or a deletion mark being withdrawn) whose keys exist in the layer's version
//       raises "Запись с такими ключевыми полми уже существует."; checked on a clone.
//   "Платформа.Поправки.ПолучениеИндексаКартинкиПоправки"  TGetImageIndexForModification
//       ("Слой"; writes "Индекс" and "Хинт" by the current row's "UpdateStatus" 1, 2, 3).
//
// Threads: the host thread. Errors: EBaseException / EIllegalArgumentException naming the class,
// and whatever opening, grouping or saving a layer raises.

#include <cstdint>
#include <string>
#include <vector>

#include "controllers/uConditionController.h"
#include "engine/layer/uLayerItf.h"
#include "platform/orvanta/uAssignParamsController.h"

namespace mv {

// Gives a data layer its three amendment handlers; other layers get none.
void ConnectModificationHandlers(ILayer& layer);

class TModificationCommonLayerCondition : public ComImplements<TConditionController> {
 public:
  ComPtr<IDocCondition> GetCondition(IConditionEvent* event) override;
};

class TModificationAssignParamsController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TModificationAssignParamsCommonController : public ComImplements<TAssignParamsController> {
 protected:
  void AssignParams(IAssignParamsEvent* event) override;
};

// --- Applying amendment rows by keys ---------------------------------------------------------

class TModificationBaseController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
  // A fresh layer of the target's description opened on the operation's rows of this kind.
  ComPtr<ILayer> OpenAmendmentRows(ILayer& target, int32_t operationID, IVariables* extra);

 protected:
  virtual void ApplyAmendmentRows(IParamValues& params, ILayer& target, ILayer& rows) = 0;
  virtual int32_t UpdateStatusKind() const = 0;
  virtual const char* Sender() const = 0;
};

class TApplyModificationBaseController : public ComImplements<TModificationBaseController> {
 public:
  // The grouping options that merge the rows into the target by its keys.
  virtual std::string GroupOptions(ILayer& target, bool sourceData) const = 0;

 protected:
  void ApplyAmendmentRows(IParamValues& params, ILayer& target, ILayer& rows) override;
};

class TApplyModifiedByKeysController : public ComImplements<TApplyModificationBaseController> {
 public:
  std::string GroupOptions(ILayer& target, bool sourceData) const override;

 protected:
  int32_t UpdateStatusKind() const override { return 1; }
  const char* Sender() const override { return "TApplyModifiedByKeysController"; }
};

class TApplyInsertedByKeysController : public ComImplements<TApplyModificationBaseController> {
 public:
  std::string GroupOptions(ILayer& target, bool sourceData) const override;

 protected:
  int32_t UpdateStatusKind() const override { return 2; }
  const char* Sender() const override { return "TApplyInsertedByKeysController"; }
};

class TApplyDeletedByKeysController : public ComImplements<TApplyModificationBaseController> {
 public:
  std::string GroupOptions(ILayer& target, bool sourceData) const override;

 protected:
  int32_t UpdateStatusKind() const override { return 3; }
  const char* Sender() const override { return "TApplyDeletedByKeysController"; }
};

// --- Editing a layer as amendment rows -------------------------------------------------------

class TSaveModificationController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TModificationCanModifyField : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TModificationCheckUniqueKeys : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TGetImageIndexForModification : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// --- Amendment document windows --------------------------------------------------------------
// The declared user interface named by the call is created through the object factory
// ("System.UserInterfaces" answers definition names) with "АлиасСлоя" and "ПараметрыСлоя" (the
// variables its layer is opened with); a name nobody answers raises
// "Интерфейс с именем "<name>" не поддерживается".
// "РеестрПоправок.Документы.РедактироватьПоправкиВМодальномОкне" (TModificationShowEditor):
//   "АлиасСлоя", "ИДГруппыИзменений", "НомерВерсии" (-1: none) and the interface name in
//   "Интерфейс"; the layer's context holds the version and "ИДГруппыИзменений"; shown modally
//   under "Исправления к данным", then finalised.
// "РеестрПоправок.Документы.ПоказатьДанныеВМодальномОкне" (TModificationShowResult): "Сборка",
//   "ИмяИнтерфейса", "АлиасСлоя"; the interface (TModificationCreateItfForResult, context
//   "$Version.Сборка") is shown modally the same way and finalised however the showing ends.
// "РеестрПоправок.Документы.СоздатьИнтерфейсКакДетализацию" (TModificationCreateItfAsDetail):
//   also "ИДДетализации", "ТребуемыйИД", "ДетализацияОткрыта"; writes the interface into
//   "Интерфейс" when the detail is open, is the one asked for and has an alias, else Null.
// TModificationCreateItfForResult (not registered) writes the interface for an assembly into
//   "Интерфейс"; it is finalised when anything fails after it was made.

class TModificationShowEditor : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TModificationCreateItfForResult : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TModificationShowResult : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TModificationCreateItfAsDetail : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

inline constexpr const char* kAmendmentWindowCaption = "Исправления к данным";

// --- Reading the register into a layer ------------------------------------------------------
// "Платформа.Поправки.ПолучитьЗаявки" (TGetRequests): the requests chosen by
// "ПараметрыОграниченийЗаявок" (OpenAmendmentRequests) replace the rows of "Слой", or of a new
// requests layer, which is written back into "Слой".
// "Платформа.Поправки.ПолучитьОперации" (TGetRequestsOperations): the operations of those
// requests ("ПараметрыОграниченийОпераций" joins their reading) likewise, into "Слой" or a new
// operations layer written back into "Слой".
// "Платформа.Поправки.ПолучитьДанные" (TGetRequestsContent): the amendment rows the operations
// left in "Слой" (required; its alias is read) replace its rows; "ПараметрыОграниченийДанных"
// joins their reading. Without operations "Слой" stays open and empty.
// The last two raise "<class>: нужно задать параметры ограничений для заявок или для операций"
// without either restriction, before anything is read. The reading layer's context variables
// join the target's.

class TGetRequests : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TGetRequestsOperations : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TGetRequestsContent : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// --- Operations that group their rows into a layer -------------------------------------------
// Both take the operation call of ReadOperationParams (uModificationHelpers.h), read the
// operation's rows from its description layer (OpenLayerDataOfOperations, joined by
// "ПараметрыОграниченийОпераций") and group them into the layer's data by the binding's
// "Маппинг.Ключи" (layer field = operation field pairs) and "Маппинг.Параметры", with
// "Маппинг.Значения" appended; "BudgetRef" joins the keys when both sides have it; the extra keys
// and mapping of the context merge in (MergeMappingList). Not collapsed
// ("Поправки.СвернутьПоправки" false) the rows are appended as they are. A binding without either
// mapping raises "Не определен параметр <name> в настройках операции <type> для слоя <alias>"
// before the layer changes. Afterwards the layer's calculated fields and dereferences are
// recalculated ("Платформа.Слои.ПересчитатьВычислимыеПоля", then
// "Платформа.Слои.ФормированиеДанных.ВыполнитьРазыменовки").
//
// "Платформа.Поправки.Операции.ОтносительныеИзменения" (TModificationsController): the
// operation's values are summed per key into the layer's fields ("S=sum(OS)"); a key the layer
// lacks adds a row with "ID" minus its record number and the described defaults ("LayerRef" the
// layer's ID); "Поправки.ОтметитьИзменения" marks merged rows with the operation's
// "UpdateGroupIndex". "ВыполнитьРазыменовки" false skips the recalculation.
// "Платформа.Поправки.Операции.Примечание" (TNoteController): values are copied into rows the
// layer has; none is added.

// "Платформа.Поправки.Операции.Индексирование" (TIndexingController): the operation's rows hold
// percentages per key, in fields named as the layer's value fields of the parameter pairs (F=G):
// each row of the layer that a row of the operation matches by the keys that row fills gets
// F := percentage × F / 100 (a null percentage leaves F). Operation rows are read 255 operations
// at a time, the last ones first. The layer's rows are replaced by the result (unchanged status),
// written only once all is computed; "Поправки.ОтметитьИзменения" marks the indexed rows with the
// operation's "UpdateGroupIndex"; not collapsed, the operation's rows are appended as they are.
// "Платформа.Поправки.Операции.СозданиеПроцентныхПолей" (TCreatePercentFieldsController): gives
// the data of "Операция.ИсходныеДанные" the percent fields F_G (F's type and size) of the
// parameter pairs of every binding of the indexing type (1) to its alias, once each.
class TIndexingController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TCreatePercentFieldsController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// Operation IDs per reading of the indexing's operation rows.
inline constexpr size_t kIndexingChunk = 255;

// The next part of the indexing's operation IDs, taken out of `ids`: all of them, in order, when
// fewer than kIndexingChunk are left; else the last kIndexingChunk, last first. The rows are read
// part by part until none is left (at least once).
std::vector<std::string> TakeIndexingChunk(std::vector<std::string>& ids);

class TModificationsController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TNoteController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// The option texts of the two (KM, PM, VM: the binding's three mappings).
std::string BuildRelativeChangeOptions(std::string keys, std::string params, const std::string& values,
                                       const std::string& extraKeys, const std::string& extraMapping, bool budget,
                                       bool mark);
std::string BuildNoteOptions(std::string keys, std::string params, const std::string& values,
                             const std::string& extraKeys, const std::string& extraMapping, bool budget);

// The registration procedure of the slot "RegisterModificationOperationControllers": the
// operations and the three readers above.
void RegisterModificationOperationControllers();

// The registration procedure of the slot "RegisterModificationControllers": the controllers
// above, and the slot "ConnectAmendmentHandlers" of new layers.
void RegisterModificationControllers();

}  // namespace mv
