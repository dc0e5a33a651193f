/*
 * Puts one shared do-nothing controller into the controllers factory under the name that metadata
 * uses.
 */
#include "controllers/uNoActionController.h"

#include "platform/orvanta/uController.h"

namespace mv {

void RegisterNoActionController() {
  ControllersFactory()->Registrator()->RegisterInstance("Платформа.КонтроллерБезДействия",
                                                        MakeCom<TNoActionController>());
}

}  // namespace mv
