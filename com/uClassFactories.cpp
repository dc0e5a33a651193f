/*
 * Holds the table of classes the library can create and the factory that creates them. A class ID
 * is looked up with FindServerClass, the entry found goes to MakeClassFactory, and the factory's
 * CreateInstance calls the entry's create function and asks the new object for the wanted
 * interface. Factories and lookups point into one list, built on first use and unchanged
 * afterwards.
 */
#include "com/uClassFactories.h"

#include <string>
#include <vector>

#include "com/uDSignServer.h"
#include "com/uLayersMan.h"
#include "com/uLayersManAutoObject.h"
#include "com/uScriptLibraryFactories.h"
#include "com/uSignUtilsServer.h"
#include "com/automation/uServerObjects.h"
#include "com/uViewWafer.h"
#include "params/com/uParamEventsHandlers.h"
#include "params/com/uspLayer.h"

namespace mv {

namespace {
template <class T>
ComPtr<IUnknown> CreateAutomationObject() {
  // The returned pointer takes its own reference before the temporary from MakeCom releases its
  // one at the end of the statement.
  return ComPtr<IUnknown>(static_cast<IDispatch*>(MakeCom<T>().Get()));
}

// Each entry pairs a class ID with a plain function pointer, so a lambda used here must capture
// nothing. The lookup returns the first match, so a repeated class ID would hide the later entry.
constexpr TServerClass kServerClasses[] = {
    {"LayersMan", GuidLiteral("{FDEE601E-C3DE-4E55-AAD8-22C664FE12DC}"), TFactoryKind::AutomationObject,
     TThreadingModel::Apartment, CreateAutomationObject<TLayersMan>},
    {"LayersMan_AutoObject", GuidLiteral("{6079A3D9-A666-45EE-8ED4-F7D4B545DD9C}"), TFactoryKind::AutomationObject,
     TThreadingModel::Free, CreateAutomationObject<TLayersMan_AutoObject>},
    {"spLayer", GuidLiteral("{2ACC8F84-09B9-4339-B495-A28873FF5E9F}"), TFactoryKind::AutomationObject,
     TThreadingModel::Apartment, CreateAutomationObject<TspLayer>},
    {"MaskParamEventsHandler", GuidLiteral("{60569D69-D5E2-4D8B-BC8F-B7E0B334DCCE}"), TFactoryKind::AutomationObject,
     TThreadingModel::Apartment, MakeMaskParamEventsHandler},
    {"StrMaskParamEventsHandler", GuidLiteral("{F8D80F51-F2C7-4FB9-AA35-1C24F52AB398}"), TFactoryKind::AutomationObject,
     TThreadingModel::Apartment, MakeStrMaskParamEventsHandler},
    {"EnumParamEventsHandler", GuidLiteral("{A24D4D6E-ED72-4409-A2E7-F602E8726888}"), TFactoryKind::AutomationObject,
     TThreadingModel::Apartment, MakeEnumParamEventsHandler},
    {"PickListValParamEventsHandler", GuidLiteral("{3791A520-2EFF-4F1F-BB2F-7DA665660F41}"),
     TFactoryKind::AutomationObject, TThreadingModel::Apartment, MakePickListValParamEventsHandler},
    {"UserParamEventHandler", GuidLiteral("{AF791C53-A9DD-4762-B230-8DB0E91C0735}"), TFactoryKind::AutomationObject,
     TThreadingModel::Apartment, MakeUserParamEventsHandler},
    {"AblParamEventsHandler", GuidLiteral("{0425E741-D584-4B7D-9C1C-EDB3DD539719}"), TFactoryKind::AutomationObject,
     TThreadingModel::Apartment, MakeAblParamEventsHandler},
    {"ViewWafer", GuidLiteral("{12F5694B-B347-4D5E-B25E-138C2A673534}"), TFactoryKind::ActiveXForm,
     TThreadingModel::Single, [] { return ComPtr<IUnknown>(static_cast<IHostItem*>(MakeViewWafer().Get())); }},
    // The electronic-signature servers: signing and the signature store.
    {"DSign", kDSignClassID, TFactoryKind::PlainObject, TThreadingModel::Apartment, MakeDSignServer},
    {"SignUtils", kSignUtilsClassID, TFactoryKind::PlainObject, TThreadingModel::Apartment,
     MakeSignUtilsServer},
};

// One factory type serves all classes; what differs between them comes from the table entry it
// refers to.
class TServerClassFactory : public ComImplements<TServerObjectRoot, IClassFactory> {
 public:
  explicit TServerClassFactory(const TServerClass& serverClass) : class_(serverClass) {}

  HRESULT CreateInstance(IUnknown* outer, const GUID& iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // The out pointer is already null here, so a caller that asks for aggregation gets the error
    // code and no stale pointer.
    if (outer) return CLASS_E_NOAGGREGATION;
    // Exceptions from creating the object must not cross the COM call; the boundary turns them
    // into a failed HRESULT.
    return ComBoundary([&] {
      if (!class_.create)
        throw EComError(E_NOTIMPL, "Объекты класса " + std::string(class_.name) + " этой библиотекой пока не создаются",
                        std::string(class_.name));
      // The new object is held only by a temporary. If it lacks the interface, the temporary's
      // release destroys it; if it has it, the reference in out keeps it alive.
      CheckHResult(class_.create()->QueryInterface(iid, out));
    });
  }

  // The lock counts for the whole module, not for this factory, so each locking call needs a
  // matching unlocking one.
  HRESULT LockServer(bool lock) override {
    LockServerModule(lock);
    return S_OK;
  }

 private:
  // Kept by reference, so the entry must outlive the factory. Entries of ServerClasses() do; a
  // local copy of one would not.
  const TServerClass& class_;
};
}  // namespace

std::string_view ThreadingModelName(TThreadingModel model) {
  switch (model) {
    case TThreadingModel::Apartment:
      return "Apartment";
    case TThreadingModel::Free:
      return "Free";
    case TThreadingModel::Single:
      return "Single";
  }
  // Reached only by a value outside the enumeration.
  return "";
}

std::span<const TServerClass> ServerClasses() {
  // Taken once the library has loaded, so every script library unit has registered.
  static const std::vector<TServerClass> classes = [] {
    // Runs once, on the first call. A call made while script libraries are still registering would
    // fix the list without the later ones.
    std::vector<TServerClass> all(std::begin(kServerClasses), std::end(kServerClasses));
    const auto libraries = ScriptLibraryClasses();
    all.insert(all.end(), libraries.begin(), libraries.end());
    return all;
  }();
  return classes;
}

// The pointer returned stays valid because the list never grows after it is built.
const TServerClass* FindServerClass(const GUID& clsid) {
  for (const TServerClass& serverClass : ServerClasses())
    if (serverClass.clsid == clsid) return &serverClass;
  return nullptr;
}

ComPtr<IClassFactory> MakeClassFactory(const TServerClass& serverClass) {
  return MakeCom<TServerClassFactory>(serverClass);
}

}  // namespace mv
