#include "controllers/uLayerControllersCatalogue.h"

#include <array>

#include "controllers/uCalcFormulaCalcField.h"
#include "controllers/uCalcFormulaInLayers.h"
#include "controllers/uCalcHandbookController.h"
#include "controllers/uCompileControllerCondition.h"
#include "controllers/uInitLayerRecordController.h"
#include "controllers/uHandbookFormShower.h"
#include "controllers/uLayerCheckRecordForFilterOnPost.h"
#include "controllers/uLayerHandbookHandlerControllers.h"
#include "engine/fields/uLayerCalculateController.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uController.h"

namespace mv {

namespace {

template <class T>
ComPtr<IController> Make() {
  return MakeCom<T>();
}

// Row order is registration order; later rows of the same name would replace earlier ones.
constexpr std::array kCatalogue{
    TLayerControllerRow{"Платформа.Слои.ФормированиеДанных.ВычислитьФормулы", &Make<TLayerCalculateController>},
    TLayerControllerRow{"Платформа.Слои.ФормированиеДанных.ВызватьАБЛОбработчик", &Make<TLayerScriptController>},
    TLayerControllerRow{"Платформа.Слои.ФормированиеДанных.ЗакачатьПоляХранимогоСправочника",
                        &Make<TCalcHandbookController>},
    TLayerControllerRow{kCalcFormulaInLayersController, &Make<TCalcFormulaInLayers>, true},
    TLayerControllerRow{"Платформа.Слои.ВычислитьФормулуВиртуальногоПоля", &Make<TCalcFormulaCalcField>},
    TLayerControllerRow{kInitLayerRecordController, &Make<TInitLayerRecordController>},
    TLayerControllerRow{"Платформа.Слои.ПроверитьТекущуюЗаписьПоФильтру", &Make<TLayerCheckRecordForFilterOnPost>},
    TLayerControllerRow{"Платформа.ПоказатьСправочникМодально", &Make<THandbookFormShower>},
    TLayerControllerRow{"Платформа.Слои.ОбновитьДанныеСправочника", &Make<TRefreshLayerHBO>},
    TLayerControllerRow{"Платформа.Слои.ПолучитьСлойСправочника", &Make<TGetSourceLayerHBO>},
    TLayerControllerRow{"Платформа.Системные.СкомпилироватьУсловиеВызова", &Make<TCompileControllerCondition>},
};

}  // namespace

std::span<const TLayerControllerRow> LayerControllerCatalogue() { return kCatalogue; }

void RegisterLayerControllers() {
  auto registrator = ControllersFactory()->Registrator();
  for (const TLayerControllerRow& row : kCatalogue) {
    if (row.cloned)
      registrator->RegisterPrototype(row.name, row.create());
    else
      registrator->RegisterInstance(row.name, row.create());
  }
}

}  // namespace mv
