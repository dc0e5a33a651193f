/*
 * Puts three ready-made controller objects into the controllers factory under the names by which
 * metadata asks for them. RegisterInstance is handed an object rather than a class, so anything
 * these classes kept in fields would be shared between their callers.
 */
#include "controllers/uLayerHelpersControllers.h"

#include "controllers/uAssignParamsControllers.h"
#include "controllers/uLayerEnumDereferenceController.h"
#include "platform/orvanta/uController.h"

namespace mv {

void RegisterLayerHelpersControllers() {
  auto registrator = ControllersFactory()->Registrator();
  registrator->RegisterInstance("Платформа.Слои.ФормированиеДанных.РазыменоватьПеречисленияВДанныхСлоя",
                                MakeCom<TLayerEnumDereferenceController>());
  registrator->RegisterInstance("Платформа.Слои.РазрешитьВыборНепринятыхДокументовИзСправочника",
                                MakeCom<TAllowNotAcceptedStateForHandbook>());
  registrator->RegisterInstance("Платформа.Слои.РазрешитьВыборНепринятыхДокументовПриВычисленияхКвенди",
                                MakeCom<TAllowNotAcceptedStateForCalulate>());
}

}  // namespace mv
