/*
 * Finds the name that finally replaces a requested component and applies the declared extensions
 * to the created object. Two maps, each built from a metadata layer on first use and kept until
 * Refresh, feed the work: ResolveReplacement follows the first, Customize reads the second.
 * ReplaceAndCustomize then takes the requested and the final name and decides whose extensions are
 * applied. InstallComponentCustomization hands the service to the root object factory.
 */
#include "engine/manager/uComponentReplacementAndCustomization.h"

#include <unordered_set>
#include <vector>

#include "engine/components/uBlockDescriptorsDefImpl.h"
#include "engine/components/uComponentSetup.h"
#include "engine/components/uControllersStd.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uController.h"

namespace mv {

namespace {
// The active rows of the metadata layer through `build`; an empty map without the layer.
template <class Build>
ComPtr<IStringKeyMap> BuildFromLayer(const char* layerName, Build build) {
  auto manager = CreateObjectAs<ILayersManager>("TLayersManager");
  // An empty map rather than null lets callers query it without a test. The callers keep it like a
  // full one, so a layer that appears later is noticed only after Refresh.
  if (!manager || !manager->HasLayer(layerName)) return MakeCom<TStringKeyMap>();
  ComPtr<ILayerEntityList> rows = manager->GetSystemEntityManager()->GetEntityList(layerName);
  return build(SelectActiveComponentDefs(rows.Get()).Get());
}

std::string JoinChain(const std::vector<std::string>& chain) {
  std::string text;
  for (const std::string& name : chain) text += (text.empty() ? "" : " -> ") + name;
  return text;
}

void RunInitialization(IControllerConnectionDef& connection, IUnknown* object) {
  // The parameter mappings and the condition are attached before Execute. Each connection gets its
  // own caller and parameter set, so values set by one do not reach the next through them.
  auto caller = MakeCom<TStdControllerCaller>(nullptr, "", CreateController(connection.Get_ControllerName()));
  caller->AddParamsMapping(connection.Get_ParamMappings().Get());
  if (!connection.Get_Condition().empty()) caller->AddCondition(connection.Get_Condition());
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Компонент", ComPtr<IUnknown>(object));
  caller->Execute(params.Get());
}
}  // namespace

ComPtr<IStringKeyMap> TComponentReplacementAndCustomization::ReplacementMap() {
  if (!replacements_) replacements_ = BuildFromLayer(kComponentReplacementsLayer, &BuildComponentReplacementMap);
  return replacements_;
}

ComPtr<IStringKeyMap> TComponentReplacementAndCustomization::ExtensionMap() {
  if (!extensions_) extensions_ = BuildFromLayer(kComponentExtensionsLayer, &BuildComponentExtensionMap);
  return extensions_;
}

std::string TComponentReplacementAndCustomization::ResolveReplacement(const std::string& name, bool& keepOldHandlers) {
  ComPtr<IStringKeyMap> map = ReplacementMap();
  std::vector<std::string> chain{name};
  std::unordered_set<std::string> followed{name};
  // A name without a replacement ends the loop. If the first name has none, `keepOldHandlers` is
  // never written, so the caller must give it a value beforehand; otherwise each step overwrites
  // it and the last one counts.
  while (auto replacement = QueryAs<IComponentReplacement>(map->Get(chain.back()))) {
    keepOldHandlers = replacement->Get_KeepOldHandlers();
    chain.push_back(replacement->Get_ReplacingName());
    // The repeated name is already in the chain when the insert fails, so the message shows the
    // closed loop; a component replaced by itself gives "A -> A".
    if (!followed.insert(chain.back()).second)
      throw EBaseException(ClassName(), "Замены компонентов образуют цикл: " + JoinChain(chain), "ResolveReplacement");
  }
  return chain.back();
}

void TComponentReplacementAndCustomization::Customize(const std::string& name, IUnknown* object) {
  try {
    auto extensions = QueryAs<IList>(ExtensionMap()->Get(name));
    if (!extensions) return;
    ComPtr<IObject> component = QueryAs<IObject>(object);
    for (int32_t i = 0; i < extensions->Size(); ++i) {
      ComPtr<IUnknown> item = extensions->Get(i);
      // One item may carry both a set-up definition and initialization connections; the set-up
      // goes first, so the controllers meet a component already set up.
      if (auto definition = QueryAs<IEventedObjectDef>(item)) SetupComponent(nullptr, component.Get(), definition.Get());
      auto initialization = QueryAs<IComponentInitialization>(item);
      ComPtr<IList> connections = initialization ? initialization->Get_InitializationConnections() : nullptr;
      // The null test covers items without initialization. A failure stops the whole run, and
      // extensions applied before it are not taken back.
      for (int32_t j = 0; connections && j < connections->Size(); ++j)
        if (auto connection = QueryAs<IControllerConnectionDef>(connections->Get(j))) RunInitialization(*connection, object);
    }
  } catch (const std::exception& e) {
    throw EBaseException(ClassName(), "Ошибка при кастомизации компонента " + name + "\r\n" + e.what(), "Customize");
  }
}

void TComponentReplacementAndCustomization::ReplaceAndCustomize(const std::string& requestedName,
                                                                 const std::string& finalName, IUnknown* object,
                                                                 bool keepOldHandlers) {
  // Equal names are customized once. For A replaced by B and B by C, the flag adds the extensions
  // of A before those of C; those of B are not applied, since only the two end names arrive here.
  if (requestedName != finalName && keepOldHandlers) Customize(requestedName, object);
  Customize(finalName, object);
}

void TComponentReplacementAndCustomization::Refresh() {
  replacements_.Reset();
  extensions_.Reset();
}

void InstallComponentCustomization() {
  auto extension = ObjectFactory().As<IComponentCustomizationExtension>();
  if (!extension) return;
  // The manager is obtained at each refresh instead of being held by the callback, and a missing
  // one simply means nothing is refreshed.
  extension->SetCustomizationProvider(MakeCom<TComponentReplacementAndCustomization>(), [] {
    if (auto manager = CreateObjectAs<ILayersManager>("TLayersManager"))
      if (auto entities = QueryAs<IRefreshable>(manager->GetSystemEntityManager().Get())) entities->Refresh();
  });
}

}  // namespace mv
