#pragma once
// The rows of the next basis limited to those selected in the current basis's grid:
// "РеестрПоправок.ТаблицаБалансировкиПоправок.ПолучитьФильтрПоВыделеннымЗаписямБазиса"
// (TGetFilterRecordController), parameters "Грид" (a view over the current basis's TCoolGrid),
// "МаппингКлючи" (the key mapping), "СледующийБазис" (the next basis layer); optional
// "УдалитьФильтр".
//
// The next basis holds the filter as its record filter (uBasisKeysFilter.h):
//   - "УдалитьФильтр" non-zero: the grid's dataset holds no filter any more and shows all its
//     rows again;
//   - else, with rows selected: the next basis holds a new filter of their keys and shows only
//     the rows of those keys;
//   - else the next basis holds the filter the grid's dataset holds (the one received from the
//     level above passes down), when it holds one.
// The next basis's filtering is off while this runs and on again afterwards.
//
// Threads: the GUI thread. Errors: CheckRequiredParams's, the view's class check, a key the
// grid's dataset lacks.

#include "amendments/balancing/uBasisKeysFilter.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

inline constexpr const char* kGetRowsFilterName = "РеестрПоправок.ТаблицаБалансировкиПоправок.ПолучитьФильтрПоВыделеннымЗаписямБазиса";

class TGetFilterRecordController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
