/*
 * Supplies users, groups and their membership from metadata, and decides whether a login may
 * perform an operation on an object. Users and groups reach each other through membership rows,
 * and TUserAndGroupsManager turns those records into name maps on the first question, keeping them
 * until Refresh. TRightSystemInfoManager hands a rights question to the provider registered for
 * the object type, so a provider must be registered before its type is asked about. The common
 * provider looks at the user's own rows first and turns to the users service and the group rows
 * only when these leave the matter open.
 */
#include "engine/components/uRightSystemInfo.h"

#include "engine/components/uMetadataRowFactory.h"
#include "engine/components/uProjectUtils.h"
#include "engine/manager/uEntityListFactory.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/host/uHostItf.h"
#include "platform/zelmar5/uParsers.h"

namespace mv {

namespace {
constexpr const char* kUsersLayer = "Платформа.Права.Пользователи";
constexpr const char* kGroupsLayer = "Платформа.Права.Группы";
constexpr const char* kMembershipLayer = "Платформа.Права.ГруппыПользователей";
constexpr const char* kUsersServiceName = "UserAndGroupsManager";
constexpr const char* kRightsServiceName = "RightSystemInfoManager";
constexpr int64_t kNotSet = 2;

template <class F>
void ForEachItem(IList& list, F visit) {
  for (int32_t i = 0; i < list.Size(); ++i) visit(list.Get(i));
}

// A null cell reads as empty text, so callers can compare names without testing for null first.
std::string Text(IEntity& row, const char* column) {
  const Variant value = row.Get_AttributeValue(column);
  return value.IsNullOrEmpty() ? std::string() : value.AsString();
}

ComPtr<IList> StringList(const std::vector<std::string>& texts) {
  auto list = MakeCom<TArrayList>();
  for (const auto& text : texts) list->Add(MakeCom<TStringValue>(text));
  return list;
}

// The keys come out in the sorted order of the map. Each call builds a new list of new values, so
// a caller may change it without touching the cached map.
template <class Map>
ComPtr<IList> KeysOf(const Map& map) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : map) keys.push_back(key);
  return StringList(keys);
}

// The row found by "ID" in the metadata layer `layerName`, through the list's entity manager.
template <class I>
ComPtr<I> FindByID(TRecordAdapter& self, const char* layerName, const Variant& id, const char* message,
                   const char* method) {
  ComPtr<IUnknown> found;
  TLayerEntityList* owner = self.OwnerList();
  ComPtr<ILayersEntityManager> manager = owner ? owner->GetDataManager() : nullptr;
  // The order of the tests matters: the manager is used only once it is known to exist. An empty
  // reference, a record without a list or manager, and a missing row all end in the same exception
  // below.
  if (!id.IsNullOrEmpty() && manager && manager->GetEntityList(layerName)->FindByKeyFields("ID", id, I::IID, found))
    return QueryAs<I>(found);
  throw EBaseException(self.ClassName(), message, method);
}

// Each row's operation cell: empty for null (which denies and counts as set).
std::optional<int64_t> OperationCell(IEntity& row, const std::string& operation) {
  const Variant value = row.Get_AttributeValue(operation);
  if (value.IsNull()) return std::nullopt;
  return value.AsInt64();
}

// The user's own rows: allowed or denied when a row of his sets the operation, else nothing.
std::optional<bool> DecideByUserRows(IList& rows, const std::string& login, const std::string& operation) {
  std::optional<bool> decision;
  // The loop goes on while nothing is decided or the decision is "allowed", and stops at the first
  // denial. With cells 1, 2, 0 for the same login, the first allows, the second is skipped and the
  // third denies, so the result is false; with 1, 2 it is true, and with 2 alone there is no
  // decision.
  for (int32_t i = 0; i < rows.Size() && decision.value_or(true); ++i) {
    auto row = QueryAs<IEntity>(rows.Get(i));
    // The rows were selected by object only, so they can belong to other users too. The login is
    // compared exactly, including letter case.
    if (Text(*row, "ЛогинПользователя") != login) continue;
    const auto cell = OperationCell(*row, operation);
    if (cell && *cell == kNotSet) continue;
    decision = cell.value_or(0) != 0;
  }
  return decision;
}

// The rows of the user's groups: any denial wins, one of them must set the operation; allowed
// when no group row of the object sets it at all.
bool DecideByGroupRows(IList& rows, IList& groups, const std::string& operation) {
  bool setForAnyGroup = false, setForUsersGroup = false;
  for (int32_t i = 0; i < rows.Size(); ++i) {
    auto row = QueryAs<IEntity>(rows.Get(i));
    const auto cell = OperationCell(*row, operation);
    if (cell && *cell == kNotSet) continue;
    // Noted before membership is checked: a row of a group the user is not in also counts as
    // setting the operation, and so ends the default permission.
    setForAnyGroup = true;
    const std::string group = Text(*row, "ИмяГруппы");
    bool usersGroup = false;
    // The items are group names boxed as string values, the form in which Users() stores them, not
    // group records.
    ForEachItem(groups, [&](ComPtr<IUnknown> name) { usersGroup |= QueryAs<IValueBox>(name)->Value().AsString() == group; });
    if (!usersGroup) continue;
    // A denial cannot be outweighed by another group, so the remaining rows need not be read.
    if (cell.value_or(0) == 0) return false;
    setForUsersGroup = true;
  }
  // Example: group A allows with 1 and the user is only in group B, whose cell is 2. The operation
  // is then set for some group but for none of the user's, and the answer is false. If A's cell
  // were 2 as well, neither flag would be set and the answer would be true.
  return !setForAnyGroup || setForUsersGroup;
}
}  // namespace

// --- records ---

namespace {

// Columns are read from the record's own buffer through the sectors held by the list. The list is
// kept by reference, so it must still exist whenever a column is read.
class TUserDef : public ComImplements<TRecordAdapter, IUserDef> {
 public:
  TUserDef(TUserDefList& list, RecBuf buffer) : ComImplements(list, buffer), list_(list) {}
  std::string Get_UserName() override { return list_.userName.AsString(GetRecordBuffer()); }
  void Set_UserName(const std::string& name) override { list_.userName.SetString(GetRecordBuffer(), name); }
  std::string Get_Login() override { return list_.login.AsString(GetRecordBuffer()); }
  ComPtr<IList> GetGroups() override {
    auto groups = MakeCom<TArrayList>();
    // Goes through the membership rows whose user reference equals this user's "ID" and resolves
    // each to its group. Get_Group raises when the group row is missing, so one dangling
    // membership row fails the whole call.
    ForEachItem(*GetChildEntities(kMembershipLayer, "СсылкаНаПользователя", list_.id.AsString(GetRecordBuffer())),
                [&](ComPtr<IUnknown> link) { groups->Add(QueryAs<IUserAndGroupDef>(link)->Get_Group()); });
    return groups;
  }

 private:
  TUserDefList& list_;
};

class TUserGroupDef : public ComImplements<TRecordAdapter, IUserGroupDef> {
 public:
  TUserGroupDef(TUserGroupDefList& list, RecBuf buffer) : ComImplements(list, buffer), list_(list) {}
  std::string Get_GroupName() override { return list_.groupName.AsString(GetRecordBuffer()); }
  void Set_GroupName(const std::string& name) override { list_.groupName.SetString(GetRecordBuffer(), name); }
  ComPtr<IList> GetUsers() override {
    auto users = MakeCom<TArrayList>();
    // The mirror of TUserDef::GetGroups: membership rows are chosen by the group reference and
    // resolved to users, again raising on a dangling one.
    ForEachItem(*GetChildEntities(kMembershipLayer, "СсылкаНаГруппу", list_.id.AsString(GetRecordBuffer())),
                [&](ComPtr<IUnknown> link) { users->Add(QueryAs<IUserAndGroupDef>(link)->Get_User()); });
    return users;
  }

 private:
  TUserGroupDefList& list_;
};

class TUserAndGroupDef : public ComImplements<TRecordAdapter, IUserAndGroupDef> {
 public:
  TUserAndGroupDef(TUserAndGroupDefList& list, RecBuf buffer) : ComImplements(list, buffer) {}
  // The reference cell is read by column name and looked up as an "ID" in the groups layer. It
  // never returns null: a missing group raises.
  ComPtr<IUserGroupDef> Get_Group() override {
    return FindByID<IUserGroupDef>(*this, kGroupsLayer, Get_AttributeValue("СсылкаНаГруппу"),
                                   "Не найдена группа по ссылке", "Get_Group");
  }
  ComPtr<IUserDef> Get_User() override {
    return FindByID<IUserDef>(*this, kUsersLayer, Get_AttributeValue("СсылкаНаПользователя"),
                              "Не найден пользователь по ссылке", "Get_User");
  }
};

}  // namespace

ComPtr<TRecordAdapter> TUserDefList::MakeItem(RecBuf buffer) { return MakeCom<TUserDef>(*this, buffer); }
// The sectors looked up here are what TUserDef uses for every column access, so this must run
// before any record of the list is read.
void TUserDefList::InitIndex(const std::string&) {
  id = DataSet().SectorByName("ID");
  userName = DataSet().SectorByName("ИмяПользователя");
  login = DataSet().SectorByName("ЛогинПользователя");
  DataSet().SetIndexFieldNames("ЛогинПользователя");
}

ComPtr<TRecordAdapter> TUserGroupDefList::MakeItem(RecBuf buffer) { return MakeCom<TUserGroupDef>(*this, buffer); }
void TUserGroupDefList::InitIndex(const std::string&) {
  id = DataSet().SectorByName("ID");
  groupName = DataSet().SectorByName("ИмяГруппы");
}

ComPtr<TRecordAdapter> TUserAndGroupDefList::MakeItem(RecBuf buffer) { return MakeCom<TUserAndGroupDef>(*this, buffer); }
void TUserAndGroupDefList::InitIndex(const std::string&) {
  userRef = DataSet().SectorByName("СсылкаНаПользователя");
  groupRef = DataSet().SectorByName("СсылкаНаГруппу");
}

// --- TUserAndGroupsManager ---

TUserAndGroupsManager::TNameMaps& TUserAndGroupsManager::Users() {
  if (users_) return *users_;
  // Filled locally and moved into users_ only after the last row, so an exception halfway leaves
  // users_ empty and not half built.
  TNameMaps maps;
  ForEachItem(*SystemEntityManager(ClassName(), "GetGroupInfos")->GetEntityList(kUsersLayer), [&](ComPtr<IUnknown> item) {
    auto user = QueryAs<IUserDef>(item);
    auto groups = MakeCom<TArrayList>();
    ForEachItem(*user->GetGroups(), [&](ComPtr<IUnknown> group) {
      groups->Add(MakeCom<TStringValue>(QueryAs<IUserGroupDef>(group)->Get_GroupName()));
    });
    // If two rows share a login, the later one replaces the group list, while both of their IDs
    // still lead to that login.
    maps.related[user->Get_Login()] = groups;
    maps.byID[Text(*user, "ID")] = user->Get_Login();
  });
  return users_.emplace(std::move(maps));
}

TUserAndGroupsManager::TNameMaps& TUserAndGroupsManager::Groups() {
  if (groups_) return *groups_;
  TNameMaps maps;
  ForEachItem(*SystemEntityManager(ClassName(), "GetGroupInfos")->GetEntityList(kGroupsLayer), [&](ComPtr<IUnknown> item) {
    auto group = QueryAs<IUserGroupDef>(item);
    auto users = MakeCom<TArrayList>();
    ForEachItem(*group->GetUsers(), [&](ComPtr<IUnknown> user) {
      // Members are listed by user name, not by login, so these strings are not the keys of
      // Users().
      users->Add(MakeCom<TStringValue>(QueryAs<IUserDef>(user)->Get_UserName()));
    });
    maps.related[group->Get_GroupName()] = users;
    maps.byID[Text(*group, "ID")] = group->Get_GroupName();
  });
  return groups_.emplace(std::move(maps));
}

std::string TUserAndGroupsManager::GetCurrentUserLogin() {
  // Empty text means "not yet known". The field is assigned only after the lookup by ID has
  // succeeded, so a failure is not remembered and the next call tries again.
  if (!currentLogin_.empty()) return currentLogin_;
  auto rightInfo = QueryAs<IRightInfo>(GetProjectServer());
  if (!rightInfo) throw EBaseException(ClassName(), "Не удалось получить объект IRightInfo", "GetCurrentUserLogin");
  currentLogin_ = GetUserLoginById(rightInfo->GetCurrentUserID());
  return currentLogin_;
}

bool TUserAndGroupsManager::UserExists(const std::string& login) { return Users().related.count(login) != 0; }
bool TUserAndGroupsManager::GroupExists(const std::string& groupName) {
  return Groups().related.count(groupName) != 0;
}
ComPtr<IList> TUserAndGroupsManager::GetUserLogins() { return KeysOf(Users().related); }
ComPtr<IList> TUserAndGroupsManager::GetGroupNames() { return KeysOf(Groups().related); }

ComPtr<IList> TUserAndGroupsManager::GetGroupUsers(const std::string& groupName) {
  // Groups() has to be called first: it fills groups_, which the next line dereferences.
  auto found = Groups().related.find(groupName);
  // An unknown group gives null, unlike GetUserGroups, which raises for an unknown login. The list
  // returned is the cached one itself, so callers should treat it as read-only.
  return found == groups_->related.end() ? nullptr : ComPtr<IList>(found->second);
}

ComPtr<IList> TUserAndGroupsManager::GetUserGroups(const std::string& login) {
  auto found = Users().related.find(login);
  if (found == users_->related.end()) throw EBaseException(ClassName(), "Пользователь " + login + " не существует");
  return found->second;
}

std::string TUserAndGroupsManager::GetUserLoginById(int32_t id) {
  // IDs are compared as decimal text: 7 is looked up as "7", the form the "ID" cell was stored in
  // when the map was built.
  auto found = Users().byID.find(std::to_string(id));
  if (found == users_->byID.end())
    throw EBaseException(ClassName(), "Не удалось найти пользователя с ИД=" + std::to_string(id), "GetUserLoginById");
  return found->second;
}

std::string TUserAndGroupsManager::GetGroupNameById(int32_t id) {
  auto found = Groups().byID.find(std::to_string(id));
  if (found == groups_->byID.end())
    throw EBaseException(ClassName(), "Не удалось найти группу с ИД=" + std::to_string(id), "GetGroupNameById");
  return found->second;
}

void TUserAndGroupsManager::Refresh() {
  // The entity manager keeps its layers until told: the users metadata is read again.
  if (auto entities = CreateObjectAs<ILayersEntityManager>("LayersEntityManager"))
    for (const char* layerName : {kUsersLayer, kGroupsLayer, kMembershipLayer}) entities->InvalidateLayer(layerName);
  // The next question rebuilds the maps. The login goes with them because it was taken from the
  // users map and may no longer match the reloaded rows.
  users_.reset();
  groups_.reset();
  currentLogin_.clear();
}

// --- TRightSystemInfoManager ---

void TRightSystemInfoManager::RegisterProvider(ComPtr<IRightSystemInfoProvider> provider) {
  // The provider must not be null, since it names its own type. Registering a second one for the
  // same type name replaces the first.
  providers_[provider->GetObjectTypeName()] = provider;
}

// Returns a reference and not a pointer because a missing provider raises, so callers need no null
// test. The type name must match the registered one exactly.
IRightSystemInfoProvider& TRightSystemInfoManager::ProviderOf(const std::string& typeName) {
  auto found = providers_.find(typeName);
  if (found == providers_.end())
    throw EBaseException(ClassName(), "Не удалось найти провайдер для типа защищаемого объекта " + typeName,
                         "CheckRights");
  return *found->second;
}

bool TRightSystemInfoManager::CheckRights(const std::string& typeName, IUnknown* object, const std::string& login,
                                          const std::string& operation) {
  return ProviderOf(typeName).CheckRights(object, login, operation);
}

bool TRightSystemInfoManager::HasRightsDefined(const std::string& typeName, IUnknown* object) {
  return ProviderOf(typeName).HasRightsDefined(object);
}

void TRightSystemInfoManager::Refresh() {
  for (auto& [name, provider] : providers_)
    if (auto refreshable = QueryAs<IRefreshable>(provider)) refreshable->Refresh();
}

// --- TCommonRightSystemInfoProvider ---

TCommonRightSystemInfoProvider::TCommonRightSystemInfoProvider(std::string userRightsLayer,
                                                               std::string groupRightsLayer,
                                                               std::vector<std::string> operations)
    : userRightsLayer_(std::move(userRightsLayer)), groupRightsLayer_(std::move(groupRightsLayer)),
      operations_(std::move(operations)) {}

// With the keys "Имя" = "Счёт" and "Тип" = "Док", the first pass adds "(Имя='Счёт')" and the
// second, finding the filter no longer empty, adds " and(Тип='Док')". Only values are quoted;
// column names go in as given and must be valid in the filter language.
std::string TCommonRightSystemInfoProvider::KeysFilter(const std::map<std::string, std::string>& keys) {
  std::string filter;
  for (const auto& [column, value] : keys) {
    if (!filter.empty()) filter += " and";
    filter += "(" + column + "=" + QuoteExprString(value) + ")";
  }
  return filter;
}

// The filter names the object alone, so the rows of every login or group for that object come
// back; picking out the relevant ones is left to the deciding functions.
ComPtr<IList> TCommonRightSystemInfoProvider::RowsOf(const std::string& layerName, IUnknown* object) {
  const std::string filter = KeysFilter(GetObjectKeys(object));
  return SystemEntityManager(ClassName(), "CheckRights")->GetEntityList(layerName)->GetByFilter(filter);
}

bool TCommonRightSystemInfoProvider::HasRightsDefined(IUnknown* object) {
  // Any row is enough, even one whose operation cells are all 2, because the cells are not looked
  // at. The group layer is read only when there are no user rows.
  return GetUserRights(object)->Size() > 0 || GetGroupRights(object)->Size() > 0;
}

bool TCommonRightSystemInfoProvider::CheckRights(IUnknown* object, const std::string& login,
                                                 const std::string& operation) {
  // An answer from the user's own rows ends the check here, before the users service is needed or
  // the group rows are read.
  if (auto own = DecideByUserRows(*GetUserRights(object), login, operation)) return *own;
  auto users = CreateObjectAs<IUserAndGroupsManager>(kUsersServiceName);
  if (!users)
    throw EBaseException(ClassName(), "Менеджер пользователей и групп не зарегистрирован в фабрике как сервис",
                         "CheckRights");
  ComPtr<IList> groups = users->GetUserGroups(login);
  // This must come before the group rows are judged: with no groups and no row setting the
  // operation, DecideByGroupRows would answer true.
  if (groups->Size() == 0) return false;
  return DecideByGroupRows(*GetGroupRights(object), *groups, operation);
}

// --- TRightSchemaDefFactory ---

bool TRightSchemaDefFactory::CreateObjectGetItf(const std::string& name, const GUID& iid, ComPtr<IUnknown>& object,
                                                IParamValues*) {
  // The name alone selects the row; the parameters are ignored.
  return FindRow(name, iid, object);
}

// --- registration ---

void RegisterRightSystemInfo() {
  // The two services are registered as ready objects, so their cached maps and registered
  // providers are shared by whoever asks the factory for them.
  ObjectFactory()->RegisterObject(kUsersServiceName, MakeCom<TUserAndGroupsManager>());
  ObjectFactory()->RegisterObject(kRightsServiceName, MakeCom<TRightSystemInfoManager>());
  ObjectFactory()->RegisterFactory("System.RightSchema", MakeCom<TRightSchemaDefFactory>(), "");
  // These bind each layer to the list class whose records implement the interfaces queried above,
  // such as IUserDef in Users(). They should therefore be in place before the layers are first
  // read.
  RegisterEntityListClass<TUserDefList>(kUsersLayer);
  RegisterEntityListClass<TUserGroupDefList>(kGroupsLayer);
  RegisterEntityListClass<TUserAndGroupDefList>(kMembershipLayer);
}

// The users service comes first, so a provider that asks for users or groups during its own
// refresh already gets the reloaded ones.
void RefreshRightSystemInfo() {
  for (const char* service : {kUsersServiceName, kRightsServiceName})
    if (auto refreshable = CreateObjectAs<IRefreshable>(service)) refreshable->Refresh();
}

}  // namespace mv
