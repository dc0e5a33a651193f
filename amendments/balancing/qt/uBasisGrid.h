#pragma once
// The grid of a basis on screen: "РеестрПоправок.ТаблицаБалансировкиПоправок.ПодготовитьГридБазиса"
// (TPrepareBasisGridController), parameter "Грид" (required: the view of a TCoolGrid showing a
// prepared basis). The group-title columns present ("Заголовок1", "ИзменениеСуммы",
// "КонечнаяСумма", "РаспредСумма", "НеРаспредСумма", "КонечнаяСуммаДо", "КонечнаяСуммаПосле",
// "ИзменениеСуммыДо", "ИзменениеСуммыПосле") wrap their titles, collapse them (all but
// "ИзменениеСуммы"; "Заголовок1" is also right-aligned), hint the three years' values of the sums
// they group and paint their cells as PaintBasisCell decides (uBasisGridLook.h); the other
// columns keep the hints and colours the grid had. No column keeps a sortable title.
//
// Threads: the GUI thread. Errors: CheckRequiredParams's and the view's class check.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TCoolGrid;

inline constexpr const char* kPrepareBasisGridName = "РеестрПоправок.ТаблицаБалансировкиПоправок.ПодготовитьГридБазиса";

// Dresses the grid as above; a grid dressed again keeps one set of handlers per dressing.
void DressBasisGrid(TCoolGrid& grid);

class TPrepareBasisGridController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// The screens' procedure of the slot "RegisterTruncBalanceTable": the engine's registration with
// the grid's controller, the drill-down and the remainder colours (uSumDetailDialogs.h), the
// operation rows from the marked lines (uGenerateOperDataForSelection.h), the index dialog
// (uIndexesDialog.h) and the grouping handlers of the SUpd columns (uConnectBasisGroupHandlers.h).
void RegisterTruncBalanceTableWithGrid();

}  // namespace mv
