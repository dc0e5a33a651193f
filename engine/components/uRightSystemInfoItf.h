#pragma once
// Users, groups and rights kept in the metadata: who the users and groups are, who belongs to
// which group, and, per kind of protected object, which operations a user or a group may do.
//
// How these rights meet the host project's own rights (IRightInfo::CheckRight, the host's
// users tables): the host answers who is logged in (its current user ID is the "ID" of a row of
// "Платформа.Права.Пользователи") and keeps the rights of its own objects. For every object that
// a rights provider registered here names (layers, workflow jumps, ...) the rights rows of the
// metadata decide; the host's store is not consulted for them.
//
// Threads: the host thread; nothing is locked. Errors: EBaseException with the texts below.

#include <string>

#include "platform/belmaro/uBelmaroItf.h"
#include "platform/orvanta/uEntityItf.h"

namespace mv {

// A row of "Платформа.Права.Пользователи".
struct IUserDef : virtual IEntity {
  MV_INTERFACE("{0247456A-D610-4042-84CE-17CCD4848C1E}", IEntity);
  virtual std::string Get_UserName() = 0;  // "ИмяПользователя"
  virtual void Set_UserName(const std::string& name) = 0;
  virtual std::string Get_Login() = 0;  // "ЛогинПользователя"
  // A new list of the user's groups (IUserGroupDef), read anew on every call.
  virtual ComPtr<IList> GetGroups() = 0;
};

// A row of "Платформа.Права.Группы".
struct IUserGroupDef : virtual IEntity {
  MV_INTERFACE("{F46E0F3B-C70D-4B6E-AFC0-A2C68BE76F93}", IEntity);
  virtual std::string Get_GroupName() = 0;  // "ИмяГруппы"
  virtual void Set_GroupName(const std::string& name) = 0;
  // A new list of the group's users (IUserDef), read anew on every call; empty without members.
  virtual ComPtr<IList> GetUsers() = 0;
};

// A row of "Платформа.Права.ГруппыПользователей": one user in one group.
struct IUserAndGroupDef : virtual IEntity {
  MV_INTERFACE("{816B37C8-8828-4ACD-908A-6DBBC19FE529}", IEntity);
  // The referenced group / user; raise "Не найдена группа по ссылке" ("Get_Group") /
  // "Не найден пользователь по ссылке" ("Get_User") when no row has that "ID".
  virtual ComPtr<IUserGroupDef> Get_Group() = 0;
  virtual ComPtr<IUserDef> Get_User() = 0;
};

// The service "UserAndGroupsManager": users and groups of the metadata and the current user.
// Lists hold string value objects. The maps are read on first need and again after Refresh.
struct IUserAndGroupsManager : virtual IObject {
  MV_INTERFACE("{D8CC7DE9-51EE-4EDC-8018-8CC4C00E4C91}", IObject);
  // The login of the host project's current user, asked of the project once until Refresh;
  // raises "Не удалось получить объект IRightInfo" without a project that knows its user.
  virtual std::string GetCurrentUserLogin() = 0;
  virtual bool UserExists(const std::string& login) = 0;
  virtual bool GroupExists(const std::string& groupName) = 0;
  // New lists of all logins / group names, in name order.
  virtual ComPtr<IList> GetUserLogins() = 0;
  virtual ComPtr<IList> GetGroupNames() = 0;
  // The display names of the group's users; nil for an unknown group.
  virtual ComPtr<IList> GetGroupUsers(const std::string& groupName) = 0;
  // The names of the user's groups; raises "Пользователь <login> не существует".
  virtual ComPtr<IList> GetUserGroups(const std::string& login) = 0;
  // Raise "Не удалось найти пользователя с ИД=<id>" / "Не удалось найти группу с ИД=<id>".
  virtual std::string GetUserLoginById(int32_t id) = 0;
  virtual std::string GetGroupNameById(int32_t id) = 0;
};

// Answers rights questions about the objects of one kind (its type name, e.g. "Слой").
struct IRightSystemInfoProvider : virtual IObject {
  MV_INTERFACE("{D1382060-5DC5-4297-9CEE-9B100128C00D}", IObject);
  virtual std::string GetObjectTypeName() = 0;
  // Whether any user or group row names the object.
  virtual bool HasRightsDefined(IUnknown* object) = 0;
  // Whether the user `login` may do `operation` on the object.
  virtual bool CheckRights(IUnknown* object, const std::string& login, const std::string& operation) = 0;
};

// The service "RightSystemInfoManager": routes a rights question to the provider of the type.
struct IRightSystemInfoManager : virtual IObject {
  MV_INTERFACE("{E2852F14-F1EE-4144-AA57-A0C72B7D80EF}", IObject);
  // A later provider of the same type name replaces the earlier one.
  virtual void RegisterProvider(ComPtr<IRightSystemInfoProvider> provider) = 0;
  // Raise "Не удалось найти провайдер для типа защищаемого объекта <type>" for an unknown type.
  virtual bool CheckRights(const std::string& typeName, IUnknown* object, const std::string& login,
                           const std::string& operation) = 0;
  virtual bool HasRightsDefined(const std::string& typeName, IUnknown* object) = 0;
};

}  // namespace mv
