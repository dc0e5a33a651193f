/*
 * Builds one window that stacks two layer views in a client panel and runs modal shows through it.
 * ShowControl binds the caller's two layers, brings the buttons and the filter to their starting
 * state and blocks in ShowModal until OK or Cancel sets a modal result. Meanwhile the other
 * buttons show or hide the lower part, switch the filter, or post a pending edit and run the
 * stored recalculation. Unbind is the common way out, after success, failure and on destruction,
 * and it needs the views still to exist.
 */
#include "ui/layer/forms/uControlForm.h"

#include "engine/manager/uLayerDescriptionItf.h"

namespace mv {

namespace {

constexpr uint8_t kResultsOptions = LayerViewOption::ControlMessage;
constexpr uint8_t kSourceOptions = 243;  // sum, check, columns "Author", "ControlMessage", "LayerVersion", settings

TToolBarButton* Button(TToolBar* bar, const char* name, const char* caption, int image, TToolBarButtonStyle style) {
  auto* button = new TToolBarButton(bar);
  button->SetName(name);
  button->SetCaption(QString::fromUtf8(caption));
  button->SetImageIndex(image);
  button->SetStyle(style);
  return button;
}

TPanel* Panel(TWinControl* parent, const char* name, TAlign align) {
  auto* panel = new TPanel(parent);
  panel->SetName(name);
  panel->SetBevelOuter(TBevelCut::bvNone);
  panel->SetAlign(align);
  return panel;
}

}  // namespace

// `form` is declared before window_, so it is already set when window_ asks it for its widget;
// swapping the two members would read an unset pointer. From here on window_ deletes the widget.
TfControlForm::TfControlForm() : form(new TForm()), window_(form->Widget()) {
  form->SetName("fControlForm");
  form->SetCaption(QString::fromUtf8("Контроль и согласование"));
  form->SetPosition(TPosition::poScreenCenter);
  form->SetBounds(0, 0, 900, 480);
  tlbStandart = new TToolBar(form);
  tlbStandart->SetName("tlbStandart");
  tlbStandart->SetAlign(TAlign::alTop);
  tlbStandart->SetList(true);
  tlbStandart->SetShowCaptions(true);
  tlbStandart->SetButtonWidth(111);
  tlbStandart->SetAutoSize(true);
  tbOK = Button(tlbStandart, "tbOK", "OK", 0, TToolBarButtonStyle::tbsButton);
  tbCancel = Button(tlbStandart, "tbCancel", "Отмена", 5, TToolBarButtonStyle::tbsButton);
  btnEdit = Button(tlbStandart, "btnEdit", "Редактирование", 3, TToolBarButtonStyle::tbsCheck);
  tbRefresh = Button(tlbStandart, "tbRefresh", "Пересчитать", 1, TToolBarButtonStyle::tbsButton);
  btnShowAll = Button(tlbStandart, "btnShowAll", "Показать все", 6, TToolBarButtonStyle::tbsCheck);
  pClientPanel = Panel(form, "pClientPanel", TAlign::alClient);
  pSourceView = Panel(pClientPanel, "pSourceView", TAlign::alBottom);
  pSourceView->SetBounds(0, 0, 900, 200);
  pSourceView->SetConstraints({0, 80, 0, 0});
  // Above the source view: the bar aligned to the bottom comes after it.
  spltSourceSplitter = new TSplitter(pClientPanel);
  spltSourceSplitter->SetName("spltSourceSplitter");
  spltSourceSplitter->SetAlign(TAlign::alBottom);
  spltSourceSplitter->SetBounds(0, pSourceView->Top() - 4, 900, 4);
  pControlView = Panel(pClientPanel, "pControlView", TAlign::alClient);
  resultsView = new TfLayerView();
  resultsView->PlaceOn(pControlView);
  resultsView->tbLayerView->SetVisible(false);
  sourceView = new TfLayerView();
  sourceView->PlaceOn(pSourceView);
  tbOK->OnClick = [this](TControl&) { form->SetModalResult(mrOk); };
  tbCancel->OnClick = [this](TControl&) { form->SetModalResult(mrCancel); };
  btnEdit->OnClick = [this](TControl&) { ShowSourceView(btnEdit->Down()); };
  btnShowAll->OnClick = [this](TControl&) { ApplyShowAll(); };
  tbRefresh->OnClick = [this](TControl&) { ApplySourceEdits(false); };
}

// The body runs before the members are destroyed, so the views are let go of while window_ still
// holds the window.
TfControlForm::~TfControlForm() { Unbind(); }

void TfControlForm::ShowSourceView(bool show) {
  pSourceView->SetVisible(show);
  // Shown after the view, the bar is aligned above it.
  spltSourceSplitter->SetVisible(show);
}

// The recalculation receives this form and can fetch both layers through these two getters while a
// show is running; after Unbind no layer is bound.
ComPtr<ILayer> TfControlForm::GetControlLayer() { return ComPtr<ILayer>(resultsView->Layer()); }
ComPtr<ILayer> TfControlForm::GetTargetLayer() { return ComPtr<ILayer>(sourceView->Layer()); }

void TfControlForm::ShowControl(ILayer* control, ILayer* target) {
  try {
    // Binding happens inside the try, so if the second layer fails to bind, the first one is
    // released as well.
    resultsView->SetLayer(ComPtr<ILayer>(control), kResultsOptions);
    sourceView->SetLayer(ComPtr<ILayer>(target), kSourceOptions);
    btnEdit->SetDown(false);
    ShowSourceView(false);
    // showAll_ is read here and never written by the button, so what the user toggles lasts for
    // one show. The button must be set before ApplyShowAll, which reads its state and not
    // showAll_.
    btnShowAll->SetDown(showAll_);
    ApplyShowAll();
    if (control) form->SetCaption(QString::fromStdString(control->GetDescription()->Get_Name()));
    form->ShowModal();
  } catch (...) {
    Unbind();
    throw;
  }
  Unbind();
}

// The edit is posted before the recheck so that the recalculation sees the new values. If Post
// throws, the recheck does not run. With no pending edit the control is still run again and the
// answer is true.
bool TfControlForm::ApplySourceEdits(bool flag) {
  if (flag) return false;
  if (ILayer* target = sourceView->Layer())
    if (TStaticSet* data = target->GetData(); data && (data->State() == DataSetState::Edit || data->State() == DataSetState::Insert))
      data->Post();
  Recheck();
  return true;
}

void TfControlForm::Recheck() {
  // Without a recalculation set, only the filter is applied again. With one, the filter has to
  // follow it, since the flags it selects by may have changed.
  if (recalculation_) recalculation_(*this);
  ApplyShowAll();
}

void TfControlForm::ApplyShowAll() {
  // The filter is the inverse of the button: up gives true and leaves the flagged records, down
  // gives false and shows them all.
  if (ILayer* results = resultsView->Layer()) results->SetControlFilter(!btnShowAll->Down());
  resultsView->UpdateStatus();
}

// The filter is lifted first, because once the view holds no layer it can no longer be reached
// from here. A view without a layer is accepted, so the destructor can call this after a finished
// show.
void TfControlForm::Unbind() {
  if (ILayer* results = resultsView->Layer()) results->SetControlFilter(false);
  resultsView->SetLayer(nullptr, 0);
  sourceView->SetLayer(nullptr, 0);
}

}  // namespace mv
