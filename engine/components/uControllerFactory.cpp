/*
 * Answers controller and formula names with child factories, taken from those already registered
 * or built from metadata rows. Creation and GetChild meet in Resolve, which drops stale builds,
 * looks for a registered child and only then calls the subclass's Build. Built pipelines are
 * registered and reused, while script controllers, formulas and formula tasks go back unregistered
 * and so are built again at the next lookup. The pipeline names and the definition list they came
 * from must change together, since they decide when the built pipelines are dropped.
 * RegisterControllersDef puts the factories into the root object factory.
 */
#include "engine/components/uControllerFactory.h"

#include <algorithm>

#include "engine/components/uAblControllers.h"
#include "engine/components/uControllersDef.h"
#include "engine/components/uFormulas.h"
#include "engine/components/uNameChainGuard.h"
#include "engine/components/uPipeline2.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uOrvantaExceptions.h"

namespace mv {

namespace {
// Pipelines whose steps are pipelines are built depth first; metadata may not nest them deeper.
constexpr size_t kMaxNestedPipelines = 64;

// A null list counts as "not found", so the result of SystemDefinitionList can be passed in
// unchecked.
ComPtr<IControllerDef> FindDefinition(ILayerEntityList* definitions, const std::string& name) {
  ComPtr<IUnknown> found;
  if (!definitions || !definitions->FindByKeyFields("Наименование", Variant(name), IControllerDef::IID, found))
    return {};
  return found.As<IControllerDef>();
}

// Wraps an object that is already made, so a Build that uses it does its work, and may throw,
// during the lookup and not at the later creation.
ComPtr<IObjectFactory> SingleInstance(ComPtr<IUnknown> object) {
  return MakeCom<TSingletoneBasedFactory>(std::move(object));
}

// Handed to the name guard as a function pointer, which makes a cycle surface as the pipeline
// exception type.
[[noreturn]] void RaisePipelineCycle(const std::string& message) { throw EPipelineCycleDefined(message); }

bool ContainsNoCase(const std::vector<std::string>& names, const std::string& name) {
  return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return SameText(n, name); });
}
}  // namespace

// An unknown name gives false here, whereas GetChild raises; exceptions thrown while building pass
// through both.
bool TMetadataBackedFactory::CreateObjectGetItf(const std::string& name, const GUID& iid, ComPtr<IUnknown>& object,
                                                IParamValues* params) {
  auto child = Resolve(name);
  return child && child->CreateObjectGetItf(name, iid, object, params);
}

ComPtr<IObjectFactory> TMetadataBackedFactory::GetChild(const std::string& name) {
  if (auto child = Resolve(name)) return child;
  throw EClassNotSupported(name);
}

ComPtr<IObjectFactory> TMetadataBackedFactory::Resolve(const std::string& name) {
  // Must precede FindChild, which would otherwise still find a pipeline built from replaced
  // definitions.
  ForgetBuildsOfOldDefinitions(name);
  if (auto child = FindChild(name)) return child;
  return Build(name);
}

std::vector<std::string> TMetadataBackedFactory::RegisteredAndDeclaredNames(const char* layer, const char* nameColumn) {
  // The qualified call bypasses the virtual override; the overrides call this method, so a virtual
  // call would recurse without end.
  std::vector<std::string> names = TDynamicObjectFactory::GetSupportedClassNames();
  if (auto rows = SystemDefinitionList(layer)) {
    for (int32_t i = 0; i < rows->Size(); ++i) {
      const std::string name = rows->Get(i).As<IEntity>()->Get_AttributeValue(nameColumn).AsString();
      // The comparison ignores case and the first spelling wins: registered "Save" with rows
      // "SAVE" and "Load" gives "Save", "Load".
      if (!ContainsNoCase(names, name)) names.push_back(name);
    }
  }
  return names;
}

ComPtr<IObjectFactory> TControllerFactory::Build(const std::string& name) {
  // Held in a local so that the list remembered in builtFrom_ is the very one this definition was
  // found in.
  ComPtr<ILayerEntityList> definitions = SystemDefinitionList(kControllerDefsLayer);
  auto definition = FindDefinition(definitions.Get(), name);
  if (!definition) return {};
  if (auto pipeline = definition.As<IPipelineDef>()) {
    ComPtr<IObjectFactory> child;
    {
      // building_ is shared by nested builds: for А with a step Б it holds А, then А and Б. The
      // inner block ends the guard's life before the finished pipeline is registered.
      const TNameChainGuard guard(building_, name, kMaxNestedPipelines, ClassName(),
                                  "Конвейер \"" + name + "\" вызывает сам себя, цикл",
                                  "Конвейер \"" + name + "\": вложенность конвейеров больше " +
                                      std::to_string(kMaxNestedPipelines),
                                  &RaisePipelineCycle);
      child = SingleInstance(ComPtr<IController>(MakeCom<TPipeline2>(pipeline->Get_Steps().Get(), nullptr)));
    }
    // Reached only when construction succeeded, so a pipeline that threw leaves neither a
    // registration nor an entry in pipelineNames_.
    RegisterClass(name, child);
    pipelineNames_.push_back(name);
    builtFrom_ = definitions;
    return child;
  }
  if (definition.As<IABLControllerDef>())
    return SingleInstance(ComPtr<IController>(MakeCom<TABLController>(definition.Get())));
  // A row that is neither a pipeline nor a script is treated like an unknown name.
  return {};
}

std::vector<std::string> TControllerFactory::GetSupportedClassNames() {
  return RegisteredAndDeclaredNames(kControllerDefsLayer, "Наименование");
}

ComPtr<IController> TControllerFactory::CreateController(const std::string& name) {
  ComPtr<IUnknown> object;
  if (!CreateObjectGetItf(name, IController::IID, object)) throw EControllerNotRegistered(name);
  return object.As<IController>();
}

void TControllerFactory::Refresh() {
  // Only names recorded by Build are unregistered, which is what spares the controllers registered
  // from outside.
  for (const auto& name : pipelineNames_) UnregisterClass(name);
  pipelineNames_.clear();
  builtFrom_.Reset();
}

// Staleness is judged by the identity of the list object, not by its contents. One stale name
// drops all built pipelines, because they share a single builtFrom_.
void TControllerFactory::ForgetBuildsOfOldDefinitions(const std::string& name) {
  // Only a lookup of a built pipeline pays for asking the manager for its definition list.
  if (ContainsNoCase(pipelineNames_, name) && SystemDefinitionList(kControllerDefsLayer).Get() != builtFrom_.Get())
    Refresh();
}

std::string TControllerFactory::MetadataLayerName() { return kControllerDefsLayer; }

std::vector<std::string> TNamedFormulaFactory::GetSupportedClassNames() {
  return RegisteredAndDeclaredNames(kNamedFormulaDefsLayer, "ИмяФормулы");
}

std::string TNamedFormulaFactory::MetadataLayerName() { return kNamedFormulaDefsLayer; }

ComPtr<IObjectFactory> TNamedFormulaFactory::Build(const std::string& name) {
  auto definition = FindNamedFormulaDef(name);
  if (!definition) return {};
  return SingleInstance(ComPtr<INamedFormula>(MakeCom<TNamedFormula>(definition.Get())));
}

ComPtr<IObjectFactory> TNamedFormulaTaskFactory::Build(const std::string& name) {
  auto definition = FindNamedFormulaDef(name);
  if (!definition) return {};
  // The method name is resolved at build time, and the result is passed on without a check here.
  auto calculator = CreateObjectAs<IValueParser>(definition->Get_MethodName());
  return SingleInstance(
      ComPtr<ICalculateTask>(MakeCom<TFormulaCalculateTask>(definition->Get_FormulaText(), calculator, nullptr)));
}

Variant TControllerToValueParserWrapper::Parse(const std::string& text, IUnknown* source) {
  // A fresh parameter set per call keeps a result of an earlier run from being taken for this
  // one's.
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Значение", text);
  params->Set_Value("ИсходныйОбъект", Variant(ComPtr<IUnknown>(source)));
  controller_->Execute(params.Get());
  return params->HasValue("Результат") ? params->Get_Value("Результат") : Variant();
}

void RegisterControllersDef() {
  auto root = ObjectFactory();
  auto factory = MakeCom<TControllerFactory>();
  // Controllers registered before the engine started stay; pipelines an earlier engine built
  // from its metadata do not, and the metadata is not read here.
  if (auto earlier = root->GetFactory(kControllersFactoryName)) {
    auto* previous = dynamic_cast<TControllerFactory*>(earlier.Get());
    // Has to run before the names are collected, or old pipelines would be carried over as if they
    // were registered controllers.
    if (previous) previous->Refresh();
    // For a TControllerFactory the base version lists registered names only, as its own override
    // would read the metadata. A factory of another class is asked through its virtual method.
    const auto names =
        previous ? previous->TDynamicObjectFactory::GetSupportedClassNames() : earlier->GetSupportedClassNames();
    for (const auto& name : names)
      if (auto child = earlier->FindChild(name)) factory->RegisterClass(name, child);
  }
  root->RegisterFactory(kControllersFactoryName, factory, "Контроллеры");
  root->RegisterFactory(kNamedFormulaFactoryName, MakeCom<TNamedFormulaFactory>(), "ИменованныеФормулы");
  root->RegisterFactory(kNamedFormulaTasksFactoryName, MakeCom<TNamedFormulaTaskFactory>(), "ЗадачиВычисленияФормул");
  RegisterControllerDefLists();
  RegisterFormulaDefLists();
}

}  // namespace mv
