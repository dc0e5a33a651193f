#pragma once
// TLayer: the run-time object of one layer (see ILayer, uLayerItf.h).
//
// A prototype is made from a description (Create) and kept by the layers manager; every working
// layer is made from a prototype (CreateFromPrototype, Clone): it takes a copy of the
// prototype's description and shares the prototype's connected controllers, but has its own
// data, context and details. The layer owns its data (a TStaticSet with cached updates) and its
// customizer, which builds the data's fields from the description and reports the dataset's
// notifications back to the layer, where they become events.
//
// Opening reads the rows through the layers manager's data access, restricted by the record
// conditions the layer's handlers answer: fields of the layer itself, and dotted paths through
// linked layers, which the join builder (uJoinQueryBuilder.h) turns into joins.
//
// Committing (uLayerCommit.cpp) writes the pending changes of the layer, its changed details and
// the layers joined to it ("JoinedLayers") in one transaction of the layer's query manager:
// deleted rows first, every row through the update queries that the handlers of the layer's
// query-forming events put into "Запросы" (built once per row kind and kept). A failure undoes
// the transaction and keeps every edit pending; the data accept the changes only once the
// transaction committed.
//
// Details (uLayerDetails.h) are opened on demand per record, kept until the layer reopens, and
// saved inside the layer's own transaction.
//
// The cell painter comes with the screens; until then GetPainter raises ENotImplemented.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/components/uControllerConnections.h"
#include "engine/layer/uLayerAutomationItf.h"
#include "engine/layer/uLayerBoundListItf.h"
#include "engine/layer/uLayerCommitProgressItf.h"
#include "engine/layer/uLayerControllerDelegate.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/layer/uLayerImplementatorItf.h"
#include "engine/layer/uLayerItf.h"
#include "engine/layer/uLayerStub.h"
#include "engine/layer/uLayerTextItf.h"
#include "engine/manager/uEntityListItf.h"
#include "platform/belmaro/uOwnedObjectsItf.h"
#include "platform/orvanta/uDocConditionsItf.h"
#include "platform/orvanta/uEventedObject.h"

namespace mv {

class TLayerCustomizer;
class TLayerDetails;
struct ILayersManager;

// Hints for cells of a layer's grid, given by the handlers of "ПодсказкаПоЯчейке" (kind 0) and
// "ПодсказкаПоЯчейкеСправочника" (kind 3).
struct ILayerCellHints : virtual IUnknown {
  MV_INTERFACE("{AD2DE646-A53E-4B06-8F14-E96F5D14F58B}", IUnknown);
  // True and the hint when a handler changed the text.
  virtual bool GetCellHint(const std::string& fieldName, const std::string& text, std::string& hint, int32_t kind,
                           ILayer* sourceLayer) = 0;
};

// Besides ILayer the layer answers the list family of its entity list (ILayerEntityListEx and the
// interfaces it extends), every operation forwarded to the layer's entity list (GetEntityList),
// and IOwnedObjects with the open details of its current record. Connections to the details and
// detail views it will make wait in it (IDelayedConnectionContainer) until they appear.
class TLayer : public ComImplements<TEventedObject, ILayer, ILayerAttributes, ILayerCellHints, ILayerBoundList,
                                    ILayerImplementator, ILayerAutomation, IOwnedObjects, ILayerEntityListEx,
                                    IDelayedConnectionContainer, ILayerText> {
 public:
  // A prototype: keeps the description, lets it add its system fields, builds the nested
  // detail-fields description and customizes for the options. `systemAccess`: the layer may be
  // served by the system-layer data access.
  // Raises "TLayer.Create: ADescription = nil".
  static ComPtr<TLayer> Create(ComPtr<ILayerDescription> description, bool systemAccess, uint8_t options);
  // A working layer: a copy of the prototype's description and options and the prototype's
  // connections (the controllers are shared). The caller customizes it.
  // Raises "TLayer.Create: Prototype = nil".
  static ComPtr<TLayer> CreateFromPrototype(TLayer* prototype, ComPtr<IUnknown> entityManager);
  ~TLayer() override;

  // IObject
  std::string ToString() override;
  void Finalize() override;
  // A new layer from this one as prototype, customized with this layer's options.
  ComPtr<IObject> Clone() override;

  // Named properties.
  std::string MapPropName(const std::string& name) override;
  Variant Get_PropValue(const std::string& name) override;
  // "Field" ("Поле") reaches the data's fields by name.
  bool CheckOverridingAccessor(const std::string& name, ComPtr<IObjectPropsAccessor>& accessor) override;
  ComPtr<IObjectPropsAccessor> NamedAccessor(const std::string& mappedName);
  ComPtr<IList> EnumProps() override;

  // Events.
  ComPtr<IControllerDelegate> CreateDelegateForEvent(const std::string& eventName) override;
  ComPtr<IList> EnumConnectionPoints() override;

  // Notifications of the customizer.
  virtual void CheckFieldValue(TField& field);
  virtual void FieldValueChanged(TField& field);
  virtual void DatasetBeforeAction(TStaticSet& dataset, int action);
  virtual void DatasetAfterAction(TStaticSet& dataset, int action);

  // ILayer
  void OpenEmpty() override;
  void Open(IVariables* context, bool calculate) override;
  void Customize(uint8_t options) override;
  void BeginUpdates() override;
  void EndUpdates() override;
  bool Calculate(IUnknown* controlSource, IInterfaceMap* sourceLayers, bool consistencyMode) override;
  bool CalculateWithControl(IUnknown* controlSource, bool consistencyMode) override;
  void CalculateFromSources(IInterfaceMap* sourceLayers) override;
  void CalculateSimple() override;
  bool CheckData() override;
  bool RunControl(const std::string& controlAlias, IUnknown* form, IParamValues* params, bool show) override;
  bool HasControlRules() override;
  void CommitUpdates(bool nested) override;
  void Rollback(bool nested) override;
  void ApplyUpdates() override;
  void RevertRecord() override;
  void ImportData(const std::string& code) override;
  void ExportData(const std::string& code) override;
  void BuildQueryFilter(IVariables* contextParams, std::string& joinText, std::string& filterText) override;
  void CalcEnums(TStaticSet* target) override;
  ComPtr<ILayer> GetDetail(const std::string& name, bool standalone, bool byOldValues) override;
  ComPtr<ILayer> GetDetailForRecord(RecBuf record, const std::string& name, bool byOldValues) override;
  int32_t GetDetailsCount() override;
  void CloseDetails() override;
  void CancelRecordDetails() override;
  ComPtr<ILayer> GetCaption() override;
  std::string GetDetailsNames(uint32_t kinds) override;
  int32_t GetReferenceFieldsCount() override;
  ComPtr<ILayer> GetDetailByID(int64_t recordID, const std::string& name) override;
  ComPtr<IList> GetDetailLinkFields(const std::string& name) override;
  ComPtr<IController> GetDetailConditionController() override;
  bool LocateForDetail(ILayer* detail) override;
  ComPtr<IUnknown> NewSystemFieldsDetailsProcessor(bool cachedDetails) override;
  void DeleteDetailByID(int64_t recordID, const std::string& name) override;
  std::string GetOwnerPath() override { return ownerPath_; }
  void SetOwnerPath(const std::string& path) override { ownerPath_ = path; }
  ComPtr<IUnknown> GetEntityList() override;
  ComPtr<IUnknown> GetEntityManager() override;
  void SetOwnerEntityManager(IUnknown* manager) override;
  bool IsLayerDataClass() override;
  bool IsCalculatedLayer() override;
  bool IsFixedLineLayer() override;
  TStaticSet* GetData() override { return data_.get(); }
  ComPtr<IUnknown> GetLayerData() override;
  ComPtr<ILayerDescription> GetDescription() override;
  ComPtr<ILayerCustomizer> GetCustomizer() override;
  ComPtr<IVariables> GetContextParams() override { return contextParams_; }
  ComPtr<IVariables> GetExtendedContext() override;
  ComPtr<IVariables> GetCachedExtendedContext() override;
  ComPtr<ILayerSolveContext> GetSolveContext() override { return solveContext_; }
  void SetSolveContext(ComPtr<ILayerSolveContext> context) override { solveContext_ = std::move(context); }
  int32_t GetLayerID() override;
  bool GetCalculated() override { return calculated_; }
  uint8_t GetLayerOptions() override { return options_; }
  void SetLayerOptions(uint8_t options) override;
  ComPtr<IUnknown> GetManager() override { return manager_; }
  std::string GetInnerFilter() override { return innerFilter_; }
  void SetInnerFilter(const std::string& filter) override;
  bool GetDeleteMode() override { return deleteMode_; }
  void SetDeleteMode(bool deleteMode) override;
  void SetControlFilter(bool on) override;
  bool GetControlFilter() override { return controlFilter_; }
  bool GetDeleteDetail() override { return deleteDetail_; }
  void SetDeleteDetail(bool on) override;
  bool GetUpdatesPending() override;
  ComPtr<ILayerStub> GetLayerStub() override;
  bool HasChangedDetails(const std::string& path, int64_t recordID) override;
  ComPtr<IVariables> SolverCache() override;
  std::string ReplaceConstsInText(const std::string& text) override;
  ComPtr<ILayer> GetHandbookForRecord(const std::string& fieldName, RecBuf record) override;
  ComPtr<ILayer> FindHandbookForRecord(const std::string& fieldName, RecBuf record, bool& found) override;
  void FilterDetailForCaption(ILayer* target, const std::string& detailFieldName) override;
  ComPtr<IUnknown> GetOwnedObject() override { return ownedObject_; }
  void SetOwnedObject(ComPtr<IUnknown> object) override { ownedObject_ = std::move(object); }
  std::string CreateDetailTabs() override;
  ComPtr<IUnknown> GetEntityManager2() override { return GetEntityManager(); }
  void SetEntityManager(IUnknown* manager) override;
  bool GetSkipOwnRows() override { return skipOwnRows_; }
  void SetSkipOwnRows(bool skip) override { skipOwnRows_ = skip; }
  ComPtr<ILayerDescription> GetDetailFieldsDescription() override;
  void ApplyVersionContext() override;
  bool HasPainter() override { return static_cast<bool>(painter_); }
  ComPtr<IUnknown> GetPainter() override;
  Variant GetFieldValue(const std::string& path) override;
  void SetFieldValue(const std::string& path, const Variant& value) override;
  ComPtr<IUnknown> GetCommitProgress() override { return commitProgress_; }
  void SetCommitProgress(ComPtr<IUnknown> progress) override { commitProgress_ = std::move(progress); }

  // ILayerAttributes
  Variant GetAttribute(const std::string& name) override;
  void SetAttribute(const std::string& name, const Variant& value) override;
  bool HasAttribute(const std::string& name) override;
  std::string AttributeNames() override;

  // ILayerCellHints
  bool GetCellHint(const std::string& fieldName, const std::string& text, std::string& hint, int32_t kind,
                   ILayer* sourceLayer) override;

  // ILayerBoundList
  ComPtr<IList> GetBoundList() override { return boundList_; }

  // ILayerText
  std::string GetText() override { return text_; }
  void SetText(const std::string& text) override { text_ = text; }

  // ILayerImplementator
  Variant GetImplementator() override;
  Variant GetNativeLayer() override;

  // ILayerAutomation
  Variant BeginExternalChanges() override;
  void EndExternalChanges() override;

  // IDelayedConnectionContainer. A connection to a detail (kind 2) waits on
  // "СозданиеДетализацииКаскад", one to a detail's view (kind 3) on
  // "СозданиеПредставленияДетализации"; other kinds are refused (false).
  bool AcceptDelayedConnection(IDelayedConnection* connection) override;
  // From those events: when the connection names the event's "ПутьДетализации" (any letter
  // case) or "*", connects it to the new detail ("Детализация", callers reading the connection's
  // container object) or view ("Представление", callers reading the view).
  void ApplyDelayedConnection(IParamValues* eventParams, IDelayedConnection* connection) override;

  // IOwnedObjects: the open details of the current record, in the order of the detail fields,
  // and the keys of every open detail, each followed by a blank ("15_СТРОКИ 16_СТРОКИ ").
  ComPtr<IList> GetOwnedObjects() override;
  std::string GetOwnedObjectNames() override;

  // The list family, forwarded to the entity list (uLayerEntityListFace.cpp).
  void Add(ComPtr<IUnknown> item) override;
  void AddAll(IList* items) override;
  ComPtr<IUnknown> Get(int32_t index) override;
  void Set(int32_t index, ComPtr<IUnknown> item) override;
  void Delete(int32_t index) override;
  int32_t IndexOf(IUnknown* item) override;
  int32_t Size() override;
  bool IsEmpty() override;
  void Clear() override;
  ComPtr<IIterator> Iterator() override;
  bool FindByKey(const std::vector<Variant>& keyValues, const GUID& iid, ComPtr<IUnknown>& result) override;
  bool FindByKeyFields(const std::string& keyFields, const Variant& keyValues, const GUID& iid,
                       ComPtr<IUnknown>& result) override;
  ComPtr<IList> GetByFilter(const std::string& filter) override;
  ComPtr<IList> GetByRange(const std::vector<Variant>& keyValues) override;
  int32_t ChangeCount() override;
  // The layer itself.
  ComPtr<ILayer> GetLayer() override { return ComPtr<ILayer>(Self()); }
  ComPtr<ILayer> GetSourceLayer() override { return GetLayer(); }
  ComPtr<IEntity> CreateEntity(RecBuf buffer) override;
  bool LocateEntity(IEntity* entity) override;
  ComPtr<IEntity> GetCurrentEntity() override;
  bool IsFieldRequired(const std::string& fieldName) override;

  // Writes the rows (through the update queries, or the handlers of "СохранениеИзменений"),
  // then the changed details and the joined layers; called by CommitUpdates inside its
  // transaction. Row errors are gathered into one message when the switch "GatherAllErrors" of
  // the initialisation file is on, else the first one stops the save.
  virtual void SaveChanges();
  // Drops the cached changes of the data, the changed details and the joined layers.
  virtual void CancelChanges();
  // Opens a new detail for the current record; empty for a name that is no detail field.
  virtual ComPtr<ILayer> OpenDetail(const std::string& name, bool standalone, bool byOldValues);
  // Fires the creation events of a new detail (uLayerDetails.h).
  virtual void CreateDetail(const std::string& name, ILayer* detail, IVariables* context);
  // Fires "СозданиеПредставленияДетализации" for the view `view` the user interface made for
  // `detail`, a detail this layer keeps: on this layer, then on every header above it, each with
  // the detail's path as seen from there.
  void FireCreateDetailView(ILayer* detail, IUnknown* view);

  // The details this layer keeps, and the list of those with changes to save.
  TLayerDetails& Details() { return *details_; }
  IList& ChangedDetailsList() { return *changedDetails_; }
  // For a kept detail: the record it belongs to (0: the current one) and its link entries
  // (IDetailRefFieldInfo). Raises for a detail this layer does not keep.
  void DetailLinkFieldsForListener(ILayer* detail, int64_t& recordID, ComPtr<IList>& links);
  void NoteChangedDetail(ILayer* detail);
  // Moves the details of the current record opened while it had no ID to its new ID.
  void RekeyNewRecordDetails() override;
  // Gives a layer with detail fields of kind 2 its own reference corrector
  // (uLayerReferenceCorrectController.h) on the four events it serves; one copied from the layer
  // this one was made from is let go, since a corrector keeps state for its layer.
  void ConnectReferenceCorrector();

  // Named properties of their own.
  bool CaseSensitive() const { return caseSensitive_; }
  void SetCaseSensitive(bool on) { caseSensitive_ = on; }
  const std::string& CaptionAliasField() const { return captionAliasField_; }
  void SetCaptionAliasField(std::string field) { captionAliasField_ = std::move(field); }
  // Open for a layer known to have no stored rows (the detail of a header record not yet
  // stored): the layer opens as Open opens it, but reads under a restriction no row satisfies
  // without asking its restriction handlers, whose conditions could only narrow that further.
  void OpenWithoutStoredRows(IVariables* context, bool calculate);
  bool SystemAccess() const { return systemAccess_; }
  // BuildQueryFilter with every value of the restrictions a bound "?" parameter whose values are
  // appended to `joinValues` and `filterValues` (the query road of Open).
  void BuildQueryRestriction(IVariables* contextParams, std::string& joinText, std::vector<Variant>& joinValues,
                             std::string& filterText, std::vector<Variant>& filterValues);
  // The delegate of "МожноРедактироватьПоле" once a controller is connected to it.
  ComPtr<ICanModifyFieldDelegate> CanModifyFieldDelegate() const { return canModifyDelegate_; }

 protected:
  // The work of Create and CreateFromPrototype runs once the object is referenced, since it
  // hands the layer to its event handlers; subclasses make themselves the same way.
  TLayer() = default;
  void ConstructFromDescription(ComPtr<ILayerDescription> description, bool systemAccess, uint8_t options);
  void ConstructFromPrototype(TLayer* prototype, ComPtr<IUnknown> entityManager);
  const PropertyTable& Properties() const override;
  // Run by both ways of making a layer before anything else.
  virtual void Initialize();

 private:
  std::string Alias();
  ILayer* Self() { return static_cast<ILayer*>(this); }
  // The handbook layer of the handbook field `name`, standing on the record linked to the current
  // record; empty when no handbook record is linked. Raises "Не удалось получить справочник
  // <name> для слоя <alias>" for a field without a handbook.
  ComPtr<ILayer> LinkedHandbook(const std::string& name);
  ILayerEntityListEx& EntityList();
  // Runs the exchange macro `macroName` with the code under `codeName`, the alias and the context.
  void RunExchangeMacro(const char* macroName, const char* codeName, const std::string& code);
  // Fires when someone listens; the parameters are made only then. Events fired at every field
  // write or dataset action ask with their memo.
  template <class Fill>
  void FireIfHandled(std::string_view eventName, Fill fill, THandlersMemo* memo = nullptr);
  void FireWithLayer(std::string_view eventName);
  void FireWithDataset(std::string_view eventName, TStaticSet& dataset, THandlersMemo* memo);
  // The memo of a dataset action's event before or after it; none for a code beyond those kept.
  THandlersMemo* ActionHandlers(int action, bool after);
  void BuildDetailFieldsDescription();
  void InstallValueComparison();
  bool CompareValues(const TField& field, RecBuf a, RecBuf b, int& result) const;
  [[noreturn]] void NotYet(const char* method) const;
  bool RunCalculation(IUnknown* controlSource, IInterfaceMap* sourceLayers, bool consistencyMode);
  // The steps of committing.
  void RefuseGroupedSave();
  bool HasChangesToSave();
  void FireWithoutParams(std::string_view eventName);
  void ReportCommitFailure(const std::string& message);
  void ApplyDetailsAndJoined();
  ComPtr<ILayerCommitProgress> StartCommitProgress();
  // A root layer without a reporter takes one from the object factory when progress is wanted.
  void TakeCommitProgressFromFactory();
  void FinishCommitProgress(ILayerCommitProgress* progress);
  ComPtr<IVariables> JoinedLayers();
  // The layers of "JoinedLayers" with their names; other values are skipped.
  std::vector<std::pair<std::string, ComPtr<ILayer>>> JoinedLayerList();
  class TGatheredErrors;
  void KeepRowsUntilCommitted(const std::vector<TChangeLogEntry>& log);
  void SaveRows(const std::vector<TChangeLogEntry>& log, ILayerCommitProgress* progress, TGatheredErrors& errors);
  void SaveRow(const TChangeLogEntry& change, int32_t position, int32_t count, ILayerCommitProgress* progress);
  IList& QueriesFor(ChangeStatus status);
  // Finalizes kept update queries (their checks may hold this layer) and forgets them.
  static void DropQueries(ComPtr<IList>& list);
  void DropUpdateQueries();
  void SaveChangedDetails(ILayerCommitProgress* progress, TGatheredErrors& errors);
  void CommitJoinedLayers(ILayerCommitProgress* progress);
  // The steps of Open.
  void RunContextControllers();
  void SetLayerRefParam();
  void ReadRowsByQuery(bool& fieldListGiven);
  bool ReadSystemRows();
  // The table-structure warning of OpenEmpty.
  void WarnOfColumnsMissingFromTable();
  // Raises "TLayer.<method>: нет менеджера слоёв" for a layer made without one.
  ILayersManager& LayersManager(const std::string& method);
  void RegroupRows();
  // Restrictions as SQL; values bound when `values` are given, else written as literals. With
  // `holdsForNoRow`, tells whether the layer's restriction can hold for no row at all.
  void BuildRestriction(IVariables* contextParams, std::string& joinText, std::vector<Variant>* joinValues,
                        std::string& filterText, std::vector<Variant>* filterValues, bool* holdsForNoRow = nullptr);

  ComPtr<ILayerDescription> description_;
  ComPtr<ILayerDescription> detailFieldsDescription_;
  ComPtr<ILayerCustomizer> customizer_;
  TLayerCustomizer* customizerObject_ = nullptr;  // kept alive by customizer_
  std::unique_ptr<TStaticSet> data_;
  bool deleteMode_ = false;
  std::string innerFilter_;
  ComPtr<IVariables> contextParams_;
  ComPtr<IVariables> extendedContext_;
  ComPtr<ILayerSolveContext> solveContext_;
  bool calculated_ = false;
  bool readsNoStoredRows_ = false;  // during OpenWithoutStoredRows
  ComPtr<IUnknown> manager_;
  // Between this layer's BeginSave and its FinishSave or EndSave: a failure ends only a save it began.
  bool reportingSave_ = false;
  uint8_t options_ = 0;
  bool controlFilter_ = false;
  bool deleteDetail_ = false;
  ComPtr<IList> changedDetails_;
  std::unique_ptr<TLayerDetails> details_;
  std::string ownerPath_;
  ComPtr<ICanModifyFieldDelegate> canModifyDelegate_;
  ComPtr<IUnknown> entityManager_;
  ComPtr<IObject> entityList_;  // made on first request, finalized with the layer
  bool systemAccess_ = false;
  bool ownsEntityManager_ = false;
  // Given an entity manager when it was made: such a layer shows its open rows and its unsaved
  // records to that manager's caches through its stub.
  bool reportsToEntityManager_ = false;
  ComPtr<TLayerStub> stub_;  // made on first request, let go with the layer
  void RegisterWithEntityManager();
  void ReportChangeToEntityManager();
  bool caseSensitive_ = false;
  std::string captionAliasField_;
  ComPtr<IUnknown> ownedObject_;
  bool skipOwnRows_ = false;
  // "$System.OverrideLayerDataClass": positive forces, negative forbids the layer-data-class
  // treatment; 0 leaves it to the table name.
  int16_t dataClassOverride_ = 0;
  bool versionContextSeen_ = false;  // the last version context applied came from the context
  ComPtr<IList> boundList_;
  ComPtr<IVariables> attributes_;
  ComPtr<IUnknown> painter_;
  ComPtr<IUnknown> commitProgress_;
  std::string text_;
  // The update queries of inserted, modified and deleted rows, built on first use.
  ComPtr<IList> insertQueries_, modifyQueries_, deleteQueries_;
  // Whether the events fired at every field write and dataset action have handlers (the
  // actions' by their code, before and after).
  THandlersMemo checkFieldHandlers_, fieldChangedHandlers_;
  std::array<std::array<THandlersMemo, 2>, SetAction::Revert + 1> actionHandlers_;
};

// The unit's registration at engine start-up: the condition constructor of the document
// conditions, registered as "DocumentConditions.ConditionConstructor".
void RegisterLayer();
// Fires a restriction event ("ПолучениеОграниченийДляСлоя", "ПолучениеОграниченийДляЗадачи") on
// the layer with "ОписаниеОграничений" (the layer as sender, `context` as its params, the
// for-query flag) and "Контекст" (`context`); the condition the handlers answered in "Результат",
// or empty. Raises what the handlers raise.
ComPtr<IDocCondition> FireRestrictionEvent(ILayer& layer, std::string_view eventName, IVariables* context,
                                           bool forQuery);
// The registered condition constructor.
// Raises "TLayer.GetConditionConstructor: Не заригестрирован класс DocumentConditions.ConditionConstructor".
ComPtr<IConditionConstructor> GetConditionConstructor();
// "1 = 2": the restriction no row satisfies.
ComPtr<IDocCondition> NoRowCondition();

// A new context for the layer, filled by the handlers of its "ПередачаПараметров" from its
// context params (CreateContextForLayer of uVariablesUtils.h).
ComPtr<IVariables> CreateContextForLayer(ILayer* layer);

}  // namespace mv
