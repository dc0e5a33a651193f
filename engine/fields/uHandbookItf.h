#pragma once
// What other subsystems ask of a handbook handler (a linked-field handler that looks its values
// up in the records of another layer): the layer it reads and how its fields meet the owner
// layer's fields.
//
// Threads: the owner layer's thread. Errors: EBaseException family.

#include <string>

#include "platform/belmaro/uBelmaroItf.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

struct ILayer;
struct TFieldLinkInfo;

// One field of a handbook: a field of the handbook layer and the owner layer's field it feeds.
struct IHandbookField : virtual IUnknown {
  MV_INTERFACE("{A5DB0D03-30F8-44F2-A0AB-9A2A8038EFCF}", IUnknown);
  // The field's name in the handbook layer.
  virtual std::string HandbookFieldName() = 0;
  // The owner layer's field.
  virtual std::string LayerFieldName() = 0;
  // Whether the field is part of the key that finds a handbook record.
  virtual bool IsKey() = 0;
  // Whether the field only narrows the handbook's records (a filter the owner may leave empty):
  // a field of the fields mapping.
  virtual bool IsOptional() = 0;
  virtual void SetHandbookFieldName(const std::string& name) = 0;
  virtual void SetLayerFieldName(const std::string& name) = 0;
  virtual void SetKey(bool key) = 0;
  virtual void SetOptional(bool optional) = 0;
  // The bound fields of the handbook's and the owner's datasets; nil until bound. Not owned.
  virtual TField* HandbookField() = 0;
  virtual void SetHandbookField(TField* field) = 0;
  virtual TField* LayerField() = 0;
  virtual void SetLayerField(TField* field) = 0;
};

// The handbook fields of one handler, over the handler's links.
struct IHandbookFieldsInfo : virtual IUnknown {
  MV_INTERFACE("{6AA5E255-CA8C-4178-BE3C-019EC9CA8EBB}", IUnknown);
  // Adds a link (handbook field -> layer field, reverse) to the handler and a field over it.
  virtual ComPtr<IHandbookField> AddKeyLink(const std::string& handbookField, const std::string& layerField,
                                            bool key) = 0;
  // A field over a link the handler already has (its address stays valid while the handler lives).
  virtual ComPtr<IHandbookField> AddForLink(TFieldLinkInfo& link, bool key) = 0;
  // A mapped field with a link of its own; nothing (nil) when a field feeds `layerField` already
  // (names compared without regard to case).
  virtual ComPtr<IHandbookField> AddMappedField(const std::string& handbookField, const std::string& layerField,
                                                bool key) = 0;
  virtual int32_t Count() = 0;
  virtual ComPtr<IHandbookField> Get(int32_t index) = 0;
  // Without regard to case; nil when absent.
  virtual ComPtr<IHandbookField> FindByHandbookField(const std::string& name) = 0;
  virtual ComPtr<IHandbookField> FindByLayerField(const std::string& name) = 0;
  virtual void RemoveMappedFields() = 0;
};

// Tests one record buffer of a handbook's dataset.
struct IRecordMatchObject : virtual IUnknown {
  MV_INTERFACE("{04311D3E-3FB8-4F68-A13B-D6FE4D313407}", IUnknown);
  virtual bool Match(RecBuf record) = 0;
};

struct ILayerHandbookObject : virtual IUnknown {
  MV_INTERFACE("{E2B64C19-7A3D-4E85-9F10-5C8D2B7A6E43}", IUnknown);
  // The handbook layer, opened (again) when missing or stale.
  virtual ComPtr<ILayer> GetHandbookLayer() = 0;
  // A new list of the handbook's IHandbookField items.
  virtual ComPtr<IList> GetHandbookFields() = 0;
  // Binds the handbook to its owner layer and the alias of the layer it reads.
  virtual void Bind(ILayer* owner, const std::string& sourceAlias, bool aggregated) = 0;
  // Applies a fields mapping ("handbook field=layer field" items).
  virtual void ApplyFieldsMapping(const std::string& mapping) = 0;
  // Makes the handbook field of the link that feeds `layerField` one of its fields.
  virtual void AddHandbookField(const std::string& layerField, bool key) = 0;
  virtual void SetDisplayField(const std::string& field) = 0;
  virtual void SetValueCheck(bool on) = 0;
  // Whether the field's value is found in the handbook; else false and the message.
  virtual bool CheckValueInHandbook(TField& field, std::string& message) = 0;
  // Whether the handbook's data changed since it was opened.
  virtual bool HandbookChanged() = 0;
  // Lets the handbook layer go; the next use opens it again.
  virtual void ReleaseHandbook() = 0;
  // Positions the handbook on the record the owner's current key values point to; whether found.
  virtual bool LocateHandbookRecord(TStaticSet& ownerData) = 0;
};

// What the dialog, the fills and the value check of a layer handbook handler ask of it beyond
// ILayerHandbookObject: the handbook's records as entities, the filters that narrow them, the
// handler's switches and its pending action. Entities are those of the handbook layer's entity
// list (IRecordAdapter items); fields lists hold IHandbookField items.
//
// Threads: the owner layer's thread. Errors: EBaseException family; GetFilterByRights raises
// when the user or entity manager service is missing.
struct ILayerHandbookLookup : virtual IUnknown {
  MV_INTERFACE("{A9A7D63D-28BF-4DA5-A673-ABE173EFD8BC}", IUnknown);
  // The owner layer and the alias of the handbook layer (after component replacement).
  virtual ComPtr<ILayer> GetOwnerLayer() = 0;
  virtual std::string GetHandbookAlias() = 0;
  // Opens the handbook layer when it is not open.
  virtual void PrepareHandbook() = 0;
  // An expression over handbook columns that narrows the match list from its next filling on.
  virtual void SetHandbookFilter(const std::string& filter) = 0;
  virtual void ClearMatchCache() = 0;
  // Moves the handbook's data to the record whose key columns hold the owner's key values, read
  // from `ownerRecord` of the owner's data (kNoBuffer: its current record). A null owner value
  // leaves its key out when `skipNullKeys`, else only when the key is mapped. Whether found.
  virtual bool LocateHandbookRecordAt(RecBuf ownerRecord, bool skipNullKeys) = 0;
  // True when every key that is not mapped has a null owner value (and when there is none).
  virtual bool KeyFieldsAreNull() = 0;

  // The handbook's entities under the handler's context, narrowed by the handbook filter; kept
  // until the handbook reopens or the cache is cleared.
  virtual ComPtr<IList> GetMatchList() = 0;
  // A new list of the `matches` whose records hold the owner's current values of `fields`, have
  // one of the document states `stateFlags` (HandbookState bits; not asked while the state
  // filter is off) and pass `filter` (an expression over handbook columns; empty: none).
  // Entities whose records are gone are removed from `matches`.
  virtual ComPtr<IList> FilterMatches(IList& matches, IList& fields, const std::string& filter, int32_t stateFlags) = 0;
  // The document states offered: pending and accepted in header mode or when not-approved
  // documents are shown, else accepted only.
  virtual int32_t GetStateFlags() = 0;
  // The filter the handlers of the owner's "ФильтрацияСправочника" answer; empty when none.
  virtual std::string GetUserFilter() = 0;
  // Records in force on the reference date (DateOpen / DateClose); empty when switched off or
  // the handbook has neither column.
  virtual std::string GetDateFilter() = 0;
  // The current user's rights filter on the handbook (computed once per handler).
  virtual std::string GetFilterByRights() = 0;
  // New lists of the key fields, and of the mapped fields, in fields order.
  virtual ComPtr<IList> GetKeyFields() = 0;
  virtual ComPtr<IList> GetMappedFields() = 0;

  // The handler's switches, read from the handbook context when the handbook opens.
  virtual bool IsHeaderMode() = 0;
  virtual bool ShowsNotApproved() = 0;
  virtual bool IsStateFilterOff() = 0;
  virtual bool IsDateFilterOff() = 0;
  virtual bool IsUserFilterOnInput() = 0;
  // The main field's "ValidateValues": dereference even without value fields.
  virtual bool IsForceDereference() = 0;
  // The comma list of further owner fields an auto-fill writes (SetDisplayField).
  virtual std::string GetAutoFillList() = 0;
  // Whether the handler's own writes are under way (checks answer true meanwhile).
  virtual bool IsBusy() = 0;
  // Whether the handbook dialog is open (record hints are empty meanwhile).
  virtual bool IsDialogShown() = 0;
  virtual void SetDialogShown(bool shown) = 0;

  // The pending action the next read of the main value performs: fill the owner record from the
  // entity, or clear the owner fields fed by the handbook but `except` (may be nil). A pending
  // clear takes precedence; nil entity drops the pending fill.
  virtual void SetPendingEntity(ComPtr<IUnknown> entity) = 0;
  virtual void SetPendingClear(ComPtr<IHandbookField> except) = 0;
  // The day the validity of a record is judged on, as "yyyymmdd": today, or 1 January of a later
  // planning year of the owner.
  virtual std::string GetReferenceDate() = 0;
};

// What a grid of the owner layer asks of a layer handbook handler: the hint of a cell and the
// records of an in-grid drop-down list.
struct ILayerHandbookRecords : virtual IUnknown {
  MV_INTERFACE("{52771976-5BFF-489F-882F-21376C7B20C9}", IUnknown);
  // The text of the handbook record the owner's current key values point to; empty when no
  // record is found and while the handler's dialog is open.
  virtual std::string GetHandbookRecordText() = 0;
  // Appends to `target` (an open layer over the handbook's alias) the handbook records the
  // handler offers, as the dialog shows them.
  virtual void FillLayerFromHandbook(ILayer& target) = 0;
};

// The record selection every handbook handler over a layer offers (the layer handbook, the
// classification tree): what a grid's edit button asks to mark several records at once.
struct IHandbookMultiselect : virtual IUnknown {
  MV_INTERFACE("{3C8E5A71-9D24-4B6F-8E13-7A0F52D6C9B4}", IUnknown);
  // Shows the handbook dialog for the edit of `fieldName` in `dataset` (the handlers may not read
  // either); `chosen` becomes a new list of the entities (IEntity) picked, empty when the dialog
  // was cancelled. `options` (may be nil) are dialog options ("NeedDateFilter", "OldValue",
  // "FieldName", ...); `multi` allows several records to be picked. The dialog's errors pass on.
  virtual void ShowHandbookForMultiselect(TStaticSet& dataset, const std::string& fieldName, ComPtr<IList>& chosen,
                                          IParamValues* options, bool multi) = 0;
  // Copies one picked entity's values into the owner layer's current record (the fields the
  // handler feeds).
  virtual void AutoFill(IUnknown* entity) = 0;
};

// The classification-tree handbook.
struct IClsTreeHandbookObject : virtual IUnknown {
  MV_INTERFACE("{4F0D8B63-2E91-4A7C-B5D4-81C6E3A9F027}", IUnknown);
  // Binds the tree to its owner layer, its source and the formula's second part.
  virtual void Bind(ILayer* owner, const std::string& source, const std::string& secondPart) = 0;
  // The tree layer, opened under a context the owner's "ПередачаПараметров" fills when missing.
  virtual ComPtr<ILayer> GetHandbookLayer() = 0;
  // Lets the tree layer go; the next use opens it again.
  virtual void ReleaseHandbook() = 0;
  // Shows the tree dialog over the owner's current record; `chosen` becomes a new list of the
  // entities (IEntity) of the records chosen, empty when the user cancelled. A single choice
  // also fills the owner record (AutoFill). `data` and `fieldName` are the edit's, not read.
  virtual void ShowHandbookForMultiselect(TStaticSet& data, const std::string& fieldName, ComPtr<IList>& chosen,
                                          IParamValues* options, bool multiSelect) = 0;
  // Copies the tree record's values (an IEntity of the tree layer) into the owner's current
  // record (the linked owner fields).
  virtual void AutoFill(IUnknown* entity) = 0;
};

}  // namespace mv
