#pragma once
// The signature database: a second database of the workplace that keeps the signatures of
// attached-file packets (its tables: db/signschema.sql). The host names it by three connection
// settings of IDBTools (28 the alias, 29 the user name, 30 the password); without a user name
// of its own it is reached under the account of the project's connection (IDBConnectInfo).
// There is no built-in account: without a password the connection is made without one (an
// embedded database needs none, a server refuses with its own message).
//
// Threads: the host thread. Errors: EBaseException with the messages below; the connection text
// and the password never appear in a message.

#include <string>
#include <vector>

#include "platform/com/uComPtr.h"
#include "platform/zelmar5/uQueryManagerItf.h"

namespace mv {

struct TSignatureAccount {
  std::string alias, userName, password;
};

// The account from the project server `project`: settings 28 to 30 of its IDBTools, and, when
// setting 29 is empty, the user name and password of its IDataBaseConnect object's
// IDBConnectInfo (setting 30 is then not used). Raises "<sender>.Perform: Не могу получить
// интерфейс IDBTools", "<sender>.Perform: Не могу получить системный интерфейс подключения к БД:
// IDataBaseConnect" or "...: IDBConnectInfo" when the project lacks one, and the host's error
// (CheckHResult) when a setting cannot be read.
TSignatureAccount ReadSignatureAccount(const std::string& sender, IUnknown* project);

// The connection lines name=value in order: "AliasName", or for a "server\alias" reference that
// SplitServerAlias accepts "DriverName" = "ORACLE", "SERVER NAME" = the server and "schema" =
// the upper-cased alias instead; then "USER NAME" and "password". An empty value gives no line.
std::vector<std::string> SignatureConnectionLines(const TSignatureAccount& account);

// A query manager over the database the lines name, attached at once. Raises "Ошибка подключения
// к БД ЭЦП :" followed by the reason when the database cannot be reached, among them "Драйвер
// ORACLE базы данных <server>\<schema> недоступен" for an Oracle reference, which this build
// cannot reach.
ComPtr<IQueryManager> ConnectSignatureDatabase(const std::vector<std::string>& lines);

}  // namespace mv
