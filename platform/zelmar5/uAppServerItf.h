#pragma once
// The application server a query manager may stand in front of (the server is outside the
// system; it lives in another process or machine). Code that needs a service only such a server
// gives asks the query manager for its server and the server for the interface.

#include <cstdint>
#include <string>

#include "platform/com/uComPtr.h"

namespace mv {

// The tools interface of an application server (or of a host's database access that offers it).
struct IDBTools : virtual IUnknown {
  MV_INTERFACE("{9AFD9A78-C331-46F5-B75C-B6F044261914}", IUnknown);
  // Locks the records of `table` whose `keyField` values `ids` lists (the list as the server
  // reads it) for the current user; `versionField` names the row-version column (what the
  // server does with it is its own). A failure code with error information when the server
  // refuses: E_INVALIDARG for a table, field or list it does not take, E_UNEXPECTED when the
  // call comes where no lock can be held (outside a batch), any other failure code when a record
  // cannot be locked, for instance because another user holds it.
  virtual HRESULT LockRecords(const std::string& table, const std::string& ids, const std::string& keyField,
                              const std::string& versionField) = 0;
  // The connection setting `number` of the workplace (for `scope` -1: the workplace's own), such
  // as 28, 29 and 30: the alias, user name and password of the signature database. An empty
  // text when the setting is not made; a failure code when the host cannot answer. A password
  // setting is a secret: callers pass it on to a connection and never show or log it.
  virtual HRESULT GetConnectionSetting(int32_t scope, int32_t number, std::string& value) = 0;
};

// A query manager over an application server rather than a database connection.
struct IAppServerQueryManager : virtual IUnknown {
  MV_INTERFACE("{5E1B7C2A-93D4-4F60-8A2E-C71B0D4F3A95}", IUnknown);
  // The server the manager sends its statements to; empty while it has none.
  virtual ComPtr<IUnknown> GetAppServer() = 0;
};

}  // namespace mv
