/*
 * Wraps a controller so that an event's values reach it under other names and its answers go back
 * where the mappings say. Mappings come from definitions or from text, which is split, parsed and
 * checked before it is stored. Perform tests the condition, gathers the inputs, executes the
 * controller and then writes the outputs. Condition compiler, registry reader and value
 * controllers are found by name at the time they are needed. The maker at the end lets another
 * part of the program decide which caller class is created.
 */
#include "platform/orvanta/uControllerCaller.h"

#include <utility>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uProperties.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uControllersDefImpl.h"

namespace mv {

namespace {
constexpr const char* kRegistryReaderName = "Платформа.ПолучитьЗначениеИзРеестра";
constexpr std::string_view kResult = "Результат";

bool ReadsIn(int32_t direction) { return direction == pdIn || direction == pdInOut; }
bool WritesOut(int32_t direction) { return direction == pdOut || direction == pdInOut; }

// Items of a mapping text: commas inside double quotes or square brackets do not separate.
std::vector<std::string> SplitMappingItems(std::string_view text) {
  // Quotes stay in the items, and brackets inside quotes are not counted.
  // "A<Параметры:x[1,2],B>Параметры:y" gives two items, because the comma in brackets does not
  // separate. Blank items are dropped.
  std::vector<std::string> items;
  bool quoted = false;
  int brackets = 0;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    // One step past the end acts as a comma, so the last item is closed by the same branch as the
    // others.
    const char c = i < text.size() ? text[i] : ',';
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '[') ++brackets;
    if (c == ']' && brackets > 0) --brackets;
    if (c == ',' && brackets == 0) {
      if (!TrimView(text.substr(start, i - start)).empty()) items.emplace_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return items;
}

ComPtr<ICallerParamMappingDef> ParseMappingItem(const std::string& item) {
  const auto malformed = [&] {
    return EIllegalArgumentException("TAbstractControllerCaller",
                                     "Неверный формат описания передачи параметров: " + item, "AddParamsMapping");
  };
  // "=" is the older spelling of an in-mapping ("Модель=Параметры:Модель").
  const size_t arrow = item.find_first_of("<>=");
  if (arrow == std::string::npos) throw malformed();
  int32_t direction = item[arrow] == '>' ? pdOut : pdIn;
  size_t sourceStart = arrow + 1;
  // "<>" starts with "<" and would otherwise pass as an in-mapping with ">" stuck to the source
  // name.
  if (item.compare(arrow, 2, "<>") == 0) {
    direction = pdInOut;
    sourceStart = arrow + 2;
  }
  // Only the first colon after the arrow separates, so the path may contain more.
  // "Модель<Параметры:Код" gives the parameter "Модель", direction in, source "Параметры" and path
  // "Код".
  const size_t colon = item.find(':', sourceStart);
  const std::string paramName = Trim(std::string_view(item).substr(0, arrow));
  if (colon == std::string::npos || paramName.empty()) throw malformed();
  return MakeCom<TCallerParamMappingDefImpl>(paramName, std::string(), direction, Trim(item.substr(colon + 1)),
                                             Trim(item.substr(sourceStart, colon - sourceStart)));
}

// The mapping as its text item would write it, for messages.
std::string MappingText(ICallerParamMappingDef* mapping) {
  const int32_t direction = mapping->Get_Direction();
  const char* arrow = direction == pdIn ? "<" : (direction == pdOut ? ">" : "<>");
  return mapping->Get_ParamName() + arrow + mapping->Get_SourceName() + ":" + mapping->Get_SourceString();
}

// A mapping must name the place it writes to, and may not read the event's whole collection:
// either would store a collection or the container into itself, a reference cycle that is
// never freed. Reading another source with an empty path (the container itself) stays allowed.
void CheckSourcePath(ICallerParamMappingDef* mapping) {
  if (!TrimView(mapping->Get_SourceString()).empty()) return;
  // With an empty path, "A<Константа:" passes, while "A<Параметры:" and "A>Константа:" raise.
  if (!WritesOut(mapping->Get_Direction()) && IndexOfString(mapping->Get_SourceName(), {"Параметры"}) != 0) return;
  throw EIllegalArgumentException("TAbstractControllerCaller",
                                  "Не указан путь источника в описании передачи параметров: " + MappingText(mapping),
                                  "AddParamsMapping");
}

// Two failures are possible: CreateController raises when nothing is registered under the name,
// and the check below catches a controller that cannot compile conditions.
ComPtr<IControllerConditionCompiler> ConditionCompiler() {
  auto compiler = CreateController(kConditionCompilerName).As<IControllerConditionCompiler>();
  if (!compiler)
    throw EIllegalArgumentException("TAbstractControllerCaller",
                                    std::string("Контроллер \"") + kConditionCompilerName + "\" не компилирует условия",
                                    "AddCondition");
  return compiler;
}

// The value the named controller answers for a copy of the event's collection.
bool ValueOfController(const std::string& controllerName, IParamValues* params, Variant& value) {
  // The copy keeps whatever the controller writes out of the event's own collection.
  auto copy = CloneParams(params);
  CreateController(controllerName)->Execute(copy.Get());
  if (!copy->HasValue(kResult)) return false;
  value = copy->Get_Value(kResult);
  return true;
}

bool ValueOfRegistry(const std::string& path, Variant& value) {
  // The last backslash divides branch from name: "A\B\C" asks for "C" in "A\B". Without a
  // backslash the whole path is the name and the branch stays empty.
  const size_t split = path.rfind('\\');
  auto request = MakeCom<TParamValues>();
  request->Set_Value("Ветвь", split == std::string::npos ? std::string() : path.substr(0, split));
  request->Set_Value("Имя", split == std::string::npos ? path : path.substr(split + 1));
  CreateController(kRegistryReaderName)->Execute(request.Get());
  value = request->Get_Value(kResult);
  // A null or empty answer counts as no value, so the mapping that asked for it is skipped.
  return !value.IsNullOrEmpty();
}

ComPtr<TAbstractControllerCaller> MakeBaseCaller(IObject*, ComPtr<IController> controller) {
  return MakeCom<TAbstractControllerCaller>(std::move(controller), std::string());
}

// Returned by reference so that SetControllerCallerMaker can replace it. As a local static it is
// set up on first use, which makes it usable even while other files' globals are still being
// initialized.
ControllerCallerMaker& CallerMaker() {
  static ControllerCallerMaker maker = &MakeBaseCaller;
  return maker;
}
}  // namespace

ComPtr<IList> ParseParamsMappingText(const std::string& text) {
  auto mappings = MakeCom<TArrayList>();
  for (const auto& item : SplitMappingItems(text)) mappings->Add(ParseMappingItem(item));
  return mappings;
}

TAbstractControllerCaller::TAbstractControllerCaller(ComPtr<IController> controller, const std::string& mappingText)
    : controller_(std::move(controller)), condition_(std::make_unique<TControllerCallerCondition>()) {
  if (!TrimView(mappingText).empty()) AddParamsMapping(ParseParamsMappingText(mappingText).Get());
}

void TAbstractControllerCaller::AddParamsMapping(IList* mappings) {
  // Collected apart and appended at the end, so a mapping that fails the check leaves the caller's
  // list as it was. A null list adds nothing, and items that are not mappings are passed over.
  std::vector<ComPtr<ICallerParamMappingDef>> added;
  for (int32_t i = 0; mappings && i < mappings->Size(); ++i) {
    auto mapping = QueryAs<ICallerParamMappingDef>(mappings->Get(i).Get());
    if (!mapping) continue;
    CheckSourcePath(mapping.Get());
    added.push_back(std::move(mapping));
  }
  mappings_.insert(mappings_.end(), added.begin(), added.end());
}

void TAbstractControllerCaller::AddCondition(const std::string& text) {
  // Blank text removes the condition, after which Perform runs unconditionally.
  if (TrimView(text).empty()) {
    condition_->Count = 0;
    condition_->Operations.clear();
    return;
  }
  // The compiler is looked up with the first real condition and then kept, because evaluation
  // needs it too; a caller without conditions works with no compiler registered.
  if (!compiler_) compiler_ = ConditionCompiler();
  compiler_->Compile(text, *condition_);
}

// The list is built anew on each call, so adding to it or removing from it does not change the
// caller; the mapping objects in it are the caller's own.
ComPtr<IList> TAbstractControllerCaller::Mappings() const {
  auto list = MakeCom<TArrayList>();
  for (const auto& mapping : mappings_) list->Add(mapping);
  return list;
}

bool TAbstractControllerCaller::CheckCondition(IParamValues* params) {
  return !HasCondition() || compiler_->Evaluate(this, params, *condition_);
}

Variant TAbstractControllerCaller::ConditionValue(IParamValues* params) {
  if (!HasCondition()) return Variant::Null();
  compiler_->Evaluate(this, params, *condition_);
  // The last operation holds the value of the whole expression: with a Count of 3 it is
  // Operations[2].
  return condition_->Operations[condition_->Count - 1].Result;
}

// A condition that does not hold skips the whole call without an error. If the controller raises,
// no output mapping is carried out.
void TAbstractControllerCaller::Perform(IParamValues* params) {
  if (!CheckCondition(params)) return;
  ComPtr<IParamValues> callParams = GetParamsForCall(params);

  // Inputs are read in full before one is written, because the call may use the event's own
  // collection. With A=1 and B=2, the mappings "A<Параметры:B" and "B<Параметры:A" swap the
  // values; writing at once would leave 2 in both.
  std::vector<std::pair<std::string, Variant>> inputs;
  for (const auto& mapping : mappings_) {
    if (!ReadsIn(mapping->Get_Direction())) continue;
    Variant value;
    // A source without a value adds no input, so the parameter is left as the call collection
    // already has it.
    if (GetValueFromSource(params, mapping->Get_SourceName(), mapping->Get_SourceString(), value))
      inputs.emplace_back(mapping->Get_ParamName(), PrepareValue(value, mapping.Get()));
  }
  for (const auto& [name, value] : inputs) callParams->Set_Value(name, value);

  controller_->Execute(callParams.Get());

  for (const auto& mapping : mappings_) {
    const std::string name = mapping->Get_ParamName();
    // A name the call collection does not hold after the call is passed over, so its target keeps
    // the old value.
    if (!WritesOut(mapping->Get_Direction()) || !callParams->HasValue(name)) continue;
    SetValueToSource(params, mapping->Get_SourceName(), mapping->Get_SourceString(),
                     PrepareValue(callParams->Get_Value(name), mapping.Get()));
  }
}

// Returns false when the source exists but has no value, which Perform treats as nothing to pass;
// an unknown source name is a mistake in the mapping and raises.
bool TAbstractControllerCaller::GetValueFromSource(IParamValues* params, const std::string& sourceName,
                                                   const std::string& sourceString, Variant& value) {
  switch (IndexOfString(sourceName, {"Параметры", "Константа", "Настройки", "Контроллер", "Реестр"})) {
    case 0: {
      const std::string name = Trim(sourceString);
      if (!params || !params->HasValue(name)) return false;
      value = params->Get_Value(name);
      return true;
    }
    case 1:
      // A constant is taken as written, without the trimming that the other sources apply to their
      // path.
      value = sourceString;
      return true;
    case 2: {
      const auto property = SystemProperties().Find(Trim(sourceString));
      if (!property) return false;
      value = *property;
      return true;
    }
    case 3:
      return ValueOfController(Trim(sourceString), params, value);
    case 4:
      return ValueOfRegistry(Trim(sourceString), value);
    default:
      throw EIllegalArgumentException(ClassName(), "Неизвестный источник значения \"" + sourceName + "\"",
                                      "GetValueFromSource");
  }
}

// Only the event's collection can be written to. An event fired without a collection therefore
// raises here as soon as an output has to be stored.
void TAbstractControllerCaller::SetValueToSource(IParamValues* params, const std::string& sourceName,
                                                 const std::string& sourceString, const Variant& value) {
  if (IndexOfString(sourceName, {"Параметры"}) == 0 && params) {
    params->Set_Value(Trim(sourceString), value);
    return;
  }
  throw EIllegalArgumentException(ClassName(), "Источник \"" + sourceName + "\" не принимает значения",
                                  "SetValueToSource");
}

// Values pass through here in both directions, inputs before the call and outputs before they are
// stored; this class leaves them unchanged.
Variant TAbstractControllerCaller::PrepareValue(const Variant& value, ICallerParamMappingDef*) { return value; }

// The controller works directly on the event's collection, so even parameters without a mapping
// are visible on both sides. For a null collection it gets a new empty one, which lasts only for
// this call.
ComPtr<IParamValues> TAbstractControllerCaller::GetParamsForCall(IParamValues* params) {
  return params ? ComPtr<IParamValues>(params) : ComPtr<IParamValues>(MakeCom<TParamValues>());
}

// Null restores the base caller. The setting affects callers made afterwards, not those that
// already exist.
void SetControllerCallerMaker(ControllerCallerMaker maker) { CallerMaker() = maker ? maker : &MakeBaseCaller; }

ComPtr<TAbstractControllerCaller> MakeControllerCaller(IObject* container, ComPtr<IController> controller) {
  return CallerMaker()(container, std::move(controller));
}

}  // namespace mv
