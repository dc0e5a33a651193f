// The four entry points of the metadata editor library as an in-process server. The first call
// makes the server object (uLayersComServer.h) and registers the factories of the forms the
// library builds, in the order of their class IDs: the layers editor, the layer handbook, the
// enumerations, the task documents form and the flat layer view; it also makes the linked-field
// kinds of the document forms known (uDocumentLinkedFieldKinds.h).

#include "metaeditors/documents/uDocumentLinkedFieldKinds.h"
#include "metaeditors/qt/uAxEnums.h"
#include "metaeditors/qt/uAxLayerHandBook.h"
#include "metaeditors/qt/uAxLayerLinear.h"
#include "metaeditors/qt/uAxLayerTasks.h"
#include "metaeditors/qt/uAxLayers.h"
#include "metaeditors/uLayersComServer.h"
#include "platform/host/uClassRegistry.h"

using namespace mv;

namespace {

template <class TFormClass>
ComPtr<IUnknown> MakeForm() {
  return ComPtr<IUnknown>(static_cast<IAxForm*>(MakeCom<TFormClass>().Get()));
}

TLayersComServer& Server() {
  static TLayersComServer& server = [] () -> TLayersComServer& {
    TLayersComServer& made = LayersComServer();
    made.RegisterForm("TaxLayers", CLSID_TaxLayers, MakeForm<TaxLayers>);
    made.RegisterForm("TaxLayerHandBook", CLSID_TaxLayerHandBook, MakeForm<TaxLayerHandBook>);
    made.RegisterForm("TaxEnums", CLSID_TaxEnums, MakeForm<TaxEnums>);
    made.RegisterForm("TaxLayerTasks", CLSID_TaxLayerTasks, MakeForm<TaxLayerTasks>);
    made.RegisterForm("RozAzedevOvarer", CLSID_RozAzedevOvarer, MakeForm<RozAzedevOvarer>);
    documents::RegisterDocumentLinkedFieldClasses();
    return made;
  }();
  return server;
}

// Registration reports every failure as E_FAIL; its message stays as error information.
template <class Body>
HRESULT Registration(Body body) {
  return Failed(ComBoundary(body)) ? E_FAIL : S_OK;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) HRESULT DllGetClassObject(const GUID* clsid, const GUID* iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!clsid || !iid) return E_INVALIDARG;
  return Server().GetClassObject(*clsid, *iid, out);
}

__attribute__((visibility("default"))) HRESULT DllCanUnloadNow() { return Server().CanUnload() ? S_OK : S_FALSE; }

__attribute__((visibility("default"))) HRESULT DllRegisterServer() {
  return Registration([] { Server().UpdateRegistry(*HostClassRegistry(), true); });
}

__attribute__((visibility("default"))) HRESULT DllUnregisterServer() {
  return Registration([] { Server().UpdateRegistry(*HostClassRegistry(), false); });
}

}  // extern "C"
