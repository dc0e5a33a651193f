/*
 * Serves workplace descriptions by creating a metadata layer and opening it filtered by the
 * requested name. The name travels in a variables context that must be filled before the layer is
 * opened. The listing of names reads the same layer, while registration calls are refused because
 * the names come from metadata rows.
 */
#include "ui/layer/registration/uWorkplaceDefFactory.h"

#include "engine/components/uMetadataRowFactory.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/tarvel5/uVariables.h"

namespace mv {

namespace {

ComPtr<ILayersManager> Manager() { return GetLayersManager(nullptr); }

}  // namespace

ComPtr<IUnknown> TWorkplaceDefFactory::CreateObject(const std::string& name) { throw ECreateObjectNotSupported(name); }

bool TWorkplaceDefFactory::CreateObjectGetItf(const std::string& name, const GUID& iid, ComPtr<IUnknown>& object,
                                              IParamValues*) {
  // Cleared first so that a false return leaves the caller with an empty pointer.
  object = {};
  ComPtr<ILayer> layer = Manager()->CreateLayer(Variant(kWorkplaceDefsLayer));
  // Checked before opening, so an unsupported interface costs no data load.
  if (!Supports(layer.Get(), iid)) return false;
  ComPtr<IVariables> context = CoVariables::Create();
  context->Set(std::string("$Layer.") + NameFieldName(), Variant(name));
  layer->Open(context.Get(), true);
  object = layer;
  return true;
}

bool TWorkplaceDefFactory::SupportsClass(const std::string&) {
  // A negative ID stands for a layer that does not exist.
  return Manager()->GetLayerID(kWorkplaceDefsLayer, true) >= 0;
}

std::vector<std::string> TWorkplaceDefFactory::GetSupportedClassNames() {
  return MetadataRowNames(kWorkplaceDefsLayer, NameFieldName(), ClassName());
}

void TWorkplaceDefFactory::RegisterClass(const std::string&, ComPtr<IObjectFactory>) {
  throw ENotImplemented(ClassName(), "Не реализовано", "RegisterClass");
}

void TWorkplaceDefFactory::UnregisterClass(const std::string&) {
  throw ENotImplemented(ClassName(), "Не реализовано", "UnregisterClass");
}

ComPtr<IClassRegistrator> TWorkplaceDefFactory::Registrator() {
  throw ENotImplemented(ClassName(), "Не реализовано", "Registrator");
}

}  // namespace mv
