#pragma once
// Runs a save so that its progress can be shown: on the GUI thread, `save` runs on a worker
// thread with a progress host bound, while the GUI thread waits in a local event loop. A root
// layer's save on that worker opens a channel; once the save has run longer than
// CommitProgressDelay() (5 s) a TfrmLayerCommitProgress shows it, and its Stop button stops it.
// A shorter save shows no window. RunWithCommitProgress returns when `save` returned and raises
// what it raised, on the calling thread.
//
// While the save runs the GUI thread touches no engine object: the other windows take no input
// and repaint the picture they had as the save began (their controls are refreshed afterwards);
// the progress windows and modal windows work as ever. What the save tells the controls of the data it writes (a detail's grid) reaches
// them afterwards, on the GUI thread (TDataSource::DeliverHeldNotifications).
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
