/*
 * Keeps the list of form classes the library offers, hands out class factories for them, and
 * writes or removes their registry entries. A request goes from GetClassObject to a new factory
 * holding a copy of the class's maker, and from the factory's CreateInstance to a new form.
 * Factories and forms count themselves in and out through their constructors and destructors,
 * which is what CanUnload relies on.
 */
#include "metaeditors/uLayersComServer.h"

#include <dlfcn.h>

#include <algorithm>

#include "platform/host/uClassRegistry.h"

namespace mv {

namespace {

// A form's toolbox bitmap and status bits: a simple frame that acts like a label.
constexpr int32_t kFormToolboxBitmap = 1;
constexpr int32_t kFormMiscStatus = 0x12000;
constexpr const char* kProgIdPrefix = "Layers.";
constexpr const char* kSingleThreaded = "Single";

// The path this library was loaded from, as the registry must name it.
std::string LoadedLibraryPath() {
  Dl_info info{};
  // The lookup uses the address of a function in this library, so the answer is the library's own
  // file and not the host program's.
  if (!dladdr(reinterpret_cast<void*>(&LoadedLibraryPath), &info) || !info.dli_fname)
    throw EComError(E_UNEXPECTED, "Не удалось определить путь загруженной библиотеки");
  return info.dli_fname;
}

// Counts one step down, never below none: an unmatched unlock must not hide a later lock.
int32_t CountDown(std::atomic<int32_t>& count) {
  int32_t held = count.load();
  // A failed exchange reloads `held`, so the loop retries with the current count. From 1 it stores
  // 0; at 0 it ends without writing, and both answer 0.
  while (held > 0 && !count.compare_exchange_weak(held, held - 1)) {
  }
  return std::max(held - 1, 0);
}

class TLayersClassFactory : public ComImplements<ComObjectRoot, IClassFactory> {
 public:
  TLayersClassFactory(TLayersComServer& server, TFormMaker maker) : server_(server), maker_(std::move(maker)) {
    server_.CountFactory(true);
  }
  ~TLayersClassFactory() override { server_.CountFactory(false); }

  HRESULT CreateInstance(IUnknown* outer, const GUID& iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    // The new form is held by a temporary until QueryInterface has answered, so a form that does
    // not know `iid` is released again.
    return ComBoundary([&] { CheckHResult(maker_()->QueryInterface(iid, out)); });
  }

  // A lock keeps the library loaded as a live object does.
  HRESULT LockServer(bool lock) override {
    server_.CountObject(lock);
    return S_OK;
  }

 private:
  TLayersComServer& server_;
  TFormMaker maker_;
};

}  // namespace

TLayersComServer::TLayersComServer(std::string moduleFileName) : moduleFileName_(std::move(moduleFileName)) {}

TLayersComServer::~TLayersComServer() = default;

int32_t TLayersComServer::CountObject(bool created) { return created ? objects_.fetch_add(1) + 1 : CountDown(objects_); }

int32_t TLayersComServer::CountFactory(bool created) {
  return created ? factories_.fetch_add(1) + 1 : CountDown(factories_);
}

void TLayersComServer::RegisterForm(std::string className, const GUID& clsid, TFormMaker maker) {
  auto same = std::find_if(classes_.begin(), classes_.end(), [&](const TFormClass& c) { return c.clsid == clsid; });
  // The replaced class moves to the end of the list, which is also the order UpdateRegistry writes
  // in.
  if (same != classes_.end()) classes_.erase(same);
  classes_.push_back({std::move(className), clsid, std::move(maker)});
}

HRESULT TLayersComServer::GetClassObject(const GUID& clsid, const GUID& iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  auto found = std::find_if(classes_.begin(), classes_.end(), [&](const TFormClass& c) { return c.clsid == clsid; });
  if (found == classes_.end()) return CLASS_E_CLASSNOTAVAILABLE;
  // The caller's reference is the one QueryInterface takes; if it fails, the factory dies with the
  // temporary and its count drops again. The factory owns a copy of the maker, so a later
  // RegisterForm does not affect it.
  return MakeCom<TLayersClassFactory>(*this, found->maker)->QueryInterface(iid, out);
}

void TLayersComServer::UpdateRegistry(IRegistryNode& root, bool registering) {
  for (const TFormClass& formClass : classes_) {
    if (!registering) {
      RemoveClassEntry(root, formClass.clsid);
      continue;
    }
    TClassEntry entry;
    entry.clsid = formClass.clsid;
    entry.name = formClass.name;
    entry.progId = kProgIdPrefix + formClass.name;
    entry.threadingModel = kSingleThreaded;
    entry.serverPath = ServerFileName();
    entry.control = true;
    entry.toolboxBitmap = kFormToolboxBitmap;
    entry.miscStatus = kFormMiscStatus;
    WriteClassEntry(root, entry);
  }
}

TLayersComServer& LayersComServer() {
  // Initialised once, even with several threads calling; if finding the path throws, the next call
  // tries again.
  static TLayersComServer server(LoadedLibraryPath());
  return server;
}

TLayersServerObject::TLayersServerObject() { LayersComServer().CountObject(true); }

// As a base destructor this runs after the derived form's own parts are destroyed, so the count
// falls only when they are gone.
TLayersServerObject::~TLayersServerObject() { LayersComServer().CountObject(false); }

}  // namespace mv
