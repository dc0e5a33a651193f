#pragma once
// TSetLastNumberInLayer, registered as "Платформа.Слои.ПроставитьПоследнийНомерВЗаписиСлоя": fills
// an integer field with the next running number of its group, the group being the rows that agree
// on the group fields. The maximum is taken from the database (a query with the group's values
// bound as typed parameters; the table and column names must be plain SQL names) and from the
// rows loaded in the layer, so numbers given to unsaved rows are not handed out twice.
//
// Parameters: "Слой" and "ИмяПоля" (required); "Множитель" (0 and 1: maximum + 1, another value:
// maximum + it); "ПоляОграничений" (group fields separated by commas or blanks; a field whose role
// is outside 0 to 2, or whose value in the row is null, does not restrict); "ПроверитьВсеЗаписи"
// (number every live row whose field is empty, in row order, each posted; otherwise only the
// current row, when its field is empty, and it is not posted). A layer whose data is closed or
// empty is left alone. The dataset's filter, view and current row are as they were afterwards,
// also when the work fails; rows numbered before a failure keep their numbers.
//
// Errors (plain messages): "Поле "<name>" не найдено в слое <alias>" for a number or group field
// the layer lacks; "TSetLastNumberInLayer.GetLastNumber: в Layer.Customizer.QueryManager требуется
// TQueryManager"; an unsafe table or column name; what the query raises.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TSetLastNumberInLayer : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;

  // The largest number of the current row's group, in the database and among the layer's rows
  // (0 when there is none).
  static int64_t GetLastNumber(ILayer& layer, const std::string& field, const std::vector<std::string>& groupFields);
};

}  // namespace mv
