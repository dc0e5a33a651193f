#pragma once
// The edit buttons of classifier lines (uClsHandbookPicks.h), requiring "Параметр" and "Объект"
// (the line, a row handle):
//   TEditButtonClickClsParamController     codes of the parameter's layer field (PickClsCodes);
//   TEditButtonClickFacAccClsParamController personal accounts the user may see
//                                           (PickFacAccClsCodes).
// A pick answers "Значение" (the line's text) and sets the line's check state (4: a list). A
// choice that gives nothing answers nothing and leaves the line alone.
//
// Threads: the GUI thread; the registered instances keep no state.

#include <optional>

#include "params/newer/uClsHandbookPicks.h"
#include "params/newer/uPickListControllers.h"

namespace mv {

class TClsPickLineController : public ComImplements<TParamController> {
 protected:
  void CheckRequired(IParamValues* params) override { CheckRequiredParams(ClassName(), params, {"Параметр", "Объект"}); }
  void Perform(IParamDescription& param, IParamValues& call) override;
  virtual std::optional<TClsPick> Pick(IParamDescription& param) = 0;
};

class TEditButtonClickClsParamController : public ComImplements<TClsPickLineController> {
 protected:
  std::optional<TClsPick> Pick(IParamDescription& param) override { return PickClsCodes(param); }
};

class TEditButtonClickFacAccClsParamController : public ComImplements<TClsPickLineController> {
 protected:
  std::optional<TClsPick> Pick(IParamDescription& param) override { return PickFacAccClsCodes(param); }
};

}  // namespace mv
