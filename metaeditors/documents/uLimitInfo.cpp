/*
 * Works out once, in the constructor, what restricts a user in one document interface. Registry
 * packets give the restriction parameters, first the interface's own, then the user's changes,
 * then the additional ones, all gathered in one dataset keyed on ParamTab. The rights service, the
 * database and the classifier locator give the allowed users, denied states, permitted rights and
 * classifier entries, which are kept as ready-made texts. The steps run in a fixed order, since
 * the user's changes need the parameters loaded and the user check needs the current interface. A
 * failure in a required step raises, so no half-filled object is left.
 */
#include "metaeditors/documents/uLimitInfo.h"

#include <set>

#include "metaeditors/documents/uDataPacket.h"
#include "metaeditors/documents/uHostInterfaces.h"
#include "metaeditors/documents/uRemoteRegistry.h"
#include "platform/belmaro/uBaseExceptions.h"

namespace mv::documents {

namespace {

constexpr const char* kSender = "TLimitInfo";
constexpr const char* kRequiredRestrictionsVariable = "_LimitInfo_ОбязательныеОграничения";
constexpr const char* kRequiredRestrictions = "@Пользователь,МультиБюджет";
constexpr const char* kAdditionalParamsPrefix = "ДополнительныеПараметры";
// By these options records are matched on ParamTab with inserting on and updating off, so a
// parameter that is already there keeps its own settings.
constexpr const char* kAdditionalParamsPump =
    "keys=ParamTab;ParamTab=ParamTab;FieldName=FieldName;Required=Required;Visible=Visible;"
    "DefaultVisible=DefaultVisible;default=0;insert=1;update=0";
constexpr const char* kUsersQuery =
    "select uig.GroupRef, uig.UserRef, dbu.UserName from UsersInGroups uig inner join DBUsers dbu on "
    "(dbu.id = uig.UserRef) order by dbu.UserName, uig.GroupRef, uig.UserRef";

std::string Lines(const std::set<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += name + "\n";
  return text;
}

void AppendListed(std::string& list, const std::string& item) { list += (list.empty() ? "" : ",") + item; }

// A field that is absent or null counts as false, so packets without the column are accepted.
bool IsTrue(TField* field) { return field && !field->IsNull() && field->AsBoolean(); }

}  // namespace

TLimitInfo::TLimitInfo(IUnknown* project, ComPtr<IUnknown> currentInterface, const std::string& interfaceName,
                       int32_t interfaceClass, ComPtr<IQueryManager> queries)
    : project_(project),
      currentInterface_(std::move(currentInterface)),
      interfaceName_(interfaceName),
      class_(interfaceClass),
      queries_(std::move(queries)),
      variables_(MakeCom<TVariables>()) {
  ComPtr<IProjectInfo> projectInfo = QueryAs<IProjectInfo>(project);
  // The project is asked only when the caller passed no interface; ReadAllowedUsers queries this
  // object later.
  if (!currentInterface_ && projectInfo) currentInterface_ = projectInfo->CurrentInterface();
  if (!currentInterface_) throw EBaseException(kSender, "Невозможно получить текущий интерфейс", "Create");
  ComPtr<IRegistryNode> root = RemoteRegistryRoot(project);

  // This packet is required, while the user's packet below may be missing and then changes
  // nothing.
  if (!ReadPacket(*root, kRestrictionsKey, interfaceName_, parameters_))
    throw EBaseException(kSender,
                         "TLimitInfo: В реестре нет информации о параметрах ограничения интерфейса (" +
                             std::to_string(class_) + ")",
                         "Create");
  TStaticSet user;
  if (ReadPacket(*root, kUserRestrictionsKey, interfaceName_, user)) ApplyUserChanges(user);
  variables_->Set(kRequiredRestrictionsVariable, Variant(kRequiredRestrictions));

  ComPtr<IRightInfo> rights = RequireInterface<IRightInfo>(project, kSender, "Create", "IRightInfo");
  ReadAllowedUsers(*rights);
  ReadPermittedClassifier();
  ReadPermittedRights(*rights);
  ReadDeniedStates(*rights);
  // Without IProjectInfo the interface counts as one that has no state work.
  needStateWork_ = projectInfo && projectInfo->NeedStateWork(class_);
  ReadAdditionalParams(*root);
}

bool TLimitInfo::ReadPacket(IRegistryNode& root, const std::string& key, const std::string& prefix,
                            TStaticSet& target) {
  const std::string classText = std::to_string(class_);
  std::optional<std::string> packet;
  // The name with the prefix wins over the bare class: for prefix "Docs" and class 12, "Docs_12"
  // is tried first and "12" only when that is missing. An empty prefix goes straight to "12".
  if (!prefix.empty()) packet = ReadRegistryValue(root, key, prefix + "_" + classText);
  if (!packet) packet = ReadRegistryValue(root, key, classText);
  if (!packet) return false;
  ReadDataPacket(*packet, target);
  // ApplyUserChanges and the merge of additional parameters both find records by this field.
  target.SetIndexFieldNames("ParamTab");
  return true;
}

void TLimitInfo::ApplyUserChanges(TStaticSet& user) {
  TField& userTab = user.FieldByName("ParamTab");
  TField& modifyType = user.FieldByName("ModifyType");
  TField* userVisible = user.FindField("Visible");
  for (user.First(); !user.Eof(); user.Next()) {
    // Locate also moves parameters_ to the matching record, which the Edit below relies on.
    const bool known = parameters_.Locate("ParamTab", userTab.Value());
    const bool modified = !modifyType.IsNull() && modifyType.AsInteger() != 0;
    // A record marked as modified is added only when its ParamTab is new, and only columns that
    // both sets have are copied.
    if (modified && !known) {
      parameters_.Append();
      for (int i = 0; i < parameters_.FieldCount(); ++i)
        if (TField* same = user.FindField(parameters_.Fields(i).FieldName()))
          parameters_.Fields(i).SetValue(same->Value());
      parameters_.Post();
    } else if (!modified && known && !IsTrue(parameters_.FindField("Required")) && userVisible) {
      parameters_.Edit();
      parameters_.FieldByName("Visible").SetValue(userVisible->Value());
      parameters_.Post();
    }
  }
  parameters_.CommitUpdates();
}

void TLimitInfo::ReadAllowedUsers(IRightInfo& rights) {
  // Leaving here keeps the list empty, which readers take as no limit on users.
  if (ComPtr<IAxAccess> access = QueryAs<IAxAccess>(currentInterface_); access && access->CanViewOther()) return;
  if (!queries_) throw EBaseException(kSender, "Не доступен QueryManager", "Create");
  TStaticSet rows;
  queries_->FetchInto(kUsersQuery, {}, rows);
  std::set<std::string> all, allowed;
  std::string lastAccepted;
  for (rows.First(); !rows.Eof(); rows.Next()) {
    const std::string name = rows.FieldByName("UserName").AsString();
    // Rows are sorted by user name, so the rows of one user stand together. Once a group or the
    // user himself has passed, the user's remaining rows need no further rights check; a user
    // refused for one group is still tried with the next.
    if (name == lastAccepted) continue;
    all.insert(name);
    const Variant group(rows.FieldByName("GroupRef").AsInteger());
    const Variant user(rows.FieldByName("UserRef").AsInteger());
    if (rights.CheckRight(kRightInterfaceToGroup, group, class_, kObjectKindUsers) ||
        rights.CheckRight(kRightInterfaceToUser, user, class_, kObjectKindUsers)) {
      allowed.insert(name);
      lastAccepted = name;
    }
  }
  const std::string current = rights.GetCurrentLogin();
  // The current user goes into both sets, so he may see his own data even without a group or a
  // right, and his entry cannot make the sets differ.
  all.insert(current);
  allowed.insert(current);
  // Equal sets mean that nobody is shut out, which is stored as an empty text and not as a full
  // list.
  allowedUsers_ = allowed == all ? std::string() : Lines(allowed);
}

void TLimitInfo::ReadPermittedClassifier() {
  ComPtr<IClsLocate> locate = QueryAs<IClsLocate>(project_);
  if (!locate) return;
  locate->Setup(kPermittedClassifier, "-CurrentBudget");
  const std::string entries = locate->LocateValues("ID", "Right=1");
  // With no locator or no matching entry the initial "-1" stays, so the text is not empty.
  if (!entries.empty()) classifierEntries_ = entries;
}

void TLimitInfo::ReadPermittedRights(IRightInfo& rights) {
  std::string granted;
  // Rights 0 and 2 granted give "0,2"; none granted leaves the initial "-1".
  for (int32_t right = 0; right <= 2; ++right)
    if (rights.CheckRight(kRightRestriction, Variant::Null(), right, kObjectKindRestriction))
      AppendListed(granted, std::to_string(right));
  if (!granted.empty()) rights_ = granted;
}

void TLimitInfo::ReadDeniedStates(IRightInfo& rights) {
  if (!queries_) throw EBaseException(kSender, "Не доступен QueryManager", "Create");
  TStaticSet rows;
  // Class 0 takes the states of all document types, any other class only its own.
  if (class_ == 0)
    queries_->FetchInto("select ID from State_DocStates order by ID asc", {}, rows);
  else
    queries_->FetchInto("select ID from State_DocStates where (DocTypeRef = ?) order by ID asc", {Variant(class_)}, rows);
  for (rows.First(); !rows.Eof(); rows.Next()) {
    const int64_t state = rows.FieldByName("ID").AsInteger();
    // State 0 is never listed as denied, whatever the rights service would say. An empty result
    // means no state is denied.
    if (state != 0 && !rights.CheckRight(kRightDocState, Variant::Null(), static_cast<int32_t>(state), kObjectKindRestriction))
      AppendListed(states_, std::to_string(state));
  }
}

void TLimitInfo::ReadAdditionalParams(IRegistryNode& root) {
  TStaticSet additional;
  if (!ReadPacket(root, kUserRestrictionsKey, kAdditionalParamsPrefix, additional)) return;
  // The merge comes before the filter below, so hidden additional parameters reach parameters_
  // too; only the list of names is limited to visible ones.
  parameters_.GroupData(&additional, kAdditionalParamsPump);
  parameters_.CommitUpdates();
  additional.SetFilter("Visible=" + std::to_string(1));
  additional.SetFiltered(true);
  for (additional.First(); !additional.Eof(); additional.Next())
    AppendListed(visibleAdditional_, additional.FieldByName("ParamTab").AsString());
}

}  // namespace mv::documents
