/*
 * Looks controllers up by name in a factory kept under the root object factory, and builds
 * warnings and parameter checks on top. FindController does the search; CreateController turns its
 * empty answer into an exception, and ShowWarning turns it into a log entry.
 */
#include "platform/orvanta/uController.h"

#include "platform/belmaro/uLog.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uOrvantaExceptions.h"

namespace mv {

ComPtr<IDynamicObjectFactory> ControllersFactory() {
  auto root = ObjectFactory();
  if (auto factory = root->GetFactory(kControllersFactoryName)) return factory;
  auto factory = MakeCom<TDynamicObjectFactory>();
  root->RegisterFactory(kControllersFactoryName, factory, "Контроллеры");
  return factory;
}

ComPtr<IController> FindController(const std::string& name) {
  // Asks the root directly and not through ControllersFactory, so a mere lookup does not register
  // a factory.
  auto factory = ObjectFactory()->GetFactory(kControllersFactoryName);
  if (!factory) return {};
  try {
    if (auto controllers = factory.As<IControllerFactory>()) return controllers->CreateController(name);
    ComPtr<IUnknown> object;
    if (factory->CreateObjectGetItf(name, IController::IID, object)) return object.As<IController>();
  } catch (const EControllerNotRegistered& e) {
    // If creating "A" fails because it needs an unregistered "B", the exception names "B" and goes
    // on to the caller; only one naming "A" becomes an empty result.
    if (e.ControllerName() != name) throw;
  } catch (const EClassNotSupported& e) {
    // Only "nothing answers this name" means not registered; a failure deeper down stays what it is.
    if (e.ClassName() != name) throw;
  }
  return {};
}

ComPtr<IController> CreateController(const std::string& name) {
  if (auto controller = FindController(name)) return controller;
  throw EControllerNotRegistered(name);
}

void ShowWarning(const std::string& text, const std::string& sender) {
  try {
    if (auto warning = FindController(kShowWarningController)) {
      auto params = MakeCom<TParamValues>();
      params->Set_AsString("Текст", text);
      warning->Execute(params.Get());
      // A warning that was shown is not logged as well; after a failure the log gets the reason
      // first and then the text.
      return;
    }
  } catch (const std::exception& e) {
    Log::Write(LogLevel::Warning, sender, e.what());
  }
  Log::Write(LogLevel::Warning, sender, text);
}

void CheckRequiredParams(const std::string& className, IParamValues* params,
                         std::initializer_list<std::string_view> names) {
  for (std::string_view name : names) {
    // A null collection holds nothing, so the first required name is reported as missing.
    if (!params || !params->HasValue(name))
      throw EIllegalArgumentException(className, "Не задан обязательный параметр \"" + std::string(name) + "\"",
                                      "CheckRequiredParams");
  }
}

}  // namespace mv
