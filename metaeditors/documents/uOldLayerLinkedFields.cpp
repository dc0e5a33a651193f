/*
 * Supplies what the reference-dialog base asks of each kind: the class ID of the dialog form, the
 * lookup statement and the dialog's parameters. The base passes in the data sets, and these
 * overrides keep no state of their own, so the workplace is asked again on every call. A lookup
 * first gets its statement and then its ID list.
 */
#include "metaeditors/documents/uOldLayerLinkedFields.h"

#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uDataSetAdapter.h"

namespace mv::documents {

namespace {

constexpr const char* kBuildLayersQuery = "Платформа.Слои.ПостроитьЗапросОписанияСлоев";
constexpr const char* kTaskLayerField = "LayerRef";

// The users statement of the budget host: the personal account of the user's remote client.
constexpr const char* kBudgetUsers =
    "[PumpData]{select u.ID,u.USERNAME,u.FIRSTNAME,u.MIDDLENAME,u.LASTNAME,u.NOTE, u.PHONE,u.DEPARTMENTCLS,"
    "u.REMOTECLIENTREF,rc.ClientID,o.Name as OrgName, min(rr.FacialAccCls) as FacialAccCls from DBUsers u "
    "left join RemoteClient rc on (u.RemoteClientRef = rc.ID) left join RemoteReadRight rr on (rr.RemoteClient = rc.ID) "
    "left join Organizations o on (rc.Organization = o.ID) where (u.ID in (@pID)) group by u.ID,u.USERNAME,u.FIRSTNAME,"
    "u.MIDDLENAME,u.LASTNAME,u.NOTE,u.PHONE,u.DEPARTMENTCLS,u.REMOTECLIENTREF,rc.ClientID,o.Name}";
// The remote workplace's: the user's own personal account.
constexpr const char* kRemoteUsers =
    "[PumpData]{select u.ID,u.USERNAME,u.FIRSTNAME,u.MIDDLENAME,u.LASTNAME,u.NOTE, u.PHONE,u.DEPARTMENTCLS,"
    "u.REMOTECLIENTREF,rc.ClientID,o.Name as OrgName, u.FacialAccCls as FacialAccCls from DBUsers u "
    "left join RemoteClient rc on (u.RemoteClientRef = rc.ID) left join FacialAcc_Cls fac on (u.FacialAccCls = fac.ID) "
    "left join Organizations o on (fac.Org_Ref = o.ID) where (u.ID in (@pID))}";

}  // namespace

std::string TLayerLinkedInfo::GetFormClassID() {
  return RemoteWorkplace() ? kLayerHandbookRemoteClassId : kLayerHandbookBudgetClassId;
}

// The controller writes the statement into `query` itself, through the adapter passed as "Данные".
// "AllDescr" is true for an empty list: then the statement is used as built and no IDs are bound.
// With IDs 5 and 9 it is false, and both are bound after Execute, once the statement is there to
// bind to.
void TLayerLinkedInfo::PrepareQuery(TStaticSet& query, const std::vector<int64_t>& ids) {
  ComPtr<IController> build = CreateController(kBuildLayersQuery);
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Данные", Variant(GetDataSetAdapter(nullptr, query)));
  params->Set_Value("AllDescr", Variant(ids.empty()));
  build->Execute(params.Get());
  if (!ids.empty()) BindIdList(query, ids);
}

// Index 0 stands for data set 1 of the dialog form.
void TLayerLinkedInfo::ShowHandbook(TStaticSet& data, const std::string& fieldName, IUnknown*) {
  ShowHandbookForReference(data, fieldName, nullptr, "ID", 0);
}

std::string TUserLinkedFieldInfo::GetFormClassID() {
  return RemoteWorkplace() ? kUserHandbookRemoteClassId : kUserHandbookBudgetClassId;
}

void TUserLinkedFieldInfo::PrepareQuery(TStaticSet& query, const std::vector<int64_t>& ids) {
  // Both statements select by @pID, so the list is bound whichever is chosen. The budget one joins
  // RemoteReadRight, where a client may have several rows; it groups and takes the smallest
  // FacialAccCls to keep one row per user.
  query.SetSQL(RemoteWorkplace() ? kRemoteUsers : kBudgetUsers);
  BindIdList(query, ids);
}

// Index -1 accepts any form with data and takes its first data set.
void TUserLinkedFieldInfo::ShowHandbook(TStaticSet& data, const std::string& fieldName, IUnknown*) {
  ShowHandbookForReference(data, fieldName, nullptr, "ID", -1);
}

void TTaskExecuterUserLinkedFieldInfo::SetFormParams(TStaticSet& data, ISetParams& params) {
  TField* layer = data.FindField(kTaskLayerField);
  // Without a layer the dialog gets no parameters at all, not even URMDefault.
  if (!layer || layer->IsNull()) return;
  params.SetParam(Variant("FilterByRight"), "7");
  params.SetParam(Variant("FilterByRightObj"), layer->AsString());
  params.SetParam(Variant("FilterByRightObjKind"), "14000000");
  params.SetParam(Variant("URMDefault"), "1");
}

}  // namespace mv::documents
