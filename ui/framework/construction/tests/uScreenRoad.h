#pragma once
// The composite view definitions of the screen fixtures by name, for tests and the screen
// benchmark that build them through BuildView (uCompositeViewFactory.h).

#include "engine/components/uMetadataRowFactory.h"
#include "ui/framework/construction/uCompositeViewFactory.h"
#include "ui/framework/uViewDefs.h"

namespace mv::testing {

inline ComPtr<ICompositeViewDef> CompositeViewDef(const std::string& name) {
  return FindViewDef(name).As<ICompositeViewDef>();
}

}  // namespace mv::testing
