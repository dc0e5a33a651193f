#pragma once
// The newer panel's parameters on the inspector's lines (TParamsObjectInspectorEx).
//
// TCustomizeParamByModelController ("…Параметр.ПостроитьПараметрДляПредставления"; requires
// "МодельПараметра"): builds the line of an active parameter, a new one at the end of the
// inspector of the view "Представление" or the given line "Объект" (a row handle): caption as
// the line's name, the parameter's name as its tab, the mask with "0" shown as "9", level
// ("Уровень" or the parameter's), index ("Позиция" or the parameter's), read-only, collapsed,
// the value kind (value types above 4 are check lines), the edit buttons (check, pick list with
// the value list, ellipsis for handbooks, calendar for dates) and the caption's style: bold with
// children, bold italic below level 0; a ".Ограничение" line blue and underlined. A new line
// answers "ПредставлениеПараметра" (a borrowing TPropertyAccessAdapter over it), and the
// nearest collapsed line above it of a lower level is collapsed again, so the new line stays
// hidden under it.
// TUpdateInspectorController ("…Параметр.ОбновитьПанельПараметров"): rebuilds the in-place
// editor of the inspector of "Представление", when that is a view.
//
// Threads: the GUI thread; the registered instances keep no state.

#include "params/newer/uPickListControllers.h"
#include "ui/layer/adapters/uParamsObjectInspectorEx.h"

namespace mv {

// The caption style of a line after its data changed.
void StyleParamLine(TParamsProperty& line);

class TCustomizeParamByModelController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TUpdateInspectorController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
