/*
 * Lets the form answer host messages sent to its own widget before the base form's event filter
 * sees them.
 */
#include "ui/layer/registration/uLayerModalForm.h"

#include "ui/layer/adapters/uViewSysKeyEvent.h"

namespace mv {

TLayerModalForm::TLayerModalForm(TForm* owner) : TForm(owner) { SetClassName("TLayerModalForm"); }

bool TLayerModalForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Widget() && AnswerHostMessage(event)) return true;
  return TForm::eventFilter(watched, event);
}

}  // namespace mv
