#pragma once
// TFactoryControlSource: the control source "Фабрика" of view layouts. It finds and names
// controls as TControlDefaultFactory does, but makes new ones through the object factory by
// class or kind name ("System.Views": "TPanel", "_Платформа.Представления.Грид"…).
//
// Errors: a name nothing makes raises EClassNotSupported; an object that is no control raises
// the invalid-cast error (uControlView.h).

#include "ui/layer/adapters/uControlSourceStd.h"

namespace mv {

class TFactoryControlSource : public ComImplements<TControlDefaultFactory> {
 public:
  TControl* CreateControlInstance(const std::string& className) override;
};

}  // namespace mv
