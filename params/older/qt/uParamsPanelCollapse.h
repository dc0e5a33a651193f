#pragma once
// TSetHiddenParamsViewController (requires "ПанельЗакладок", a view whose control is a tab control
// inside a panel): collapses the panel that holds the parameter inspector's tabs to 24 pixels,
// keeping its width in the panel's tag, or, when it is narrower than 25 pixels, gives it back the
// width kept there.
//
// Threads: the GUI thread; the instance keeps no state. Errors: the argument check; a control
// that is no tab control, or one not inside a panel, raises the invalid-cast error.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TSetHiddenParamsViewController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
