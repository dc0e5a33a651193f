#pragma once
// The frame the workplace's tool windows share: a form centred on the screen, a status line at
// its bottom that says what the last command did, a tool bar of captioned buttons at its top and
// a grid view filling the rest.
//
// Needs a QApplication and an engine started with the screens' registrations. Threads: the GUI
// thread. Errors: EBaseException "<what> не построен" (sender `sender`) when the grid view kind is
// not registered.

#include <memory>

#include <QString>

#include "platform/belmaro/uBaseObject.h"
#include "platform/controls/uControlView.h"
#include "platform/controls/uOwnedForm.h"
#include "platform/controls/uPanel.h"
#include "platform/controls/uToolBar.h"

namespace mv {

// A form of `width` × `height` named `name`, captioned `caption`, centred on the screen.
TOwnedForm<> MakeToolWindowForm(const char* name, const QString& caption, int width, int height);

// The status line along the form's bottom, named `name`, its text on the left.
TPanel* AddStatusLine(TForm& form, const char* name);

// A flat tool bar along the form's top whose buttons show their captions.
TToolBar* AddCaptionedToolBar(TForm& form);

// A grid view named `name` filling the form's client area; `what` names it in the error.
ComPtr<IView> AddGridView(TForm& form, const char* name, const char* sender, const char* what);

}  // namespace mv
