#include "platform/orvanta/uOrvantaExceptions.h"

namespace mv {

EControllerNotRegistered::EControllerNotRegistered(const std::string& controllerName)
    : EBaseException("System.Controllers", "Контроллер \"" + controllerName + "\" не зарегистрирован", "CreateController"),
      controllerName_(controllerName) {}

EPipelineCycleDefined::EPipelineCycleDefined(const std::string& name) : EBaseException("TPipeline2", name, "Create") {}

EUnresolvRef::EUnresolvRef(std::string sender, const std::string& message, std::string methodName)
    : EBaseException(std::move(sender), message, std::move(methodName)) {}

}  // namespace mv
