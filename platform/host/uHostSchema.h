#pragma once
// The host's own tables in the project's database: the users and groups of the workplace with
// their rights, and the settings registry. They live beside the system's tables so that every
// workplace on the database sees the same users, macros and settings.
//
// Users (DBUsers) are logins (UserName) with a full name; groups (DBGroups) gather users
// (UsersInGroups). A right (DBRights) is a kind of action on a kind of object; a user holds it on
// one object (ObjRef) through his own row in UsersRights, or through a group's row in
// GroupsRights unless his own row rejects it (IsReject = 1). There is no built-in user and no
// privileged login: privilege is a right like any other.
//
// The registry (HostRegistry) is a tree of named nodes under one root row (ID 0) that the script
// creates; NameKey is the node's name case-folded, so that names are unique per parent without
// regard to case. Removing a node removes everything below it. Every node keeps when and by whom
// it was created (CreateDate, CreaterUser) and last written (UpdateDate, UpdaterUser); a trigger
// stamps the server's time and login. Nodes of a database made before the registry kept these
// have them Null: when they changed is unknown.

#include <string_view>

#include "platform/zelmar5/db/uFbConnection.h"

namespace mv {

// The statements that create the host's tables, for RunSqlScript; EnsureHostSchema adds the
// registry's change-time trigger after them.
std::string_view HostSchemaScript();

// Creates the host's tables unless the database has them already, and brings an older registry
// up to date (the change-time columns and their trigger). When the login may not change the
// database's structure, the registry stays as it was (a warning is logged) and keeps no times.
void EnsureHostSchema(const FbConnection& connection);

// Whether the registry of the database keeps the change times of its nodes.
bool RegistryKeepsChangeTimes(const FbConnection& connection);

// Whether `name` (as the catalogue spells it, in capitals) is one of the host's tables.
bool IsHostTable(std::string_view name);

}  // namespace mv
