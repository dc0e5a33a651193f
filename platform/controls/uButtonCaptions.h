#pragma once
// The Russian captions of the toolkit's standard dialog buttons. Every message box and button
// box takes the caption of a standard button (OK, Cancel, Yes, No, ...) from the toolkit, which
// asks the application's translators for it: one translator installed into the application
// gives them all Russian captions («ОК», «Отмена», «Да», «Нет», ...), whoever makes the box.
//
// Threads: the GUI thread. Needs a QCoreApplication; without one it does nothing.

namespace mv {

// Installs the captions into the running application, once per application (a second call
// finds them there).
void InstallButtonCaptions();

}  // namespace mv
