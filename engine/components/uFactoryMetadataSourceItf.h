#pragma once
// A named factory whose objects are listed in a metadata layer: the layer and the field that
// names the objects. Development tools use it to find, for a factory, where its names live.

#include <string>

#include "platform/belmaro/uBelmaroItf.h"

namespace mv {

struct IFactoryMetadataSource : virtual IObject {
  MV_INTERFACE("{C98C6A6C-0A7B-4F58-A06D-17F31E979F39}", IObject);
  virtual std::string MetadataLayerName() = 0;
  virtual std::string NameFieldName() = 0;
};

}  // namespace mv
