/*
 * Lets a wizard be created, shown, given steps and driven through parameter collections instead of
 * direct calls. The controllers have no fields; what one call leaves for the next lives in the
 * wizard, its steps and their button bags. Adding a step ends in the wizard's button pass, which
 * runs the tuning controller, and that wires clicks back to the command controller. A click thus
 * travels from the button through its caller to a method of the wizard.
 */
#include "ui/framework/wizards/uMasterDlgControllers.h"

#include <array>

#include "engine/components/uControllersStd.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/manager/uObjectCache.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uViewItf.h"
#include "platform/controls/uLayoutControls.h"
#include "ui/framework/wizards/uMasterDlg.h"

namespace mv {

namespace {

template <class I>
ComPtr<I> Required(IParamValues* params, const char* name, const char* itfName) {
  return SupportsOrRaise<I>(params->Get_Value(name).AsUnknown().Get(), itfName);
}

ComPtr<IMasterDlg> WizardOf(IParamValues* params) { return Required<IMasterDlg>(params, "Мастер", "IMasterDlg"); }

// `left` is the x position in the row. With a width of 70 the buttons touch: 5 + 70 = 75, 75 + 70
// = 145, 145 + 70 = 215. `command` must be a text TMasterDlgCommandExec knows, since a click hands
// it over unchanged.
struct TSystemButton {
  const char* name;
  int left;
  const char* command;
};
constexpr std::array<TSystemButton, 4> kSystemButtons = {{{"КнопкаНазад", 5, "ПредыдущийШаг"},
                                                          {"КнопкаВперед", 75, "СледующийШаг"},
                                                          {"КнопкаОтмена", 145, "Отмена"},
                                                          {"КнопкаОк", 215, "Ок"}}};

// Expects steps numbered from 1 to `count`. Of three steps, step 1 has only «Вперед>» and «Отмена»
// on, step 3 has «<Назад», «Отмена» and «Ок». A single step (1 of 1) has just «Отмена» and «Ок».
bool ButtonEnabled(const TSystemButton& button, int32_t number, int32_t count) {
  const std::string_view name = button.name;
  if (name == "КнопкаНазад") return number != 1;
  if (name == "КнопкаВперед") return number != count;
  if (name == "КнопкаОк") return number == count;
  return true;
}

// Every listener of every event of the button goes.
void DisconnectAll(IConnectionPoints& points) {
  for (const ComPtr<IControllerDelegate>& delegate : points.Delegates())
    for (const DelegateListener& listener : delegate->Listeners()) delegate->RemoveListener(listener.controller.Get());
}

// The caller container of a wizard's buttons: its link when it is one of ours, else the wizard.
ComPtr<IObject> CallerContainer(IMasterDlg& dlg) {
  // The wizard holds its steps, they hold the buttons, and a button holds its caller. A caller
  // with a counted reference to the wizard would close that ring and keep the wizard alive, so it
  // gets the link.
  if (auto* own = dynamic_cast<TMasterDlg*>(&dlg)) return own->Link();
  return ComPtr<IObject>(static_cast<IObject*>(&dlg));
}

}  // namespace

void TMasterDlgCreate::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"ИмяМастера"});
  const std::string name = params->Get_AsString("ИмяМастера");
  ComPtr<IMasterDlg> dlg;
  // The caller learns what was made even when the build or the parameters fail.
  struct TAnswer {
    // Holds `dlg` by reference, so the destructor writes whatever the variable has at exit, by
    // return or by exception. Declared after `dlg`, it is destroyed first, while the pointer still
    // exists.
    IParamValues* params;
    ComPtr<IMasterDlg>& dlg;
    ~TAnswer() { params->Set_AsItf("Мастер", ComPtr<IUnknown>(dlg)); }
  } answer{params, dlg};
  ComPtr<IParamValues> extra;
  // Checked before the wizard is made: a "Параметры" of the wrong kind raises with "Мастер" left
  // empty. Without the parameter, AddParams gets null.
  if (params->HasValue("Параметры")) extra = Required<IParamValues>(params, "Параметры", "IParamValues");
  dlg = CreateObjectAs<IMasterDlg>(name);
  if (!dlg) throw EBaseException(ClassName(), "Мастер с именем \"" + name + "\" не зарегистрирован");
  dlg->AddParams(extra.Get());
}

void TMasterDlgShow::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Мастер"});
  params->Set_AsInteger("МодальныйРезультат", WizardOf(params)->ShowMasterModal());
}

void TMasterDlgCommandExec::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Мастер", "Команда"});
  ComPtr<IMasterDlg> dlg = WizardOf(params);
  const std::string command = params->Get_AsString("Команда");
  if (SameText(command, "СледующийШаг")) dlg->NextStep();
  else if (SameText(command, "ПредыдущийШаг")) dlg->PrevStep();
  else if (SameText(command, "Отмена")) dlg->Cancel();
  else if (SameText(command, "Ок")) dlg->Finish();
  else throw EBaseException(ClassName(), "Неверная команда мастера: " + command);
}

void TMasterDlgTuneSysBtns::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Кнопки", "Шаг", "Мастер"});
  auto bag = Required<IObjectCache>(params, "Кнопки", "IObjectCache");
  auto step = Required<IMasterDlgStep>(params, "Шаг", "IMasterDlgStep");
  ComPtr<IMasterDlg> dlg = WizardOf(params);
  const int32_t number = step->Get_Number(), count = dlg->Get_StepCount();
  for (const TSystemButton& button : kSystemButtons) {
    const Variant held = bag->Get(button.name);
    // A bag need not hold all four buttons; a missing one is passed over and the rest are still
    // set up.
    if (held.IsNull() || held.IsEmpty()) continue;
    auto view = SupportsOrRaise<IView>(held.AsUnknown().Get(), "IView");
    auto layout = SupportsOrRaise<ILayoutControl>(view.Get(), "ILayoutControl");
    // Without a control only the placing and enabling are skipped; the click is connected below
    // all the same.
    if (TControl* control = ControlOf(layout.Get())) {
      control->SetVisible(true);
      control->SetBounds(button.left, 12, 70, 25);
      control->SetEnabled(ButtonEnabled(button, number, count));
    }
    auto points = SupportsOrRaise<IConnectionPoints>(view.Get(), "IConnectionPoints");
    // Must come before the connect: with two callers left on «Вперед>», one click would run the
    // command twice. It drops listeners of other events too, so handlers of these buttons have to
    // be connected after this controller has run.
    DisconnectAll(*points);
    // The text maps the command's parameters: "Мастер" is read from the container's property of
    // that name at the click, "Команда" is a constant, for example "СледующийШаг".
    auto caller = MakeCom<TStdControllerCaller>(CallerContainer(*dlg),
                                                std::string("Мастер<Контейнер:Мастер,Команда<Константа:") + button.command,
                                                CreateController("Платформа.Мастера.ВыполнитьКоманду"));
    points->ConnectController("Клик", caller);
  }
}

void TMasterDlgAddStep::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Мастер", "Интерфейс", "Номер", "Имя"});
  ComPtr<IMasterDlg> dlg = WizardOf(params);
  auto ui = Required<IUserInterface>(params, "Интерфейс", "IUserInterface");
  const int32_t number = params->Get_AsInteger("Номер");
  const std::string name = params->Get_AsString("Имя");
  ComPtr<IMasterDlgStep> step = dlg->GetStep(number);
  if (!step) {
    step = MakeCom<TMasterDlgStep>();
    // Only a new step is put into the map; one found by its number keeps the key it already has,
    // even when its name changes below.
    dlg->Get_Steps()->Put(name, ComPtr<IUnknown>(step));
  }
  step->Set_Name(name);
  step->Set_Number(number);
  step->Set_UserItf(ui);
  if (params->HasValue("Помощь")) step->Set_Help(params->Get_AsString("Помощь"));
  // Comes last because the buttons depend on the step's number and on the step count. Adding step
  // 3 to a wizard of two turns «Ок» off and «Вперед>» on for step 2 as well.
  dlg->AddSystemButtons();
}

}  // namespace mv
