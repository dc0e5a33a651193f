/*
 * Runs a modal wizard: it keeps numbered steps, lays the current one into the frame of the dialog,
 * and puts that step's buttons on the control panel. Showing the wizard fires its first event,
 * creates the dialog if there is none, moves to step 1 and blocks until the modal form returns its
 * result. Moving on always hides the old step before showing the new one, because hiding also
 * undoes the shift of the buttons. Callers that must not keep the wizard alive hold a link object,
 * which forwards calls until the wizard is destroyed and then does nothing.
 */
#include "ui/framework/wizards/uMasterDlg.h"

#include <QWidget>
#include <algorithm>
#include <array>
#include <string_view>

#include "engine/components/uControllerConnections.h"
#include "engine/components/uObjectPaths.h"
#include "engine/fields/uCommonUtils.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uViewItf.h"
#include "platform/controls/uControlView.h"
#include "platform/controls/uForm.h"
#include "platform/controls/uStdControls.h"

namespace mv {

// The wizard's stand-in for the callers it connects: holding the wizard itself would keep it
// alive through its own delegates and buttons.
class TMasterDlgLink : public ComImplements<TBaseObject, IConnectionPoints> {
 public:
  // Holds a plain pointer that does not count as a reference; the wizard's destructor has to call
  // Forget, or the link would outlive its target and still point at it.
  explicit TMasterDlgLink(TMasterDlg* dlg) : dlg_(dlg) {}
  // After this, reads return empty values and the other calls do nothing, so callers still holding
  // the link need no check of their own.
  void Forget() { dlg_ = nullptr; }
  TMasterDlg* Target() const { return dlg_; }

  Variant Get_PropValue(const std::string& name) override { return dlg_ ? dlg_->Get_PropValue(name) : Variant(); }
  void Set_PropValue(const std::string& name, const Variant& value) override {
    if (dlg_) dlg_->Set_PropValue(name, value);
  }
  ComPtr<IList> EnumProps() override { return dlg_ ? dlg_->EnumProps() : TBaseObject::EnumProps(); }

  void ConnectController(std::string_view eventName, ComPtr<IController> controller, int32_t priority) override {
    if (dlg_) dlg_->ConnectController(eventName, std::move(controller), priority);
  }
  void DisconnectController(std::string_view eventName, IController* controller) override {
    if (dlg_) dlg_->DisconnectController(eventName, controller);
  }
  void FireEvent(std::string_view eventName, IParamValues* params) override {
    if (dlg_) dlg_->FireEvent(eventName, params);
  }
  ComPtr<IControllerDelegate> FindDelegate(std::string_view eventName) override {
    return dlg_ ? dlg_->FindDelegate(eventName) : nullptr;
  }
  std::vector<ComPtr<IControllerDelegate>> Delegates() override {
    return dlg_ ? dlg_->Delegates() : std::vector<ComPtr<IControllerDelegate>>{};
  }
  void AddDelegate(std::string_view eventName, const std::string& delegateName) override {
    if (dlg_) dlg_->AddDelegate(eventName, delegateName);
  }

 private:
  TMasterDlg* dlg_;
};

namespace {

// The size is fixed at 12, so a new event needs the number raised too; a number larger than the
// list would leave empty names at the end.
constexpr std::array<std::string_view, 12> kEvents = {
    MasterDlgEvent::BeforeNext,  MasterDlgEvent::AfterNext,        MasterDlgEvent::BeforePrev,
    MasterDlgEvent::AfterPrev,   MasterDlgEvent::BeforeShow,       MasterDlgEvent::BeforeCancel,
    MasterDlgEvent::AfterCancel, MasterDlgEvent::BeforeClose,      MasterDlgEvent::AfterClose,
    MasterDlgEvent::AddSystemButtons, MasterDlgEvent::BeforeFinish, MasterDlgEvent::AfterFinish};

// The system buttons in the order they are added, with their captions.
constexpr std::array<std::pair<const char*, const char*>, 4> kSystemButtons = {{
    {"КнопкаОк", "Ок"}, {"КнопкаОтмена", "Отмена"}, {"КнопкаВперед", "Вперед>"}, {"КнопкаНазад", "<Назад"}}};

// Hands the list back so that EnumProps can return its last call directly; the additions go into
// the one shared list, so the other results can be ignored.
ComPtr<IList> AppendProp(ComPtr<IList> list, const char* name, PropKind kind, const Variant& value) {
  list->Add(MakePropDescription(name, kind, value));
  return list;
}

// Pixels between the wizard's row of buttons and the right edge of its control panel.
constexpr int kButtonsMargin = 8;

TControl* ControlOfLayoutObject(IUnknown* object) {
  auto layout = QueryAs<ILayoutControl>(object);
  return layout ? ControlOf(layout.Get()) : nullptr;
}

// The controls of a step's buttons, in the bag's order.
std::vector<TControl*> ButtonControls(IMasterDlgStep& step) {
  // Entries of the bag that are not layout controls are skipped, so a step may keep other owned
  // objects next to its buttons.
  std::vector<TControl*> controls;
  ComPtr<IObjectCache> bag = step.Get_Props();
  for (int32_t i = 0; bag && i < bag->GetOwnedCount(); ++i)
    if (TControl* control = ControlOfLayoutObject(bag->GetOwnedObject(i).Get())) controls.push_back(control);
  return controls;
}

// Gives null when the name is missing, is no layout control or is not a TButton, and callers treat
// such a button as absent.
TButton* SystemButton(IMasterDlgStep& step, const char* name) {
  return dynamic_cast<TButton*>(ControlOfLayoutObject(step.Get_Props()->Get(name).IfUnknown()));
}

// Moves along the row only: top, width and height stay, so a later call with the opposite shift
// restores the exact position.
void MoveControls(const std::vector<TControl*>& controls, int shift) {
  for (TControl* control : controls)
    control->SetBounds(control->Left() + shift, control->Top(), control->Width(), control->Height());
}

// Enter clicks «Ок» while it is enabled (the last step), else «Вперед>»; Esc clicks «Отмена».
void MarkDefaultButtons(IMasterDlgStep& step) {
  TButton* ok = SystemButton(step, "КнопкаОк");
  TButton* next = SystemButton(step, "КнопкаВперед");
  // «Ок» is tried first: with «Ок» disabled and «Вперед>» enabled, «Вперед>» is chosen, and with
  // both disabled neither is.
  TButton* chosen = ok && ok->Enabled() ? ok : next && next->Enabled() ? next : nullptr;
  // Both buttons are written, not just the chosen one, so a mark left from an earlier showing of
  // the step is taken away.
  for (TButton* button : {ok, next})
    if (button) button->SetDefault(button == chosen);
  if (TButton* cancel = SystemButton(step, "КнопкаОтмена")) cancel->SetCancel(true);
}

// The step starts with the focus on its first control that takes it by Tab, else on the button
// Enter clicks.
void FocusFirstInput(IMasterDlgStep& step) {
  auto view = step.Get_UserItf() ? QueryAs<IViewControl>(step.Get_UserItf()->GetView().Get()) : nullptr;
  QWidget* area = view && view->GetControl() ? view->GetControl()->Widget() : nullptr;
  if (area) {
    const QWidget* window = area->window();
    // Qt's focus chain is a ring through the whole window, so the walk ends on coming back to the
    // area, and isAncestorOf drops widgets that lie outside the step.
    for (QWidget* widget = area->nextInFocusChain(); widget && widget != area; widget = widget->nextInFocusChain())
      if (area->isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() &&
          widget->isVisibleTo(window))
        return widget->setFocus(Qt::TabFocusReason);
  }
  // Reached when the step has no input to focus. It depends on MarkDefaultButtons having run
  // before, since it looks for the button marked as default.
  for (const char* name : {"КнопкаОк", "КнопкаВперед"})
    if (TButton* button = SystemButton(step, name); button && button->Default()) return button->Widget()->setFocus();
}

void RunController(const char* name, IParamValues* params) { CreateController(name)->Execute(params); }

// The value the "ДоПоказа" handlers left under `name`, else `fallback`.
template <class T>
T Answer(IParamValues& params, const char* name, T fallback) {
  // A handler's value replaces the wizard's own setting for this showing only; the stored width,
  // height or title is not changed.
  if (!params.HasValue(name)) return fallback;
  if constexpr (std::is_same_v<T, std::string>) return params.Get_AsString(name);
  else if constexpr (std::is_same_v<T, bool>) return params.Get_AsBoolean(name);
  else return params.Get_AsInteger(name);
}

}  // namespace

// Sender is the class name reported as the source of the error if the button's view cannot be
// created.
ComPtr<IView> CreateMasterDlgButton(const std::string& name, const std::string& caption, const std::string& sender) {
  auto view = CreateObjectAs<IView>(kButtonViewKind);
  if (!view) throw EBaseException(sender, "Не удалось создать кнопку", "LayoutBtns");
  view->SetInternalObjectName(name);
  // The button view names its caption by the control's own property.
  SetValueByPath(Variant(view), "Caption", Variant(caption));
  return view;
}

// --- TMasterDlgStep ---

TMasterDlgStep::TMasterDlgStep() : props_(MakeCom<TObjectCache>()) {}

// The bag is cleared before the interface is released, and the interface is finalised only if the
// step owns it.
TMasterDlgStep::~TMasterDlgStep() {
  if (props_) props_->Clear();
  ReleaseUserItf();
}

// Leaves userItf_ itself in place: callers either overwrite it next or are being destroyed.
void TMasterDlgStep::ReleaseUserItf() {
  if (ownsUserItf_ && userItf_) userItf_->Finalize();
  ownsUserItf_ = false;
}

// The new interface is borrowed: dropping the old one also resets ownership. Setting the same
// object again returns early, which keeps an owned interface from being finalised while it is
// still in use.
void TMasterDlgStep::Set_UserItf(ComPtr<IUserInterface> ui) {
  if (SameObject(ui.Get(), userItf_.Get())) return;
  ReleaseUserItf();
  userItf_ = std::move(ui);
}

// Ownership is set after Set_UserItf, which would otherwise clear it. Adopting an interface that
// was only borrowed so far turns it into an owned one, and null leaves nothing owned.
void TMasterDlgStep::AdoptUserItf(ComPtr<IUserInterface> ui) {
  Set_UserItf(std::move(ui));
  ownsUserItf_ = static_cast<bool>(userItf_);
}

// The four built-in names are tested first, so an entry of the bag under one of them would not be
// seen here.
Variant TMasterDlgStep::Get_PropValue(const std::string& name) {
  if (SameText(name, "Интерфейс")) return Variant(userItf_);
  if (SameText(name, "Имя")) return Variant(name_);
  if (SameText(name, "Номер")) return Variant(number_);
  if (SameText(name, "Помощь")) return Variant(help_);
  return props_->Get(name);
}

// A null "Интерфейс" detaches the current one, while an object without IUserInterface raises an
// error. An interface set this way is borrowed, and any other name goes into the button bag.
void TMasterDlgStep::Set_PropValue(const std::string& name, const Variant& value) {
  if (SameText(name, "Интерфейс"))
    Set_UserItf(value.IsNull() ? nullptr : SupportsOrRaise<IUserInterface>(value.AsUnknown().Get(), "IUserInterface"));
  else if (SameText(name, "Имя")) name_ = value.AsString();
  else if (SameText(name, "Номер")) number_ = value.AsInt32();
  else if (SameText(name, "Помощь")) help_ = value.AsString();
  else props_->Put(name, value, true);
}

ComPtr<IList> TMasterDlgStep::EnumProps() {
  ComPtr<IList> list = TEventedObject::EnumProps();
  AppendProp(list, "Интерфейс", pkObject, Variant(userItf_));
  AppendProp(list, "Имя", pkString, Variant(name_));
  AppendProp(list, "Номер", pkInteger, Variant(number_));
  return AppendProp(list, "Помощь", pkString, Variant(help_));
}

// --- TMasterDlg ---

TMasterDlg::TMasterDlg()
    : steps_(MakeCom<TStringKeyMap>()), connections_(MakeCom<TArrayList>()), props_(MakeCom<TObjectCache>()),
      link_(MakeCom<TMasterDlgLink>(this)) {}

// Controllers are disconnected while the link still forwards, because connections to the wizard's
// own events reach it through the link. Only then is the link cut, and the steps, the owned dialog
// and the properties follow.
TMasterDlg::~TMasterDlg() {
  if (connections_) DisconnectControllers(connections_.Get(), false);
  link_->Forget();
  if (steps_) steps_->Clear();
  if (ownsUserItf_ && userItf_) userItf_->Finalize();
  props_->Clear();
}

ComPtr<IObject> TMasterDlg::Link() { return ComPtr<IObject>(static_cast<IObject*>(link_.Get())); }

// Connections to the wizard's own events would hold the wizard: they reach it through the link.
void TMasterDlg::AddConnections(IList* connections) {
  for (int32_t i = 0; connections && i < connections->Size(); ++i) {
    auto connection = QueryAs<IControllerConnection>(connections->Get(i));
    // Object identity is compared, so connections aimed at other objects keep their own target.
    if (connection && SameObject(connection->Get_ConnectionPoints().Get(), static_cast<IConnectionPoints*>(this)))
      connection->Set_ConnectionPoints(ComPtr<IConnectionPoints>(link_.Get()));
    // When called from Set_Connections the list is already the wizard's own; adding to it here
    // would make it grow with every pass and the loop would never end.
    if (connections != connections_.Get()) connections_->Add(connections->Get(i));
  }
}

// The given list is taken over as it is, not copied, and null becomes a new empty list so that
// later calls find one.
void TMasterDlg::Set_Connections(ComPtr<IList> connections) {
  connections_ = connections ? std::move(connections) : ComPtr<IList>(MakeCom<TArrayList>());
  AddConnections(connections_.Get());
}

void TMasterDlg::AddParams(IParamValues* params) {
  if (params) props_->PutAll(params);
}

// A number above the step count is ignored without an error and the current step stays.
void TMasterDlg::Set_CurrentStep(int32_t number) {
  if (number <= Get_StepCount()) currentStep_ = number;
}

// Searches by the step's own number, not by its key in the map. Nothing is found for 0 as long as
// steps are numbered from 1, which is how the wizard expresses that no step is shown.
ComPtr<IMasterDlgStep> TMasterDlg::GetStep(int32_t number) {
  for (ComPtr<IIterator> it = steps_->Values(); it->HasNext();)
    if (auto step = QueryAs<IMasterDlgStep>(it->Next()); step && step->Get_Number() == number) return step;
  return {};
}

// Makes a new collection per call, so values that handlers leave for one event do not leak into
// another.
ComPtr<IParamValues> TMasterDlg::WizardParams() {
  auto params = MakeCom<TParamValues>();
  params->Set_AsItf("Мастер", ComPtr<IUnknown>(static_cast<IMasterDlg*>(this)));
  return params;
}

Variant TMasterDlg::Frame() { return GetValueByPath(Variant(userItf_), "Фрейм"); }

void TMasterDlg::MakeDialog() {
  auto ui = CreateObjectAs<IUserInterface>(kMasterDlgInterfaceName);
  if (!ui)
    throw EBaseException(ClassName(), std::string("Интерфейс \"") + kMasterDlgInterfaceName + "\" не найден",
                         "ShowMasterModal");
  // Stored as owned before the panel is checked, so the destructor finalises the dialog even when
  // one of the checks below raises an error.
  userItf_ = ui;
  ownsUserItf_ = true;
  Variant panel = GetValueByPath(Variant(ui), "Фрейм.Элемент[ПанельУправления]");
  if (panel.IsNull() || panel.IsEmpty())
    throw EBaseException(ClassName(), "Панель управления мастера не найдена", "ShowMasterModal");
  auto view = QueryAs<IView>(panel.IfUnknown());
  if (!view) throw EBaseException(ClassName(), "Панель управления не поддерживает интерфейс IView", "ShowMasterModal");
  btnsContainer_ = view;
}

// Returns the modal result, or 0 without opening anything when the dialog's view has no control.
// On the normal path the events run from "before show" through the first step to finish or cancel,
// and then "after close".
int32_t TMasterDlg::ShowMasterModal() {
  ComPtr<IParamValues> shown = WizardParams();
  // Fired before the dialog is made and measured: what handlers put into this collection is read
  // below as position, size, title and border.
  FireEvent(MasterDlgEvent::BeforeShow, shown.Get());
  if (!userItf_) MakeDialog();
  auto viewControl = QueryAs<IViewControl>(userItf_->GetView().Get());
  if (!viewControl) return 0;
  auto* form = dynamic_cast<TForm*>(viewControl->GetControl());
  if (!form) RaiseInvalidCast(viewControl->GetControl() ? viewControl->GetControl()->ClassName() : "nil", "TForm");
  ComPtr<TMasterDlgLink> link = link_;
  // The form's handler captures the link and not the wizard, so the form neither keeps the wizard
  // alive nor calls one that is gone.
  form->OnClose = [link](TForm&, TCloseAction&) {
    if (TMasterDlg* dlg = link->Target()) dlg->FireEvent(MasterDlgEvent::BeforeClose, dlg->WizardParams().Get());
  };
  // Without an answer from the handlers the form opens at 100, 100 in the wizard's own width and
  // height.
  form->SetBounds(Answer(*shown, "ОтступСлева", 100), Answer(*shown, "ОтступСверху", 100),
                  Answer(*shown, "Ширина", width_), Answer(*shown, "Высота", height_));
  form->SetCaption(QString::fromStdString(Answer(*shown, "Заголовок", title_)));
  // A single border: the form keeps its size.
  if (!Answer(*shown, "Граница", resizable_)) form->Widget()->setFixedSize(form->Width(), form->Height());
  // The layout runs before the first step because ShowStep measures the client width of the
  // control panel to place the buttons.
  if (auto container = QueryAs<ILayoutContainer>(userItf_->GetView().Get())) container->DoLayout();
  // From current step 0 this shows step 1 and fires the "next" events for it as well. Without
  // steps it does nothing, and the dialog opens empty.
  NextStep();

  auto modal = MakeCom<TParamValues>();
  modal->Set_AsItf("Форма", ComPtr<IUnknown>(userItf_));
  RunController("Платформа.Интерфейсы.МодальнаяФорма.ПоказатьФормуМодально", modal.Get());
  const int32_t result = modal->Get_AsInteger("МодальныйРезультат");
  // Only a result of 1 counts as finished; any other value is reported as a cancel. Handlers get
  // the modal call's collection here, with the form and the result in it.
  FireEvent(result == 1 ? MasterDlgEvent::AfterFinish : MasterDlgEvent::AfterCancel, modal.Get());
  // A dialog closed by its window's close box still shows its step: it is taken down.
  HideStep(GetStep(currentStep_).Get());
  currentStep_ = 0;
  FireEvent(MasterDlgEvent::AfterClose, modal.Get());
  return result;
}

// Does nothing on the last step, not even fire events. With three steps and step 2 current, it
// hides 2, makes 3 current and shows it.
void TMasterDlg::NextStep() {
  if (Get_StepCount() <= 0 || currentStep_ >= Get_StepCount()) return;
  ComPtr<IParamValues> params = WizardParams();
  // Runs while the old step is still in place, so an exception leaving the handlers here keeps the
  // wizard where it was.
  FireEvent(MasterDlgEvent::BeforeNext, params.Get());
  if (currentStep_ != 0) HideStep(GetStep(currentStep_).Get());
  Set_CurrentStep(currentStep_ + 1);
  ComPtr<IMasterDlgStep> step = GetStep(currentStep_);
  ShowStep(step.Get());
  // Added only now, so "after next" handlers get the new step while "before next" handlers see
  // just the wizard.
  params->Set_AsItf("Шаг", ComPtr<IUnknown>(step));
  FireEvent(MasterDlgEvent::AfterNext, params.Get());
}

void TMasterDlg::PrevStep() {
  if (currentStep_ <= 0) return;
  ComPtr<IParamValues> params = WizardParams();
  FireEvent(MasterDlgEvent::BeforePrev, params.Get());
  HideStep(GetStep(currentStep_).Get());
  Set_CurrentStep(currentStep_ - 1);
  ShowStep(GetStep(currentStep_).Get());
  FireEvent(MasterDlgEvent::AfterPrev, params.Get());
}

// Shared by cancelling and finishing. It takes the step down and sets the form's modal result but
// does not fire the "after" events: ShowMasterModal does that once the modal call returns.
void TMasterDlg::Close(const char* beforeEvent, const char* result) {
  FireEvent(beforeEvent, WizardParams().Get());
  HideStep(GetStep(currentStep_).Get());
  // Marks that no step is shown, so the clean-up in ShowMasterModal does not hide the same step
  // twice.
  currentStep_ = 0;
  auto params = MakeCom<TParamValues>();
  params->Set_AsItf("Представление", userItf_ ? userItf_->GetView() : nullptr);
  params->Set_AsString("МодальныйРезультат", result);
  RunController("Платформа.Интерфейсы.МодальнаяФорма.УстановитьМодальныйРезультат", params.Get());
}

void TMasterDlg::Cancel() { Close(MasterDlgEvent::BeforeCancel, "Отмена"); }

void TMasterDlg::Finish() { Close(MasterDlgEvent::BeforeFinish, "ОК"); }

// Lays the step's interface into the frame's area "Подложка", then places the buttons, then writes
// the help text and sets the focus. The previous step must be hidden first, or its shift would be
// lost when buttonsShift_ is overwritten.
void TMasterDlg::ShowStep(IMasterDlgStep* step) {
  if (!step) return;
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Подложка", Frame());
  params->Set_AsItf("Интерфейс", ComPtr<IUnknown>(step->Get_UserItf()));
  params->Set_AsString("СвойстваРаскладки", "Подложка");
  RunController("Платформа.Интерфейсы.ВыложитьИнтерфейс", params.Get());
  ComPtr<IObjectCache> bag = step->Get_Props();
  if (bag->GetOwnedCount() > 0) {
    auto panel = QueryAs<IViewControl>(btnsContainer_.Get());
    // The panel is needed only when the step has objects in its bag; a step without any is shown
    // without this check.
    if (!panel) throw EBaseException(ClassName(), "Не удалось получить интерфейс IViewControl от fBtnsContainer", "ShowStep");
    auto* parent = dynamic_cast<TWinControl*>(panel->GetControl());
    const std::vector<TControl*> buttons = ButtonControls(*step);
    for (TControl* button : buttons) button->SetParent(parent);
    if (parent) {
      // The shift is measured before the buttons move and is remembered, because HideStep needs
      // the same number to move them back.
      buttonsShift_ = ButtonsShift(parent->ClientRect().width());
      MoveControls(buttons, buttonsShift_);
    }
  }
  MarkDefaultButtons(*step);
  // Written even when the step has no help, so the text of the previous step does not stay on
  // screen.
  SetValueByPath(Variant(userItf_), "Фрейм.Элемент[Справка].Текст", Variant(step->Get_Help()));
  FocusFirstInput(*step);
}

// Looks at the buttons of every step, not just the current one, so the row keeps its place from
// page to page. With a panel 400 wide and the rightmost edge at 300 the shift is 400 - 8 - 300 =
// 92; a panel too narrow gives 0.
int TMasterDlg::ButtonsShift(int panelWidth) {
  int right = 0;
  for (ComPtr<IIterator> it = steps_->Values(); it->HasNext();)
    if (auto step = QueryAs<IMasterDlgStep>(it->Next()))
      for (TControl* button : ButtonControls(*step)) right = std::max(right, button->Left() + button->Width());
  return std::max(0, panelWidth - kButtonsMargin - right);
}

// Undoes ShowStep: the interface leaves the frame, the buttons lose their parent but stay in the
// step's bag, and their positions go back to the unshifted ones that ButtonsShift measures. A null
// step is ignored.
void TMasterDlg::HideStep(IMasterDlgStep* step) {
  if (!step) return;
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Подложка", Frame());
  params->Set_AsItf("Интерфейс", ComPtr<IUnknown>(step->Get_UserItf()));
  RunController("Платформа.Интерфейсы.УбратьИнтерфейс", params.Get());
  const std::vector<TControl*> buttons = ButtonControls(*step);
  for (TControl* button : buttons) button->SetParent(nullptr);
  MoveControls(buttons, -buttonsShift_);
  // Reset so that hiding again moves nothing a second time.
  buttonsShift_ = 0;
}

// Call it after the steps have been added: it walks the steps present now and gives each its own
// set of four buttons.
void TMasterDlg::AddSystemButtons() {
  for (ComPtr<IIterator> it = steps_->Values(); it->HasNext();) {
    auto step = QueryAs<IMasterDlgStep>(it->Next());
    if (!step) continue;
    ComPtr<IObjectCache> bag = step->Get_Props();
    for (const auto& [name, caption] : kSystemButtons)
      if (bag->Get(name).IsNull()) bag->Put(name, Variant(CreateMasterDlgButton(name, caption, ClassName())), true);
    ComPtr<IParamValues> params = WizardParams();
    params->Set_AsItf("Кнопки", ComPtr<IUnknown>(bag));
    params->Set_AsItf("Шаг", ComPtr<IUnknown>(step));
    // The buttons are placed in their row, enabled by the step and wired to the wizard's commands
    // before the event's handlers change them further.
    RunController(kTuneSystemButtonsController, params.Get());
    FireEvent(MasterDlgEvent::AddSystemButtons, params.Get());
  }
}

Variant TMasterDlg::Get_PropValue(const std::string& name) {
  if (SameText(name, "Шаг")) return Variant(steps_);
  if (SameText(name, "Заголовок")) return Variant(title_);
  if (SameText(name, "Ширина")) return Variant(width_);
  if (SameText(name, "Высота")) return Variant(height_);
  if (SameText(name, "Изменяемый")) return Variant(resizable_);
  // A value stored under "Мастер" wins; otherwise the wizard answers with itself, so paths that
  // start at "Мастер" work without any setup.
  if (SameText(name, "Мастер") && !props_->Contains(name))
    return Variant(ComPtr<IUnknown>(static_cast<IMasterDlg*>(this)));
  return props_->Get(name);
}

// Size, title and border changes are only stored here; an open dialog does not follow them, since
// ShowMasterModal reads them once as it opens.
void TMasterDlg::Set_PropValue(const std::string& name, const Variant& value) {
  if (SameText(name, "Заголовок")) title_ = value.AsString();
  else if (SameText(name, "Ширина")) width_ = value.AsInt32();
  else if (SameText(name, "Высота")) height_ = value.AsInt32();
  else if (SameText(name, "Изменяемый")) resizable_ = value.AsBool();
  else props_->Put(name, value, true);
}

ComPtr<IList> TMasterDlg::EnumProps() {
  ComPtr<IList> list = TEventedObject::EnumProps();
  AppendProp(list, "Шаг", pkSubAccessor, Variant(steps_));
  AppendProp(list, "Заголовок", pkString, Variant(title_));
  AppendProp(list, "Ширина", pkInteger, Variant(width_));
  AppendProp(list, "Высота", pkInteger, Variant(height_));
  return AppendProp(list, "Изменяемый", pkBoolean, Variant(resizable_));
}

// Adds the wizard's event names to the inherited ones, so an event missing from kEvents could
// still be fired but would not be listed.
ComPtr<IList> TMasterDlg::EnumConnectionPoints() {
  return AppendEventNames(TEventedObject::EnumConnectionPoints(), kEvents);
}

}  // namespace mv
