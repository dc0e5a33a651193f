/*
 * Runs the actions on user interfaces that callers reach by controller name: create, place,
 * remove, notify and inspect. Input comes from a parameter bag, and creation writes its result
 * back there as "Интерфейс". Removal instead finds the interface by a path from its owner, then
 * uninstalls, finalises and clears it. The controllers have no fields, so what passes between runs
 * lives in the parameters, the optional cache or the owner.
 */
#include "ui/framework/uUserInterfaceControllers.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include "engine/components/uObjectPaths.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/manager/uObjectCache.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uOwnedObjectsItf.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uUserInterfaceItf.h"
#include "platform/orvanta/uViewItf.h"
#include "ui/framework/uDeveloperFormsItf.h"

namespace mv {

namespace {

template <class I>
ComPtr<I> ParamAs(IParamValues* params, const char* name, const char* itfName) {
  return SupportsOrRaise<I>(params->Get_Value(name).AsUnknown().Get(), itfName);
}

// "Подложка" of the controllers that receive a view.
ComPtr<ILayoutContainer> SubstrateOfView(IParamValues* params) {
  // The object must support both interfaces, so a layout container that is no IView is refused
  // here, though TCreateAndInstallInterface accepts one.
  ComPtr<IView> view = ParamAs<IView>(params, "Подложка", "IView");
  return SupportsOrRaise<ILayoutContainer>(view.Get(), "ILayoutContainer");
}

std::string OptionalText(IParamValues* params, const char* name) {
  return params->HasValue(name) ? params->Get_AsString(name) : std::string();
}

// The developer form of that name; EClassNotSupported when the tools did not register one.
template <class I>
ComPtr<I> CreateDeveloperForm(const char* name) {
  auto form = CreateObjectAs<I>(name);
  if (!form) throw EClassNotSupported(name);
  return form;
}

// Gives the keyboard focus back to the widget that had it, on every way out.
class TFocusKeeper {
 public:
  // Declare the keeper before the form: locals are destroyed in reverse order, so the form's
  // reference is released first and the focus is set afterwards, also when an exception leaves the
  // function.
  TFocusKeeper() : focused_(QApplication::focusWidget()) {}
  ~TFocusKeeper() {
    if (focused_) focused_->setFocus();
  }
  TFocusKeeper(const TFocusKeeper&) = delete;
  TFocusKeeper& operator=(const TFocusKeeper&) = delete;

 private:
  // Becomes null when the widget is deleted while the form is open, which is why the destructor
  // tests it.
  QPointer<QWidget> focused_;
};

}  // namespace

void TCreateAndInstallInterface::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"ИмяИнтерфейса", "Подложка"});
  // Resolved before anything is created, so a wrong "Подложка" raises without leaving a new
  // interface in the cache.
  ComPtr<ILayoutContainer> container = ParamAs<ILayoutContainer>(params, "Подложка", "ILayoutContainer");
  const std::string name = params->Get_AsString("ИмяИнтерфейса");
  const std::string layoutProperties = OptionalText(params, "СвойстваРаскладки");
  ComPtr<IObjectCache> cache;
  if (params->HasValue("Кэш")) cache = ParamAs<IObjectCache>(params, "Кэш", "IObjectCache");
  ComPtr<IUserInterface> ui;
  // With a cache, a first run for the name "Заказ" creates and stores the interface, and a second
  // run installs that same object without reading "ПараметрыИнициализации".
  if (cache && cache->Contains(name)) {
    ui = QueryAs<IUserInterface>(cache->Get(name).IfUnknown());
    if (!ui) throw EBaseException(ClassName(), "Не могу получить интерфейс с именем \"" + name + "\" из кэша", "Execute");
  } else {
    ComPtr<IParamValues> init;
    if (params->HasValue("ПараметрыИнициализации"))
      init = ParamAs<IParamValues>(params, "ПараметрыИнициализации", "IParamValues");
    ui = CreateObjectAs<IUserInterface>(name, init.Get());
    if (!ui) throw EBaseException(ClassName(), "Интерфейс с именем \"" + name + "\" не зарегистрирован", "Execute");
    // Stored before Install, so an interface whose installation raises stays in the cache and the
    // next run finds it there.
    if (cache) cache->Put(name, Variant(ui), true);
  }
  params->Set_AsItf("Интерфейс", ui);
  ui->Install(container.Get(), layoutProperties);
}

void TUninstallAndFreeInterface::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Владелец", "Подложка", "ПутьКИнтерфейсу"});
  const Variant owner = params->Get_Value("Владелец");
  ComPtr<ILayoutContainer> container = SubstrateOfView(params);
  const std::string path = params->Get_AsString("ПутьКИнтерфейсу");
  // Anything but a user interface gives an empty pointer, so a repeat run that reads back the Null
  // written below ends quietly.
  auto ui = QueryAs<IUserInterface>(GetValueByPath(owner, path).IfUnknown());
  if (!ui) return;
  // Uninstall comes first because TStdUserInterface::Finalize only lets the cache go, without
  // dropping events, while the control still has a parent. Null is written last, so the path is
  // left unchanged if either call raises.
  ui->Uninstall(container.Get());
  ui->Finalize();
  SetValueByPath(owner, path, Variant::Null());
}

void TInstallInterface::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Интерфейс", "Подложка"});
  ComPtr<ILayoutContainer> container = SubstrateOfView(params);
  ParamAs<IUserInterface>(params, "Интерфейс", "IUserInterface")
      ->Install(container.Get(), OptionalText(params, "СвойстваРаскладки"));
}

void TUninstallInterface::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Подложка", "Интерфейс"});
  // Tested before the casts, so a Null interface ends quietly even when "Подложка" is no view.
  if (params->Get_Value("Интерфейс").IsNull()) return;
  ComPtr<ILayoutContainer> container = SubstrateOfView(params);
  ParamAs<IUserInterface>(params, "Интерфейс", "IUserInterface")->Uninstall(container.Get());
}

void TNotifyUserInterface::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Интерфейс"});
  ParamAs<IUserInterface>(params, "Интерфейс", "IUserInterface")->NotifyContentChanged();
}

void TShowComponentsListController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Интерфейс"});
  TFocusKeeper focus;
  auto form = CreateDeveloperForm<IControlsListForm>(kControlsListFormName);
  auto object = QueryAs<IObject>(params->Get_Value("Интерфейс").IfUnknown());
  if (!object) return;
  ComPtr<IList> objects;
  if (QueryAs<IUserInterface>(object.Get()))
    objects = SupportsOrRaise<IOwnedObjects>(object.Get(), "IObjectsContainer")->GetOwnedObjects();
  // Reached with no list for an object that is no user interface, and also when a user interface
  // answers a null list; either way the form shows the object alone.
  if (!objects) {
    objects = MakeCom<TArrayList>();
    objects->Add(object);
  }
  form->SetObjects(objects.Get());
  form->ShowModal();
}

void TShowPropertyTreeController::Execute(IParamValues* params) {
  const int32_t selectionType = params->HasValue("ТипВыбора") ? params->Get_AsInteger("ТипВыбора") : 1;
  // With "ТипВыбора" 0 and no "Объект" this check is skipped, the value below becomes Null and the
  // form opens with a null object.
  if (selectionType == 1) CheckRequiredParams(ClassName(), params, {"Объект"});
  TFocusKeeper focus;
  auto form = CreateDeveloperForm<IPropViewForm>(kPropViewFormName);
  form->SetSelectionType(selectionType);
  const Variant value = params->HasValue("Объект") ? params->Get_Value("Объект") : Variant::Null();
  ComPtr<IObject> object;
  // An object is used as it is and a string names one to create. Other kinds of value, or an
  // object without IObject, leave the pointer null and the form still opens; only a failed
  // creation raises.
  if (value.IsUnknown()) {
    object = QueryAs<IObject>(value.IfUnknown());
  } else if (value.IsString()) {
    object = CreateObjectAs<IObject>(value.AsString());
    if (!object) throw EBaseException(ClassName(), "Невозможно создать объект \"" + value.AsString() + "\"", "Execute");
  }
  form->SetObject(object.Get());
  form->ShowModal();
}

void RegisterUserInterfacesStd() {
  // One instance serves all callers of a name, so per-run data belongs in locals or parameters,
  // not in controller fields.
  ComPtr<IClassRegistrator> registrator = ControllersFactory()->Registrator();
  registrator->RegisterInstance("Платформа.Интерфейсы.СоздатьИВыложитьИнтерфейс", MakeCom<TCreateAndInstallInterface>());
  registrator->RegisterInstance("Платформа.Интерфейсы.УдалитьИнтерфейс", MakeCom<TUninstallAndFreeInterface>());
  registrator->RegisterInstance("Платформа.Интерфейсы.ВыложитьИнтерфейс", MakeCom<TInstallInterface>());
  registrator->RegisterInstance("Платформа.Интерфейсы.УбратьИнтерфейс", MakeCom<TUninstallInterface>());
  registrator->RegisterInstance("Платформа.Интерфейсы.УведомитьИнтерфейсОбИзменении", MakeCom<TNotifyUserInterface>());
  registrator->RegisterInstance("Платформа.Интерфейсы.ПоказатьСтруктуруИнтерфейса",
                                MakeCom<TShowComponentsListController>());
  registrator->RegisterInstance("Платформа.Интерфейсы.ПоказатьСвойстваОбъекта", MakeCom<TShowPropertyTreeController>());
}

}  // namespace mv
