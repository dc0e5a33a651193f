#pragma once
// Failures of the controller framework and of the versioning metadata.

#include <cstdint>
#include <string>

#include "platform/belmaro/uBaseExceptions.h"

namespace mv {

// Nothing in "System.Controllers" answers the name with a controller.
class EControllerNotRegistered : public EBaseException {
 public:
  explicit EControllerNotRegistered(const std::string& controllerName);
  const std::string& ControllerName() const { return controllerName_; }

 private:
  std::string controllerName_;
};

// A pipeline's steps depend on each other in a circle; the message is the text given.
class EPipelineCycleDefined : public EBaseException {
 public:
  explicit EPipelineCycleDefined(const std::string& name);
};

// A required reference of a definition leads to no row.
class EUnresolvRef : public EBaseException {
 public:
  EUnresolvRef(std::string sender, const std::string& message, std::string methodName);
};

// Data versions: callers tell these failures apart by class.
// "Для слоя <alias> не определена текущая версия данных: две или более версии помечены как текущие"
class EDoubleCurrentVersion : public EBaseException {
 public:
  explicit EDoubleCurrentVersion(const std::string& alias);
};

// "Не определена текущая версия данных для слоя <alias>"
class ECurrentVersionNotFound : public EBaseException {
 public:
  explicit ECurrentVersionNotFound(const std::string& alias);
};

// "Сборка "<type name>" с номером <number> включает две разные версии слоя <alias>"
class EDoubleVersionInAssembly : public EBaseException {
 public:
  EDoubleVersionInAssembly(const std::string& typeName, int32_t number, const std::string& alias);
};

}  // namespace mv
