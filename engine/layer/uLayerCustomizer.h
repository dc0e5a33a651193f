#pragma once
// TLayerCustomizer: builds a layer dataset's fields from the layer description and answers the
// questions about them (ILayerCustomizer, uLayerCustomizerItf.h).
//
// The customizer becomes the handler of the dataset's new-record, before-action and
// after-action hooks and of every described field's change and validate handlers; after its
// own work each notification goes on to the chain the owning layer set, which turns it into a
// layer event.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/layer/uDescribedFields.h"
#include "engine/layer/uLayerControllerDelegate.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/layer/uLayerItf.h"
#include "platform/zelmar5/uGridColumnItf.h"
#include "engine/fields/uHandbookItf.h"
#include "engine/layer/uLinkedFieldHandlersItf.h"
#include "engine/layer/uReverseLinks.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/host/uHostItf.h"

namespace mv {

struct ILayer;
struct ILayerFieldsDescription;

class TLayerCustomizer : public ComImplements<TBaseObject, ILayerCustomizer> {
 public:
  // Where the notifications go after the customizer (set by the layer).
  struct Chains {
    std::function<void(TStaticSet&)> newRecord;
    std::function<void(TField&)> validate;
    std::function<void(TField&)> change;
    std::function<void(TStaticSet&, int action)> beforeAction;
    std::function<void(TStaticSet&, int action)> afterAction;
  };

  // `layer` is the layer it customises and `canModifyDelegate` the layer's slot of its lock
  // delegate, read at each field check (a lock object may connect later); neither is held: the
  // layer holds the customizer and detaches it before it goes.
  TLayerCustomizer(ILayer* layer, const ComPtr<ICanModifyFieldDelegate>* canModifyDelegate);
  ~TLayerCustomizer() override;

  Chains& NotificationChains() { return chains_; }
  // Whether the field notifications are ignored (while records are copied).
  void SetBusy(bool busy) { busy_ = busy; }
  // The layer goes before its customizer.
  void DetachLayer() {
    layer_ = nullptr;
    canModifyDelegate_ = nullptr;
    describedFields_.Forget();
  }
  // Writes a system field, which is read-only for the layer's users, keeping it read-only.
  static void SetSystemValue(TField& field, const Variant& value);

  // ILayerCustomizer
  ComPtr<ILayerDescription> GetLayerDescription() override;
  ComPtr<IStringKeyMap> LinkedFieldsList() override { return linkedHandlers_; }
  ComPtr<IStringKeyMap> GetCalcFieldsList() override { return calcHandlers_; }
  uint8_t GetEditMode() override { return editMode_; }
  void SetEditMode(uint8_t mode) override { editMode_ = mode; }
  bool GetLockFieldsEditable() override { return lockFieldsEditable_; }
  void SetLockFieldsEditable(bool editable) override { lockFieldsEditable_ = editable; }
  bool GetRecordRevertForbidden() override { return recordRevertForbidden_; }
  void SetRecordRevertForbidden(bool forbidden) override { recordRevertForbidden_ = forbidden; }
  ComPtr<IQueryManager> GetLayerQueryManager() override;
  ComPtr<IUnknown> GetProjectObject() override;
  ComPtr<IUnknown> GetOwnerManager() override { return manager_; }
  void SetOwnerManager(ComPtr<IUnknown> manager) override { manager_ = std::move(manager); }
  bool CanModifyField(const std::string& fieldName, TStaticSet* dataset, bool currentRecord) override;
  bool CanInsert() override;
  bool CanDelete() override;
  void SetNewRecordID(TStaticSet* dataset) override;
  ComPtr<IUnknown> CreateLinkedField(const std::string& fieldName) override;
  ComPtr<IUnknown> GetLinkedFieldData(const std::string& fieldName) override;
  void CreateCalcFields() override;
  int64_t GetGenValue(const std::string& generator, int32_t count) override;
  void ReserveRecordIDs(int count) override;
  int32_t LendReservedRecordIDs(ILayerCustomizer& borrower, int32_t count) override;
  void CustomizeData(TStaticSet* dataset, uint8_t options) override;
  void CustomizeData(TStaticSet* dataset) override { CustomizeData(dataset, 0); }
  void CustomizeGrid(IUnknown* grid) override;
  int32_t CreateLinkedFieldsByNames(const std::string& fieldNames) override;
  ComPtr<IVariables> HandbookCache() override;
  void RefreshFields(TStaticSet* dataset, uint8_t options) override { RefreshFields(dataset, options, {}); }
  void FillAllDefaultValues(TStaticSet* dataset) override;
  void RefreshFields(TStaticSet* dataset, uint8_t options, const std::string& fieldNames) override;

  // Fills the described defaults of the dataset's current record where its fields are null.
  void FillDefaultValues(TStaticSet& dataset);
  // The host's rights information, asked once.
  // Raises "TLayerCustomizer.GetRightInfo: не могу получить интерфейс IRightInfo".
  ComPtr<IRightInfo> GetRightInfo();
  // Whether the current record is locked ("LockFlag", else "Lock", non-zero).
  bool RecordLocked(TStaticSet& dataset);
  bool GridCustomized() const { return gridCustomized_; }
  // The handbook layer of the field's handbook handler (empty for another handler or none);
  // `found`: whether it holds the record of the owner's current key values (asked only when the
  // owner's data has records or a record is being inserted).
  ComPtr<ILayer> GetLinkedFieldHandbook(const std::string& fieldName, bool& found);
  // The drop-down list of a handbook column while the user types (TLayerGrid::ColumnEditChange);
  // nothing once the layer is gone.
  void ColumnEditChange(const std::string& fieldName, TEditDropDown& list);
  // The rows of "Платформа.Права.Пользователи", opened on first need and kept.
  TStaticSet* UsersLayerData();

 protected:
  virtual void CreateLinkedFields();
  virtual void FieldChange(TField& field);
  virtual void FieldValidate(TField& field);
  virtual void DataSetNewRecord(TStaticSet& dataset);
  virtual void BeforeDataSetAction(TStaticSet& dataset, int action);
  virtual void AfterDataSetAction(TStaticSet& dataset, int action);
  // Validates again every filled described field of a new record, once a grid shows the layer;
  // a field that fails is cleared and the failure passes on.
  virtual void RevalidateFields(TStaticSet& dataset);

 private:
  ILayer* Layer() const;
  // The factory of linked-field handlers with the handbook handlers registered; null when none is
  // registered under its name.
  ILinkedFieldHandlerFactory* HandlerFactory();
  ComPtr<ILayerFieldsDescription> FieldsDescription();
  std::string LayerAlias();
  void BuildFields(TStaticSet& dataset, uint8_t options);
  // The characters the field accepts, when the field's regular expression lists them.
  void ApplyAllowedChars(TField& field, const std::string& expression);
  // Connects the regular-expression check of values to the layer, once.
  void ConnectValidator();
  void HandleFieldNotifications(TField& field);
  void AddStateCompanion(TStaticSet& dataset, const std::string& fieldName);
  void InstallDatasetHandlers(TStaticSet& dataset);
  void ReleaseHandlers();
  // The names of the rows that get a linked handler (record references and rows with a
  // handler name), in description order; only the rows of `rowIDs` when given.
  std::vector<std::string> LinkedFieldRows(const std::vector<int32_t>* rowIDs);
  std::pair<std::string, std::string> HandbookSource(const std::string& fieldName, const std::string& formula,
                                                     char separator);
  // Binds a handbook handler to its source; the owner's fields that only filter the handbook.
  std::vector<std::string> SetUpHandbook(ILayerFieldsDescription& row, ILayerHandbookObject& handbook,
                                         ILinkedFieldHandler& handler);
  void SetUpClsTree(ILayerFieldsDescription& row, IClsTreeHandbookObject& tree);
  // Links the fields whose description names the row as their main field.
  void LinkDependents(int32_t rowID, int32_t mainType, ILinkedFieldHandler* handler, ILayerHandbookObject* handbook,
                      const std::vector<std::string>& optionalFields);
  void AddExpressionHandler(const std::string& fieldName, const std::string& formula);
  void CreateQuotedFormulaHandlers();
  void CreateSolverHandlers(TStaticSet& operations);
  void CheckInHandbook(TField& field, ILinkedFieldHandler& handler, ILayerHandbookObject& handbook);
  void ClearDependents(TStaticSet& dataset, const std::string& fieldName);
  // The field's description row (TDescribedFields::Find); nullptr when it has none.
  const TDescribedFields::Field* Described(const std::string& fieldName);
  int64_t GenValueFromDatabase(const std::string& generator, int32_t count);
  // Whether the generator's values come one per draw, through its sequence (a database that
  // stores the empty text as NULL), whatever count is asked.
  bool DrawsBySequence();
  // Whether new records may take reserved IDs: the layer fills "ID" itself, in steps of any size.
  bool TakesReservedIDs();
  // Whether generators are read through the layer's query manager (a layer of another database,
  // or any layer on a remote workplace's host) rather than through the host project.
  bool DrawsFromLayerDatabase();
  // What GetGenValue draws from: the layer's query manager or the host project.
  ComPtr<IUnknown> GeneratorSource();
  // The batch's end: its posts are told once, for the record the cursor is on then
  // ("ПослеПринятияИзменений" fires once), so what the handlers sum over all records runs once.
  void EndBatch(TStaticSet& dataset);

  // Fires one of the layer's named events.
  void FireLayerEvent(std::string_view eventName, IParamValues* params);

  ILayer* layer_;
  const ComPtr<ICanModifyFieldDelegate>* canModifyDelegate_;
  bool validatorConnected_ = false;
  ComPtr<TCountedKeyMap> linkedHandlers_;
  ComPtr<TCountedKeyMap> calcHandlers_;
  // Which handlers of each map a field's change reaches.
  TReverseLinks linkedBack_;
  TReverseLinks calcBack_;
  TDescribedFields describedFields_;
  ComPtr<ILinkedFieldHandlerFactory> handlerFactory_;  // see HandlerFactory
  uint8_t editMode_ = 0;
  ComPtr<IRightInfo> rightInfo_;
  Chains chains_;
  ComPtr<IUnknown> manager_;
  bool lockFieldsEditable_ = false;
  bool busy_ = false;
  bool recordRevertForbidden_ = false;
  bool validated_ = false;
  bool gridCustomized_ = false;
  ComPtr<ILayer> usersLayer_;
  Variant oldValue_;  // of the field last validated
  // Upper-cased field -> upper-cased fields cleared when it changes (the fields that follow a
  // handbook whose records the field filters).
  std::unordered_map<std::string, std::unordered_set<std::string>> dependents_;
  // The IDs a batch drew for its new records: the next to take and the last one.
  struct ReservedIDs {
    int64_t next = 0;
    int64_t last = -1;
  } reservedIDs_;
  // A post in a batch was held for the batch's end.
  bool postHeld_ = false;
};

// The linked-field handler that serves `fieldName` among the customizer's handlers: the field's
// own when its description names a handler, else that of its main field (the linked field that
// carries the handler); empty when there is none. The description's cursor does not move.
ComPtr<IUnknown> LinkedFieldHandlerOf(ILayerCustomizer& customizer, const std::string& fieldName);

}  // namespace mv
