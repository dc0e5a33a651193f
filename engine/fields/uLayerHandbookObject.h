#pragma once
// TLayerHandbookObject: the handbook handler of a field whose values are keys of the records of
// another layer (the handbook layer), served under the handler names "LayerData" and
// "FacialAcc" and made for every reference field (type 13).
//
// The handbook layer comes from the owner's entity manager (its layers cache, shared by every
// handler over the same alias and context) and is held only through its weak stub: the handler
// never keeps it alive and opens it again when the cache dropped it. Its context is built anew
// on every opening: what the owner's "ПередачаПараметров" handlers pass, the constants of the
// fields mapping and the owner's restrictions of the mapped columns. Lookups run over the
// handbook's entities (the match list) with record matchers; the database is asked only for the
// record count and the change probe.
//
// The dialog, the value check, the auto-fill and the clearing of dependent fields are the
// operations of their own units (uHandbookDialog, uHandbookValueCheck, uHandbookAutoFill), which
// this handler serves through ILayerHandbookLookup.
//
// Threads: the owner layer's thread. Errors: EBaseException family; a missing owner or handbook
// column raises the dataset's error for the missing field.

#include <memory>
#include <string>

#include "engine/fields/uHandbookDialog.h"
#include "engine/fields/uHandbookFields.h"
#include "engine/fields/uHandbookItf.h"
#include "engine/fields/uFilterLayerForEntityList.h"
#include "engine/fields/uLayerDataLinkedInfo.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/uEntityListItf.h"
#include "platform/tarvel5/uVariables.h"

namespace mv {

class TLayerHandbookObject
    : public ComImplements<TLayerDataLinkedInfo, ILayerHandbookObject, ILayerHandbookLookup, ILayerHandbookRecords> {
 public:
  TLayerHandbookObject();

  // ILayerHandbookObject
  ComPtr<ILayer> GetHandbookLayer() override;
  ComPtr<IList> GetHandbookFields() override;
  // Keeps the owner (not referenced: the owner's customizer keeps the handler), the alias after
  // component replacement and the header mode; binds the owner fields.
  void Bind(ILayer* owner, const std::string& sourceAlias, bool headerMode) override;
  void ApplyFieldsMapping(const std::string& mapping) override;
  // The handbook field over the link that feeds `layerField` (a link the customizer added).
  void AddHandbookField(const std::string& layerField, bool key) override;
  void SetDisplayField(const std::string& field) override { autoFillList_ = field; }
  void SetValueCheck(bool on) override { forceDereference_ = on; }
  bool CheckValueInHandbook(TField& field, std::string& message) override;
  bool HandbookChanged() override;
  void ReleaseHandbook() override;
  bool LocateHandbookRecord(TStaticSet& ownerData) override;

  // ILayerHandbookLookup
  ComPtr<ILayer> GetOwnerLayer() override { return ComPtr<ILayer>(owner_); }
  std::string GetHandbookAlias() override { return alias_; }
  void PrepareHandbook() override { GetHandbookLayer(); }
  void SetHandbookFilter(const std::string& filter) override { extraFilter_ = filter; }
  // Drops the match list and the handles of its entities (they are let go with it).
  void ClearMatchCache() override;
  bool LocateHandbookRecordAt(RecBuf ownerRecord, bool skipNullKeys) override;
  bool KeyFieldsAreNull() override;
  ComPtr<IList> GetMatchList() override;
  ComPtr<IList> FilterMatches(IList& matches, IList& fields, const std::string& filter, int32_t stateFlags) override;
  int32_t GetStateFlags() override;
  std::string GetUserFilter() override;
  std::string GetDateFilter() override;
  std::string GetFilterByRights() override;
  ComPtr<IList> GetKeyFields() override;
  ComPtr<IList> GetMappedFields() override;
  bool IsHeaderMode() override { return headerMode_; }
  bool ShowsNotApproved() override { return showNotApproved_; }
  bool IsStateFilterOff() override { return stateFilterOff_; }
  bool IsDateFilterOff() override { return dateFilterOff_; }
  bool IsUserFilterOnInput() override { return userFilterOnInput_; }
  bool IsForceDereference() override { return forceDereference_; }
  std::string GetAutoFillList() override { return autoFillList_; }
  bool IsBusy() override { return Busy(); }
  bool IsDialogShown() override { return dialogShown_; }
  void SetDialogShown(bool shown) override { dialogShown_ = shown; }
  void SetPendingEntity(ComPtr<IUnknown> entity) override { pendingEntity_ = std::move(entity); }
  void SetPendingClear(ComPtr<IHandbookField> except) override;
  std::string GetReferenceDate() override;

  // ILayerHandbookRecords
  std::string GetHandbookRecordText() override;
  void FillLayerFromHandbook(ILayer& target) override;

  // TLinkedFieldInfo: the handbook fills the owner record itself (pending action, dereference).
  void FillCurrentRecord(TStaticSet&) override {}
  // Dereferences every record of `data` from the handbook in one grouping pass.
  void FillDataSet(TStaticSet& data) override;
  void ShowHandbook(TStaticSet& data, const std::string& fieldName, IUnknown* grid) override;

  // TLayerDataLinkedInfo
  void ShowHandbookForMultiselect(TStaticSet& dataset, const std::string& fieldName, ComPtr<IList>& chosen,
                                  IParamValues* options, bool multi) override;
  void AutoFill(IUnknown* entity) override;

 protected:
  // Performs the pending action, then answers the main field's text.
  std::string GetMainValue(TStaticSet& data, const TFieldLinkInfo& link) override;
  bool IsMainFieldReadOnly() override { return true; }
  bool ValidateMainField(TStaticSet&, std::string&) override { return true; }

 private:
  ComPtr<ILayersEntityManager> EntityManager();
  ComPtr<IVariables> BuildHandbookContext();
  void FireParamsPassing(IVariables& target);
  void BindOwnerFields();
  void BindHandbookFields();
  void NoteOpeningState(ILayer& handbook);
  // The data version the handbook is read under; empty when it has no versions.
  static Variant VersionOf(ILayer& handbook);
  // Clears the owner fields fed by the handbook but `except` (mapped ones keep their values).
  void ClearOtherFields(IHandbookField* except);
  ComPtr<IList> HeaderRecords(ILayer& handbook);
  // The handles of the match list's entities, gathered once per match list.
  std::shared_ptr<const EntityHandles> MatchHandles(IList& matches);
  bool OwnerContextSays(const char* name);
  int32_t PlanningYear();
  std::string MainFieldStoredAlias();

  ComPtr<ILayerStub> stub_;
  std::string alias_;
  ILayer* owner_ = nullptr;  // the owner's customizer keeps this handler
  ComPtr<IVariables> handbookContext_;  // the context the handbook was opened under
  ComPtr<IList> matchCache_;
  // The list the handles were gathered from (kept, so another list never takes its address) and
  // its size then.
  ComPtr<IList> handlesOf_;
  int32_t handlesCount_ = 0;
  std::shared_ptr<const EntityHandles> matchHandles_;
  ComPtr<THandbookFieldsInfo> fields_;
  ComPtr<IVariables> ownContext_;
  std::string extraFilter_;
  bool headerMode_ = false;
  bool showNotApproved_ = false;
  bool stateFilterOff_ = false;
  bool dialogShown_ = false;
  bool userFilterOnInput_ = false;
  bool dateFilterOff_ = false;
  ComPtr<IUnknown> pendingEntity_;
  bool pendingClear_ = false;
  ComPtr<IHandbookField> pendingClearField_;
  std::string rightsFilter_;
  bool rightsFilterKnown_ = false;
  bool forceDereference_ = false;
  std::string autoFillList_;
  double lastUpdate_ = 0;
  int64_t lastCount_ = 0;
  THandbookDialog dialog_{*this};
};

// Makes the class known to the linked-field handler factories (the customizer serves it under
// "LayerData" and "FacialAcc").
void RegisterLayerHandbookObject();

}  // namespace mv
