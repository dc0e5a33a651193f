#pragma once
// TControllerFactory: the named factory "System.Controllers". It answers, in this order,
//   1. a name registered in it (the standard controllers registered at start-up as singletons,
//      and pipelines it built earlier);
//   2. a row of "Платформа.Контроллеры.ОписаниеКонтроллеров" whose "Наименование" equals the name
//      (without regard to case), read through the system entity manager of the layers manager:
//      - a pipeline ("Вид" 1) is built from its step rows (TPipeline2), registered under the
//        name as asked and answered from then on, until Refresh;
//      - a script controller ("Вид" 2) is built anew on every lookup, so a changed macro or
//        definition applies at the next lookup;
//   3. nothing else: GetChild raises EClassNotSupported with the name, CreateController
//      EControllerNotRegistered.
// A pipeline whose steps lead back to the pipeline being built raises EPipelineCycleDefined
// naming the chain ("Конвейер "А" вызывает сам себя, цикл: А -> Б -> А") instead of recursing;
// pipelines nested deeper than 64 are refused. Errors of building
// pass through; nothing is registered then. The formula factories below follow the same lookup.
// Threads: the host thread; nothing is locked.

#include <string>
#include <vector>

#include "engine/components/uFactoryMetadataSourceItf.h"
#include "engine/manager/uEntityListItf.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/orvanta/uControllerItf.h"
#include "platform/orvanta/uValueParserController.h"

namespace mv {

inline constexpr const char* kNamedFormulaFactoryName = "System.NamedFormula";
inline constexpr const char* kNamedFormulaTasksFactoryName = "System.NamedFormula.Tasks";

// A named factory that answers, besides its registered names, names declared in metadata: the
// child for such a name is built by Build (empty when the metadata declares nothing usable).
class TMetadataBackedFactory : public ComImplements<TDynamicObjectFactory> {
 public:
  bool CreateObjectGetItf(const std::string& name, const GUID& iid, ComPtr<IUnknown>& object,
                          IParamValues* params = nullptr) override;
  // EClassNotSupported with the name when nothing answers it.
  ComPtr<IObjectFactory> GetChild(const std::string& name) override;

 protected:
  virtual ComPtr<IObjectFactory> Build(const std::string& name) = 0;
  // Called before the lookup of `name`: a factory drops what it built from definition rows that a
  // refresh of the system entity manager has since replaced (their adapters are released with them).
  virtual void ForgetBuildsOfOldDefinitions(const std::string& /*name*/) {}
  // The registered names, then the `nameColumn` of every row of `layer`, each once.
  std::vector<std::string> RegisteredAndDeclaredNames(const char* layer, const char* nameColumn);

 private:
  ComPtr<IObjectFactory> Resolve(const std::string& name);
};

class TControllerFactory
    : public ComImplements<TMetadataBackedFactory, IFactoryMetadataSource, IRefreshable, IControllerFactory> {
 public:
  // The registered names, then every "Наименование" of the definition layer, each once.
  std::vector<std::string> GetSupportedClassNames() override;

  ComPtr<IController> CreateController(const std::string& name) override;
  // Forgets the pipelines built so far; registered singletons stay.
  void Refresh() override;

  // "Платформа.Контроллеры.ОписаниеКонтроллеров", field "Наименование".
  std::string MetadataLayerName() override;
  std::string NameFieldName() override { return "Наименование"; }

 protected:
  ComPtr<IObjectFactory> Build(const std::string& name) override;
  // The pipelines go once the definition list they were built from is no longer the manager's.
  void ForgetBuildsOfOldDefinitions(const std::string& name) override;

 private:
  std::vector<std::string> pipelineNames_;
  // The definition list the pipelines were built from, held so that its address is not reused.
  ComPtr<ILayerEntityList> builtFrom_;
  std::vector<std::string> building_;
};

// "System.NamedFormula": a new named formula (INamedFormula) for every lookup of a formula row
// of "Платформа.ФормулыВычислений.ОписаниеФормул" ("ИмяФормулы", without regard to case).
class TNamedFormulaFactory : public ComImplements<TMetadataBackedFactory, IFactoryMetadataSource> {
 public:
  // The registered names, then every "ИмяФормулы", each once.
  std::vector<std::string> GetSupportedClassNames() override;
  std::string MetadataLayerName() override;
  std::string NameFieldName() override { return "ИмяФормулы"; }

 protected:
  ComPtr<IObjectFactory> Build(const std::string& name) override;
};

// "System.NamedFormula.Tasks": a new calculation task (ICalculateTask) of the formula's text by
// the object its method names ("ИмяМетодаВычисления" as an object name of the object factory)
// for every lookup; a task whose method names no object fails only when it calculates.
class TNamedFormulaTaskFactory : public ComImplements<TMetadataBackedFactory> {
 protected:
  ComPtr<IObjectFactory> Build(const std::string& name) override;
};

// Lets a controller serve where a value parser is expected: Parse runs it with "Значение" (the
// text) and "ИсходныйОбъект" (the source object) and answers its "Результат" (empty when unset).
class TControllerToValueParserWrapper : public ComImplements<TAbstractValueParserController> {
 public:
  explicit TControllerToValueParserWrapper(ComPtr<IController> controller) : controller_(std::move(controller)) {}
  Variant Parse(const std::string& text, IUnknown* source) override;

 private:
  ComPtr<IController> controller_;
};

// Start-up of the component model's definitions: registers a TControllerFactory as
// "System.Controllers" (keeping what was registered in an earlier one), the formula factories
// "System.NamedFormula" and "System.NamedFormula.Tasks", and the definition lists in
// "Layers.EntityListFactory".
void RegisterControllersDef();

}  // namespace mv
