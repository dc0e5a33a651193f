/*
 * Turns a registered database name and a local login into a data access for that database. On the
 * first request for a name the pool seals passwords stored in the clear, if the workplace has a
 * key, then reads the connection and its users from two metadata layers and keeps them with one
 * adapter per user. An adapter connects only when its data access is first asked for: type and
 * driver choose the kind of access, and LoginWhenNeeded supplies credentials where that kind takes
 * them. An unknown database or login yields null, while a cancelled login or unknown driver
 * raises.
 */
#include "engine/dataaccess/uMultiDb.h"

#include <algorithm>
#include <set>
#include <vector>

#include "engine/components/uMetadataRowFactory.h"
#include "engine/components/uProjectUtils.h"
#include "engine/dataaccess/uABLQueryManager.h"
#include "engine/dataaccess/uLayerDataAccess.h"
#include "engine/dataaccess/uRemotePasswords.h"
#include "engine/dataaccess/uServiceQueryManagers.h"
#include "engine/dataaccess/uSqlNames.h"
#include "engine/dataaccess/uWebDataServiceDefs.h"
#include "engine/dataaccess/uWebLayerDataAccess.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/manager/uEntityListFactory.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uText.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/uQueryManager.h"

namespace mv {

namespace {

constexpr const char* kRemotePasswordField = "ПарольУдаленный";

// Sets name=value in `items` (names without regard to case), appending a new item.
void SetValue(std::vector<std::string>& items, const std::string& name, const std::string& value) {
  // Only the first item of that name is replaced, in its place, and it takes the spelling of the
  // name passed in. The name ends at the first equals sign, so a value may contain more of them.
  for (std::string& item : items) {
    const size_t eq = item.find('=');
    if (eq != std::string::npos && SameText(item.substr(0, eq), name)) {
      item = name + "=" + value;
      return;
    }
  }
  items.push_back(name + "=" + value);
}

// A missing item and an item with an empty value both give an empty text, so callers cannot tell
// them apart.
std::string ValueOf(const std::vector<std::string>& items, const std::string& name) {
  for (const std::string& item : items) {
    const size_t eq = item.find('=');
    if (eq != std::string::npos && SameText(item.substr(0, eq), name)) return item.substr(eq + 1);
  }
  return {};
}

void ReplaceAll(std::string& text, char from, char to) { std::replace(text.begin(), text.end(), from, to); }

std::string Text(IEntity& record, const char* field) {
  const Variant value = record.Get_AttributeValue(field);
  return value.IsNull() ? std::string() : value.AsString();
}

[[noreturn]] void RaiseUnavailable(const TMDbInfo& database) {
  throw EBaseException("TMDbAdapterImpl",
                       "Драйвер " + database.driverName + " базы данных " + database.name + " недоступен",
                       "CreateDataAccess");
}

struct TRemoteLogin {
  std::string login, password;
};

// Asks the standard login controller to fill in the remote login.
TRemoteLogin AskLoginController(IController& standardLogin, const TMDbInfo& database, TRemoteLogin login) {
  // The parameters start with the stored login and password, so a controller that changes neither
  // hands the same values back.
  auto params = MakeCom<TParamValues>();
  params->Set_Value("ИмяБазыДанных", Variant(database.name));
  params->Set_Value("Примечание", Variant(database.note));
  params->Set_Value("ТипБазыДанных", Variant(database.type));
  params->Set_Value("ИмяТипаБазыДанных", Variant(database.driverName));
  params->Set_Value("ИмяПользователя", Variant(login.login));
  params->Set_Value("ПарольПользователя", Variant(login.password));
  standardLogin.Execute(params.Get());
  login.login = params->Get_AsString("ИмяПользователя");
  login.password = params->Get_AsString("ПарольПользователя");
  params->Set_Value("ПарольПользователя", Variant::Null());  // the collection may outlive the call
  return login;
}

// The login box of the project's dialog service; nullptr when it offers none.
ComPtr<ILoginDialog> ProjectLoginDialog() {
  ComPtr<IUnknown> project = GetProjectServer();
  ComPtr<IDialogService> dialogs = project ? QueryAs<IDialogService>(project) : nullptr;
  return dialogs ? QueryAs<ILoginDialog>(dialogs) : nullptr;
}

// The remote login of `user`; when the record asks for it or names no login, the standard login
// controller asks the user, or, when none is registered, the login box of the dialog service
// (without either the record's values stay). A cancelled login box ends the connection.
TRemoteLogin LoginWhenNeeded(const TMDbInfo& database, const TMDbUsersInfo& user) {
  // The stored password is opened before deciding whether to ask, because the controller and the
  // login box both start from it and it is also the result when neither exists.
  TRemoteLogin result{user.remoteLogin,
                      OpenStoredPassword(user.remotePassword, WorkplacePasswordKey(),
                                         "пользователя " + user.remoteLogin + " базы данных " + database.name)};
  // Only a missing login forces the question; a login with an empty password is used as it stands.
  if (!user.askLogin && !result.login.empty()) return result;
  if (ComPtr<IController> standardLogin = FindController(kStandardLoginController))
    return AskLoginController(*standardLogin, database, std::move(result));
  ComPtr<ILoginDialog> dialog = ProjectLoginDialog();
  if (!dialog) return result;
  const std::string prompt =
      "Вход в базу данных " + database.name + (database.note.empty() ? std::string() : " (" + database.note + ")");
  if (!dialog->AskLogin("Подключение к базе данных", prompt, result.login, result.password))
    throw EBaseException("TMDbAdapterImpl", "Подключение к базе данных " + database.name + " отменено пользователем",
                         "CreateDataAccess");
  return result;
}

// Seals, under this workplace's key, every password the users layer keeps in the clear, in the
// layer's table; a row changes only while it still holds the text read. Nothing without a key.
void SealStoredPasswords() {
  const std::optional<TPasswordKey> key = WorkplacePasswordKey();
  if (!key) return;
  // A set, because the update finds rows by their password text: two users with the same password
  // are covered by one statement.
  std::set<std::string> plain;
  for (const ComPtr<IEntity>& record : MetadataRecords(kDbUsersLayer, "TDataBasePool", "GetAdapter"))
    if (std::string stored = Text(*record, kRemotePasswordField); !stored.empty() && !IsSealedPassword(stored))
      plain.insert(std::move(stored));
  auto manager = CreateObjectAs<ILayersManager>("TLayersManager");
  if (plain.empty() || !manager) return;
  ComPtr<ILayerDescription> users = manager->LoadDescription(manager->GetLayerID(kDbUsersLayer, false), false);
  ILayerFieldsDescription& field = *users->Fields()->FindByName(kRemotePasswordField);
  // Table and column names cannot be bound as parameters and are joined into the statement, hence
  // the name checks. The passwords themselves are bound.
  const std::string column = CheckSqlName(field.Get_DBName(), "поля");
  const std::string statement =
      "update " + CheckSqlTableName(users->GetTableName()) + " set " + column + " = ? where " + column + " = ?";
  const int32_t width = field.Get_FieldSize();
  std::vector<std::pair<std::string, std::string>> sealed;
  for (const std::string& password : plain) {
    sealed.emplace_back(SealPassword(password, *key), password);
    // Every text is sealed and measured before the first update, so a field that is too narrow
    // raises with no row changed. A width of 0 or less switches the test off.
    if (width > 0 && sealed.back().first.size() > static_cast<size_t>(width))
      throw EBaseException("TDataBasePool",
                           std::string("Поле ") + kRemotePasswordField + " слоя " + kDbUsersLayer + " (" +
                               std::to_string(width) + " символов) не вмещает зашифрованный пароль: нужно не меньше " +
                               std::to_string(sealed.back().first.size()),
                           "GetAdapter");
  }
  ComPtr<IQueryManager> db = manager->GetQueryManager();
  // The order follows the question marks: the sealed text to write first, then the clear text the
  // row must still hold.
  for (const auto& [text, password] : sealed) db->Execute(statement, {Variant(text), Variant(password)});
  // ReadRegistration reads this layer again right after sealing, so the lists read earlier with
  // the clear texts must not be reused.
  SystemEntityManager("TDataBasePool", "GetAdapter")->InvalidateLayer(kDbUsersLayer);
}

}  // namespace

// Produces one of two forms. Parameters that mention SQLOLEDB stay a semicolon-separated
// connection string with the login and password set; all others become lines of name=value. Items
// already present under a set name are overwritten, and the rest are kept.
std::string BuildLoginParams(const std::string& params, const std::string& driverName, int32_t aliasNumber,
                             const std::string& login, const std::string& password) {
  const bool oleDb = params.find("SQLOLEDB") != std::string::npos;
  std::string source = params;
  if (oleDb) {
    // The connection string is recast as a comma list whose names hold no spaces: "User
    // ID=a;Timeout=5" becomes "User$ID=a,Timeout=5". That is why the login is set under USER$ID;
    // the replacements after CommaText turn it back into USER ID.
    ReplaceAll(source, ';', ',');
    ReplaceAll(source, ' ', '$');
  }
  std::vector<std::string> items = ReadCommaList(source);
  if (oleDb) {
    SetValue(items, "USER$ID", login);
    SetValue(items, "PASSWORD", password);
    std::string text = CommaText(items);
    ReplaceAll(text, '$', ' ');
    ReplaceAll(text, ',', ';');
    return text;
  }
  // An alias number of 3 gives DATABASENAME=BPDb3, whatever database name the parameters held
  // before.
  SetValue(items, "DATABASENAME", "BPDb" + std::to_string(aliasNumber));
  SetValue(items, "DRIVERNAME", driverName);
  SetValue(items, "USER NAME", login);
  SetValue(items, "PASSWORD", password);
  std::string text;
  for (const std::string& item : items) text += item + "\n";
  return text;
}

// Entries that do not offer IEntity are left out, so the result can be shorter than the layer's
// list.
std::vector<ComPtr<IEntity>> MetadataRecords(const std::string& layerName, const std::string& sender,
                                             const char* method) {
  ComPtr<ILayerEntityList> list = SystemEntityManager(sender, method)->GetEntityList(layerName);
  std::vector<ComPtr<IEntity>> records;
  for (int32_t i = 0; i < list->Size(); ++i)
    if (auto record = QueryAs<IEntity>(list->Get(i))) records.push_back(record);
  return records;
}

// --- adapter ---

TMDbAdapterImpl::~TMDbAdapterImpl() {
  // The data access holds its query manager only by reference: the manager goes first.
  if (auto* access = dynamic_cast<TLayerDataAccess*>(access_.Get())) access->SetQueryManager({});
  // Filled only for databases reached through a query manager; for a web service it is empty and
  // just the data access is released.
  queries_.Reset();
  access_.Reset();
}

ComPtr<ILayerDataAccess> TMDbAdapterImpl::GetDataAccess() {
  // When creation raises, for example after a cancelled login, nothing is kept and the next call
  // tries again from the start, asking for the login anew if needed.
  if (!access_) access_ = CreateDataAccess();
  return access_;
}

ComPtr<ILayerDataAccess> TMDbAdapterImpl::CreateDataAccess() {
  // The type is tested before the driver, so a web service needs no valid driver name.
  if (SameText(database_.type, "WEBSERVICE")) {
    TRemoteLogin login = LoginWhenNeeded(database_, user_);
    return MakeCom<TWebLayerDataAccess>(database_.params, database_.name, std::move(login.password),
                                        std::move(login.login));
  }
  // Only the INTRBASE branch goes through LoginWhenNeeded. The ABL and SERVICEPORT managers are
  // created without the user's login, so no question is asked for them here.
  ComPtr<IQueryManager> queries;
  if (SameText(database_.driverName, "INTRBASE"))
    queries = CreateFirebirdQueryManager();
  else if (SameText(database_.driverName, "ABL"))
    queries = MakeCom<TABLQManager>();
  else if (SameText(database_.driverName, "SERVICEPORT"))
    queries = MakeCom<TServicePortQManager>(database_.params);
  else
    RaiseUnavailable(database_);
  auto access = MakeCom<TLayerDataAccess>();
  access->SetQueryManager(queries);
  // This member keeps the manager alive, since the data access does not own it; without it the
  // manager would end with this function's local pointer.
  queries_ = queries;
  return access;
}

ComPtr<IQueryManager> TMDbAdapterImpl::CreateFirebirdQueryManager() {
  ConnectionSettings settings;
  settings.database = ValueOf(ReadCommaList(database_.params), "SERVER NAME");
  // Tested before the login is requested, so that nobody is asked for a password for a connection
  // that cannot be made.
  if (settings.database.empty())
    throw EBaseException("TMDbAdapterImpl",
                         "Не задан параметр SERVER NAME базы данных " + database_.name, "CreateDataAccess");
  TRemoteLogin login = LoginWhenNeeded(database_, user_);
  settings.userName = std::move(login.login);
  settings.password = std::move(login.password);
  return MakeCom<TQueryManager>(settings);
}

// --- pool ---

TDataBasePool::TDataBasePool() {
  // Registered in the constructor so that the list classes are in place before GetAdapter first
  // reads these layers.
  RegisterEntityListClass<TMDbMetaRecList>(kConnectionsLayer);
  RegisterEntityListClass<TMDbUsersMetaRecList>(kDbUsersLayer);
  RegisterWebDataServiceList();
}

ComPtr<ILayerDataAccess> TDataBasePool::GetDataAccess(const std::string& databaseName, const std::string& login) {
  TMDbAdapter* adapter = GetAdapter(databaseName, login);
  return adapter ? adapter->GetDataAccess() : ComPtr<ILayerDataAccess>();
}

TMDbAdapter* TDataBasePool::GetAdapter(const std::string& databaseName, const std::string& login) {
  // Lower case makes the database name independent of case, and ReadRegistration stores under the
  // same form; the login is looked up as given.
  const std::string key = LowerCase(databaseName);
  if (key.empty() || login.empty()) return nullptr;
  TMDbInfo* database = nullptr;
  if (auto* entry = static_cast<TStrHashTableEntry*>(databases_.Find(TStrHashTableEntry(key, nullptr))))
    database = static_cast<TMDbInfo*>(entry->Object());
  else
    database = ReadRegistration(databaseName);
  // An unknown name is not remembered, so each request for it reads the layers again and can find
  // a connection registered meanwhile.
  if (!database) return nullptr;
  auto* userEntry = static_cast<TStrHashTableEntry*>(database->users.Find(TStrHashTableEntry(login, nullptr)));
  // Users are read once, together with their database, so a login missing from that reading gives
  // null without another look at the layer.
  if (!userEntry) return nullptr;
  auto* user = static_cast<TMDbUsersInfo*>(userEntry->Object());
  if (!user->adapter) user->adapter = std::make_unique<TMDbAdapterImpl>(*database, *user);
  // The user's entry keeps ownership of the adapter; callers get a plain pointer that lives no
  // longer than that entry.
  return user->adapter.get();
}

TMDbInfo* TDataBasePool::ReadRegistration(const std::string& databaseName) {
  // Must come before the users are read below, so that the registration keeps the sealed texts.
  // They are opened only when LoginWhenNeeded runs.
  SealStoredPasswords();
  // The name is compared here rather than written into a filter text: a name with quotes
  // must not change the condition.
  ComPtr<IEntity> found;
  for (const ComPtr<IEntity>& record : MetadataRecords(kConnectionsLayer, "TDataBasePool", "GetAdapter"))
    if (SameText(Text(*record, "ИмяБазыДанных"), databaseName)) {
      found = record;
      break;
    }
  if (!found) return nullptr;
  auto database = std::make_unique<TMDbInfo>();
  database->name = Text(*found, "ИмяБазыДанных");
  database->driverName = Text(*found, "ИмяДрайвера");
  database->params = Text(*found, "ПараметрыБД");
  database->note = Text(*found, "Примечание");
  database->type = Text(*found, "ТипБазыДанных");
  const Variant id = found->Get_AttributeValue("ИД");
  for (const ComPtr<IEntity>& record : MetadataRecords(kDbUsersLayer, "TDataBasePool", "GetAdapter")) {
    // The differing defaults keep incomplete records apart: a user without a reference counts as
    // -1 and a connection without an ID as 0, so two nulls do not match.
    if (record->Get_AttributeValue("СсылкаНаБазуДанных").AsInt32Or(-1) != id.AsInt32Or(0)) continue;
    auto user = std::make_unique<TMDbUsersInfo>();
    user->localLogin = Text(*record, "ИмяПользователяЛокальное");
    user->remoteLogin = Text(*record, "ИмяПользователяУдаленное");
    user->remotePassword = Text(*record, kRemotePasswordField);
    user->askLogin = record->Get_AttributeValue("СпроситьЛогинПароль").AsInt32Or(0) != 0;
    // Copied first, because the next statement gives the user object away in the same call that
    // needs its login as the key.
    const std::string login = user->localLogin;
    database->users.Add(std::make_unique<TStrHashTableEntry>(login, std::move(user)));  // first record wins
  }
  // Ownership has moved into the table, so the pointer to return is taken from the entry Add hands
  // back.
  auto* kept = static_cast<TStrHashTableEntry*>(
      databases_.Add(std::make_unique<TStrHashTableEntry>(LowerCase(databaseName), std::move(database))));
  return static_cast<TMDbInfo*>(kept->Object());
}

ComPtr<TDataBasePool> GetDataBasePool() {
  // Only an object of this very class is accepted; with any other implementation under the name, a
  // new pool is made below.
  if (auto pool = CreateObjectAs<IDataBasePool>(kDataBasePoolName))
    if (auto* own = dynamic_cast<TDataBasePool*>(pool.Get())) return ComPtr<TDataBasePool>(own);
  auto pool = MakeCom<TDataBasePool>();
  // Registered under the name looked up above, so that later callers share this pool with its
  // registrations and open adapters.
  ObjectFactory()->RegisterObject(kDataBasePoolName, pool);
  return pool;
}

}  // namespace mv
