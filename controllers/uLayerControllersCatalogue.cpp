#include "controllers/uLayerControllersCatalogue.h"

#include <array>

#include "controllers/uCompileControllerCondition.h"
#include "controllers/uConvertLayerParamsToConditionWithNull.h"
#include "controllers/uFillNullKeysInDetailFromCaption.h"
#include "controllers/uLayerLinkedFieldSetSourceFilter.h"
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
    TLayerControllerRow{"Платформа.Слои.ПреобразоватьПараметрыОграниченийВФильтр",
                        &Make<TConvertLayerParamsToConditionWithNull>},
    TLayerControllerRow{"Платформа.Слои.Детализации.ЗаполнитьПустыеЗначенияИзЗаголовка",
                        &Make<TFillNullKeysInDetailFromCaption>},
    TLayerControllerRow{"Платформа.Слои.УстановитьФильтрИсточникаДляСправочника",
                        &Make<TLayerLinkedFieldSetSourceFilter>},
    TLayerControllerRow{"Платформа.Системные.СкомпилироватьУсловиеВызова", &Make<TCompileControllerCondition>},
};

}  // namespace

std::span<const TLayerControllerRow> LayerControllerCatalogue() { return kCatalogue; }

void RegisterLayerControllers() {
  auto registrator = ControllersFactory()->Registrator();
  for (const TLayerControllerRow& row : kCatalogue) registrator->RegisterInstance(row.name, row.create());
}

}  // namespace mv
