#pragma once
// A controller of the demo's screens: runs a function of the window with the collection it is
// executed with (a menu item's click, a panel parameter's request); and the store of a newer
// panel line's text.

#include <functional>

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TDemoController : public ComImplements<TBaseObject, IController> {
 public:
  explicit TDemoController(std::function<void(IParamValues&)> run) : run_(std::move(run)) {}
  void Execute(IParamValues* params) override;

 private:
  std::function<void(IParamValues&)> run_;
};

// A newer panel parameter's "УстановитьЗначение" request (its "Параметр" and the line's "Текст")
// answered as the pick-list request answers it: the text, or the value its caption stands for in
// the parameter's value list, stored; true when it was.
bool StoreParamText(IParamValues& request);

}  // namespace mv
