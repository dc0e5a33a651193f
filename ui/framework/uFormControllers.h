#pragma once
// Controllers of user interfaces and the forms that show them, one singleton each in
// "System.Controllers", registered by RegisterFormControllers in this order:
//
//   "Платформа.Интерфейсы.МодальнаяФорма.ПоказатьФормуМодально" (TShowModalForm): "Форма" (a user
//     interface); shows the form its view's control is, modally, and answers
//     "МодальныйРезультат"; a view without a control answers nothing. A layer modal form holds
//     the interface while it is shown.
//   "Платформа.Интерфейсы.СоздатьИнтерфейсПоИмени" (TInterfaceCreate): "ИмяИнтерфейса", optional
//     "Параметры"; "Представление" := the new interface ("Интерфейс с именем \"<name>\" не
//     зарегистрирован" when nothing creates it).
//   "Платформа.Интерфейсы.МодальнаяФорма.УстановитьЗаголовокФормы" (TSetFormCaption): "Форма" (an
//     interface or a view), "Заголовок". "Не могу установить заголовок формы: <text>" when
//     "Форма" is neither; "Переданный параметр \"Форма\" не является потомком класса TForm" when
//     the control is no form.
//   "Платформа.Интерфейсы.ПодключитьАспекты" (TAspectConnection): "СписокАспектов" (a comma text
//     of aspect names; nothing without it) and "Интерфейс"; each aspect is created by name,
//     given the interface as "Объект" and connected; "СписокПодключенныхАспектов" := the list (none
//     for an empty text), written also when one fails, with the aspects connected so far.
//   "Платформа.Интерфейсы.ОтключитьАспекты" (TAspectDisconnection): "СписокПодключенныхАспектов";
//     each aspect is disconnected and finalised; none does nothing.
//   "Платформа.Интерфейсы.МодальнаяФорма.УстановитьМодальныйРезультат" (TReturnModalResult):
//     "Представление", "МодальныйРезультат" ("ОК" 1, "Отмена" 2, "Прервать" 3, "Повторить" 4,
//     "Игнорировать" 5, "Да" 6, "Нет" 7; any other text raises "Неверное значение для свойства
//     \"МодальныйРезультат\": <text>"); sets the result of the form the view's control sits in.
//   "Платформа.Интерфейсы.ЗаменитьХинтыНаИмена" (TInterfaceReplaceHints): "Форма", optional
//     "Обратить"; with "Обратить" true every child view of the composite view (nested composites
//     first, depth-first) gets its name as hint, else its description (the property "Описание"
//     where the view has one; an empty description leaves the hint). "ShowHint" is set where the
//     view has that property.
//
// An aspect name nothing creates raises "Не могу создать аспект \"<name>\"". Missing parameters
// fail in CheckRequiredParams; values of the wrong kind raise the platform's cast error.
// Threads: the GUI thread.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

#define MV_FORM_CONTROLLER(Name)                           \
  class Name : public ComImplements<TBaseObject, IController> { \
   public:                                                  \
    void Execute(IParamValues* params) override;            \
  }

MV_FORM_CONTROLLER(TShowModalForm);
MV_FORM_CONTROLLER(TInterfaceCreate);
MV_FORM_CONTROLLER(TSetFormCaption);
MV_FORM_CONTROLLER(TAspectConnection);
MV_FORM_CONTROLLER(TAspectDisconnection);
MV_FORM_CONTROLLER(TReturnModalResult);
MV_FORM_CONTROLLER(TInterfaceReplaceHints);

#undef MV_FORM_CONTROLLER

void RegisterFormControllers();

}  // namespace mv
