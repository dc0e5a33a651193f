#include "controllers/uLayerControllersCatalogue.h"

#include <array>

#include "controllers/uCompileControllerCondition.h"
#include "controllers/uEnableCascadeUpdates.h"
#include "controllers/uGenPositionKey.h"
#include "controllers/uLayerSortByDependencyController.h"
#include "controllers/uSetLastNumberInLayer.h"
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
    TLayerControllerRow{"Платформа.Слои.ПроставитьПоследнийНомерВЗаписиСлоя", &Make<TSetLastNumberInLayer>},
    TLayerControllerRow{"Платформа.Слои.СортировкаСлоевПоЗависимостям", &Make<TLayerSortByDependencyController>},
    TLayerControllerRow{"Платформа.Системные.СкомпилироватьУсловиеВызова", &Make<TCompileControllerCondition>},
    TLayerControllerRow{"Платформа.Слои.КаскадноеОбновление_Включить", &Make<TEnableCascadeUpdates>},
    TLayerControllerRow{"Платформа.ГенерироватьПозиционныйКод", &Make<TGenPositionKey>},
};

}  // namespace

std::span<const TLayerControllerRow> LayerControllerCatalogue() { return kCatalogue; }

void RegisterLayerControllers() {
  auto registrator = ControllersFactory()->Registrator();
  for (const TLayerControllerRow& row : kCatalogue) registrator->RegisterInstance(row.name, row.create());
}

}  // namespace mv
