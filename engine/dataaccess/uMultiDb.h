#pragma once
// Additional databases: the connections layer "Платформа.БазыДанных.Подключения" says how to
// reach a database (driver, type, parameters), the users layer
// "Платформа.БазыДанных.Пользователи" which local login enters it under which remote login.
// TDataBasePool ("TDataBasePool" in the object factory) makes, per database and local login, an
// adapter whose data access and query manager are created on first use and kept until Clear.
//
// Names of databases are compared without regard to letter case, local logins exactly; the
// first user record of a login within a database wins. Registrations that do not exist are
// never cached, so a database registered later is found on the next request.
//
// Drivers: "INTRBASE" opens another Firebird database through the query manager; its
// parameter "SERVER NAME" is the database (a file path embedded, host:/path on a server). "ABL"
// reads through the project's script engine (TABLQManager), "SERVICEPORT" through the planning
// wrapper the host registers (TServicePortQManager, given the database's parameters). A database
// of type "WEBSERVICE" is read by TWebLayerDataAccess (its parameters are the connection
// settings, with the user's remote login). Every other driver (application servers of "ORACLE"
// or "MSSQL") is not reachable in this build and raises "Драйвер <driver> базы данных <name>
// недоступен".
//
// The remote login comes from the user's record; when the record asks for it ("СпроситьЛогинПароль")
// or names no login, the host's standard login controller asks the user (without one the record's
// values stay). The remote password is a secret: it goes to the connection only and appears in no
// message and no log. The users layer keeps it sealed with the workplace's key (uRemotePasswords.h):
// each registration a pool reads on a workplace with a key first seals the passwords that layer
// still keeps in the clear (the field must be wide enough for the sealed text, about 4/3 of the
// password plus 48 characters, or the read raises); a sealed password is opened only for the
// connection. Threads: the host's.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "engine/dataaccess/uDataBasePoolItf.h"
#include "engine/dataaccess/uSimpleHashTable.h"
#include "engine/manager/uLayerEntityList.h"
#include "platform/belmaro/uBaseObject.h"

namespace mv {

inline constexpr const char* kConnectionsLayer = "Платформа.БазыДанных.Подключения";
inline constexpr const char* kDbUsersLayer = "Платформа.БазыДанных.Пользователи";
// Asks the user for the remote login: gets and sets "ИмяПользователя" and "ПарольПользователя"
// (with "ИмяБазыДанных", "Примечание", "ТипБазыДанных", "ИмяТипаБазыДанных" for the prompt).
inline constexpr const char* kStandardLoginController = "Платформа.БазыДанных.СтандартныйЛогин";

// The two registration layers as entity lists (their records are read by attribute).
class TMDbMetaRecList : public ComImplements<TIDIndexedLayerEntityList> {
 public:
  using ComImplements::ComImplements;
};
class TMDbUsersMetaRecList : public ComImplements<TLayerEntityList> {
 public:
  using ComImplements::ComImplements;
};

// The records of a metadata layer as entities, through the system entity manager (raising its
// "Не могу получить EntityManager" with `sender` and `method` when there is none).
std::vector<ComPtr<IEntity>> MetadataRecords(const std::string& layerName, const std::string& sender,
                                             const char* method);

// The login parameters of an application server made from a database's parameter text: comma
// text of name=value items, or a connection string when the text contains "SQLOLEDB". Plain
// parameters get "DATABASENAME" = "BPDb" + `aliasNumber`, "DRIVERNAME", "USER NAME" and
// "PASSWORD" and come one item per line; a connection string gets "USER ID" and "PASSWORD" and
// keeps its own form (items joined by ";", spaces inside values kept).
std::string BuildLoginParams(const std::string& params, const std::string& driverName, int32_t aliasNumber,
                             const std::string& login, const std::string& password);

struct TMDbUsersInfo;

struct TMDbInfo : THashTableValue {
  std::string name, driverName, params, note, type;
  TSimpleHashTable users{11};  // local login -> TMDbUsersInfo
};

class TMDbAdapter {
 public:
  virtual ~TMDbAdapter() = default;
  virtual ComPtr<ILayerDataAccess> GetDataAccess() = 0;
};

class TMDbAdapterImpl : public TMDbAdapter {
 public:
  TMDbAdapterImpl(const TMDbInfo& database, const TMDbUsersInfo& user) : database_(database), user_(user) {}
  ~TMDbAdapterImpl() override;
  ComPtr<ILayerDataAccess> GetDataAccess() override;

 private:
  ComPtr<ILayerDataAccess> CreateDataAccess();
  ComPtr<IQueryManager> CreateFirebirdQueryManager();
  const TMDbInfo& database_;
  const TMDbUsersInfo& user_;
  ComPtr<IQueryManager> queries_;
  ComPtr<ILayerDataAccess> access_;
};

struct TMDbUsersInfo : THashTableValue {
  std::string localLogin, remoteLogin, remotePassword;
  bool askLogin = false;
  std::unique_ptr<TMDbAdapter> adapter;
};

class TDataBasePool : public ComImplements<TBaseObject, IDataBasePool> {
 public:
  // Registers the list classes of the two registration layers and of the web data services in
  // "Layers.EntityListFactory".
  TDataBasePool();
  ComPtr<ILayerDataAccess> GetDataAccess(const std::string& databaseName, const std::string& login) override;
  void Clear() override { databases_.Clear(); }
  // The adapter of that database for that local login, or nullptr (see the header comment).
  TMDbAdapter* GetAdapter(const std::string& databaseName, const std::string& login);
  // The next number of the application-server aliases (1, 2, ... for the life of the pool).
  int32_t NextConnectionNumber() { return ++connectionCount_; }

 private:
  TMDbInfo* ReadRegistration(const std::string& databaseName);
  std::atomic<int32_t> connectionCount_{0};
  TSimpleHashTable databases_{11};  // lower-cased name -> TMDbInfo
};

// The one pool of the process, registered in the object factory on first use.
ComPtr<TDataBasePool> GetDataBasePool();

}  // namespace mv
