#pragma once
// Classifier-code parameters: typed codes into stored values and back, and their restrictions.
//
// TSetValueClsParamController (requires "Параметр", "Текст"): a code confirmed with Return (Shift
//   not held, read from the project's dialog service) has its "_" and blanks made "0"; otherwise
//   blanks become "_". The "." separators are dropped, the value set (spreading to the siblings)
//   and "Текст" = the stored text, "Результат" = true answered.
// TGetValueClsParamController (requires "Параметр"): "Текст" = every comma-list item shown
//   through the mask (integer codes by FormatCLS, unless value type 5 and a range "lo-hi"; text
//   codes and patterns by FormatClsStr); an empty mask only re-joins the items.
// TGetResultParamClsController: Имя = the value; check state > 2: Имя.Ограничение = "in" and the
//   items unformatted; check state 1: "="; a code with "_" gives "LIKE" and, for integer codes,
//   a leading run of "_" becomes "%" (a leading run of "0" is dropped).
// TGetResultParamFacAccClsController: the restriction of personal accounts as a condition
//   "Condition" built through the condition constructor (never from the typed text): a list
//   (check state > 2) of ranges "lo-hi" (between) and codes (in), or one code (check state 1:
//   equal), or a range, or a code and the end of its branch (between); a pattern with "_" gives
//   "$Layer.<Имя>" with "LIKE" instead. Bounds and codes must be whole numbers
//   (EIllegalArgumentException "Неверное значение классификатора: <text>"), and Имя a plain
//   identifier (EIllegalArgumentException "Недопустимое имя объекта базы данных: <Имя>").
// A code made only of "_" gives the pattern "%" (integer codes) and is never read past its end.
//
// Threads: the host thread; the registered instances keep no state.

#include "params/newer/uPickListControllers.h"
#include "params/newer/uResultBuilders.h"

namespace mv {

// The pattern of an integer code with unfilled positions: a leading run of "_" becomes "%", else
// a leading run of "0" is dropped.
std::string IntegerClsPattern(const std::string& code);

class TSetValueClsParamController : public ComImplements<TParamController> {
 protected:
  void CheckRequired(IParamValues* params) override { CheckRequiredParams(ClassName(), params, {"Параметр", "Текст"}); }
  void Perform(IParamDescription& param, IParamValues& call) override;
};

class TGetValueClsParamController : public ComImplements<TParamController> {
 protected:
  void Perform(IParamDescription& param, IParamValues& call) override;
};

class TGetResultParamClsController : public ComImplements<TResultBuilder> {
 protected:
  bool Build(IParamDescription& param, IVariables& result, IParamValues& call) override;
};

class TGetResultParamFacAccClsController : public ComImplements<TResultBuilder> {
 protected:
  bool Build(IParamDescription& param, IVariables& result, IParamValues& call) override;
};

}  // namespace mv
