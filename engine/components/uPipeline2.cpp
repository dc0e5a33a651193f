/*
 * Turns a list of step definitions into an ordered set of controller calls and runs them over one
 * parameter collection. The TPipeline2 constructor sorts the definitions, places dependencies
 * first and wraps each step's controller in a TPipelineControllerCaller stored under the step's
 * key. Execute puts a fresh map of per-step collections into the parameters and calls the callers
 * by index. A caller finds its own collection there through GetParamsForCall and other steps'
 * results through GetValueFromSource, so step values can be reached only while a run is on.
 */
#include "engine/components/uPipeline2.h"

#include <algorithm>
#include <unordered_map>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uOrvantaExceptions.h"

namespace mv {

namespace {
constexpr const char* kUnknownController = "[неизвестный контроллер]";

std::vector<ComPtr<IPipelineStepDef>> StepDefinitions(IList* stepDefs) {
  std::vector<ComPtr<IPipelineStepDef>> steps;
  if (!stepDefs) return steps;
  for (int32_t i = 0; i < stepDefs->Size(); ++i)
    if (auto step = stepDefs->Get(i).As<IPipelineStepDef>()) steps.push_back(step);
  return steps;
}

// Descending by priority; a step goes in front of the first one of strictly lower priority, so
// equal priorities keep their given order.
std::vector<ComPtr<IPipelineStepDef>> SortStepsByPriority(std::vector<ComPtr<IPipelineStepDef>> steps) {
  // The comparison has to stay a strict ">", since ">=" would break the ordering std::stable_sort
  // requires. Priorities 1, 5, 3, 5 come out as 5 (given second), 5 (given fourth), 3, 1.
  std::stable_sort(steps.begin(), steps.end(),
                   [](const auto& a, const auto& b) { return a->Get_Priority() > b->Get_Priority(); });
  return steps;
}

std::vector<ComPtr<ICallerParamMappingDef>> Mappings(IPipelineStepDef* step) {
  std::vector<ComPtr<ICallerParamMappingDef>> mappings;
  ComPtr<IList> list = step->Get_ParamMappings();
  if (!list) return mappings;
  for (int32_t i = 0; i < list->Size(); ++i)
    if (auto mapping = list->Get(i).As<ICallerParamMappingDef>()) mappings.push_back(mapping);
  return mappings;
}

// The placement order: every step after the steps its mappings read from, otherwise the given
// order. Walked with an explicit stack so that long dependency chains cannot exhaust the call stack.
std::vector<size_t> DependencyOrder(const std::vector<ComPtr<IPipelineStepDef>>& steps) {
  std::unordered_map<std::string, size_t, TextHashNoCase, TextEqualNoCase> byIdentifier;
  for (size_t i = 0; i < steps.size(); ++i) {
    const std::string identifier = steps[i]->Get_Identifier();
    if (!identifier.empty()) byIdentifier.emplace(identifier, i);  // the first of a name is the one found
  }
  // Resolving marks a step that is on the stack right now, so meeting one again as a source means
  // a cycle; a step that reads from itself is caught the same way. Done steps are already in the
  // order and are not entered twice.
  enum class State { Waiting, Resolving, Done };
  std::vector<State> state(steps.size(), State::Waiting);
  std::vector<size_t> order;
  order.reserve(steps.size());

  struct Frame {
    size_t step;
    std::vector<ComPtr<ICallerParamMappingDef>> mappings;
    size_t next = 0;
  };
  // Roots are taken in priority order, so a step moves ahead only when something before it reads
  // from it. With sorted steps A, B, C where A reads from C, the walk enters A, pushes C, finishes
  // C, then A, and B last: C, A, B.
  for (size_t root = 0; root < steps.size(); ++root) {
    if (state[root] == State::Done) continue;
    std::vector<Frame> stack;
    stack.push_back({root, Mappings(steps[root].Get())});
    state[root] = State::Resolving;
    while (!stack.empty()) {
      Frame& frame = stack.back();
      if (frame.next == frame.mappings.size()) {
        state[frame.step] = State::Done;
        order.push_back(frame.step);
        stack.pop_back();
        continue;
      }
      // The index advances before the source is examined, so once a pushed dependency is finished
      // this frame goes on with its following mapping.
      const std::string source = frame.mappings[frame.next++]->Get_SourceName();
      if (source.empty()) continue;
      const auto found = byIdentifier.find(source);
      if (found == byIdentifier.end()) continue;
      const size_t dependency = found->second;
      if (state[dependency] == State::Resolving) throw EPipelineCycleDefined(kUnknownController);
      if (state[dependency] == State::Done) continue;
      state[dependency] = State::Resolving;
      // push_back may move the frames, so the reference taken from stack.back() must not be used
      // after this; the loop takes a new one.
      stack.push_back({dependency, Mappings(steps[dependency].Get())});
    }
  }
  return order;
}

// An empty result means that no run is on or no step has that key, and GetValueFromSource then
// turns to the standard sources.
ComPtr<IParamValues> StepParams(IParamValues* params, const std::string& stepKey) {
  if (!params) return nullptr;
  auto stepParams = params->Get_Value(kPipelineParamsName).AsInterface<IInterfaceMap>();
  if (!stepParams || !stepParams->ContainsKey(stepKey)) return nullptr;
  return stepParams->Get(stepKey).As<IParamValues>();
}
}  // namespace

TPipelineControllerCaller::TPipelineControllerCaller(ComPtr<IObject> owner, ComPtr<IController> controller,
                                                     IList* mappings, const std::string& condition)
    : TStdControllerCaller(std::move(owner), std::string(), std::move(controller)) {
  if (mappings) AddParamsMapping(mappings);
  if (!Trim(condition).empty()) AddCondition(condition);
}

ComPtr<IParamValues> TPipelineControllerCaller::GetParamsForCall(IParamValues* params) {
  auto own = params ? params->Get_Value(kPipelineControllerParamsName).AsInterface<IParamValues>() : nullptr;
  if (!own)
    throw EIllegalArgumentException(ClassName(), "Шаг конвейера вызван вне конвейера: нет параметра \"" +
                                                     std::string(kPipelineControllerParamsName) + "\"",
                                    "GetParamsForCall");
  return own;
}

bool TPipelineControllerCaller::GetValueFromSource(IParamValues* params, const std::string& sourceName,
                                                   const std::string& sourceString, Variant& value) {
  if (!sourceName.empty()) {
    if (auto stepParams = StepParams(params, sourceName)) {
      const std::string name = Trim(sourceString);
      // Once the source is known to be a step, a missing value ends the search: the standard
      // sources are not tried and value stays untouched.
      if (!stepParams->HasValue(name)) return false;
      value = stepParams->Get_Value(name);
      return true;
    }
  }
  return TStdControllerCaller::GetValueFromSource(params, sourceName, sourceString, value);
}

TPipeline2::TPipeline2(IList* stepDefs, ComPtr<IObject> owner)
    : owner_(std::move(owner)), steps_(MakeCom<TInterfaceMap>()) {
  const auto steps = SortStepsByPriority(StepDefinitions(stepDefs));
  for (const size_t index : DependencyOrder(steps)) {
    IPipelineStepDef* step = steps[index].Get();
    std::string key = step->Get_Identifier();
    // Count() + 1 is the place being filled, so a nameless step placed second gets "_2".
    if (key.empty()) key = "_" + std::to_string(steps_->Count() + 1);
    if (steps_->ContainsKey(key))
      throw EIllegalArgumentException(ClassName(), "Шаг конвейера \"" + key + "\" задан дважды", "Create");
    auto caller = MakeCom<TPipelineControllerCaller>(owner_, CreateController(step->Get_ControllerName()),
                                                     step->Get_ParamMappings().Get(), step->Get_Condition());
    steps_->Put(key, ComPtr<IController>(caller));
  }
}

void TPipeline2::Execute(IParamValues* params) {
  ComPtr<IParamValues> own = params ? ComPtr<IParamValues>(params) : ComPtr<IParamValues>(MakeCom<TParamValues>());
  auto stepParams = MakeCom<TInterfaceMap>();
  // Filled with the same keys in the same order as steps_, because the loop below pairs a
  // collection with its step by index. The collections all exist before the first step runs.
  for (int32_t i = 0; i < steps_->Count(); ++i)
    stepParams->Put(steps_->Key(i), ComPtr<IParamValues>(MakeCom<TParamValues>()));
  own->Set_Value(kPipelineParamsName, Variant(ComPtr<IInterfaceMap>(stepParams)));
  const auto clearRunParams = [&own] {
    own->Set_Value(kPipelineParamsName, Variant::Null());
    own->Set_Value(kPipelineControllerParamsName, Variant::Null());
  };
  try {
    for (int32_t i = 0; i < steps_->Count(); ++i) {
      own->Set_Value(kPipelineControllerParamsName, Variant(stepParams->Value(i)));
      steps_->Value(i).As<IController>()->Execute(own.Get());
    }
  } catch (...) {
    clearRunParams();
    throw;
  }
  clearRunParams();
}

std::vector<std::string> TPipeline2::StepKeys() {
  std::vector<std::string> keys;
  for (int32_t i = 0; i < steps_->Count(); ++i) keys.push_back(steps_->Key(i));
  return keys;
}

}  // namespace mv
