/*
 * Cuts the balancing screen down to the basis types whose basis the current user may change.
 * Execute asks TBasisRights about the expenses, revenue and sources managers in turn; for expenses
 * it falls back on NextBasisOpen and, if that succeeds, moves the screen with StepLevelDown. A
 * closed type loses its tab through DeleteTabFromEnd, which counts from the end, so the checks
 * must run from the first tab to the last. The error for a user with no open type comes at the
 * very end, after the tabs are gone.
 */
#include "amendments/balancing/qt/uBalancingRights.h"

#include <QSignalBlocker>
#include <QTabBar>

#include "amendments/balancing/uBasisesCursor.h"
#include "amendments/balancing/uTruncBalanceMan.h"
#include "engine/components/uObjectPaths.h"
#include "engine/components/uRightSystemInfoItf.h"
#include "engine/fields/uCommonUtils.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/controls/uControlView.h"
#include "platform/controls/uStdControls.h"
#include "platform/controls/uToolBar.h"
#include "platform/orvanta/uController.h"

namespace mv {

namespace {

constexpr const char* kChange = "Изменение";

class TBasisRights {
 public:
  TBasisRights(ComPtr<IRightSystemInfoManager> rights, std::string login) : rights_(std::move(rights)), login_(std::move(login)) {}
  // A missing basis counts as closed, so a manager without a current basis loses its tab unless,
  // for expenses, the next one is open.
  bool MayChange(ILayer* basis) const { return basis && rights_->CheckRights("Слой", basis, login_, kChange); }

 private:
  ComPtr<IRightSystemInfoManager> rights_;
  std::string login_;
};

// Gives null both for an empty value at the path and for an object that is no view control. The
// callers decide what that means: an error for the tab panel, a skipped step for the buttons and
// the grid.
TControl* ControlAt(IView& view, const char* path) {
  const Variant value = GetValueByPath(Variant(ComPtr<IUnknown>(&view)), path);
  auto control = value.IsNullOrEmpty() ? ComPtr<IViewControl>() : QueryAs<IViewControl>(value.AsUnknown().Get());
  return control ? control->GetControl() : nullptr;
}

// Whether the expenses' next basis is open to the user; the cursor stays where it was.
bool NextBasisOpen(ITruncBalanceManItf& manager, const TBasisRights& rights) {
  auto properties = SupportsOrRaise<IObjectPropsAccessor>(&manager, "IObjectPropsAccessor");
  const Variant cursorValue = properties->GetPropValue("КурсорПоБазисам");
  auto cursor = cursorValue.IsNullOrEmpty() ? ComPtr<IBasisesCursor>() : QueryAs<IBasisesCursor>(cursorValue.AsUnknown().Get());
  if (!cursor) throw EBaseException("TCustomizeObjectsItfByRightInfo", "Не могу получить курсор по базисам", "Perform");
  // HasNext is asked first, so at the last basis the answer is no without a call of Next.
  return cursor->HasNext() && rights.MayChange(cursor->Next(false).Get());
}

void StepLevelDown(IView& view) {
  if (auto* down = dynamic_cast<TToolBarButton*>(ControlAt(view, "Элемент[Кнопка_УровеньВниз]"))) down->Click();
  if (TControl* up = ControlAt(view, "Элемент[Кнопка_УровеньВверх]")) up->SetEnabled(false);
}

// Deleting a tab is no change of tab by the user: the tab control's handlers do not hear of it.
void DeleteTabFromEnd(TTabControl& tabs, int fromEnd) {
  // With three tabs, fromEnd 3 gives index 0; once that tab is gone, revenue is still second from
  // the end: 2 - 2 = 0. Deleting from the back first would upset these counts. A panel with too
  // few tabs gives a negative index, and nothing is removed.
  const int index = tabs.TabCount() - fromEnd;
  if (index < 0 || index >= tabs.TabCount()) return;
  const QSignalBlocker quiet(tabs.Tabs());
  tabs.Tabs()->removeTab(index);
}

}  // namespace

void TCustomizeObjectsItfByRightInfo::Execute(IParamValues* params) {
  CheckRequiredParams(kCustomizeByRightsName, params, {"Представление", "Расходы", "Доходы", "Источники"});
  auto rights = CreateObjectAs<IRightSystemInfoManager>("RightSystemInfoManager");
  if (!rights) throw EBaseException(ClassName(), "Не зарегестирован классRightSystemInfoManager", "Perform");
  auto users = CreateObjectAs<IUserAndGroupsManager>("UserAndGroupsManager");
  if (!users)
    throw EBaseException("", "Менеджер пользователей и групп не зарегистрирован в фабрике как сервис",
                         "GenerateRestrictionsByRights");
  const TBasisRights basisRights(rights, users->GetCurrentUserLogin());
  auto view = SupportsOrRaise<IView>(params->Get_AsItf("Представление").Get(), "IView");
  auto* tabs = dynamic_cast<TTabControl*>(ControlAt(*view, "Элемент[ПанельЗакладок]"));
  if (!tabs) RaiseInvalidCast("nil", "TTabControl");
  auto manager = [&](const char* name) {
    return SupportsOrRaise<ITruncBalanceManItf>(params->Get_AsItf(name).Get(), "ITruncBalanceManItf");
  };
  ComPtr<ITruncBalanceManItf> expenses = manager("Расходы");
  bool expensesOpen = basisRights.MayChange(expenses->GetCurrentBasis().Get());
  if (!expensesOpen) {
    expensesOpen = NextBasisOpen(*expenses, basisRights);
    if (expensesOpen) StepLevelDown(*view);
    else DeleteTabFromEnd(*tabs, 3);
  }
  const bool revenueOpen = basisRights.MayChange(manager("Доходы")->GetCurrentBasis().Get());
  if (!revenueOpen) DeleteTabFromEnd(*tabs, 2);
  const bool sourcesOpen = basisRights.MayChange(manager("Источники")->GetCurrentBasis().Get());
  if (!sourcesOpen) DeleteTabFromEnd(*tabs, 1);
  if (!revenueOpen && !sourcesOpen)
    if (TControl* balances = ControlAt(*view, "Элемент[Остатки].Элемент[ОбщиеОстаткиГрид]")) balances->SetVisible(false);
  // True exactly when expenses are closed and revenue or sources are open. DeleteTabFromEnd kept
  // the tab bar silent, so the change handler is called by hand for the tab that is now first.
  if ((revenueOpen && !expensesOpen) || (sourcesOpen && !expensesOpen && !revenueOpen)) {
    tabs->SetTabIndex(0);
    if (tabs->OnChange) tabs->OnChange(*tabs);
  }
  if (!expensesOpen && !revenueOpen && !sourcesOpen) throw EBaseException(ClassName(), kNoBasisRights);
}

}  // namespace mv
