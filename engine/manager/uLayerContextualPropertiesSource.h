#pragma once
// Contextual properties read from a block's settings layer: a metadata layer with the fields
// "Ключ" and "Значение", and optionally "Контекст". Rows with a context go into the map of that
// context; the others (all of them without the field) into the common map, kept under the empty
// context when it holds anything. The layer is read anew on every call. A layer lacking "Ключ" or
// "Значение" is shown to the user and offers nothing.
// Threads: the host thread.

#include <string>

#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uBaseObject.h"

namespace mv {

class TLayerContextualPropertiesSource : public ComImplements<TBaseObject, IContextualPropertiesSource> {
 public:
  explicit TLayerContextualPropertiesSource(std::string layerName) : layerName_(std::move(layerName)) {}
  ComPtr<IStringKeyMap> GetProperties() override;

 private:
  std::string layerName_;
};

// A source for each block descriptor that names a settings layer, in descriptor order, added to
// the contextual properties; nothing when "Платформа.ДескрипторыБлоков" does not exist.
void InstallSettingsLayerSources(ILayersManager& manager);

}  // namespace mv
