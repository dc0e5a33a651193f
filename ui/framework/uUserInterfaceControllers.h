#pragma once
// The controllers that work with declared user interfaces by name (uUserInterface.h), one
// singleton each in "System.Controllers", registered by RegisterUserInterfacesStd in this order:
//
//   "Платформа.Интерфейсы.СоздатьИВыложитьИнтерфейс" (TCreateAndInstallInterface): required
//     "ИмяИнтерфейса", "Подложка" (a layout container); optional "СвойстваРаскладки", "Кэш" (an
//     object cache keeping created interfaces by name), "ПараметрыИнициализации". Takes the
//     interface from the cache, else creates it (kept in the cache, owned, when one is given),
//     writes it into "Интерфейс" and installs it. A cache entry that is no interface raises
//     "Не могу получить интерфейс с именем \"<name>\" из кэша"; a name nothing creates
//     "Интерфейс с именем \"<name>\" не зарегистрирован".
//   "Платформа.Интерфейсы.УдалитьИнтерфейс" (TUninstallAndFreeInterface): required "Владелец",
//     "Подложка" (a view), "ПутьКИнтерфейсу"; the interface at the path from the owner is taken
//     out of the view, finalised and Null written at the path; any other value changes nothing.
//   "Платформа.Интерфейсы.ВыложитьИнтерфейс" (TInstallInterface): required "Интерфейс",
//     "Подложка"; optional "СвойстваРаскладки".
//   "Платформа.Интерфейсы.УбратьИнтерфейс" (TUninstallInterface): required "Подложка",
//     "Интерфейс"; a Null interface does nothing.
//   "Платформа.Интерфейсы.УведомитьИнтерфейсОбИзменении" (TNotifyUserInterface): required "Интерфейс".
//   "Платформа.Интерфейсы.ПоказатьСтруктуруИнтерфейса" (TShowComponentsListController): required
//     "Интерфейс"; shows the developer form of the interface's objects (a one-element list for
//     another object, nothing for an empty one).
//   "Платформа.Интерфейсы.ПоказатьСвойстваОбъекта" (TShowPropertyTreeController): "ТипВыбора"
//     (default 1; with 1 "Объект" is required), "Объект" an object, or the name of one to create
//     ("Невозможно создать объект \"<name>\"" when nothing creates it).
// The developer forms (uDeveloperFormsItf.h) are let go and the keyboard focus goes back where it
// was on every way out.
//
// A value of the wrong kind raises the platform's cast error; errors of the interfaces pass on.
// "Интерфейс" is written before the interface is installed. Threads: the GUI thread.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TCreateAndInstallInterface : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TUninstallAndFreeInterface : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TInstallInterface : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TUninstallInterface : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TNotifyUserInterface : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TShowComponentsListController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TShowPropertyTreeController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

void RegisterUserInterfacesStd();

}  // namespace mv
