#pragma once
// The linked-field kinds of the task documents form:
//   "Layer"         TLayerLinkedInfo: a layer description by "ID" (the layers manager's
//                   statement, built by the controller "Платформа.Слои.ПостроитьЗапросОписанияСлоев");
//                   the layers handbook form chooses one (its data set 1).
//   "User"          TUserLinkedFieldInfo: a user of DBUsers with his remote client, organisation
//                   and personal account; the users handbook form chooses one.
//   "ExecuterUser"  TTaskExecuterUserLinkedFieldInfo: as "User", the dialog offering only users
//                   with rights on the task's layer ("LayerRef").
// The dialog forms' class IDs depend on the workplace: the remote workplace has forms of its own.
// IDs are bound (uDocLinkedFieldInfo.h). Threads: the host's GUI thread.

#include <string>

#include "metaeditors/documents/uLinkedFields.h"

namespace mv::documents {

inline constexpr const char* kLayerHandbookBudgetClassId = "{F8CD2CB1-42F9-4FA4-9627-0E0753C536AD}";
inline constexpr const char* kLayerHandbookRemoteClassId = "{3A9C7E52-0D41-4B6F-8E13-C5F2A7D9B604}";
inline constexpr const char* kUserHandbookBudgetClassId = "{6D1E8B43-27A5-4C90-B3F8-19E4C0A7D25B}";
inline constexpr const char* kUserHandbookRemoteClassId = "{B4F20C97-5E3A-4D18-A6C1-8E7D3F09B2A6}";

class TLayerLinkedInfo : public TLinkedFieldInfoRef {
 public:
  std::string GetFormClassID() override;
  std::string GetCaption() override { return "Справочник слоев"; }
  void PrepareQuery(TStaticSet& query, const std::vector<int64_t>& ids) override;
  // The reference dialog on the form's data set 1, written into the field, never a grid cell.
  void ShowHandbook(TStaticSet& data, const std::string& fieldName, IUnknown* grid) override;
};

class TUserLinkedFieldInfo : public TLinkedFieldInfoRef {
 public:
  std::string GetFormClassID() override;
  std::string GetCaption() override { return "Справочник пользователей"; }
  void PrepareQuery(TStaticSet& query, const std::vector<int64_t>& ids) override;
  void ShowHandbook(TStaticSet& data, const std::string& fieldName, IUnknown* grid) override;
};

class TTaskExecuterUserLinkedFieldInfo : public TUserLinkedFieldInfo {
 public:
  void SetFormParams(TStaticSet& data, ISetParams& params) override;
};

}  // namespace mv::documents
