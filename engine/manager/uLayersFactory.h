#pragma once
// The layers factory "System.Layers": every layer the engine creates by name passes through it.
// The layers manager asks the object factory for an alias (or a layer ID written in digits) with
// the interface ILayer; the object factory hands the request here. The factory resolves the name
// to a layer ID (the alias index, else a prototype registered in memory), makes the layer from
// the layer's prototype (a name that is neither goes to the maker of layers of another kind) and gives it a one-shot customizer for its creation options.
//
// The factory keeps no state: every answer comes from the layers manager at the moment of the
// call. Clearing it (IRefreshable) empties the manager's caches, so the next layer is made from
// the metadata as it is now. It lives in the engine, not with the screens, since nothing of it
// is visual.
//
// Threads: the caller's. Errors: "Слой не найден: <name>" for a name that is no layer; the
// failures of the manager and the layer otherwise.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/components/uFactoryMetadataSourceItf.h"
#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseObject.h"

namespace mv {

inline constexpr const char* kLayersFactoryName = "System.Layers";

class TLayersFactory
    : public ComImplements<TBaseObject, IDynamicObjectFactory, IFactoryMetadataSource, IRefreshable> {
 public:
  // Creation without an interface is not supported: raises ECreateObjectNotSupported.
  ComPtr<IUnknown> CreateObject(const std::string& name) override;
  // Answers the new layer's ILayer whatever interface was asked for. Parameters: "Опции" (the
  // creation options, integer) and "МенеджерДанных" (the entity manager of the new layer, or a
  // layer whose entity manager it takes).
  bool CreateObjectGetItf(const std::string& name, const GUID& iid, ComPtr<IUnknown>& object,
                          IParamValues* params = nullptr) override;
  // Whether the name is the alias of a layer (the alias index, reread once on a miss).
  bool SupportsClass(const std::string& name) override;
  // This factory for the names it serves; empty otherwise.
  ComPtr<IObjectFactory> FindChild(const std::string& name) override;
  ComPtr<IObjectFactory> GetChild(const std::string& name) override { return FindChild(name); }
  // Every alias of the alias index.
  std::vector<std::string> GetSupportedClassNames() override;
  // Raise ENotImplemented: layers come from metadata, not from registrations.
  void RegisterClass(const std::string& name, ComPtr<IObjectFactory> child) override;
  void UnregisterClass(const std::string& name) override;
  ComPtr<IClassRegistrator> Registrator() override;
  // Empties the caches of the registered layers manager (its RefreshCache); nothing without one.
  void Refresh() override;

  // IFactoryMetadataSource: "Платформа.Слои.ОписанияСлоев", field "АлиасСлоя".
  std::string MetadataLayerName() override { return "Платформа.Слои.ОписанияСлоев"; }
  std::string NameFieldName() override { return "АлиасСлоя"; }
};

// The maker of layers of another kind: asked for a name that is neither a layer alias nor a
// registered prototype (the accounting registers answer here). It answers the new layer, or an
// empty pointer when the name is none of its own; its own failures pass through. `options`: the
// creation options ("Опции"). Set by the library's start-up before the first layer is made.
using TLayerKindMaker = ComPtr<ILayer> (*)(const std::string& name, uint8_t options);
void SetLayerKindMaker(TLayerKindMaker maker);

// The customizer the factory gives every layer it creates: once, on its first Customize, it sets
// the layer's creation options, makes its records editable and shows every kind of changed row.
class TLayerOptionsCustomizer : public ComImplements<TBaseObject, IObjectCustomizer> {
 public:
  explicit TLayerOptionsCustomizer(uint8_t options) : options_(options) {}
  // Raises "Расширяемый объект должен поддерживать интерфейс ILayer" for any other object.
  void Customize(IUnknown* object) override;
  bool Applied() const { return applied_; }

 private:
  uint8_t options_;
  bool applied_ = false;
};

// Registers a new layers factory as the child factory "System.Layers" (caption "Слои").
void RegisterLayersFactory();

}  // namespace mv
