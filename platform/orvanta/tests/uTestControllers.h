/*
 * Lets a test write a controller's body inline: MakeController stores the function in an object
 * that can be connected or registered like any other controller.
 */
#pragma once
// Small controllers for tests: a controller that runs a lambda.

#include <functional>
#include <utility>

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv::testing {

class TLambdaController : public ComImplements<TBaseObject, IController> {
 public:
  explicit TLambdaController(std::function<void(IParamValues*)> body) : body_(std::move(body)) {}
  // Null is passed on too, so a body that reads `params` needs an event fired with a collection.
  void Execute(IParamValues* params) override { body_(params); }

 private:
  std::function<void(IParamValues*)> body_;
};

inline ComPtr<IController> MakeController(std::function<void(IParamValues*)> body) {
  return MakeCom<TLambdaController>(std::move(body));
}

}  // namespace mv::testing
