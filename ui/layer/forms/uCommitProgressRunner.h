#pragma once
// Runs a save a user starts from a screen so that its progress shows, moves and can be stopped:
// once the save has run longer than CommitProgressDelay() (5 s) a TfrmLayerCommitProgress shows
// it (its clock and bars move) and its Stop button stops it at its next report: the layer undoes
// its transaction and keeps its edits pending. A shorter save shows no window.
// RunWithCommitProgress returns when `save` returned and raises what it raised, on the calling
// thread.
//
// Threads. A layer is used on one thread at a time (uLayerItf.h); its data set and its
// connection are not locked. Called on the GUI thread, RunWithCommitProgress hands the save to a
// worker thread for its whole run, with a progress host bound there, and keeps the GUI thread in
// a local event loop until the save returned; the layer goes to the worker and comes back, never
// used by both at once. Meanwhile the GUI thread runs the windows that open during the save (its
// progress, the questions the dialog service shows for the engine) and touches no engine object:
// - the windows open as the save began, modal ones as well (the form being saved may be one),
//   take no input and run no timers of their widgets (nor of the objects their widgets own);
// - they repaint the picture they had as the save began, not their controls, which would read
//   the data the worker writes; their controls are refreshed once the save returned;
// - what the save tells the controls of the data it writes (a detail's grid) is held and reaches
//   them afterwards, on the GUI thread (TDataSource::DeliverHeldNotifications).
// Handlers that the layer's events run during the save run on the worker: they must leave the
// controls alone (data sources hold what reaches them).
// Called outside the GUI thread, or without a QApplication, `save` simply runs (and reports to
// nothing).

#include <functional>

#include "engine/layer/uLayerItf.h"

namespace mv {

void RunWithCommitProgress(const std::function<void()>& save);
// The save a user starts from a screen: posts the layer's pending edit (its controls hear of it
// here), then commits `layer` as a root save through RunWithCommitProgress; the controls of its
// data hear of the save afterwards, on the GUI thread.
void CommitLayerWithProgress(ILayer& layer);

}  // namespace mv
