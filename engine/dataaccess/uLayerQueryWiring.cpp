/*
 * Connects the controllers that build a layer's update queries to its save events, and publishes
 * the unit's named controllers. ConnectSaveControllers puts the natural-key controllers on insert
 * and modify first and then hands over to ConnectLayerQueryBuilders, which chooses the builders
 * from the layer description and from whether the layer is a layer-data table. The choice is made
 * once, at connection time, so a later change of the read-only setting adds or removes nothing
 * here.
 */
#include "engine/dataaccess/uLayerQueryWiring.h"

#include "engine/dataaccess/uLayerBlobQueries.h"
#include "engine/dataaccess/uLayerLinksControllers.h"
#include "engine/dataaccess/uLayerUpdateQueryBuilders.h"
#include "engine/dataaccess/uNaturalKey.h"
#include "engine/dataaccess/uUpdateAfterModify.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"

namespace mv {

namespace {
constexpr const char* kInsertEvent = "ФормированиеЗапросовНаВставку";
constexpr const char* kModifyEvent = "ФормированиеЗапросовНаИзменение";
constexpr const char* kDeleteEvent = "ФормированиеЗапросовНаУдаление";
}  // namespace

void ConnectSaveControllers(ILayer* layer) {
  layer->ConnectController(kInsertEvent, MakeCom<TCreateInsertQueryCreateNaturalKeyForLayer>());
  layer->ConnectController(kModifyEvent, MakeCom<TCreateInsertQueryCreateNaturalKeyForLayer>());
  ConnectLayerQueryBuilders(layer);
}

void ConnectLayerQueryBuilders(ILayer* layer) {
  ComPtr<ILayerDescription> description = layer->GetDescription();
  const bool layerData = layer->IsLayerDataClass();
  // A read-only description gets none of the statement builders below; the natural-key controllers
  // of ConnectSaveControllers are connected regardless of it.
  if (description->Get_ReadOnly() == 0) {
    layer->ConnectController(kInsertEvent, MakeCom<TCreateInsertQueryForLayer>());
    layer->ConnectController(kModifyEvent, MakeCom<TCreateModifyQueryForLayer>());
    layer->ConnectController(kDeleteEvent, MakeCom<TCreateDeleteQueryForLayer>());
    if (layerData) {
      // One class serves both events; the flag, true for insert and false for modify, tells the
      // two apart.
      layer->ConnectController(kInsertEvent, MakeCom<TCreateModifyQueryForDetailsLayer>(true));
      layer->ConnectController(kModifyEvent, MakeCom<TCreateModifyQueryForDetailsLayer>(false));
      layer->ConnectController(kInsertEvent,
                               MakeCom<TCreateUpdateAfterModifyQuery>("CreaterUser,CreateDate,UpdaterUser,UpdateDate"));
      layer->ConnectController(kModifyEvent, MakeCom<TCreateUpdateAfterModifyQuery>("RVersion,UpdaterUser,UpdateDate"));
    }
    ConnectLongStringAndBlobQueries(*layer);
  }
  if (!layerData && !SameText(description->GetTableName(), "CalcData"))
    layer->ConnectController("ФормированиеОписанияКонвейераДляВычисленияНаСлое",
                             MakeCom<TSetCalculateNaturalKeyOnPumpRecord>());
}

void RegisterLayerDataAccessControllers() {
  ControllersFactory()->Registrator()->RegisterInstance("Платформа.Слои.ВычислитьНатуральныеКлючиЗаписейСлоя",
                                                        MakeCom<TCalculateNaturalKeyOnPumpRecord>());
  RegisterLayerLinksControllers();
}

}  // namespace mv
