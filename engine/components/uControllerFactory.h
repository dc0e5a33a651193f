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
// A pipeline whose steps lead back to the pipeline being built raises EPipelineCycleDefined with
// its name instead of recursing. Errors of building pass through; nothing is registered then.
// Threads: the host thread; nothing is locked.

#include <string>
#include <vector>

#include "engine/components/uFactoryMetadataSourceItf.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/orvanta/uControllerItf.h"
#include "platform/orvanta/uValueParserController.h"

namespace mv {

class TControllerFactory
    : public ComImplements<TDynamicObjectFactory, IFactoryMetadataSource, IRefreshable, IControllerFactory> {
 public:
  bool CreateObjectGetItf(const std::string& name, const GUID& iid, ComPtr<IUnknown>& object,
                          IParamValues* params = nullptr) override;
  ComPtr<IObjectFactory> GetChild(const std::string& name) override;
  // The registered names, then every "Наименование" of the definition layer, each once.
  std::vector<std::string> GetSupportedClassNames() override;

  ComPtr<IController> CreateController(const std::string& name) override;
  // Forgets the pipelines built so far; registered singletons stay.
  void Refresh() override;

  // "Платформа.Контроллеры.ОписаниеКонтроллеров", field "Наименование".
  std::string MetadataLayerName() override;
  std::string NameFieldName() override { return "Наименование"; }

 private:
  // The child for a name, or empty when neither a registration nor a definition answers it.
  ComPtr<IObjectFactory> Resolve(const std::string& name);
  std::vector<std::string> pipelineNames_;
  std::vector<std::string> building_;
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
// "System.Controllers" (keeping what was registered in an earlier one) and the definition lists
// in "Layers.EntityListFactory".
void RegisterControllersDef();

}  // namespace mv
