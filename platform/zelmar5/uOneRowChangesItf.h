#pragma once
// Row changes whose count comes back with the change itself. A save checks that each of its
// statements reached the one row it meant; on a server, asking the count afterwards is a round
// trip of its own, while a query manager answering this interface learns it from the run.

#include <string>

#include "platform/com/uUnknown.h"

namespace mv {

struct IOneRowChanges : virtual IUnknown {
  MV_INTERFACE("{9C8A88C3-1AC0-46FE-8421-DEB9FB86198E}", IUnknown);
  // Runs the insert, update or delete `sql`, meant to reach at most one row, with the gathered
  // parameters, as IQueryManager::ProcessQuery(false, sql) does; RowsAffected then answers
  // without asking the database. A statement that reaches more rows still changes them all.
  virtual void ProcessOneRowChange(const std::string& sql) = 0;
};

}  // namespace mv
