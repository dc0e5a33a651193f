/*
 * Builds a tool window from separate parts: the form comes first, and the other functions add to
 * it. The bars hold the top and bottom edges and the grid takes the client area that remains.
 */
#include "demo/uDemoToolWindow.h"

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"

namespace mv {

TOwnedForm<> MakeToolWindowForm(const char* name, const QString& caption, int width, int height) {
  auto form = MakeOwnedForm<TForm>();
  form->SetName(name);
  form->SetCaption(caption);
  form->SetPosition(TPosition::poScreenCenter);
  // Only the size matters here, since poScreenCenter decides the position.
  form->SetBounds(0, 0, width, height);
  return form;
}

TPanel* AddStatusLine(TForm& form, const char* name) {
  auto* status = new TPanel(&form);
  status->SetName(name);
  status->SetBevelOuter(TBevelCut::bvLowered);
  status->SetCaptionAlignment(Qt::AlignLeft);
  // The height of 22 is what counts: bottom alignment then fits the width to the form.
  status->SetBounds(0, 0, form.Width(), 22);
  status->SetAlign(TAlign::alBottom);
  return status;
}

TToolBar* AddCaptionedToolBar(TForm& form) {
  auto* toolBar = new TToolBar(&form);
  toolBar->SetShowCaptions(true);
  toolBar->SetList(true);
  toolBar->SetFlat(true);
  toolBar->SetAlign(TAlign::alTop);
  return toolBar;
}

ComPtr<IView> AddGridView(TForm& form, const char* name, const char* sender, const char* what) {
  ComPtr<IView> grid = CreateObjectAs<IView>("Платформа.Представления.Грид");
  // Checked before the control is asked for, so the error can name the grid through `what`.
  if (!grid) throw EBaseException(sender, std::string(what) + " не построен", "Create");
  TControl* control = QueryAs<IViewControl>(grid)->GetControl();
  control->SetName(name);
  control->SetParent(&form);
  control->SetAlign(TAlign::alClient);
  return grid;
}

}  // namespace mv
