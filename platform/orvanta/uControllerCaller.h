#pragma once
// TAbstractControllerCaller: what stands between a fired event and a controller. It fills the
// controller's parameters from named value sources, lets it run only when its condition holds,
// and writes results back to the sources.
//
// Perform(params), where params is the collection the caller was executed with (the event's):
//   1. The condition, when there is one, is evaluated; when it does not hold nothing else happens.
//   2. The call collection is GetParamsForCall(params): the event's own collection unless a
//      subclass says otherwise, so the controller sees the event's values and its answers
//      ("Результат" and the like) reach whoever fired the event.
//   3. Every mapping of direction 0 (in) or 2 (in-out) is read from its source, in mapping
//      order, and prepared (PrepareValue: the converter, if any). A source that has no value
//      (GetValueFromSource answers false) leaves that parameter as it is; a value that is Null
//      is still passed. All values are read before any is set, so mappings cannot see each other.
//   4. The prepared values are set into the call collection and the controller is executed.
//   5. Every mapping of direction 1 (out) or 2 (in-out) whose parameter the call collection
//      then holds is prepared again and written to its source, in mapping order.
//
// Mapping text (the constructor's second argument): items separated by commas, each
//   Параметр<Источник:Строка   in      Параметр>Источник:Строка   out
//   Параметр<>Источник:Строка  in-out
//   Параметр=Источник:Строка   in (the older spelling)
// for example "Справочник<Параметры:СлойСправочника,ТипВызова<Константа:1". Commas inside
// double quotes or square brackets belong to the item. Blanks around names are ignored.
// An out or in-out item must name where it writes, and "Параметры" must name a parameter: the
// empty string is refused there. Reading another source with it reads the source itself
// ("Владелец<Контейнер:" passes the container).
//
// Sources this base serves (subclasses add theirs and pass the rest on):
//   "Параметры"  the named value of the event's collection (read and write)
//   "Константа"  the source string itself, as text (read)
//   "Настройки"  the system property of that name (read; no value when it is not set)
//   "Контроллер" the controller named by the source string, run on a copy of the event's
//                collection; the value is its "Результат" (no value when it sets none)
//   "Реестр"     "ветвь\имя": the server registry value, read by the registered controller
//                "Платформа.ПолучитьЗначениеИзРеестра" (no value when it answers Null)
// Any other source name raises EIllegalArgumentException.
//
// The condition is compiled by the registered compiler
// ("Платформа.Системные.СкомпилироватьУсловиеВызова"); its references "%источник:имя" are read
// through GetValueFromSource.

#include <memory>
#include <string>
#include <vector>

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerCallerCondition.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

inline constexpr const char* kConditionCompilerName = "Платформа.Системные.СкомпилироватьУсловиеВызова";

class TAbstractControllerCaller : public ComImplements<TBaseObject, IController> {
 public:
  TAbstractControllerCaller(ComPtr<IController> controller, const std::string& mappingText);

  void Execute(IParamValues* params) override { Perform(params); }
  void Perform(IParamValues* params);

  // Appends ICallerParamMappingDef items (other items are skipped). Raises
  // EIllegalArgumentException, adding none, when a mapping writes to an empty path or reads
  // "Параметры" with an empty one (the collection would hold itself).
  void AddParamsMapping(IList* mappings);
  // Compiles the text as the condition; a blank text removes the condition.
  void AddCondition(const std::string& text);

  ComPtr<IController> Controller() const { return controller_; }
  // A new list of the mappings in order.
  ComPtr<IList> Mappings() const;
  void ClearMappings() { mappings_.clear(); }
  bool HasCondition() const { return condition_->Count > 0; }
  // The condition as an integer reference, for controllers that take it as "Объект".
  int32_t ConditionHandle() const { return condition_->ObjectHandle(); }
  // Whether the condition holds (true without one).
  bool CheckCondition(IParamValues* params);
  // The condition's value: the result of its last operation (Null without a condition).
  Variant ConditionValue(IParamValues* params);

  virtual bool GetValueFromSource(IParamValues* params, const std::string& sourceName, const std::string& sourceString,
                                  Variant& value);
  virtual void SetValueToSource(IParamValues* params, const std::string& sourceName, const std::string& sourceString,
                                const Variant& value);
  virtual Variant PrepareValue(const Variant& value, ICallerParamMappingDef* mapping);
  virtual ComPtr<IParamValues> GetParamsForCall(IParamValues* params);

 private:
  ComPtr<IController> controller_;
  std::vector<ComPtr<ICallerParamMappingDef>> mappings_;
  ComPtr<IControllerConditionCompiler> compiler_;
  // Held apart so its handle stays valid while the caller lives.
  std::unique_ptr<TControllerCallerCondition> condition_;
};

// The mapping items of a mapping text (see above); raises EIllegalArgumentException on a malformed item.
// Items are only parsed here; AddParamsMapping checks their source paths.
ComPtr<IList> ParseParamsMappingText(const std::string& text);

// Makes the caller that wraps a controller connected from a definition. The component model
// installs one whose sources include the container object; until then the base caller serves.
using ControllerCallerMaker = ComPtr<TAbstractControllerCaller> (*)(IObject* container, ComPtr<IController> controller);
void SetControllerCallerMaker(ControllerCallerMaker maker);
ComPtr<TAbstractControllerCaller> MakeControllerCaller(IObject* container, ComPtr<IController> controller);

}  // namespace mv
