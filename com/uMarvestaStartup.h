#pragma once
// The one start-up of the product. It fills every registration slot of the layers manager
// (engine/manager/uLayersManagerRegistrations.h) that a subsystem above the engine serves, in
// two sets:
//   - the headless set: layer controllers, workflow, versions, locks and rights, amendment rows
//     and the amendments register's readers, the screens' metadata definitions, the parameter
//     panels' models;
//   - the screens' set: views, layouts, menus, tool bars, grids, wizards, grouping, side pictures,
//     picture lists, the layer forms and dialogs, the commit-progress window and the parameter
//     panels on screen, and the Russian captions of the toolkit's standard dialog buttons
//     (platform/controls/uButtonCaptions.h). These make widgets, so they are installed only in a
//     process that has a QApplication.
// In a headless process the forms engine code cannot do without (the handbook forms, the layer
// view, the password and numeric-values dialogs) answer with EScreensUnavailable, an
// EClassNotSupported that names the form and says why. The control form, which a control may
// run without, stays unregistered.
//
// The first call also tunes the process's heap for the engine's many small objects
// (platform/host/uHeapTuning.h).
//
// StartMarvesta is what the library's entry points, the demo and every full-product test call.
// Call it before the first layers manager is made (slots are read when the manager starts). It
// may be called again: each set is installed once, and the screens' set joins as soon as a call
// finds a QApplication.
//
// Threads: any (calls are serialised); the screens' set joins on a call made where the
// QApplication is. Errors: EBaseException for a slot name the engine does not
// hold (a build fault).

#include <string>
#include <string_view>

#include "platform/belmaro/uBaseExceptions.h"

namespace mv {

// A screen asked for in a process without screens.
class EScreensUnavailable : public EClassNotSupported {
 public:
  explicit EScreensUnavailable(const std::string& form);
};

void StartMarvesta();

// Whether the registration slot `name` is one the screens' set fills.
bool IsScreenRegistration(std::string_view name);

}  // namespace mv
