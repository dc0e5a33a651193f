#pragma once
// TLayerRegister: the accounting register, a layer whose data are balances over the movements
// kept in a storage layer (any layer whose table has "ID", "LayerRef", "REG_DATE" (yyyymmdd),
// "DocStateRef" (the register's own state code), "BudgetRef", the dimension, index and sum
// fields). The register is addressed by the "Алиас" of its row of
// "Платформа.Слои.Регистры.Регистры" like any layer: the layers factory asks
// CreateLayerRegisterByAlias for a name that is no layer alias.
//
// It holds two layers: the storage layer (the movements, opened grouped by the chosen
// dimensions) and the internal layer (a TLayer over a copy of the storage description with the
// dimension fields read-only and the hidden field "_Register_Delta"), whose data is the
// register's data. Posting (ImportData, uLayerRegisterPosting.cpp) merges the difference a
// document makes into that data; saving (CommitUpdates, uLayerRegisterSaving.cpp) appends the
// changes as new movements: a changed balance row as one movement of the difference, a new row as
// it stands; a movement whose every sum is below 0.01 is not written.
//
// The storage layer refuses saves of its own (its "ДоСохраненияИзменений" raises "Учётный
// регистр: сохранять данные напрямую в слой хранения нельзя!"); the register switches that
// event off around its own writes. Clearing a dataset here (TStaticSet::Clear) removes its visible
// rows without recording deletions: the register's data and the storage data are refilled that
// way without deleting stored movements.
//
// Opening parameters the register turns into the storage layer's ("$Register.*" never reaches
// it): "$Register.Dim.<name>" (0 leaves the dimension out, anything else groups by it; without
// it the default dimensions whose fields are not grouped already), "$Register.RawData" (no
// grouping of the register's own), "$Register.Date.From" / "$Register.Date.To" (date texts;
// blank counts as absent, a text that is no date raises), "$Register.States.Min" /
// "$Register.States.Max". Data opened with grouping of the caller's ("$GroupBy.Fields",
// "$Layer.<field>.Группировать", "$GroupClause") cannot be saved.
//
// Layer operations that belong to neither layer kind (details, record reverting, fields
// customizing and the like) raise ENotImplemented, or answer empty where a register has none.
//
// Threads: the thread that created it. Errors: EBaseException with the Russian messages below;
// failures of the storage layer pass through.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/components/uControllerConnections.h"
#include "engine/layer/uLayerAutomationItf.h"
#include "engine/layer/uLayerBoundListItf.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/layer/uLayerImplementatorItf.h"
#include "engine/layer/uLayerItf.h"
#include "engine/layer/uLayerRegisterItf.h"
#include "engine/layer/uLayerTextItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayerRegisterDefs.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/orvanta/uEventedObject.h"

namespace mv {

// The hidden field of the register's data that tells how a row is saved: 0 (or empty) a
// difference, 1 a whole row, 11 an immaterial row dropped while posting.
inline constexpr const char* kRegisterDeltaField = "_Register_Delta";

// Besides ILayer the register answers ILayerImplementator (its automation face from the project's
// ILayersMan, its native face itself), ILayerBoundList (a list of its own), ILayerText (a text of
// its own), and two faces its internal layer serves: IDelayedConnectionContainer (connections
// waiting for details and detail views wait there) and ILayerAutomation (external editors get the
// internal layer's automation face, whose data is the register's, and bracket their changes on it
// as the register's BeginUpdates/EndUpdates do).
class TLayerRegister : public ComImplements<TEventedObject, ILayer, ILayerRegister, ILayerImplementator,
                                            ILayerBoundList, ILayerText, ILayerAutomation,
                                            IDelayedConnectionContainer> {
 public:
  // Raises "Регистр <alias> имеет такой же алиас, как и его слой хранения данных!" when the
  // storage alias is the register's own, and the storage layer's creation failures.
  static ComPtr<TLayerRegister> Create(ComPtr<ILayerRegisterDef> definition, uint8_t options);
  ~TLayerRegister() override;

  // IObject
  std::string ToString() override;
  ComPtr<IObject> Clone() override;
  void Finalize() override;

  // Named properties: "Параметры"/"ContextParams", "Алиас"/"Alias", "Детализация"/"Detail" and
  // "Поле"/"Field" (the register), "КоличествоДетализаций"/"DetailsCount" (0),
  // "Заголовок"/"Caption", "ЕстьИзменения"/"UpdatesPendingAll"/"UpdatesPending",
  // "RegisterInternal", "RegisterSource"; others are the base's.
  std::string MapPropName(const std::string& name) override;
  Variant Get_PropValue(const std::string& name) override;
  ComPtr<IList> EnumProps() override;

  // Events: 35 entries of 28 names; any other name raises EIllegalArgumentException
  // "Событие не поддерживается: <name>".
  ComPtr<IControllerDelegate> CreateDelegateForEvent(const std::string& eventName) override;
  ComPtr<IList> EnumConnectionPoints() override;

  // ILayerRegister
  bool ImportData(ILayer* source, int32_t importType) override;
  ComPtr<ILayerRegisterDef> GetDefinition() override { return definition_; }
  int32_t RecalcIndexes() override;
  void GetCurrentData(IVariables* context, int32_t importType) override;
  int32_t Collapse(int32_t dateFrom, int32_t dateTo) override;

  // ILayer: own behaviour
  void OpenEmpty() override;
  void Open(IVariables* context, bool calculate) override;
  bool Calculate(IUnknown* controlSource, IInterfaceMap* sourceLayers, bool consistencyMode) override;
  bool CalculateWithControl(IUnknown* controlSource, bool consistencyMode) override;
  void CalculateFromSources(IInterfaceMap* sourceLayers) override;
  void CalculateSimple() override;
  // Raises "Регистр был открыт с дополнительной группировкой данных, сохранение невозможно"
  // for data opened with the caller's grouping. Any failure inside undoes the transaction, fires
  // "ОшибкаСохраненияИзменений" and raises its message; the changes stay pending.
  void CommitUpdates(bool nested) override;
  void Rollback(bool nested) override;
  void ApplyUpdates() override;
  ComPtr<ILayerDescription> GetDescription() override { return description_; }
  ComPtr<IVariables> GetContextParams() override { return context_; }
  // The header a handler of "ПолучитьСлойЗаголовка" answers in "Заголовок"; none without one.
  ComPtr<ILayer> GetCaption() override;

  // ILayer: the internal layer's
  void BeginUpdates() override { internal_->BeginUpdates(); }
  void EndUpdates() override { internal_->EndUpdates(); }
  TStaticSet* GetData() override { return internal_->GetData(); }
  ComPtr<IUnknown> GetLayerData() override { return internal_->GetLayerData(); }
  ComPtr<ILayerCustomizer> GetCustomizer() override { return internal_->GetCustomizer(); }
  int32_t GetLayerID() override { return internal_->GetLayerID(); }
  std::string GetInnerFilter() override { return internal_->GetInnerFilter(); }
  void SetInnerFilter(const std::string& filter) override { internal_->SetInnerFilter(filter); }
  void SetControlFilter(bool on) override { internal_->SetControlFilter(on); }
  bool GetControlFilter() override { return internal_->GetControlFilter(); }
  bool GetUpdatesPending() override { return internal_->GetUpdatesPending(); }
  ComPtr<ILayer> GetHandbookForRecord(const std::string& fieldName, RecBuf record) override {
    return internal_->GetHandbookForRecord(fieldName, record);
  }
  ComPtr<ILayer> FindHandbookForRecord(const std::string& fieldName, RecBuf record, bool& found) override {
    return internal_->FindHandbookForRecord(fieldName, record, found);
  }
  void FilterDetailForCaption(ILayer* target, const std::string& detailFieldName) override {
    internal_->FilterDetailForCaption(target, detailFieldName);
  }
  bool HasPainter() override { return internal_->HasPainter(); }
  ComPtr<IUnknown> GetPainter() override { return internal_->GetPainter(); }
  Variant GetFieldValue(const std::string& path) override { return internal_->GetFieldValue(path); }
  void SetFieldValue(const std::string& path, const Variant& value) override { internal_->SetFieldValue(path, value); }

  // ILayer: the storage layer's
  bool CheckData() override { return storage_->CheckData(); }
  bool RunControl(const std::string& controlAlias, IUnknown* form, IParamValues* params, bool show) override {
    return storage_->RunControl(controlAlias, form, params, show);
  }
  void ExportData(const std::string& code) override { storage_->ExportData(code); }
  int32_t GetReferenceFieldsCount() override { return storage_->GetReferenceFieldsCount(); }
  ComPtr<IUnknown> GetEntityManager() override { return storage_->GetEntityManager(); }
  ComPtr<IUnknown> GetEntityManager2() override { return storage_->GetEntityManager2(); }
  // Both layers take it.
  void SetEntityManager(IUnknown* manager) override;
  bool IsLayerDataClass() override { return storage_->IsLayerDataClass(); }
  bool IsCalculatedLayer() override { return storage_->IsCalculatedLayer(); }
  bool IsFixedLineLayer() override { return storage_->IsFixedLineLayer(); }
  ComPtr<IVariables> GetExtendedContext() override { return storage_->GetExtendedContext(); }
  ComPtr<IVariables> GetCachedExtendedContext() override { return storage_->GetCachedExtendedContext(); }
  ComPtr<ILayerSolveContext> GetSolveContext() override { return storage_->GetSolveContext(); }
  void SetSolveContext(ComPtr<ILayerSolveContext> context) override { storage_->SetSolveContext(std::move(context)); }
  bool GetCalculated() override { return storage_->GetCalculated(); }
  uint8_t GetLayerOptions() override { return storage_->GetLayerOptions(); }
  // Options are the storage layer's; setting them does nothing.
  void SetLayerOptions(uint8_t) override {}
  ComPtr<IUnknown> GetManager() override { return storage_->GetManager(); }
  ComPtr<IVariables> SolverCache() override { return storage_->SolverCache(); }
  std::string ReplaceConstsInText(const std::string& text) override { return storage_->ReplaceConstsInText(text); }
  // The standard context parameters go to the storage layer, then to the internal one.
  void ApplyVersionContext() override;
  ComPtr<IUnknown> GetCommitProgress() override { return storage_->GetCommitProgress(); }
  void SetCommitProgress(ComPtr<IUnknown> progress) override { storage_->SetCommitProgress(std::move(progress)); }

  // ILayer: what a register has none of
  bool HasControlRules() override { return false; }
  void ImportData(const std::string&) override {}
  void BuildQueryFilter(IVariables*, std::string& joinText, std::string& filterText) override;
  void CalcEnums(TStaticSet*) override {}
  ComPtr<ILayer> GetDetail(const std::string&, bool, bool) override { return {}; }
  ComPtr<ILayer> GetDetailForRecord(RecBuf, const std::string&, bool) override { return {}; }
  int32_t GetDetailsCount() override { return 0; }
  void CloseDetails() override {}
  void CancelRecordDetails() override {}
  std::string GetDetailsNames(uint32_t) override { return {}; }
  ComPtr<ILayer> GetDetailByID(int64_t, const std::string&) override { return {}; }
  ComPtr<IList> GetDetailLinkFields(const std::string&) override { return {}; }
  ComPtr<IController> GetDetailConditionController() override { return {}; }
  bool LocateForDetail(ILayer*) override { return false; }
  void DeleteDetailByID(int64_t, const std::string&) override {}
  void RekeyNewRecordDetails() override {}
  std::string CreateDetailTabs() override { return {}; }
  ComPtr<ILayerDescription> GetDetailFieldsDescription() override { return {}; }
  bool HasChangedDetails(const std::string&, int64_t) override { return false; }
  ComPtr<ILayerStub> GetLayerStub() override { return {}; }

  // ILayer: operations of the ordinary layer kind a register does not define; raise
  // ENotImplemented naming the operation.
  void Customize(uint8_t options) override;
  void RevertRecord() override;
  ComPtr<IUnknown> NewSystemFieldsDetailsProcessor(bool cachedDetails) override;
  std::string GetOwnerPath() override;
  void SetOwnerPath(const std::string& path) override;
  ComPtr<IUnknown> GetEntityList() override;
  void SetOwnerEntityManager(IUnknown* manager) override;
  bool GetDeleteMode() override;
  void SetDeleteMode(bool deleteMode) override;
  bool GetDeleteDetail() override;
  void SetDeleteDetail(bool on) override;
  ComPtr<IUnknown> GetOwnedObject() override;
  void SetOwnedObject(ComPtr<IUnknown> object) override;
  bool GetSkipOwnRows() override;
  void SetSkipOwnRows(bool skip) override;

  // ILayerImplementator. GetImplementator raises "TLayer.GetImplementator: Не могу получить
  // интерфейс ILayersMan" when the project offers no ILayersMan.
  Variant GetImplementator() override;
  Variant GetNativeLayer() override;

  // ILayerBoundList: an empty list made with the register, for other subsystems to keep objects in.
  ComPtr<IList> GetBoundList() override { return boundList_; }

  // ILayerText: the register's own text, not its internal layer's.
  std::string GetText() override { return text_; }
  void SetText(const std::string& text) override { text_ = text; }

  // ILayerAutomation, forwarded to the internal layer.
  Variant BeginExternalChanges() override;
  void EndExternalChanges() override;

  // IDelayedConnectionContainer, forwarded to the internal layer.
  bool AcceptDelayedConnection(IDelayedConnection* connection) override;
  void ApplyDelayedConnection(IParamValues* eventParams, IDelayedConnection* connection) override;

  // The storage and the internal layer (for the automation face and tests).
  ComPtr<ILayer> StorageLayer() const { return storage_; }
  ComPtr<ILayer> InternalLayer() const { return internal_; }

 private:
  // Flag bits.
  static constexpr uint32_t kFullRewrite = 1;       // delete the stored rows before the next save
  static constexpr uint32_t kBalanceReversed = 2;   // the reversal of import type 6 is done
  static constexpr uint32_t kExtraGrouping = 4;     // opened with the caller's grouping: no saves
  // A sum counts from one hundredth; the tolerance absorbs the binary rounding of differences
  // such as 100.01 - 100.
  static constexpr double kMateriality = 0.01 - 1e-9;

  TLayerRegister(ComPtr<ILayerRegisterDef> definition, uint8_t options);
  // Opens `scratch` with the fields of `fieldsOf`, every one writable: scratch sets take values
  // of fields their layer shows read-only.
  static void OpenScratchLike(TStaticSet& scratch, const TStaticSet& fieldsOf);
  void Build();
  ComPtr<ILayerDescription> BuildDescription();
  void FireWithLayer(std::string_view eventName);
  ComPtr<IVariables> StorageContext(bool& plain);
  void AddRegisterGrouping(IVariables& query, std::vector<std::string>& grouping);
  void MergeStorageRows();
  std::vector<std::string> SumFields();
  std::string AllDimensionFields();
  ComPtr<ILayer> NewStorageInstance();
  void ForgetPostingState();
  // Commits a storage-layer instance past its refusal of direct saves, switched on again after.
  void CommitStorage(ILayer& storage);
  // The layers manager; raises when the process has none.
  static ComPtr<ILayersManager> RequireManager();

  // Posting (uLayerRegisterPosting.cpp).
  struct DocumentResolution;
  bool HeaderAlreadyPosted(ILayer& layer);
  void PostScheme(ILayer& layer, int32_t importType, const std::string& schemeAlias);
  void Recount(ILayer& layer);
  void ReverseWholeBalance();
  DocumentResolution ResolveDocument(ILayer& layer, int32_t importType, ILayerRegisterImportDef& scheme);
  std::string DocumentStateName(int32_t code);
  void PostSource(ILayer& layer, const std::string& path, ILayerRegisterImportDetail& detail, int32_t type,
                  std::string date, std::string mapping, std::string constants, int32_t newCode, int32_t oldCode);
  void PostOperations(ILayer& layer, ILayerRegisterImportDetail& detail, int32_t type, std::string date,
                      const std::string& mapping, const std::string& constants, int32_t newCode, int32_t oldCode);
  void DeltaStep(TStaticSet& source, bool currentRowOnly, const std::string& keys, const std::string& newRule,
                 const std::string& oldRule, int32_t type);
  std::string ExpandKeys(const std::string& keys);
  TStaticSet& WorkSet(const std::string& name, const TStaticSet& fieldsOf);
  void CollapseDataToDifferences();

  // Saving (uLayerRegisterSaving.cpp).
  void Save();
  void DeleteStoredRows();
  void WriteRow(TStaticSet& target, const std::vector<std::string>& sums, bool difference);
  int32_t DimensionIndex(TStaticSet& row, ILayerRegisterDimension& dimension);
  void DropIndexLayer() { indexLayer_.Reset(); }
  std::string StorageTableName();

  ComPtr<ILayerRegisterDef> definition_;
  uint8_t options_;
  ComPtr<ILayer> storage_;
  ComPtr<ILayer> internal_;
  ComPtr<ILayerDescription> description_;
  ComPtr<IController> storageGuard_;
  std::unique_ptr<std::set<std::string>> processedDocuments_;
  std::map<std::string, std::unique_ptr<TStaticSet>> workSets_;
  std::map<int32_t, std::string> stateNames_;
  ComPtr<ILayer> indexLayer_;
  ComPtr<IVariables> context_;
  ComPtr<IList> boundList_;
  std::string text_;
  uint32_t flags_ = 0;
};

// The register whose "Алиас" is `alias` (any letter case), with the layer options; empty when
// no register has that alias or the database has no register metadata. Raises for a register
// nested in registers too deep (a storage alias naming a register in a cycle).
ComPtr<ILayer> CreateLayerRegisterByAlias(const std::string& alias, uint8_t options);

}  // namespace mv
