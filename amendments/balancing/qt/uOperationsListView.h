#pragma once
// The operations list of the balancing table made ready for its request:
// "РеестрПоправок.ТаблицаБалансировкиПоправок.НастроитьПредставленияСпискаОпераций"
// (TCustomizeOpersViewController), parameters "СписокОпераций" (the operations layer) and
// "Представление" (the view of a TTruncTableOperationForm); "Событие" is not read.
//
// The buttons "btnUpOper", "btnDownOper", "btnDelOper" and "btnRecalcOper" are enabled exactly when
// the list has operations and their names may be edited (the layer's customizer). An empty list
// leaves the properties grid unbound; otherwise the grid shows the current operation's
// "Свойства": only the columns "Имя" (read-only, button face, width 90) and "Значение" (width 100).
//
// Threads: the GUI thread. Errors: CheckRequiredParams's, the view's class check, the bind's.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

inline constexpr const char* kCustomizeOpersViewName = "РеестрПоправок.ТаблицаБалансировкиПоправок.НастроитьПредставленияСпискаОпераций";
inline constexpr int32_t kButtonFaceColor = static_cast<int32_t>(0x8000000F);

class TCustomizeOpersViewController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
