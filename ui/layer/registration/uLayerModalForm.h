#pragma once
// TLayerModalForm: the form behind the view kind "Платформа.Представления.Форма". It is a view
// host for keyboard steps between a screen's grids (uViewSysKeyEvent.h): host message 1025 steps
// the detail tab next to the asking grid; 1026 (the host's own command) is accepted and does
// nothing, since this form never holds the object whose properties it would show.
// Threads: the GUI thread.

#include "ui/controls/uForm.h"

namespace mv {

class TLayerModalForm : public TForm {
 public:
  explicit TLayerModalForm(TForm* owner = nullptr);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace mv
