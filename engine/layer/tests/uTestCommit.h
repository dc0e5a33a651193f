#pragma once
// The outcome of a layer's commit as a text, for layer tests.

#include <string>

#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseExceptions.h"

namespace mv::testing {

// The message of the layer's failed commit; empty when it succeeded.
inline std::string CommitError(ILayer& layer) {
  try {
    layer.CommitUpdates(false);
  } catch (const EBaseException& e) {
    return e.what();
  }
  return {};
}

}  // namespace mv::testing
