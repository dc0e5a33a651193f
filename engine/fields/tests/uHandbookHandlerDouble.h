/*
 * Answers the handbook interfaces from settings a test controls, so the shared matching, auto-fill
 * and dialog code has a handler to work on. A test first names the column pairs with AddField or
 * AddMapped, which tie each handbook field to the owner layer's dataset; the other end is tied
 * whenever GetHandbookLayer fetches the handbook by its alias. FilterMatches narrows a list of
 * entities by matchers, and SetPendingEntity or SetPendingClear leaves work that GetMainValue
 * carries out before it answers. Overrides with an empty body or a constant result take no part in
 * this flow.
 */
#pragma once
// A layer handbook handler for tests of what the handler does with its handbook: the handbook
// is a real layer of the entity manager's cache, the switches, filters and reference date are
// set by the test, and the pending action runs on the next reading of the main value, as in the
// real handler.

#include <string>
#include <utility>

#include "engine/fields/uHandbookAutoFill.h"
#include "engine/fields/uHandbookDialog.h"
#include "engine/fields/uHandbookFields.h"
#include "engine/fields/uHandbookFilters.h"
#include "engine/fields/uHandbookValueCheck.h"
#include "engine/fields/uRecordMatchers.h"
#include "engine/manager/uEntityListItf.h"
#include "platform/belmaro/uObjectFactory.h"

namespace mv::testing {

class THandbookHandlerDouble : public ComImplements<TLinkedFieldInfo, ILayerHandbookLookup, ILayerHandbookObject> {
 public:
  THandbookHandlerDouble(ComPtr<ILayer> owner, std::string alias)
      : owner_(std::move(owner)), alias_(std::move(alias)), fields_(MakeCom<THandbookFieldsInfo>(*this)) {}

  // A link from the handbook column to the owner column, made a handbook field.
  void AddField(const std::string& handbookColumn, const std::string& ownerColumn, bool key, int32_t linkFlags) {
    // The new link has to be the last one in Links() when the next line picks it up, so no other
    // link may be added in between.
    AddLink(handbookColumn, linkFlags, ownerColumn);
    fields_->AddForLink(*Links().back(), key);
    BindOwner();
  }
  void AddMapped(const std::string& handbookColumn, const std::string& ownerColumn, bool key) {
    fields_->AddMappedField(handbookColumn, ownerColumn, key);
    BindOwner();
  }

  // ILayerHandbookObject
  ComPtr<ILayer> GetHandbookLayer() override {
    // Asked from the entity manager on each call, since ReleaseHandbook may have invalidated the
    // layer. The loop below then points every field at the dataset of the layer just received, so
    // pointers into an earlier layer do not stay in use.
    ComPtr<ILayer> layer = Entities()->GetLayer(alias_, nullptr);
    for (int32_t i = 0; i < fields_->Count(); ++i)
      fields_->Get(i)->SetHandbookField(&layer->GetData()->FieldByName(fields_->Get(i)->HandbookFieldName()));
    return layer;
  }
  ComPtr<IList> GetHandbookFields() override { return fields_->List(); }
  void Bind(ILayer*, const std::string&, bool) override {}
  void ApplyFieldsMapping(const std::string&) override {}
  void AddHandbookField(const std::string&, bool) override {}
  void SetDisplayField(const std::string&) override {}
  void SetValueCheck(bool) override {}
  bool CheckValueInHandbook(TField& field, std::string& message) override {
    return mv::CheckValueInHandbook(*this, field, message);
  }
  bool HandbookChanged() override { return false; }
  void ReleaseHandbook() override {
    Entities()->InvalidateLayer(alias_);
    ++releases;
  }
  bool LocateHandbookRecord(TStaticSet&) override { return false; }

  // ILayerHandbookLookup
  ComPtr<ILayer> GetOwnerLayer() override { return owner_; }
  std::string GetHandbookAlias() override { return alias_; }
  void PrepareHandbook() override { GetHandbookLayer(); }
  void SetHandbookFilter(const std::string& filter) override { handbookFilter = filter; }
  void ClearMatchCache() override {}
  bool LocateHandbookRecordAt(RecBuf, bool) override { return false; }
  bool KeyFieldsAreNull() override { return false; }
  ComPtr<IList> GetMatchList() override {
    // Called for its side effect: the handbook fields are bound to the current layer's data before
    // the caller gets the list.
    GetHandbookLayer();
    return Entities()->GetEntities(alias_, nullptr);
  }
  // Starts from the comparison of field values and adds one matcher per active condition: with
  // stateFilterOff set and an empty filter, only that comparison remains. The state matcher takes
  // the flags argument, so the stateFlags member counts only when the caller passes it on.
  ComPtr<IList> FilterMatches(IList& matches, IList& fields, const std::string& filter, int32_t flags) override {
    TStaticSet& data = *GetHandbookLayer()->GetData();
    std::vector<ComPtr<IRecordMatchObject>> matchers{MakeCom<TRecordMatchObjectByDataFields>(fields, kNoBuffer)};
    if (!stateFilterOff) matchers.push_back(MakeCom<TRecordMatchObjectByState>(data, flags));
    if (!filter.empty()) matchers.push_back(MakeCom<TRecordMatchObjectByFilter>(data, filter));
    return ApplyMatchers(matches, matchers);
  }
  int32_t GetStateFlags() override { return stateFlags; }
  std::string GetUserFilter() override { return userFilter; }
  std::string GetDateFilter() override {
    if (dateFilterOff) return {};
    TStaticSet& data = *GetHandbookLayer()->GetData();
    return HandbookDateFilter(referenceDate, data.FindField("DateOpen"), data.FindField("DateClose"));
  }
  std::string GetFilterByRights() override { return rightsFilter; }
  ComPtr<IList> GetKeyFields() override { return fields_->ListOf([](IHandbookField& f) { return f.IsKey(); }); }
  ComPtr<IList> GetMappedFields() override { return fields_->ListOf([](IHandbookField& f) { return f.IsOptional(); }); }
  bool IsHeaderMode() override { return false; }
  bool ShowsNotApproved() override { return false; }
  bool IsStateFilterOff() override { return stateFilterOff; }
  bool IsDateFilterOff() override { return dateFilterOff; }
  bool IsUserFilterOnInput() override { return userFilterOnInput; }
  bool IsForceDereference() override { return false; }
  std::string GetAutoFillList() override { return autoFillList; }
  bool IsBusy() override { return Busy(); }
  bool IsDialogShown() override { return dialogShown; }
  void SetDialogShown(bool shown) override { dialogShown = shown; }
  void SetPendingEntity(ComPtr<IUnknown> entity) override { pendingEntity = std::move(entity); }
  void SetPendingClear(ComPtr<IHandbookField> except) override {
    pendingClear = true;
    pendingClearField = std::move(except);
  }
  std::string GetReferenceDate() override { return referenceDate; }

  // Constructed before owner_, alias_ and fields_, which are declared further down, so its
  // constructor may keep the reference to this object but must not call methods that use them.
  THandbookDialog dialog{*this};
  int32_t stateFlags = HandbookState::Accepted;
  bool stateFilterOff = false, dateFilterOff = false, userFilterOnInput = false, dialogShown = false;
  std::string rightsFilter, userFilter, autoFillList, referenceDate = "20260601", handbookFilter;
  ComPtr<IUnknown> pendingEntity;
  bool pendingClear = false;
  ComPtr<IHandbookField> pendingClearField;
  int releases = 0;

 protected:
  // The pending action runs first, as in the real handler.
  std::string GetMainValue(TStaticSet& data, const TFieldLinkInfo&) override {
    // A pending clear wins over a pending entity and drops it, so when both are set only the
    // clearing happens. Each is reset before its work starts; if that work reads the main value
    // again, the action does not run twice.
    if (pendingClear) {
      pendingClear = false;
      pendingEntity.Reset();
      ClearOtherHandbookFields(*this, std::exchange(pendingClearField, nullptr).Get());
    } else if (auto entity = QueryAs<IEntity>(std::exchange(pendingEntity, nullptr).Get())) {
      HandbookAutoFill(*this, *entity);
    }
    // Read after the pending action, so the text already reflects what the action wrote.
    TField* main = MainField(data);
    return main ? main->Text() : std::string();
  }

 private:
  ComPtr<ILayersEntityManager> Entities() {
    auto manager = CreateObjectAs<ILayersEntityManager>("LayersEntityManager");
    if (!manager) throw EBaseException("test", "no entity manager", "Entities");
    return manager;
  }
  // Walks all the fields added so far, not just the newest; a field bound earlier is simply looked
  // up again by the same owner column.
  void BindOwner() {
    for (int32_t i = 0; i < fields_->Count(); ++i)
      fields_->Get(i)->SetLayerField(owner_->GetData()->FindField(fields_->Get(i)->LayerFieldName()));
  }

  ComPtr<ILayer> owner_;
  std::string alias_;
  ComPtr<THandbookFieldsInfo> fields_;
};

}  // namespace mv::testing
