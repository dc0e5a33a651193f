#pragma once
// TPipeline2: a controller made of steps, each a controller behind its own caller (mappings and
// condition). The steps are ordered once, at creation:
//   - by priority, higher first; steps of equal priority keep the order they were given in;
//   - then every step is moved after the steps its mappings read from (a mapping whose source
//     name equals another step's identifier, compared without regard to case). A source name
//     that names no step ("Контейнер", "Параметры", ...) creates no dependency.
// A step that depends on itself, directly or through others, raises EPipelineCycleDefined
// "[неизвестный контроллер]"; two steps with the same key (identifiers compared without regard
// to case) raise EIllegalArgumentException, since a reference to that identifier would be
// ambiguous. A step without identifier gets the key "_" + its placement number ("_1", ...).
// A step controller name that names no controller raises EControllerNotRegistered.
//
// Execute(params) runs the steps in that order. Every run gives each step a new empty parameter
// collection: the step's controller is called with its own collection, reachable to the mappings
// of later steps under the step's identifier as source name ("Шаг1:Итог" reads the value "Итог"
// that step "Шаг1" left). While running, params holds
//   "$Pipeline.Params"           an IInterfaceMap: step key -> that step's collection;
//   "$Pipeline.ControllerParams" the collection of the step being run;
// both are Null again when the run ends, also when a step raises (the error passes through and
// later steps do not run). Runs on the caller's thread; a shared pipeline must not run twice at
// once over one parameter collection.

#include <string>
#include <vector>

#include "engine/components/uControllersStd.h"
#include "platform/orvanta/uControllersDefItf.h"
#include "platform/orvanta/uInterfaceCollections.h"

namespace mv {

inline constexpr const char* kPipelineParamsName = "$Pipeline.Params";
inline constexpr const char* kPipelineControllerParamsName = "$Pipeline.ControllerParams";

// The caller of one step: calls its controller with the step's own collection and reads sources
// named after steps from their collections.
class TPipelineControllerCaller : public TStdControllerCaller {
 public:
  // mappings: ICallerParamMappingDef items or empty; a blank condition adds none.
  TPipelineControllerCaller(ComPtr<IObject> owner, ComPtr<IController> controller, IList* mappings,
                            const std::string& condition);

  // The collection under "$Pipeline.ControllerParams"; raises EIllegalArgumentException when
  // the caller runs outside a pipeline (the value is absent).
  ComPtr<IParamValues> GetParamsForCall(IParamValues* params) override;
  // A source name that is a step key reads the plain parameter name of that step's collection
  // (false when the step did not set it); other sources are the standard caller's.
  bool GetValueFromSource(IParamValues* params, const std::string& sourceName, const std::string& sourceString,
                          Variant& value) override;
};

class TPipeline2 : public ComImplements<TBaseObject, IController> {
 public:
  // stepDefs: IPipelineStepDef items (others are skipped); owner: the container every step's
  // caller reads and writes ("" / "Контейнер" sources), may be empty.
  TPipeline2(IList* stepDefs, ComPtr<IObject> owner);

  void Execute(IParamValues* params) override;

  // Step keys in execution order.
  std::vector<std::string> StepKeys();

 private:
  ComPtr<IObject> owner_;
  ComPtr<IInterfaceMap> steps_;
};

}  // namespace mv
