#pragma once
// TMasterDlg and TMasterDlgStep, the wizard and its steps (uMasterDlgItf.h).
//
// The dialog is the declared interface "Платформа.Мастера.ИнтерфейсМастера", made on the first
// show: its view is a form, "Фрейм" a layout container the current step's interface is placed
// into, "Фрейм.Элемент[ПанельУправления]" the panel the step's buttons sit on and
// "Фрейм.Элемент[Справка].Текст" the text that shows the step's help. The dialog is shown and
// closed through the modal-form controllers ("…ПоказатьФормуМодально",
// "…УстановитьМодальныйРезультат").
//
// Events, in table order: "ПередСледующимШагом", "ПослеСледующегоШага" (+ "Шаг"),
// "ПередПредыдущимШагом", "ПослеПредыдущегоШага", "ДоПоказа" (answers "ОтступСверху",
// "ОтступСлева", "Заголовок", "Высота", "Ширина", "Граница"), "ПередОтменой", "ПослеОтмены",
// "ДоЗакрытия", "ПослеЗакрытия", "ДобавлениеСистемныхКнопок" ("Кнопки", "Шаг"),
// "ПередЗавершением", "ПослеЗавершения". Each gets "Мастер"; the three after the modal show get
// the show's collection ("Форма", "МодальныйРезультат") instead.
//
// Named properties of the wizard: "Шаг" (the steps map, read only), "Заголовок", "Ширина",
// "Высота", "Изменяемый"; "Мастер" is the wizard itself; any other name is an entry of its
// property bag (written as an owned entry, Null when absent). Of a step: "Интерфейс", "Имя",
// "Номер", "Помощь", and its bag for the rest.
//
// Buttons. Every step gets the four system buttons «<Назад», «Вперед>», «Отмена», «Ок», placed in a
// row, enabled by the step's number and wired to the wizard's commands by the controller
// "Платформа.Мастера.НастроитьСистемныеКнопки" before "ДобавлениеСистемныхКнопок" is fired. Shown,
// a step's buttons keep their places relative to one another and move right so that the
// rightmost button of any step ends at the right edge of the control panel. Enter clicks «Ок»
// while it is enabled, else «Вперед>»; Esc clicks «Отмена». A shown step has the focus on its
// first control that takes it by Tab (else on the button Enter clicks).
//
// Lifetime. A wizard lives while references to it exist and is freed when the last one goes:
// nothing it holds refers back to it. Its "Мастер" is answered, not stored; the callers it
// connects (its own handlers, its buttons' clicks) reach it through a link that goes dead with
// it. Going, it undoes the connections of its list, and finalises the dialog's interface it made
// and the step interfaces given to it to own (each keeps itself alive until finalised).
//
// Errors (EBaseException, sender the wizard): "Интерфейс \"Платформа.Мастера.ИнтерфейсМастера\" не
// найден", "Панель управления мастера не найдена", "Панель управления не поддерживает интерфейс
// IView" (ShowMasterModal); "Не удалось получить интерфейс IViewControl от fBtnsContainer"
// (ShowStep); "Не удалось создать кнопку" (LayoutBtns). Threads: the GUI thread.

#include <string>
#include <vector>

#include "engine/manager/uObjectCache.h"
#include "platform/orvanta/uEventedObject.h"
#include "platform/orvanta/uViewItf.h"
#include "ui/framework/wizards/uMasterDlgItf.h"

namespace mv {

inline constexpr const char* kMasterDlgInterfaceName = "Платформа.Мастера.ИнтерфейсМастера";
inline constexpr const char* kButtonViewKind = "Платформа.Представления.Кнопка";
inline constexpr const char* kTuneSystemButtonsController = "Платформа.Мастера.НастроитьСистемныеКнопки";

namespace MasterDlgEvent {
inline constexpr const char* BeforeNext = "ПередСледующимШагом";
inline constexpr const char* AfterNext = "ПослеСледующегоШага";
inline constexpr const char* BeforePrev = "ПередПредыдущимШагом";
inline constexpr const char* AfterPrev = "ПослеПредыдущегоШага";
inline constexpr const char* BeforeShow = "ДоПоказа";
inline constexpr const char* BeforeCancel = "ПередОтменой";
inline constexpr const char* AfterCancel = "ПослеОтмены";
inline constexpr const char* BeforeClose = "ДоЗакрытия";
inline constexpr const char* AfterClose = "ПослеЗакрытия";
inline constexpr const char* AddSystemButtons = "ДобавлениеСистемныхКнопок";
inline constexpr const char* BeforeFinish = "ПередЗавершением";
inline constexpr const char* AfterFinish = "ПослеЗавершения";
}  // namespace MasterDlgEvent

class TMasterDlgStep : public ComImplements<TEventedObject, IMasterDlgStep> {
 public:
  TMasterDlgStep();
  // Clears the bag (its buttons go) and finalises an interface it owns.
  ~TMasterDlgStep() override;

  void Set_Name(const std::string& name) override { name_ = name; }
  std::string Get_Name() override { return name_; }
  void Set_UserItf(ComPtr<IUserInterface> ui) override;
  ComPtr<IUserInterface> Get_UserItf() override { return userItf_; }
  void Set_Props(ComPtr<IObjectCache> props) override { props_ = std::move(props); }
  ComPtr<IObjectCache> Get_Props() override { return props_; }
  void Set_Number(int32_t number) override { number_ = number; }
  int32_t Get_Number() override { return number_; }
  void Set_Help(const std::string& help) override { help_ = help; }
  std::string Get_Help() override { return help_; }

  // The step's interface, finalised when the step lets it go (one the factory made for it).
  void AdoptUserItf(ComPtr<IUserInterface> ui);

  Variant Get_PropValue(const std::string& name) override;
  void Set_PropValue(const std::string& name, const Variant& value) override;
  ComPtr<IList> EnumProps() override;

 private:
  void ReleaseUserItf();

  std::string name_, help_;
  int32_t number_ = 0;
  ComPtr<IUserInterface> userItf_;
  bool ownsUserItf_ = false;
  ComPtr<IObjectCache> props_;
};

class TMasterDlgLink;

class TMasterDlg : public ComImplements<TEventedObject, IMasterDlg> {
 public:
  TMasterDlg();
  ~TMasterDlg() override;

  int32_t ShowMasterModal() override;
  void AddParams(IParamValues* params) override;
  void NextStep() override;
  void PrevStep() override;
  void Cancel() override;
  void Finish() override;
  ComPtr<IMasterDlgStep> GetStep(int32_t number) override;
  void AddSystemButtons() override;
  void Set_Steps(ComPtr<IStringKeyMap> steps) override { steps_ = std::move(steps); }
  ComPtr<IStringKeyMap> Get_Steps() override { return steps_; }
  void Set_Title(const std::string& title) override { title_ = title; }
  std::string Get_Title() override { return title_; }
  void Set_Resizable(bool resizable) override { resizable_ = resizable; }
  bool Get_Resizable() override { return resizable_; }
  void Set_Height(int32_t height) override { height_ = height; }
  int32_t Get_Height() override { return height_; }
  void Set_Width(int32_t width) override { width_ = width; }
  int32_t Get_Width() override { return width_; }
  int32_t Get_StepCount() override { return steps_ ? steps_->Size() : 0; }
  void Set_CurrentStep(int32_t number) override;
  int32_t Get_CurrentStep() override { return currentStep_; }
  void Set_UserItf(ComPtr<IUserInterface> ui) override { userItf_ = std::move(ui); }
  ComPtr<IUserInterface> Get_UserItf() override { return userItf_; }
  void Set_BtnsContainer(ComPtr<IUnknown> container) override { btnsContainer_ = std::move(container); }
  ComPtr<IUnknown> Get_BtnsContainer() override { return btnsContainer_; }
  void Set_Connections(ComPtr<IList> connections) override;
  ComPtr<IList> Get_Connections() override { return connections_; }

  // What the callers connected for the wizard hold in its place: an object answering the
  // wizard's named properties and connection points while the wizard lives, nothing after.
  ComPtr<IObject> Link();
  // Adds connections made for the wizard or its buttons to its list (see Set_Connections).
  void AddConnections(IList* connections);

  Variant Get_PropValue(const std::string& name) override;
  void Set_PropValue(const std::string& name, const Variant& value) override;
  ComPtr<IList> EnumProps() override;
  ComPtr<IList> EnumConnectionPoints() override;

 private:
  // Makes the dialog's interface and finds its control panel.
  void MakeDialog();
  void ShowStep(IMasterDlgStep* step);
  void HideStep(IMasterDlgStep* step);
  // How far the shown step's buttons move right so that the rightmost button of any step ends at
  // the right edge of the control panel (0 when the panel is narrower).
  int ButtonsShift(int panelWidth);
  // Fires the "before" event, hides the current step and closes the dialog with `result`.
  void Close(const char* beforeEvent, const char* result);
  ComPtr<IParamValues> WizardParams();
  Variant Frame();

  std::string title_;
  bool resizable_ = false;
  int32_t height_ = 0, width_ = 0, currentStep_ = 0;
  // How far the shown step's buttons stand right of the places they were given.
  int buttonsShift_ = 0;
  ComPtr<IStringKeyMap> steps_;
  ComPtr<IUserInterface> userItf_;
  bool ownsUserItf_ = false;
  ComPtr<IUnknown> btnsContainer_;
  ComPtr<IList> connections_;
  ComPtr<IObjectCache> props_;
  ComPtr<TMasterDlgLink> link_;
};

// A new button view ("Платформа.Представления.Кнопка") named `name` with the caption;
// "Не удалось создать кнопку" (method "LayoutBtns", sender `sender`) when nothing makes one.
ComPtr<IView> CreateMasterDlgButton(const std::string& name, const std::string& caption, const std::string& sender);

}  // namespace mv
