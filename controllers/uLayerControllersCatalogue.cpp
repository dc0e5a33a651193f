#include "controllers/uLayerControllersCatalogue.h"

#include <array>

#include "controllers/uCompileControllerCondition.h"
#include "controllers/uLayerCalcClsLevelController.h"
#include "controllers/uLayerCalcSourcesControllers.h"
#include "controllers/uLayerDereferenceController.h"
#include "controllers/uLayerFilterController.h"
#include "controllers/uLayerUtilityControllers.h"
#include "engine/fields/uLayerCalculateController.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uController.h"

namespace mv {

namespace {

template <class T>
ComPtr<IController> Make() {
  return MakeCom<T>();
}

template <bool refreshCache>
ComPtr<IController> MakeDereference() {
  return MakeCom<TLayerDereferenceController>(refreshCache);
}

// Row order is registration order; later rows of the same name would replace earlier ones.
constexpr std::array kCatalogue{
    TLayerControllerRow{"Платформа.Слои.СброситьКэш", &Make<TLayerManagerCacheThrowDownController>},
    TLayerControllerRow{"Платформа.Слои.ФормированиеДанных.ВычислитьФормулы", &Make<TLayerCalculateController>},
    TLayerControllerRow{"Платформа.Слои.ФормированиеДанных.ВыполнитьРазыменовки", &MakeDereference<false>},
    TLayerControllerRow{"Платформа.Слои.ФормированиеДанных.ВыполнитьРазыменовкиСОбновлениемКэша",
                        &MakeDereference<true>},
    TLayerControllerRow{"Платформа.Слои.ФормированиеДанных.ВызватьАБЛОбработчик", &Make<TLayerScriptController>},
    TLayerControllerRow{"Платформа.Слои.ФормированиеДанных.ПрименитьФильтрПоОграничениям",
                        &Make<TLayerFilterController>},
    TLayerControllerRow{"Платформа.Слои.ФормированиеДанных.ВычислитьОбобщенныеКодыКлассификаторов",
                        &Make<TLayerCalcClsLevelController>},
    TLayerControllerRow{"Платформа.Слои.СгруппироватьПоКлючам", &Make<TLayerInnerGroupDataController>},
    TLayerControllerRow{"Платформа.Слои.ДобавитьПараметрыВКонтекстСлоя", &Make<TAddContextParamsController>},
    TLayerControllerRow{"Платформа.Слои.СоздатьСлой", &Make<TLayerConstructorController>},
    TLayerControllerRow{"Платформа.Слои.ПолучитьАлиасыСлоевИсточников", &Make<TGetDependenciesForLayer>},
    TLayerControllerRow{"Платформа.Слои.ПолучитьДанныеИсточников", &Make<TGetLayerCalcSources>},
    TLayerControllerRow{"Платформа.Слои.ПолучитьАлгоритмВычисленияСлоя", &Make<TGetLayerCalcSolveInfo>},
    TLayerControllerRow{"Платформа.Системные.СкомпилироватьУсловиеВызова", &Make<TCompileControllerCondition>},
};

}  // namespace

std::span<const TLayerControllerRow> LayerControllerCatalogue() { return kCatalogue; }

void RegisterLayerControllers() {
  auto registrator = ControllersFactory()->Registrator();
  for (const TLayerControllerRow& row : kCatalogue) registrator->RegisterInstance(row.name, row.create());
}

}  // namespace mv
