#pragma once
// The host's modal-form service on screen (uModalFormItf.h): each handbook form is a window listing
// the records of its handbook, one per line (name, then ID), with OK and Cancel. A class ID of no
// handbook is made by the service's maker: by default a form a server library registered in the
// host's class registry (RegisteredModalForm), which shows itself. OK, or a double
// click on a line, confirms the current line; a show without a current line cannot be confirmed.
//
// The window is a TForm, so its modal show goes through the installed modal runner
// (SetModalRunner): tests drive it there. Threads: the GUI thread.

#include <QTableWidget>

#include "platform/host/uModalForms.h"
#include "platform/controls/uForm.h"

namespace mv {

// The window of one handbook form.
class TModalFormWindow : public TForm {
 public:
  explicit TModalFormWindow(const std::vector<TModalFormRecord>& records);
  QTableWidget* Table() const { return table_; }
  // The OK button's action: ends the show with 1 when a line is current.
  void Confirm();

 private:
  QTableWidget* table_;
};

class TQtModalForms : public ComImplements<TBaseObject, IModalFormX> {
 public:
  // `connection` must outlive the service and its forms.
  explicit TQtModalForms(const FbConnection& connection, TModalFormMaker otherForms = RegisteredModalForm)
      : db_(connection), otherForms_(std::move(otherForms)) {}
  ComPtr<IModalForm> CreateForm(const GUID& classID) override;

 private:
  const FbConnection& db_;
  TModalFormMaker otherForms_;
};

}  // namespace mv
