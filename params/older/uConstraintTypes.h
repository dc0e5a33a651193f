#pragma once
// The restriction types a numeric or string parameter of the older panel offers in its
// restriction-type row, as caption and code, and the controller that turns a chosen caption into
// the parameter's restriction code.
//
//   caption              code          offered to value types
//   "Равно"              "="           1, 2, 4 (numbers) and 3, 9 (strings)
//   "Больше"             ">"           1, 2, 4
//   "Меньше"             "<"           1, 2, 4
//   "Больше или равно"   ">="          1, 2, 4
//   "Меньше или равно"   "<="          1, 2, 4
//   "Не равно"           "<>"          1, 2, 4
//   "Содержит строку"    "containing"  3, 9
//   "Начинается с"       "starting"    3, 9
//
// TSetConditionTypeController requires "Модель" (IParamBase) and "Текст" (a caption, exact
// letter case) and sets the parameter's restriction type (SetConstraintType, which fires
// "УстановитьТипОграниченияПараметра"). A caption outside the table raises
// EIllegalArgumentException "операция не поддерживается:" + text (method
// "TSetConditionTypeController") and leaves the code as it was.
// Threads: the host thread.

#include <optional>
#include <string>
#include <vector>

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

// The code of a caption of the table (exact match); nothing for any other text.
std::optional<std::string> ConstraintTypeCode(const std::string& caption);
// The "caption=code" items of the restriction-type row of a parameter of the value type, in the
// row's order (numbers: "Равно" first; strings: "Содержит строку" first); empty for value types
// without a restriction-type row.
std::vector<std::string> ConstraintTypePickList(int32_t valueType);

class TSetConditionTypeController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
