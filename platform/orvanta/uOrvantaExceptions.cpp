/*
 * Builds each failure's sender, message and method name and passes them to EBaseException. The
 * texts are composed here, so code that raises a failure supplies only the varying parts, except
 * for EUnresolvRef, whose raiser names all three. Both current-version failures report the same
 * sender and method, so their class and message tell them apart.
 */
#include "platform/orvanta/uOrvantaExceptions.h"

namespace mv {

// The name goes into the message and is also kept by itself, so a handler can read it without
// parsing the text.
EControllerNotRegistered::EControllerNotRegistered(const std::string& controllerName)
    : EBaseException("System.Controllers", "Контроллер \"" + controllerName + "\" не зарегистрирован", "CreateController"),
      controllerName_(controllerName) {}

EPipelineCycleDefined::EPipelineCycleDefined(const std::string& name) : EBaseException("TPipeline2", name, "Create") {}

EUnresolvRef::EUnresolvRef(std::string sender, const std::string& message, std::string methodName)
    : EBaseException(std::move(sender), message, std::move(methodName)) {}

namespace {
constexpr const char* kVersionsSender = "TVersionsHelper";
}  // namespace

EDoubleCurrentVersion::EDoubleCurrentVersion(const std::string& alias)
    : EBaseException(kVersionsSender,
                     "Для слоя " + alias + " не определена текущая версия данных: две или более версии помечены как текущие",
                     "GetCurrentVersion") {}

ECurrentVersionNotFound::ECurrentVersionNotFound(const std::string& alias)
    : EBaseException(kVersionsSender, "Не определена текущая версия данных для слоя " + alias, "GetCurrentVersion") {}

EDoubleVersionInAssembly::EDoubleVersionInAssembly(const std::string& typeName, int32_t number, const std::string& alias)
    : EBaseException(kVersionsSender,
                     "Сборка \"" + typeName + "\" с номером " + std::to_string(number) + " включает две разные версии слоя " + alias,
                     "GetVersionFromAssembly") {}

}  // namespace mv
