#pragma once
// Owning a form in code: a form's window owns the form object and every control on it, so a form
// must go with its window. Deleting the form object alone leaves the window, its controls and
// whatever they hold behind until the process ends.
//
// Threads: the GUI thread.

#include <memory>
#include <utility>

#include "platform/controls/uForm.h"

namespace mv {

struct TFormDeleter {
  // Deletes the form's window; the form and its controls go with it.
  void operator()(TForm* form) const {
    if (form) delete form->Widget();
  }
};

template <class Form = TForm>
using TOwnedForm = std::unique_ptr<Form, TFormDeleter>;

// A new form of class Form, owned with its window.
template <class Form, class... Args>
TOwnedForm<Form> MakeOwnedForm(Args&&... args) {
  return TOwnedForm<Form>(new Form(std::forward<Args>(args)...));
}

}  // namespace mv
