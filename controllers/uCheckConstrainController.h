#pragma once
// "Платформа.Слои.ВыполнитьКонтрольСсылочнойЦелостности" (TCheckConstrainController): the
// referential-integrity control of a layer's reference fields (type 13, role 5) against their
// handbooks, record by record, reporting or repairing what it finds.
//
// Parameters: "Слой" (ILayer) and "ПараметрыВыполнения" (IParamValues), both required. In the run
// parameters, "Действие" is 0 report, 1 clear the reference, 2 replace it by the handbook record
// whose "NaturalKey" is the run parameter named like the reference field, 3 delete the record;
// any other value does nothing. With "Состояние" non-zero (actions 1 to 3) only records whose
// "DocStateRef", as text, names a run parameter are changed. Records the layer holds as deleted
// are reported but never changed again.
//
// The layer shows every record but the inserted ones while the control runs (its earlier kinds
// come back on every way out); the repairs are saved with the layer's commit. Output "Лог": one
// line per finding, each ended by "\r", set only when there is one.
//
// Threads: the layer's thread. Errors: a missing handbook value is never an error; what the
// dataset, the handbook or the commit raise passes on.

#include <string>

#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TCheckConstrainController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
  // The findings of one reference field on the layer's current record.
  static std::string CheckField(ILayer& layer, const std::string& fieldName, IParamValues& runParams);
};

}  // namespace mv
