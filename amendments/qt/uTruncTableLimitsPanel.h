#pragma once
// The limits panel of the amendments table's view: a grid over the general limits and two tool
// buttons, one showing or hiding the grid, the other recomputing it (TCalcGeneralLimitsController
// over a TTruncTableLimitManager of the panel's own).
//
//   "РеестрПоправок.ТаблицаПоправок.ДобавитьГрилПоОстаткам" (TAddLimitsGridController):
//       "Представление" (the table's view), "Поправки", "Таблица", "ОбщиеОстатки", "Операции".
//       Adds the grid view "CoolGridLimits" in the layout area "ОстаткиОбласть" and the buttons
//       "buttonLimits" (a check button) and "buttonRefresh" in "ОбластьКнопок"; writes the grid's
//       view into "ОстаткиГрид". The limit manager's errors pass on (the panel keeps what was
//       built before them).
//   "РеестрПоправок.ТаблицаПоправок.УдалитьОбщиеОстатки" (TDeleteLimitsGridController):
//       "Представление", "СсылкаНаИнтерфейс" (named values). Disconnects and removes the two
//       buttons and the grid, finalizes and clears "СвязьОбщиеОстатки" and "ОстаткиГрид" of the
//       interface reference, then deletes the controls of the two buttons and the grid.
// Showing expands the grid's parent to 90 (the grid 465 wide); hiding collapses it to 0.
//
// Threads: the GUI thread. Errors: CheckRequiredParams's; "Не удалось получить интерфейс
// ILayoutControl от cgLimitsView"/"… от toolButtonView" (method "Perform"); the manager's.

#include "platform/belmaro/uBaseObject.h"
#include "platform/controls/uControlView.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

inline constexpr int kLimitsPanelHeight = 90;
inline constexpr int kLimitsGridWidth = 465;

class TShowHideLimitsGridController : public ComImplements<TBaseObject, IController> {
 public:
  TShowHideLimitsGridController(ComPtr<IViewControl> grid, ComPtr<IViewControl> button)
      : grid_(std::move(grid)), button_(std::move(button)) {}
  void Execute(IParamValues* params) override;

 private:
  ComPtr<IViewControl> grid_;
  ComPtr<IViewControl> button_;
};

class TAddLimitsGridController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TDeleteLimitsGridController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

void RegisterTruncTableLimitsPanel();

}  // namespace mv
