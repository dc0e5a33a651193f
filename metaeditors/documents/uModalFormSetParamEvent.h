#pragma once
// The script event that lets a form restrict a dialog of the host's modal-form service before
// the dialog is shown: the document forms' linked fields and the master-detail forms' selection
// dialogs fire it the same way.
// Threads: the host's GUI thread.

#include <string>

#include "metaeditors/documents/uHostInterfaces.h"

namespace mv::documents {

// The form script event fired before a dialog of the modal-form service is shown.
inline constexpr const char* kModalFormSetParamEvent = "НаПолучениеОграниченийМФ";

// Fires kModalFormSetParamEvent to `scripts` with the argument array [fieldName, params, 0]: the
// field the dialog is shown for and the service's parameters (nil when the service has none),
// which the handler may fill. The event is handled when its result is not the error variant; a
// handler's error propagates to the caller (the dialog is not shown). Unless a handler ran and
// left the third element at 0, `dialogForm` (when given and answering IAxObject) gets the primary
// action with an unassigned argument, so that it reads its data again under the parameters.
// Without `scripts` nothing happens. Answers whether the event was handled: then the caller has
// the service take over the restrictions before it shows the dialog.
bool FireSetParamEvent(IFormScriptEvents* scripts, const std::string& fieldName, ISetParams* params,
                       IUnknown* dialogForm);

}  // namespace mv::documents
