#pragma once
// ILayer: the engine's layer as every subsystem holds it. A layer is an evented object (its 72
// named events are how controllers plug into it, see uLayerEvents.h) that owns its rows (a
// TStaticSet with cached updates), its own copy of the layer description, its context
// parameters and the detail layers opened from its records; it opens, calculates and commits
// them.
//
// Threads: a layer is used on one thread; its events run synchronously inside the operation
// that fires them. Errors: every failure is an exception of the EBaseException family (or an
// Exception-like EBaseException carrying the Russian message of the operation).
//
// Object references that travel as integers (parameters "Поле", "НаборДанных") are handles of
// the object model (uObjectHandles.h). Objects of subsystems that hand their own interfaces out
// (the entity list and entity manager, the COM static set, the painter, the commit progress)
// travel as IUnknown; their users ask them for their interface.

#include <cstdint>
#include <string>

#include "platform/orvanta/uControllerItf.h"
#include "platform/orvanta/uInterfaceCollections.h"
#include "platform/tarvel5/uVariables.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

struct ILayerDescription;  // the layer description (engine/manager)
struct ILayerCustomizer;   // uLayerCustomizerItf.h

struct ILayer;

// The calculation context the solver leaves on a layer: one per calculation, made by the
// calculation controller (engine/fields/uLayerSolveContext.h). It holds the source layers the
// calculation read, the buffer the operations run over, the layers it controls and the
// bookkeeping of which source records fed which calculated records.
struct ILayerSolveContext : virtual IUnknown {
  MV_INTERFACE("{4393E648-088B-4F5E-83BB-7635DDAC18E9}", IUnknown);
  // The source under the name (any letter case); empty when absent.
  virtual ComPtr<ILayer> GetSourceLayer(const std::string& name) = 0;
  // Adds the layer under the upper-cased name unless one is there already.
  virtual void AddSourceLayer(ILayer* layer, const std::string& name) = 0;
  // The sources by upper-cased name, in the order they were added.
  virtual ComPtr<IInterfaceMap> GetSources() = 0;
  // The calculation buffer (cached updates).
  virtual TStaticSet& GetBuffer() = 0;
  virtual void AddControlledLayer(ILayer* layer) = 0;
  virtual bool IsControlledLayer(ILayer* layer) = 0;
  // The controlled layers fed by the calculation, by the expanded keys that matched them.
  virtual ComPtr<IInterfaceMap> GetControlSources() = 0;
  virtual bool GetConsistAnalizeMode() = 0;
  virtual void SetConsistAnalizeMode(bool on) = 0;
  // The bookkeeping table (Source, SourceRecordID, CalcRecordID, ControlRecordFlag), made on
  // first use with `create`; null otherwise.
  virtual TStaticSet* GetControlData(bool create) = 0;
  // The counter of temporary IDs starts at 0; NextTempID decreases it and answers it.
  virtual int32_t NextTempID() = 0;
  virtual void SetTempIDCounter(int32_t value) = 0;
  // Lets go of the sources and the lists.
  virtual void Clear() = 0;
};

struct ILayer;

// The weak handle on a layer that caches keep: it outlives its layer and then answers no layer.
struct ILayerStub : virtual IUnknown {
  MV_INTERFACE("{DD26AF4C-5079-4511-9BB4-34B901C85183}", IUnknown);
  // The layer; empty once the layer went.
  virtual ComPtr<ILayer> GetStubLayer() = 0;
  // Whether the layer went (the stub was let go).
  virtual bool Finalized() = 0;
};

// Option bits of a layer (GetLayerOptions, Customize).
namespace LayerOptions {
inline constexpr uint8_t NoLinkedFields = 1;
inline constexpr uint8_t EnumsAsStrings = 2;
inline constexpr uint8_t ClassifierGeneralisationFields = 4;
inline constexpr uint8_t NoCrossConversion = 8;
inline constexpr uint8_t CustomizeAsComponent = 128;
}  // namespace LayerOptions

// The layer's object variables: named values each layer keeps for itself (not copied to the
// layers made from it), made on first write. Controllers keep their per-layer state here (the
// cascade options, uCascadeOptions.h); scripts reach them as the layer's "Attribute".
struct ILayerAttributes : virtual IUnknown {
  MV_INTERFACE("{B04FC641-64B5-4EE1-97EC-5AD1742C71C7}", IUnknown);
  // Null for a variable not set.
  virtual Variant GetAttribute(const std::string& name) = 0;
  virtual void SetAttribute(const std::string& name, const Variant& value) = 0;
  virtual bool HasAttribute(const std::string& name) = 0;
  // The names, comma-separated.
  virtual std::string AttributeNames() = 0;
};

struct ILayer : virtual IEventedObject {
  MV_INTERFACE("{17F91095-2E90-42B1-BCBD-FE45209D8B55}", IEventedObject);

  // Descriptions of the connectable events: one parameter collection with "Name" per event.
  virtual ComPtr<IList> EnumConnectionPoints() = 0;
  // Clears the layer and leaves it with open, empty data.
  virtual void OpenEmpty() = 0;
  // Reads the rows for the context (may be empty); calculates afterwards when asked.
  virtual void Open(IVariables* context, bool calculate) = 0;
  // Rebuilds the data's fields from the description for the option bits (LayerOptions), firing
  // "ДоНастройкиСлоя" and "ПослеНастройкиСлоя" around it.
  virtual void Customize(uint8_t options) = 0;
  // Fire "НачалоИзменений" / "ОкончаниеИзменений".
  virtual void BeginUpdates() = 0;
  virtual void EndUpdates() = 0;
  // Calculates the layer through its pipeline; answers whether the control source was used.
  virtual bool Calculate(IUnknown* controlSource, IInterfaceMap* sourceLayers, bool consistencyMode) = 0;
  virtual bool CalculateWithControl(IUnknown* controlSource, bool consistencyMode) = 0;
  virtual void CalculateFromSources(IInterfaceMap* sourceLayers) = 0;
  virtual void CalculateSimple() = 0;
  // Runs the control rules over the layer; true when they pass (or there is no checker).
  virtual bool CheckData() = 0;
  // Runs the named control; false when the alias is unknown.
  virtual bool RunControl(const std::string& controlAlias, IUnknown* form, IParamValues* params, bool show) = 0;
  virtual bool HasControlRules() = 0;
  // Writes the changes in one transaction; nested when a header commits its detail. When that
  // transaction is undone the changes stay pending and the records (of the layer and of the
  // details the save wrote into) hold what they held before, so the commit can be tried again.
  virtual void CommitUpdates(bool nested) = 0;
  virtual void Rollback(bool nested) = 0;
  virtual void ApplyUpdates() = 0;
  // Reverts the current record's cached change and rolls back its open details.
  virtual void RevertRecord() = 0;
  // Run the layer solver's macro "Импорт" / "Экспорт" of the module
  // "Ресурсы\Макросы\Слои\ЭкспортИмпортДанных" with "ImportCode" / "ExportCode" = the code,
  // "LayerAlias", "LayerContext" (the context params) and "LayerData" (the data). Raise
  // EClassNotSupported without a solver.
  virtual void ImportData(const std::string& code) = 0;
  virtual void ExportData(const std::string& code) = 0;
  // The restriction of the layer's query: the join text (in out) and the filter text.
  virtual void BuildQueryFilter(IVariables* contextParams, std::string& joinText, std::string& filterText) = 0;
  // Fills `target` (its fields replaced) with the layer's rows, enumeration fields (types 8 and
  // 18) made text fields holding the names of their values (uLayerEnumNames.h). Raises
  // "TLayer.CalcEnums: в ss требуется TStaticSet" without a target.
  virtual void CalcEnums(TStaticSet* target) = 0;

  // --- details ---
  virtual ComPtr<ILayer> GetDetail(const std::string& name, bool standalone, bool byOldValues) = 0;
  virtual ComPtr<ILayer> GetDetailForRecord(RecBuf record, const std::string& name, bool byOldValues) = 0;
  virtual int32_t GetDetailsCount() = 0;
  virtual void CloseDetails() = 0;
  virtual void CancelRecordDetails() = 0;
  // The header layer; empty for a layer that is no detail.
  virtual ComPtr<ILayer> GetCaption() = 0;
  // Detail field names, comma-separated, whose detail kind (1..8) is in `kinds` (0: all).
  virtual std::string GetDetailsNames(uint32_t kinds) = 0;
  // The number of reference fields (type 13) of the description.
  virtual int32_t GetReferenceFieldsCount() = 0;
  // A cached detail only; empty when not open.
  virtual ComPtr<ILayer> GetDetailByID(int64_t recordID, const std::string& name) = 0;
  virtual ComPtr<IList> GetDetailLinkFields(const std::string& name) = 0;
  virtual ComPtr<IController> GetDetailConditionController() = 0;
  virtual bool LocateForDetail(ILayer* detail) = 0;
  // A new processor (IUpdateQueryProcessor) of the layer's system-field update that carries the
  // changed system fields to the rows of its details: of the details it keeps when
  // `cachedDetails` (a new record's), else of those opened for the record. It refers to the layer
  // without keeping it alive (the layer owns the query that owns it).
  virtual ComPtr<IUnknown> NewSystemFieldsDetailsProcessor(bool cachedDetails) = 0;
  virtual void DeleteDetailByID(int64_t recordID, const std::string& name) = 0;
  // Moves the details kept for the current record while it had no ID to the key of its new ID.
  virtual void RekeyNewRecordDetails() = 0;
  virtual std::string GetOwnerPath() = 0;
  virtual void SetOwnerPath(const std::string& path) = 0;

  // --- entity view and entity manager ---
  // The layer as a list of entities (ILayerEntityListEx).
  virtual ComPtr<IUnknown> GetEntityList() = 0;
  // The entity manager of the layer (ILayersEntityManager).
  virtual ComPtr<IUnknown> GetEntityManager() = 0;
  // Makes a manager shared with other layers the layer's entity manager: the layer reports its
  // opening and its posted records to it. Raises when the layer already has one or the object is
  // no entity manager of the engine (ILayersEntityManager that is also IRefreshable).
  virtual void SetOwnerEntityManager(IUnknown* manager) = 0;

  // --- kind of layer ---
  virtual bool IsLayerDataClass() = 0;
  virtual bool IsCalculatedLayer() = 0;
  // A layer-data-class layer, neither calculated nor generalized, one of whose solve operations
  // (pump or expression) inserts records from a source layer: it shows a fixed set of lines.
  virtual bool IsFixedLineLayer() = 0;

  // --- data, description, context ---
  virtual TStaticSet* GetData() = 0;
  // A new dataset adapter over the data (IStaticSet, platform/tarvel5/uDataSetAdapter.h) made for
  // the host project; it keeps the layer alive.
  virtual ComPtr<IUnknown> GetLayerData() = 0;
  virtual ComPtr<ILayerDescription> GetDescription() = 0;
  virtual ComPtr<ILayerCustomizer> GetCustomizer() = 0;
  virtual ComPtr<IVariables> GetContextParams() = 0;
  // A new copy of the context params that "ПолучитьРасширенныйКонтекстСлоя" handlers extend.
  virtual ComPtr<IVariables> GetExtendedContext() = 0;
  virtual ComPtr<IVariables> GetCachedExtendedContext() = 0;
  virtual ComPtr<ILayerSolveContext> GetSolveContext() = 0;
  virtual void SetSolveContext(ComPtr<ILayerSolveContext> context) = 0;
  // The description's ID; -1 without a description.
  virtual int32_t GetLayerID() = 0;
  virtual bool GetCalculated() = 0;
  virtual uint8_t GetLayerOptions() = 0;
  // A value that differs in any bit but NoLinkedFields rebuilds the fields (Customize).
  virtual void SetLayerOptions(uint8_t options) = 0;
  // The layers manager (the object registered as "TLayersManager"); empty before it exists.
  virtual ComPtr<IUnknown> GetManager() = 0;
  virtual std::string GetInnerFilter() = 0;
  // Filters the data by the text; an empty text switches filtering off.
  virtual void SetInnerFilter(const std::string& filter) = 0;
  virtual bool GetDeleteMode() = 0;
  // Drops the cached delete queries so that they are built again.
  virtual void SetDeleteMode(bool deleteMode) = 0;
  // Shows only the rows the solve context marks in its control data.
  virtual void SetControlFilter(bool on) = 0;
  virtual bool GetControlFilter() = 0;
  virtual bool GetDeleteDetail() = 0;
  virtual void SetDeleteDetail(bool on) = 0;
  virtual bool GetUpdatesPending() = 0;
  virtual ComPtr<ILayerStub> GetLayerStub() = 0;
  virtual bool HasChangedDetails(const std::string& path, int64_t recordID) = 0;
  // The layers of the solve context as a new variables collection: each source under its alias,
  // each controlled layer the calculation fed under "Control: " and its alias, a layer without
  // rows named with "{Нет данных} " in front; the values are the layers. Empty without a solve
  // context.
  virtual ComPtr<IVariables> SolverCache() = 0;
  // The text with the layer's constants put in (uLayerTextConstants.h). Text only: the values go
  // in as they are, so a text that becomes SQL binds its values instead.
  virtual std::string ReplaceConstsInText(const std::string& text) = 0;
  // The handbook layer of the field's handbook handler (or, for a field without one, of the
  // field it is linked to), standing on the handbook record of the owner's key values in
  // `record` (kNoBuffer: the current record); empty when the field has no handbook.
  virtual ComPtr<ILayer> GetHandbookForRecord(const std::string& fieldName, RecBuf record) = 0;
  // As GetHandbookForRecord; `found` tells whether the handbook record was found (asked only
  // while the layer has records or inserts one).
  virtual ComPtr<ILayer> FindHandbookForRecord(const std::string& fieldName, RecBuf record, bool& found) = 0;
  virtual void FilterDetailForCaption(ILayer* target, const std::string& detailFieldName) = 0;
  // An object kept for its owner; replacing it releases the previous one.
  virtual ComPtr<IUnknown> GetOwnedObject() = 0;
  virtual void SetOwnedObject(ComPtr<IUnknown> object) = 0;
  virtual std::string CreateDetailTabs() = 0;
  virtual ComPtr<IUnknown> GetEntityManager2() = 0;
  virtual void SetEntityManager(IUnknown* manager) = 0;
  virtual bool GetSkipOwnRows() = 0;
  virtual void SetSkipOwnRows(bool skip) = 0;
  virtual ComPtr<ILayerDescription> GetDetailFieldsDescription() = 0;
  virtual void ApplyVersionContext() = 0;
  virtual bool HasPainter() = 0;
  // The cell painter (ILayerPainter), made on first use.
  virtual ComPtr<IUnknown> GetPainter() = 0;
  // A field of the data ("Сумма") or of the handbook record linked to the current record through
  // the handbook field before the point ("Справочник.Поле"). Reading gives Null when no handbook
  // record is linked; writing then raises "Текущая запись не связана с записью справочника
  // <name>". A name without a handbook raises "Не удалось получить справочник <name> для слоя
  // <alias>". Writing a field of the data needs the data in edit; writing a handbook field puts
  // the handbook's record in edit (posting it is the caller's).
  virtual Variant GetFieldValue(const std::string& path) = 0;
  virtual void SetFieldValue(const std::string& path, const Variant& value) = 0;
  // The progress reporter of a save, shared down to the details.
  virtual ComPtr<IUnknown> GetCommitProgress() = 0;
  virtual void SetCommitProgress(ComPtr<IUnknown> progress) = 0;
};

}  // namespace mv
