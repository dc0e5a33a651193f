#pragma once
// The server object of the metadata editor library (libLayers.so), an in-process server whose
// only public objects are ActiveX forms. One server per loaded library (LayersComServer), made
// the first time the library is asked for anything and living until the library unloads.
//
// What the forms' factories ask of it: the server name "zelmar", the server key
// "InprocServer32", the file of the loaded library (recorded once, when the server is made) and
// the two counts that tell the host whether the library may be unloaded: objects alive (every
// form) and factories alive (every factory a caller holds, and every lock taken through one).
// Both counts change atomically; a form lives on the host's thread, the counts may be asked
// from any.
//
// Registration writes the classes of the registered form factories into the host's class
// registry (platform/host/uClassRegistry.h), never into a store of the machine: class ID, name,
// the programmatic name "Layers.<class>", the single-threaded model, the library's file, and
// the control entries of a form. The library has no type library of its own, so none is written
// or removed. Unregistering removes exactly what registering wrote.

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/uClassFactory.h"
#include "platform/com/uComObject.h"
#include "platform/host/uHostItf.h"

namespace mv {

// The class IDs of the library's five forms, in the order the library registers them.
inline constexpr GUID CLSID_TaxLayers = GuidLiteral("{0B634D9F-3324-4899-955F-EC92369AE730}");
inline constexpr GUID CLSID_TaxLayerHandBook = GuidLiteral("{F8CD2CB1-42F9-4FA4-9627-0E0753C536AD}");
inline constexpr GUID CLSID_TaxEnums = GuidLiteral("{61426807-E252-446A-AAEE-9FC961637075}");
inline constexpr GUID CLSID_TaxLayerTasks = GuidLiteral("{9470AC61-80BE-4ADF-A98E-F3251D44F957}");
inline constexpr GUID CLSID_RozAzedevOvarer = GuidLiteral("{DC47848F-48F9-439E-BE91-1A1C0A612630}");

inline constexpr const char* kLayersServerName = "zelmar";
inline constexpr const char* kLayersServerKey = "InprocServer32";

// Makes a new form object of a registered class.
using TFormMaker = std::function<ComPtr<IUnknown>()>;

class TLayersComServer {
 public:
  explicit TLayersComServer(std::string moduleFileName);
  ~TLayersComServer();
  TLayersComServer(const TLayersComServer&) = delete;
  TLayersComServer& operator=(const TLayersComServer&) = delete;

  // One object (a form) or one factory made (true) or gone (false); answers the new count.
  int32_t CountObject(bool created);
  int32_t CountFactory(bool created);
  int32_t ObjectCount() const { return objects_.load(); }
  int32_t FactoryCount() const { return factories_.load(); }
  // Whether the host may unload the library: no form and no factory alive.
  bool CanUnload() const { return ObjectCount() == 0 && FactoryCount() == 0; }

  // The library's file as it was loaded (the system is not asked again).
  const std::string& ServerFileName() const { return moduleFileName_; }
  std::string_view ServerKey() const { return kLayersServerKey; }
  const std::string& ServerName() const { return serverName_; }

  // Registers the factory of a form class (the single-threaded model); a class ID registered
  // before is replaced.
  void RegisterForm(std::string className, const GUID& clsid, TFormMaker maker);
  // The factory of the class, answering `iid`: S_OK, E_NOINTERFACE when the factory does not
  // answer it, CLASS_E_CLASSNOTAVAILABLE (with `out` cleared) for a class not registered.
  HRESULT GetClassObject(const GUID& clsid, const GUID& iid, void** out);
  // Writes (true) or removes (false) the entries of every registered class below `root`.
  void UpdateRegistry(IRegistryNode& root, bool registering);

 private:
  struct TFormClass {
    std::string name;
    GUID clsid;
    TFormMaker maker;
  };

  std::atomic<int32_t> objects_{0};
  std::atomic<int32_t> factories_{0};
  std::string moduleFileName_;
  std::string serverName_ = kLayersServerName;
  std::vector<TFormClass> classes_;
};

// The library's server, made on the first call (it records the loaded library's file then).
TLayersComServer& LayersComServer();

// The base of every form object the library hands out: counted by the server from
// construction to destruction.
class TLayersServerObject : public ComObjectRoot {
 protected:
  TLayersServerObject();
  TLayersServerObject(const TLayersServerObject&) = delete;
  ~TLayersServerObject() override;
};

}  // namespace mv
