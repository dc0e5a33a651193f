#pragma once
// The entity lists and rows of the eight workflow metadata layers (interfaces and columns:
// uStateDefsItf.h). Each list refuses a layer that lacks a column its rows read; the scheme,
// state, jump, action, jump-for-layer and jump-lock lists are indexed on "ИД", the layer-link
// and action-link lists on their layer's key fields, and the action list's data is ordered by
// "ПозицияКнопки" (actions come in button order).
//
// Threads: the thread of the system entity manager.

namespace mv {

// Registers the eight list classes with "Layers.EntityListFactory", in this order: jumps,
// states, schemes, layer links, actions, action links, jumps for layers, locks of jumps.
void RegisterStateDefs();

}  // namespace mv
