/*
 * Builds a query manager for the signature database in three steps: read the account, turn it into
 * name=value lines, then connect from those lines. The lines are the only thing passed to the last
 * step, and their names decide its course: a DriverName line leads to a refusal, an AliasName line
 * to a connection attempt. The writing and reading steps must therefore use the same names.
 */
#include "controllers/uSignatureDatabase.h"

#include "engine/fields/uCommonUtils.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"
#include "platform/com/uHResult.h"
#include "platform/host/uHostItf.h"
#include "platform/zelmar5/uAppServerItf.h"
#include "platform/zelmar5/uQueryManager.h"

namespace mv {

namespace {

constexpr const char* kConnectSender = "SignUtl";

std::string Setting(IDBTools& tools, int32_t number) {
  std::string value;
  CheckHResult(tools.GetConnectionSetting(-1, number, value));
  return value;
}

void AddLine(std::vector<std::string>& lines, const char* name, const std::string& value) {
  // Leaving out empty values loses nothing for ValueOf, which answers an empty string for a
  // missing line too.
  if (!value.empty()) lines.push_back(std::string(name) + "=" + value);
}

std::string ValueOf(const std::vector<std::string>& lines, std::string_view name) {
  for (const std::string& line : lines) {
    // Splits at the first equals sign only, so a value may contain more of them: "password=a=b"
    // gives "a=b". Lines without one are skipped, and the first matching name wins.
    const size_t eq = line.find('=');
    if (eq != std::string::npos && SameText(std::string_view(line).substr(0, eq), name)) return line.substr(eq + 1);
  }
  return {};
}

// The noreturn mark lets ConnectSignatureDatabase end in its catch block without a return value.
[[noreturn]] void RaiseConnectFailure(const std::string& reason) {
  throw EBaseException(kConnectSender, "Ошибка подключения к БД ЭЦП :" + reason, "Connect");
}

}  // namespace

TSignatureAccount ReadSignatureAccount(const std::string& sender, IUnknown* project) {
  auto tools = QueryAs<IDBTools>(project);
  if (!tools) throw EBaseException(sender, sender + ".Perform: Не могу получить интерфейс IDBTools", "Perform");
  TSignatureAccount account{Setting(*tools, 28), Setting(*tools, 29), Setting(*tools, 30)};
  // Both connection interfaces are required even when the settings name a user and the project's
  // account is not needed.
  auto connect = QueryAs<IDataBaseConnect>(project);
  if (!connect)
    throw EBaseException(sender, sender + ".Perform: Не могу получить системный интерфейс подключения к БД: IDataBaseConnect",
                         "Perform");
  auto info = QueryAs<IDBConnectInfo>(connect.Get());
  if (!info)
    throw EBaseException(sender, sender + ".Perform: Не могу получить системный интерфейс подключения к БД: IDBConnectInfo",
                         "Perform");
  // User name and password are replaced together, so a name from one account is not paired with
  // the password of the other. The alias is kept from the settings.
  if (account.userName.empty()) {
    account.userName = info->GetUserName();
    account.password = info->GetPassword();
  }
  return account;
}

std::vector<std::string> SignatureConnectionLines(const TSignatureAccount& account) {
  std::vector<std::string> lines;
  std::string server, alias;
  // For example, "srv\docs" gives DriverName=ORACLE, SERVER NAME=srv and schema=DOCS, with no
  // AliasName line.
  if (SplitServerAlias(account.alias, server, alias)) {
    AddLine(lines, "DriverName", "ORACLE");
    AddLine(lines, "SERVER NAME", server);
    AddLine(lines, "schema", alias);
  } else {
    AddLine(lines, "AliasName", account.alias);
  }
  AddLine(lines, "USER NAME", account.userName);
  AddLine(lines, "password", account.password);
  return lines;
}

ComPtr<IQueryManager> ConnectSignatureDatabase(const std::vector<std::string>& lines) {
  if (!ValueOf(lines, "DriverName").empty())
    RaiseConnectFailure("Драйвер " + ValueOf(lines, "DriverName") + " базы данных " + ValueOf(lines, "SERVER NAME") +
                        "\\" + ValueOf(lines, "schema") + " недоступен");
  const std::string database = ValueOf(lines, "AliasName");
  if (database.empty()) RaiseConnectFailure("Не смогли подключиться");
  try {
    return MakeCom<TQueryManager>(ConnectionSettings{database, ValueOf(lines, "USER NAME"), ValueOf(lines, "password")});
  } catch (const EBaseException& e) {
    RaiseConnectFailure(e.what());
  }
}

}  // namespace mv
