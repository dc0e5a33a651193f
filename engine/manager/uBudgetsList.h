#pragma once
// The budgets of the current user in multi-budget mode: the rows of the metadata layer
// "Платформа.СправочникБюджетов" the user holds the budgets right on, read once and kept until
// the manager's refresh. Each row keeps its own ID in the added field "IDExt"; the row marked
// "CURRENTBUDGET" in the database stands as ID 0, a row of level -1 as ID -1, and the user's
// current budget (setting "ТекущийБюджет") is marked "CURRENTBUDGET".
//
// Seeing every budget is itself a right (on object 0), asked of the project like the right on
// each budget: no login is privileged.
//
// Threads: host thread. Errors: "GetBudgetsList.GetRightInfo: не могу получить интерфейс
// IRightInfo" for a project without rights information; the layer's own errors.

#include <cstdint>

#include "engine/manager/uLayersManagerItf.h"

namespace mv {

class TBudgetsList {
 public:
  // Nil outside multi-budget mode; else a new layer over a copy of the kept rows, detached from
  // the query manager. `project` answers the rights queries.
  ComPtr<ILayer> Get(ILayersManager& manager, IUnknown* project);
  // Marks the budget current in the kept rows (nothing before they are read).
  void SetCurrentBudget(int32_t budgetID);
  void Clear() { rows_.Reset(); }

 private:
  ComPtr<ILayer> Read(ILayersManager& manager, IUnknown* project);
  ComPtr<ILayer> rows_;
};

}  // namespace mv
