#pragma once
// The controllers of this library that every layer the layers manager makes gets, handed to the
// manager's connection slots (engine/manager/uLayerConnectionSlots.h) by FillStandardLayerConnections,
// which RegisterLayerControllers runs. Each connection makes new controller instances.
//
// Threads: the host thread. Errors: what the controllers' constructors raise.

#include "engine/manager/uLayerConnectionSlots.h"

namespace mv {

// The restrictions of documents by state, by task and by open dates.
void ConnectDocumentConditions(ILayer& layer, const TLayerConnectionContext& context);

// Fills the manager's slots of this library: document, budget, field, deletion and user
// conditions, parameter passing, the registry's script hooks, the fixed restrictions, the
// fixed-line controllers and the cascade-delete guards.
void FillStandardLayerConnections();

}  // namespace mv
