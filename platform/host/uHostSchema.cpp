/*
 * Creates the seven tables for users, rights and settings in a database that lacks them, and gives
 * the registry its change-time columns and stamping trigger. EnsureHostSchema drives the work:
 * each stage first looks in the system catalogue through one of the Has checks and runs its script
 * only when its mark is absent, so calls on a complete database change nothing. The columns must
 * come before the trigger, whose body names them. Nothing is remembered between calls, as the
 * catalogue itself shows how far a database has got. IsHostTable answers from a fixed list without
 * asking the database.
 */
#include "platform/host/uHostSchema.h"

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uLog.h"
#include "platform/host/uHostSql.h"
#include "platform/zelmar5/db/uFbScript.h"

namespace mv {

namespace {

// The registry's trigger comes last: its presence tells that the whole script has run.
constexpr std::string_view kHostSchema = R"sql(
CREATE TABLE DBUsers (
  ID       INTEGER NOT NULL,
  UserName VARCHAR(31) NOT NULL,
  FullName VARCHAR(255),
  CONSTRAINT PK_DBUsers PRIMARY KEY (ID),
  CONSTRAINT UQ_DBUsers_UserName UNIQUE (UserName)
);

CREATE TABLE DBGroups (
  ID   INTEGER NOT NULL,
  Name VARCHAR(255) NOT NULL,
  CONSTRAINT PK_DBGroups PRIMARY KEY (ID),
  CONSTRAINT UQ_DBGroups_Name UNIQUE (Name)
);

CREATE TABLE UsersInGroups (
  ID       INTEGER NOT NULL,
  UserRef  INTEGER NOT NULL,
  GroupRef INTEGER NOT NULL,
  CONSTRAINT PK_UsersInGroups PRIMARY KEY (ID),
  CONSTRAINT UQ_UsersInGroups UNIQUE (UserRef, GroupRef),
  CONSTRAINT FK_UsersInGroups_User FOREIGN KEY (UserRef) REFERENCES DBUsers (ID) ON DELETE CASCADE,
  CONSTRAINT FK_UsersInGroups_Group FOREIGN KEY (GroupRef) REFERENCES DBGroups (ID) ON DELETE CASCADE
);

CREATE TABLE DBRights (
  ID            INTEGER NOT NULL,
  RightKindRef  INTEGER NOT NULL,
  ObjectKindRef INTEGER NOT NULL,
  Name          VARCHAR(255),
  CONSTRAINT PK_DBRights PRIMARY KEY (ID),
  CONSTRAINT UQ_DBRights_Kinds UNIQUE (RightKindRef, ObjectKindRef)
);

CREATE TABLE UsersRights (
  ID            INTEGER NOT NULL,
  UserRef       INTEGER NOT NULL,
  RightRef      INTEGER NOT NULL,
  ObjectKindRef INTEGER NOT NULL,
  ObjRef        INTEGER NOT NULL,
  IsReject      INTEGER DEFAULT 0 NOT NULL,
  CONSTRAINT PK_UsersRights PRIMARY KEY (ID),
  CONSTRAINT FK_UsersRights_User FOREIGN KEY (UserRef) REFERENCES DBUsers (ID) ON DELETE CASCADE,
  CONSTRAINT FK_UsersRights_Right FOREIGN KEY (RightRef) REFERENCES DBRights (ID) ON DELETE CASCADE
);

CREATE TABLE GroupsRights (
  ID            INTEGER NOT NULL,
  GroupRef      INTEGER NOT NULL,
  RightRef      INTEGER NOT NULL,
  ObjectKindRef INTEGER NOT NULL,
  ObjRef        INTEGER NOT NULL,
  CONSTRAINT PK_GroupsRights PRIMARY KEY (ID),
  CONSTRAINT FK_GroupsRights_Group FOREIGN KEY (GroupRef) REFERENCES DBGroups (ID) ON DELETE CASCADE,
  CONSTRAINT FK_GroupsRights_Right FOREIGN KEY (RightRef) REFERENCES DBRights (ID) ON DELETE CASCADE
);

CREATE TABLE HostRegistry (
  ID        INTEGER NOT NULL,
  ParentRef INTEGER,
  Name      VARCHAR(255) NOT NULL,
  NameKey   VARCHAR(255) NOT NULL,
  ValueType INTEGER DEFAULT 0 NOT NULL,
  ValueData BLOB SUB_TYPE BINARY,
  CreateDate  TIMESTAMP,
  CreaterUser VARCHAR(31),
  UpdateDate  TIMESTAMP,
  UpdaterUser VARCHAR(31),
  CONSTRAINT PK_HostRegistry PRIMARY KEY (ID),
  CONSTRAINT UQ_HostRegistry_Name UNIQUE (ParentRef, NameKey),
  CONSTRAINT FK_HostRegistry_Parent FOREIGN KEY (ParentRef) REFERENCES HostRegistry (ID) ON DELETE CASCADE,
  CONSTRAINT CK_HostRegistry_Root CHECK ((ParentRef IS NULL AND ID = 0) OR (ParentRef IS NOT NULL AND ID <> 0))
);
INSERT INTO HostRegistry (ID, ParentRef, Name, NameKey) VALUES (0, NULL, '', '');

SET TERM ^ ;

CREATE TRIGGER DBUsers_BI FOR DBUsers ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(G_Shared, 1);
END^

CREATE TRIGGER DBGroups_BI FOR DBGroups ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(G_Shared, 1);
END^

CREATE TRIGGER UsersInGroups_BI FOR UsersInGroups ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(G_Shared, 1);
END^

CREATE TRIGGER DBRights_BI FOR DBRights ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(G_Shared, 1);
END^

CREATE TRIGGER UsersRights_BI FOR UsersRights ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(G_Shared, 1);
END^

CREATE TRIGGER GroupsRights_BI FOR GroupsRights ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(G_Shared, 1);
END^

CREATE TRIGGER HostRegistry_BI FOR HostRegistry ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(G_Shared, 1);
END^

SET TERM ; ^
)sql";

// The change times of registry nodes, added to a database whose registry was made without them
// (its nodes keep Null times: when they last changed is unknown). The trigger, like those of the
// system's tables, stamps the server's time and login so that no client can forge them.
constexpr std::string_view kRegistryChangeColumns = R"sql(
ALTER TABLE HostRegistry ADD CreateDate TIMESTAMP, ADD CreaterUser VARCHAR(31),
  ADD UpdateDate TIMESTAMP, ADD UpdaterUser VARCHAR(31);
)sql";

// On an update the creation pair is copied back from OLD, so a statement that sets it has no
// effect; a node with a Null CreateDate keeps it while UpdateDate is filled. Position 1 places
// this after HostRegistry_BI at position 0. The root row of a new database starts with Null times,
// since the schema script inserts it before this trigger exists. SET TERM is needed because the
// body holds semicolons of its own.
constexpr std::string_view kRegistryChangeTrigger = R"sql(
SET TERM ^ ;

CREATE TRIGGER HostRegistry_BIU_Times FOR HostRegistry ACTIVE BEFORE INSERT OR UPDATE POSITION 1 AS
BEGIN
  IF (INSERTING) THEN
  BEGIN
    NEW.CreaterUser = CURRENT_USER;
    NEW.CreateDate = CURRENT_TIMESTAMP;
  END
  ELSE
  BEGIN
    NEW.CreaterUser = OLD.CreaterUser;
    NEW.CreateDate = OLD.CreateDate;
  END
  NEW.UpdaterUser = CURRENT_USER;
  NEW.UpdateDate = CURRENT_TIMESTAMP;
END^

SET TERM ; ^
)sql";

// Firebird stores unquoted names in capitals, so the script's DBUsers stands in the catalogue as
// DBUSERS. A table added to the script needs its name here too, or THostRecordLocks would let a
// batch lock its rows.
constexpr std::string_view kHostTables[] = {"DBUSERS",     "DBGROUPS",     "USERSINGROUPS", "DBRIGHTS",
                                            "USERSRIGHTS", "GROUPSRIGHTS", "HOSTREGISTRY"};

bool HasHostSchema(const FbConnection& connection) {
  return !QuerySql(connection, "select 1 from RDB$TRIGGERS where RDB$TRIGGER_NAME = ?", {Variant("HOSTREGISTRY_BI")})
              .empty();
}

// UpdateDate stands for all four columns, because a single ALTER TABLE adds them together and a
// new database gets them within CREATE TABLE.
bool HasRegistryChangeColumns(const FbConnection& connection) {
  return !QuerySql(connection, "select 1 from RDB$RELATION_FIELDS where RDB$RELATION_NAME = ? and RDB$FIELD_NAME = ?",
                   {Variant("HOSTREGISTRY"), Variant("UPDATEDATE")})
              .empty();
}

// Checked apart from the columns: a database fresh from kHostSchema has the columns but not yet
// this trigger.
bool HasRegistryChangeTrigger(const FbConnection& connection) {
  return !QuerySql(connection, "select 1 from RDB$TRIGGERS where RDB$TRIGGER_NAME = ?",
                   {Variant("HOSTREGISTRY_BIU_TIMES")})
              .empty();
}

// Another workplace may bring the same database up to date at the same moment: when a step is
// refused, it stands if the other workplace's step is now in place. A login that may not change
// the database's structure still opens it as it is. Answers whether the step is in place.
bool RunUpgradeStep(const FbConnection& connection, std::string_view script, bool (*isDone)(const FbConnection&)) {
  // A step in place must not run again, since adding an existing column or trigger is refused.
  if (isDone(connection)) return true;
  try {
    RunSqlScript(connection, script);
  } catch (const EBaseException& e) {
    // The check reads in a new transaction, so it sees what another workplace has committed
    // meanwhile. If both found UPDATEDATE absent and the other added it first, the script raises
    // here, yet the step counts as done.
    if (isDone(connection)) return true;
    Log::Write(LogLevel::Warning, "Реестр",
               "Реестр не хранит время изменения узлов, базу данных должен обновить ее владелец: " + e.Message());
    // The refusal ends here instead of reaching the caller, so the database still opens; false
    // tells EnsureHostSchema not to try the next step.
    return false;
  }
  return true;
}

}  // namespace

// The view refers to text compiled into the program, so it stays valid as long as the program
// runs.
std::string_view HostSchemaScript() { return kHostSchema; }

void EnsureHostSchema(const FbConnection& connection) {
  // A failure here is passed on to the caller, unlike one in the upgrade steps below: the host
  // cannot work without its tables.
  if (!HasHostSchema(connection)) RunSqlScript(connection, kHostSchema);
  // On a new database the first step finds its columns and answers true at once, so only the
  // trigger script runs. On an older registry both run, in this order.
  if (RunUpgradeStep(connection, kRegistryChangeColumns, HasRegistryChangeColumns))
    RunUpgradeStep(connection, kRegistryChangeTrigger, HasRegistryChangeTrigger);
}

bool RegistryKeepsChangeTimes(const FbConnection& connection) { return HasRegistryChangeColumns(connection); }

// The comparison is exact: "DBUSERS" is found, "DBUsers" is not, so callers pass the catalogue's
// spelling.
bool IsHostTable(std::string_view name) {
  for (std::string_view table : kHostTables)
    if (name == table) return true;
  return false;
}

}  // namespace mv
