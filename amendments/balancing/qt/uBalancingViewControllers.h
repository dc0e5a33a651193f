#pragma once
// The balancing table's screen as a whole: its basis-type tabs, its binds with the three managers
// and the panes the tool bar shows or hides. Singletons registered in "System.Controllers" under
// "РеестрПоправок.ТаблицаБалансировкиПоправок." followed by:
//   "ПодготовитьПредаствление" (TPrepareTruncBalanceViewController): "ПанельЗакладок" (a view over a
//     TTabControl) gets one tab per value of the enumeration "…Типбазиса" in value order, its
//     caption the text and its value the tab's number (a tab of that text already there is kept),
//     and the tab width 90.
//   "СвязатьПредставлениеСМенеджеромТаблицы" (TConnectViewToTruncBalMan): the fourteen parameters
//     listed at kConnectViewParams; the bind "Связь" gets "Модель" = the manager of the current
//     tab's basis type (0 "Расходы", 1 "Доходы", 2 "Источники", else "Расходы") and the other
//     parameters (and "АспектГруппировки", "СвязьОбщиеОстаткиСБазисом",
//     "СвязьОстаткиПоЛимитамСБазисом" when given) under their names, then is connected.
//   "ПоказатьСкрытьОперации" (TShowOpersListController): "Кнопка" (a tool button's view),
//     "СписокОпераций" (the operations form's view), "ДанныеОпераций" (a view); while the button is
//     down the form and the data's panel show and the split panes holding them are open, else the
//     form closes, the panel hides and both panes collapse.
//   "ПоказатьСкрытьОстатки" (TShowHiddenBalanceTableController): "Кнопка", "Представление"; the
//     control is visible exactly while the button is down.
//
// Threads: the GUI thread. Errors: CheckRequiredParams's, the views' class checks, the binds'.

#include <array>

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TControl;

inline constexpr const char* kPrepareBalancingViewName = "РеестрПоправок.ТаблицаБалансировкиПоправок.ПодготовитьПредаствление";
inline constexpr const char* kConnectViewToManagerName = "РеестрПоправок.ТаблицаБалансировкиПоправок.СвязатьПредставлениеСМенеджеромТаблицы";
inline constexpr const char* kShowOpersListName = "РеестрПоправок.ТаблицаБалансировкиПоправок.ПоказатьСкрытьОперации";
inline constexpr const char* kShowBalancesName = "РеестрПоправок.ТаблицаБалансировкиПоправок.ПоказатьСкрытьОстатки";
inline constexpr const char* kBasisTypeEnumeration = "РеестрПоправок.ТаблицаБалансировкиПоправок.Типбазиса";
inline constexpr int kBasisTabWidth = 90;

inline constexpr std::array<const char*, 14> kConnectViewParams = {
    "ПанельЗакладок", "Расходы", "Доходы", "Источники", "Связь", "Представление", "СвязьБазис", "СвязьСпискаОпераций",
    "СвязьДанныеОперации", "СвязьДанныеОперацийСБазисом", "Операции", "СвязьМодельСоСписком", "ПодТипыОпераций",
    "СхемаБоковыхКартинок"};

// Opens (`show`) or collapses the split pane that holds `control` (its parent's parent) by pressing
// its collapse button, unless the pane is that way already.
void OpenOrCollapseSplitPaneOf(TControl& control, bool show);

class TPrepareTruncBalanceViewController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TConnectViewToTruncBalMan : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TShowOpersListController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TShowHiddenBalanceTableController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
