#pragma once
// The drill-down of a basis amount and the remainder colours of the general balance, on screen.
//
// "РеестрПоправок.ТаблицаБалансировкиПоправок.ДетализироватьСумму" (TGetDetailSummController):
//   "Таблица" (the view of the basis grid), "ПоправкиИД" (comma list of the other amendments),
//   "ПоправкаИД", "ЗаявкаИД", "КодСборки" (whole numbers), "ДоИПосле" (boolean), all required.
//   The chooser "Выберите сумму для детализации" asks which amount to explain (SumDetailChoices,
//   uSumDetail.h); on OK the result window "Детализация: <item>" shows SumDetailText for the
//   grid's current row, or kNoApprovedOperations when it is empty. Cancel shows nothing.
// "РеестрПоправок.ТаблицаБалансировкиПоправок.ПодготовитьОстаткиГрид"
//   (TPrepareBalanceGridController): "Грид" (required, the view of the general balance's grid);
//   the cells of its "Остаток" column are painted as PaintRemainderCell decides (uGeneralBalance.h).
//
// Both windows are TForms shown modally, so they go through the installed modal runner
// (SetModalRunner). Threads: the GUI thread. Errors: CheckRequiredParams's, the view's class
// check, an id that is no whole number (before any window shows), SumDetailText's.

#include <string>

#include "amendments/balancing/uSumDetail.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/controls/uEditControls.h"
#include "platform/controls/uForm.h"
#include "platform/controls/uListControls.h"
#include "platform/controls/uStdControls.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TCoolGrid;

inline constexpr const char* kDetailSumName = "РеестрПоправок.ТаблицаБалансировкиПоправок.ДетализироватьСумму";
inline constexpr const char* kPrepareBalanceGridName = "РеестрПоправок.ТаблицаБалансировкиПоправок.ПодготовитьОстаткиГрид";

// The chooser: a fixed 250 × 200 window centred on the screen, the items in a drop-down list
// (the first chosen), OK and "Отмена".
class TSumDetailChoiceForm : public TForm {
 public:
  explicit TSumDetailChoiceForm(bool beforeAndAfter);
  TComboBox* choices;
  TButton* okButton;
  TButton* cancelButton;
};

// The result: a fixed 800 × 600 window centred on the screen, a read-only memo filling it.
class TSumDetailResultForm : public TForm {
 public:
  TSumDetailResultForm(const std::string& choice, const std::string& text);
  TMemo* memo;
};

// Asks the amount, then shows its detail for the current row of `basis`.
void ShowSumDetail(TStaticSet& basis, const TSumDetailScope& scope);

// Paints the grid's "Остаток" cells; a grid dressed again keeps one set of handlers per dressing.
void DressBalanceGrid(TCoolGrid& grid);

class TGetDetailSummController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TPrepareBalanceGridController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
