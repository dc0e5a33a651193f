/*
 * Keeps one process-wide table of named function pointers and finds entries by exact,
 * case-sensitive name. Filling a slot and running it share the same lookup, so an unknown name
 * raises on both paths, while a known name whose pointer is null is passed over silently. The set
 * of names is fixed; only the pointers change at run time.
 */
#include "engine/manager/uLayerConnectionSlots.h"

#include <array>
#include <cstring>
#include <string>

#include "platform/belmaro/uBaseExceptions.h"

namespace mv {

namespace {
// The size is spelled out: a fourteenth row does not compile until it is raised, and a size above
// the row count would leave null names that strcmp must not get.
std::array<TLayerConnectionSlot, 13> kSlots{{
    {"ConnectDocumentConditions", nullptr},
    {"ConnectFacialAccRights", nullptr},
    {"ConnectBudgetCondition", nullptr},
    {"ConnectBudgetInit", nullptr},
    {"ConnectLayerFieldsCondition", nullptr},
    {"ConnectDeletionAndUserConditions", nullptr},
    {"ConnectAssignParams", nullptr},
    {"ConnectVersionControllers", nullptr},
    {"ConnectScriptHooks", nullptr},
    {"ConnectAmendmentHandlers", nullptr},
    {"ConnectConstantCondition", nullptr},
    {"ConnectFixedLineControllers", nullptr},
    {"ConnectCascadeDeleteGuards", nullptr},
}};

TLayerConnectionSlot& FindSlot(const char* name) {
  for (auto& slot : kSlots)
    if (std::strcmp(slot.name, name) == 0) return slot;
  throw EBaseException("TLayersManager", std::string("Неизвестное место подключения контроллеров: ") + name,
                       "SetLayerConnection");
}
}  // namespace

std::span<const TLayerConnectionSlot> LayerConnectionSlots() { return kSlots; }

void SetLayerConnection(const char* name, TLayerConnect connect) { FindSlot(name).connect = connect; }

void ConnectFromSlot(const char* name, ILayer& layer, const TLayerConnectionContext& context) {
  if (const TLayerConnect connect = FindSlot(name).connect) connect(layer, context);
}

}  // namespace mv
