#pragma once
// Failures of the controller framework.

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

}  // namespace mv
