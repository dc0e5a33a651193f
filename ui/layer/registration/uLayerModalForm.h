#pragma once
// TLayerModalForm: the form behind the view kind "Платформа.Представления.Форма". It is a view
// host for keyboard steps between a screen's grids (uViewSysKeyEvent.h): host message 1025 steps
// the detail tab next to the asking grid; 1026 (the host's own command) is accepted and does
// nothing. While a form controller shows it, the form holds the user interface it shows (none
// otherwise). Threads: the GUI thread.

#include "platform/orvanta/uUserInterfaceItf.h"
#include "platform/controls/uForm.h"

namespace mv {

class TLayerModalForm : public TForm {
 public:
  explicit TLayerModalForm(TForm* owner = nullptr);

  IUserInterface* UserInterface() const { return userInterface_.Get(); }
  void SetUserInterface(ComPtr<IUserInterface> userInterface) { userInterface_ = std::move(userInterface); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ComPtr<IUserInterface> userInterface_;
};

}  // namespace mv
