#pragma once
// TFormView, the view of a form ("Платформа.Представления.Форма"): metadata connects controllers
// to the form's events by Russian names, reads and writes its caption, content, position, size
// and modal result, and lays views into it with the border layout the view gives every form.
//
// Properties (Russian name = internal name):
//   "Заголовок" = "Caption"            the caption, read and written as text
//   "Представление" = "Control"        reads the object handle of the content control (the first
//                                      child with Tag 654987), 0 without one; writing an integer
//                                      handle puts that control into the form and marks it
//                                      (any other value is ignored)
//   "ПозицияНаЭкране" = "Position"     written by name: "Разработка", "ПоУмолчанию",
//                                      "ПоУмолчаниюТолькоПозиция", "ПоУмолчаниюТолькоРазмер",
//                                      "ЦентрЭкрана", "ЦентрРабочегоСтола", "ПоЦентруГлавнойФормы",
//                                      "ПоЦентруФормыВладельца"; another text changes nothing
//   "Высота" = "Height", "Ширина" = "Width"   written as integers
//   "МодальныйРезультат" = "ModalResult"     read as the form's modal result
// What these do not answer goes to the base adapter. EnumProps adds ("Заголовок", 6),
// ("Представление", 6) and ("МодальныйРезультат", 2).
//
// Events, in the order EnumConnectionPoints lists them after the base's: "Клик", the mouse
// buttons and moves, the keys, "ДвойнойКлик", "ВызовМеню", "Изменение", "СкрытиеФормы",
// "ОтображениеФормы", "ЗакрытиеФормы", "ПолучениеФокуса", "ВозможностьИмененияРазмеров",
// "ЗапросНаЗакрытие", "ИзменениеРазмеровЭлементов", "ПриСоздании", "ПриУдалении",
// "ПотереяФокуса", the mouse wheel's three, "Отрисовка", "ИзменениеРазмеров". Each event the
// form has gets a new standard wrapper bound as the form's handler, replacing the handler an
// earlier connection bound; "ПриСоздании" gets its wrapper, but the form exists already, so it
// never fires. The others go to the base adapter.
// Threads: the GUI thread.

#include "platform/controls/uControlView.h"
#include "platform/controls/uForm.h"

namespace mv {

// The Tag that marks a form's content control.
inline constexpr intptr_t kFormContentTag = 654987;

class TFormView : public ComImplements<TControlCompositeView> {
 public:
  TFormView(TControl* control, bool owns);

  std::string MapPropName(const std::string& name) override;
  Variant Get_PropValue(const std::string& name) override;
  void Set_PropValue(const std::string& name, const Variant& value) override;
  ComPtr<IList> EnumProps() override;
  ComPtr<IControllerDelegate> CreateDelegateForEvent(const std::string& eventName) override;
  ComPtr<IList> EnumConnectionPoints() override;

 private:
  TForm& Form() const { return ControlAs<TForm>("TForm"); }
  // The first child bearing the content mark; nullptr without one.
  TControl* Content() const;
};

}  // namespace mv
