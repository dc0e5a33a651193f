#pragma once
// The layer controller library's catalogue: the controllers that metadata, pipelines and scripts
// reach only by name in "System.Controllers", one row each. The names are the system's
// vocabulary and are binding letter for letter.
//
// Each row's controller is a singleton: RegisterLayerControllers creates it once and the factory
// holds it for the life of the process's object factory; every caller and every layer shares it.
// A cloned row's instance is the prototype of the clones its lookups answer instead.

#include <span>

#include "platform/orvanta/uControllerItf.h"

namespace mv {

struct TLayerControllerRow {
  const char* name;                   // the registered name
  ComPtr<IController> (*create)();    // makes the instance, with its constructor argument if any
  // Registered as a cloneable prototype: every lookup answers a clone carrying its settings.
  bool cloned = false;
};

// The rows built so far, in catalogue order.
std::span<const TLayerControllerRow> LayerControllerCatalogue();

// Creates each row's controller in row order and registers the instance under its name in
// "System.Controllers" (a cloned row's as a prototype), then registers the rights provider of
// layers with the rights service "RightSystemInfoManager". Called once by the layers manager's
// construction, on the thread that builds it, after the component model's factories and the
// rights service exist. Raises what a constructor raises, and EClassNotSupported
// "RightSystemInfoManager" (the controllers registered already) without the rights service.
void RegisterLayerControllers();

}  // namespace mv
