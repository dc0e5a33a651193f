#pragma once
// A layer handbook handler for tests of what the handler does with its handbook: the handbook
// is a real layer of the entity manager's cache, the switches and filters are set by the test,
// and the handler keeps the value check and the dialog the real handler keeps.

#include <string>

#include "engine/fields/uHandbookDialog.h"
#include "engine/fields/uHandbookFields.h"
#include "engine/fields/uHandbookFilters.h"
#include "engine/fields/uHandbookValueCheck.h"
#include "engine/fields/uRecordMatchers.h"
#include "engine/manager/uEntityListItf.h"
#include "platform/belmaro/uObjectFactory.h"

namespace mv::testing {

class THandbookHandlerDouble : public ComImplements<TLinkedFieldInfo, ILayerHandbookHandler> {
 public:
  THandbookHandlerDouble(ComPtr<ILayer> owner, std::string alias)
      : owner_(std::move(owner)), alias_(std::move(alias)), fields_(MakeCom<THandbookFieldsInfo>(*this)) {}

  // A link from the handbook column to the owner column, made a handbook field.
  void AddField(const std::string& handbookColumn, const std::string& ownerColumn, bool key, int32_t linkFlags) {
    AddLink(handbookColumn, linkFlags, ownerColumn);
    fields_->AddForLink(*Links().back(), key);
    BindOwner();
  }
  void AddMapped(const std::string& handbookColumn, const std::string& ownerColumn, bool key) {
    fields_->AddMappedField(handbookColumn, ownerColumn, key);
    BindOwner();
  }

  std::string GetMainFieldName() override { return TLinkedFieldInfo::GetMainFieldName(); }
  std::string GetHandbookAlias() override { return alias_; }
  ComPtr<ILayer> GetOwnerLayer() override { return owner_; }
  ComPtr<ILayer> GetHandbookLayer() override {
    ComPtr<ILayer> layer = Entities()->GetLayer(alias_, nullptr);
    for (int32_t i = 0; i < fields_->Count(); ++i)
      fields_->Get(i)->SetHandbookField(&layer->GetData()->FieldByName(fields_->Get(i)->HandbookFieldName()));
    ++handbookRequests;
    return layer;
  }
  ComPtr<IList> GetHandbookFields() override { return fields_->List(); }
  ComPtr<IList> GetMatchList() override {
    GetHandbookLayer();
    return Entities()->GetEntities(alias_, nullptr);
  }
  ComPtr<IList> FilterMatches(IList& matches, IList& fields, const std::string& filter, int32_t stateFlags) override {
    TStaticSet& data = *GetHandbookLayer()->GetData();
    std::vector<ComPtr<IRecordMatchObject>> matchers{MakeCom<TRecordMatchObjectByDataFields>(fields, kNoBuffer)};
    if (!switches.stateFilterOff) matchers.push_back(MakeCom<TRecordMatchObjectByState>(data, stateFlags));
    if (!filter.empty()) matchers.push_back(MakeCom<TRecordMatchObjectByFilter>(data, filter));
    return ApplyMatchers(matches, matchers);
  }
  int32_t GetStateFlags() override { return stateFlags; }
  std::string GetFilterByRights() override { return rightsFilter; }
  std::string GetUserFilter() override { return userFilter; }
  std::string GetDateFilter() override {
    if (switches.dateFilterOff) return {};
    TStaticSet& data = *GetHandbookLayer()->GetData();
    return HandbookDateFilter(referenceDate, data.FindField("DateOpen"), data.FindField("DateClose"));
  }
  std::string GetReferenceDate() override { return referenceDate; }
  THandbookHandlerSwitches GetSwitches() override { return switches; }
  void ReleaseHandbook() override {
    Entities()->InvalidateLayer(alias_);
    ++releases;
  }

  THandbookValueCheck check{*this};
  THandbookDialog dialog{*this};
  THandbookHandlerSwitches switches;
  int32_t stateFlags = HandbookState::Accepted;
  std::string rightsFilter, userFilter, referenceDate = "20260601";
  int handbookRequests = 0, releases = 0;

 protected:
  // The pending action of the check runs first, as in the real handler.
  std::string GetMainValue(TStaticSet& data, const TFieldLinkInfo&) override {
    check.RunPendingAction();
    TField* main = MainField(data);
    return main ? main->Text() : std::string();
  }

 private:
  ComPtr<ILayersEntityManager> Entities() {
    auto manager = CreateObjectAs<ILayersEntityManager>("LayersEntityManager");
    if (!manager) throw EBaseException("test", "no entity manager", "Entities");
    return manager;
  }
  void BindOwner() {
    for (int32_t i = 0; i < fields_->Count(); ++i)
      fields_->Get(i)->SetLayerField(owner_->GetData()->FindField(fields_->Get(i)->LayerFieldName()));
  }

  ComPtr<ILayer> owner_;
  std::string alias_;
  ComPtr<THandbookFieldsInfo> fields_;
};

}  // namespace mv::testing
