/*
 * Attaches to a workplace and hands its layer manager to scripts through a table of automation
 * members. Connect makes the server with createServer_, asks it for ILayersMan, checks the login
 * if one is given, and only then stores both references. LayersManager and Workplace read those
 * references back, and Disconnect or destruction drops them.
 */
#include "com/uLayersManAutoObject.h"

#include "engine/layer/uLayerAutomationFace.h"
#include "platform/belmaro/uText.h"
#include "platform/host/uClassRegistry.h"
#include "platform/host/uServerLoader.h"
#include "platform/host/uWorkplaceServerItf.h"

namespace mv {

namespace {
// ILayersMan_ErrorCodes
enum : int32_t { lmOK = 0, lmNoWorkplace = 1, lmNoManager = 2, lmWrongLogin = 3 };

ComPtr<IUnknown> CreateWorkplaceServer() {
  return CreateRegisteredObject(*HostClassRegistry(), kWorkplaceServerClassID);
}

ComPtr<IDispatch> LayersManOf(IUnknown& object) {
  // QueryInterface returns a reference already counted for the caller, so Attach takes it over
  // without adding another; a plain ComPtr construction here would leak one.
  void* out = nullptr;
  if (Failed(object.QueryInterface(kILayersManIID, &out)) || !out) return {};
  return ComPtr<IDispatch>::Attach(static_cast<IDispatch*>(out));  // a dispatch interface's ID answers IDispatch
}

// Whether `login` is the current user of the workplace's project.
bool IsCurrentUser(IWorkplaceServer& workplace, const std::string& login) {
  ComPtr<IUnknown> project = workplace.WorkplaceProject();
  // A workplace without a project, or a project that does not answer IRightInfo, yields false,
  // which Connect reports as lmWrongLogin. The comparison ignores case.
  auto rights = project ? project.As<IRightInfo>() : ComPtr<IRightInfo>();
  return rights && TextEqualNoCase{}(rights->GetCurrentLogin(), login);
}
}  // namespace

TLayersMan_AutoObject::TLayersMan_AutoObject(TServerCreator createServer)
    : TAutomationObject("TLayersMan_AutoObject"),
      createServer_(createServer ? std::move(createServer) : TServerCreator(CreateWorkplaceServer)) {}

TLayersMan_AutoObject::~TLayersMan_AutoObject() {
  try {
    Disconnect();
  } catch (...) {
  }
}

const TAutomationTable<TLayersMan_AutoObject>& TLayersMan_AutoObject::AutomationMembers() {
  using Self = TLayersMan_AutoObject;
  // Arguments count from zero in declaration order Base, Login, Password, so args[1] is the login.
  static const auto table =
      TAutomationTable<Self>("ILayersMan_AutoObject")
          .Member("Connect", [](Self& self, TAutomationArgs args) { return self.Connect(args[1].AsString()); })
          .Member("Disconnect", [](Self& self, TAutomationArgs) { self.Disconnect(); })
          .Member("Project", [](Self&, TAutomationArgs) { return Variant(); })
          .Member("LayersManager", [](Self& self, TAutomationArgs) { return Variant(self.layersMan_); })
          .Member("Workplace", [](Self& self, TAutomationArgs) {
            return self.workplace_ ? Variant(self.workplace_.As<IDispatch>()) : Variant();
          });
  return table;
}

HRESULT TLayersMan_AutoObject::Get_Project(ComPtr<IHostItem>& project) {
  project = {};
  return S_OK;
}

int32_t TLayersMan_AutoObject::Connect(const std::string& login) {
  ComPtr<IUnknown> server = createServer_();
  auto workplace = server ? server.As<IWorkplaceServer>() : ComPtr<IWorkplaceServer>();
  if (!workplace) return lmNoWorkplace;
  ComPtr<IDispatch> layersMan = LayersManOf(*workplace);
  if (!layersMan) return lmNoManager;
  if (!login.empty() && !IsCurrentUser(*workplace, login)) return lmWrongLogin;
  // Both fields are written only after the last check, so a refused call leaves the references of
  // an earlier successful Connect as they were.
  workplace_ = ComPtr<IUnknown>(workplace);
  layersMan_ = std::move(layersMan);
  return lmOK;
}

void TLayersMan_AutoObject::Disconnect() {
  layersMan_ = {};
  workplace_ = {};
}

}  // namespace mv
