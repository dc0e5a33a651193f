#pragma once
// Users, groups and rights from the metadata (interfaces and how they meet the host's own rights:
// uRightSystemInfoItf.h): the three definition lists of users and groups, the services
// "UserAndGroupsManager" and "RightSystemInfoManager", and the base of every rights provider.
//
// Rights rows. A user-rights row holds the provider's key columns, "ЛогинПользователя" and one
// integer column per operation; a group-rights row holds "ИмяГруппы" in place of the login. An
// operation cell holds 2 when the row does not set the operation, 0 when it denies it, any other
// value when it allows it; an empty (null) cell denies and counts as set.
// The decision: the user's own rows that set the operation decide (a denial among them wins);
// otherwise a user in no group is denied; otherwise, when any group row of the object sets the
// operation, the rows of the user's groups decide (any denial wins, and at least one of them must
// set it); when no group row sets it, the operation is allowed.
//
// Threads: the host thread; nothing is locked.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/components/uMetadataRowFactory.h"
#include "engine/components/uRightSystemInfoItf.h"
#include "engine/manager/uLayerEntityList.h"
#include "platform/belmaro/uCollections.h"

namespace mv {

// --- definition lists of "Платформа.Права.*" ---

class TUserDefList : public ComImplements<TLayerEntityList> {
 public:
  using ComImplements::ComImplements;
  TSector id, userName, login;

 protected:
  ComPtr<TRecordAdapter> MakeItem(RecBuf buffer) override;
  // Indexed on "ЛогинПользователя"; every column must exist.
  void InitIndex(const std::string& alias) override;
};

class TUserGroupDefList : public ComImplements<TLayerEntityList> {
 public:
  using ComImplements::ComImplements;
  TSector id, groupName;

 protected:
  ComPtr<TRecordAdapter> MakeItem(RecBuf buffer) override;
  void InitIndex(const std::string& alias) override;
};

class TUserAndGroupDefList : public ComImplements<TLayerEntityList> {
 public:
  using ComImplements::ComImplements;
  TSector userRef, groupRef;

 protected:
  ComPtr<TRecordAdapter> MakeItem(RecBuf buffer) override;
  void InitIndex(const std::string& alias) override;
};

// --- the services ---

// Reads users and groups through the system entity manager ("LayersEntityManager"). A build that
// fails raises and is tried again on the next question; Refresh drops the maps and the login and
// has the three users layers read again.
class TUserAndGroupsManager : public ComImplements<TBaseObject, IUserAndGroupsManager, IRefreshable> {
 public:
  std::string GetCurrentUserLogin() override;
  bool UserExists(const std::string& login) override;
  bool GroupExists(const std::string& groupName) override;
  ComPtr<IList> GetUserLogins() override;
  ComPtr<IList> GetGroupNames() override;
  ComPtr<IList> GetGroupUsers(const std::string& groupName) override;
  ComPtr<IList> GetUserGroups(const std::string& login) override;
  std::string GetUserLoginById(int32_t id) override;
  std::string GetGroupNameById(int32_t id) override;
  void Refresh() override;

 private:
  // Names to the list of related names (string values), and "ID" in decimal to the name.
  struct TNameMaps {
    std::map<std::string, ComPtr<TArrayList>> related;
    std::map<std::string, std::string> byID;
  };
  TNameMaps& Users();
  TNameMaps& Groups();

  std::optional<TNameMaps> users_, groups_;
  std::string currentLogin_;
};

class TRightSystemInfoManager : public ComImplements<TBaseObject, IRightSystemInfoManager, IRefreshable> {
 public:
  void RegisterProvider(ComPtr<IRightSystemInfoProvider> provider) override;
  bool CheckRights(const std::string& typeName, IUnknown* object, const std::string& login,
                   const std::string& operation) override;
  bool HasRightsDefined(const std::string& typeName, IUnknown* object) override;
  // Refreshes every provider that can refresh.
  void Refresh() override;

 private:
  IRightSystemInfoProvider& ProviderOf(const std::string& typeName);
  std::map<std::string, ComPtr<IRightSystemInfoProvider>> providers_;
};

// The base of the rights providers: a provider names its user-rights and group-rights metadata
// layers and says by which key columns its objects are found in them. Rows are read through the
// system entity manager on every question, so they are always current.
class TCommonRightSystemInfoProvider : public ComImplements<TBaseObject, IRightSystemInfoProvider> {
 public:
  TCommonRightSystemInfoProvider(std::string userRightsLayer, std::string groupRightsLayer,
                                 std::vector<std::string> operations);

  bool HasRightsDefined(IUnknown* object) override;
  // Raises "Менеджер пользователей и групп не зарегистрирован в фабрике как сервис" without the
  // users service, and "Пользователь <login> не существует" when the user's own rows do not
  // decide and the login is no user.
  bool CheckRights(IUnknown* object, const std::string& login, const std::string& operation) override;

  const std::vector<std::string>& Operations() const { return operations_; }
  const std::string& UserRightsLayer() const { return userRightsLayer_; }
  const std::string& GroupRightsLayer() const { return groupRightsLayer_; }
  // The rights rows of the object (IEntity items) the questions are answered from; a provider
  // may keep them or narrow them.
  virtual ComPtr<IList> GetUserRights(IUnknown* object) { return RowsOf(userRightsLayer_, object); }
  virtual ComPtr<IList> GetGroupRights(IUnknown* object) { return RowsOf(groupRightsLayer_, object); }
  // The filter that selects the object's rows: "(key='value') and(...)" in key order, values
  // quoted as literals of the filter language; empty (every row) without keys.
  static std::string KeysFilter(const std::map<std::string, std::string>& keys);

 protected:
  // Key column to value: how the object is named in the rights layers.
  virtual std::map<std::string, std::string> GetObjectKeys(IUnknown* object) = 0;

 private:
  ComPtr<IList> RowsOf(const std::string& layerName, IUnknown* object);

  std::string userRightsLayer_, groupRightsLayer_;
  std::vector<std::string> operations_;
};

// "System.RightSchema": the rights schemas of "Платформа.Права.Схемы" by "Название".
class TRightSchemaDefFactory : public ComImplements<TMetadataRowFactory> {
 public:
  TRightSchemaDefFactory() : ComImplements("Платформа.Права.Схемы", "Название") {}
  // The schema row of that name (any letter case) as `iid`; false when there is none.
  bool CreateObjectGetItf(const std::string& name, const GUID& iid, ComPtr<IUnknown>& object,
                          IParamValues* params = nullptr) override;
};

// Registers the services "UserAndGroupsManager" and "RightSystemInfoManager", the factory
// "System.RightSchema" and the three definition lists with "Layers.EntityListFactory".
void RegisterRightSystemInfo();
// Refreshes both services (users and groups are read again on the next question).
void RefreshRightSystemInfo();

}  // namespace mv
