/*
 * Wraps an engine register for late-bound callers by splitting the work between two objects. The
 * adapter acts as a layer adapter over the register's own layer, and creates a face object when it
 * is asked for the automation register interface. The face passes members shared with layers back
 * to the adapter by name and works on the register or the layer's dataset for others. The face
 * holds the adapter and the adapter keeps no pointer back, so the two form no reference cycle. An
 * object of the wrong kind is refused during construction.
 */
#include "com/uLayerRegisterAdapter.h"

#include "com/uAdapterConversions.h"
#include "com/automation/uLayersTypeLibrary.h"
#include "platform/belmaro/uBaseExceptions.h"

namespace mv {

namespace {

using Args = TAutomationArgs;

constexpr const char* kSender = "TLayerRegisterAdapter";
constexpr const char* kNotARegister = "Переданный объект не является регистром";

// Tests both interfaces although it returns only one, because LayerOfRegister relies on this check
// before it queries ILayer and does not test its own result.
ComPtr<ILayerRegister> RequireRegister(IUnknown* object) {
  auto layerRegister = QueryAs<ILayerRegister>(object);
  if (!layerRegister || !QueryAs<ILayer>(object)) throw EBaseException(kSender, kNotARegister, "Create");
  return layerRegister;
}

ComPtr<ILayer> LayerOfRegister(IUnknown* object) {
  RequireRegister(object);
  return QueryAs<ILayer>(object);
}

// The register's own members (`Layers_TLB.ILayerRegister`). Those it shares with the layer's
// interface are the layer adapter's members of the same name.
class TLayerRegisterFace : public TAutomationObject<TLayerRegisterFace> {
 public:
  explicit TLayerRegisterFace(ComPtr<TLayerRegisterAdapter> adapter) : adapter_(std::move(adapter)) {}

  static const TAutomationTable<TLayerRegisterFace>& AutomationMembers() {
    using F = TLayerRegisterFace;
    // Built on the first call and shared by all faces, so the handlers capture nothing and receive
    // the face as an argument.
    static const auto table =
        TAutomationTable<F>("ILayerRegister")
            .Member("LayerData", [](F& f, Args args) { return f.AsLayer("LayerData", args); })
            .Member("ContextParams", [](F& f, Args args) { return f.AsLayer("ContextParams", args); })
            .Member("Description", [](F& f, Args args) { return f.AsLayer("Description", args); })
            .Member("InnerObject", [](F& f, Args args) { return f.AsLayer("InnerObject", args); })
            .Member("Manager", [](F& f, Args args) { return f.AsLayer("Manager", args); })
            .Member("UpdatesPending", [](F& f, Args args) { return f.AsLayer("UpdatesPending", args); })
            .Member("InternalLayer", [](F&, Args) { return Variant(ComPtr<IUnknown>()); })
            .Member("SelectData", [](F& f, Args args) { return f.AsLayer("SelectData", args); })
            .Member("Commit", [](F& f, Args args) { return f.AsLayer("Commit", args); })
            .Member("Rollback", [](F& f, Args args) { return f.AsLayer("Rollback", args); })
            .Member("ShowModal", [](F& f, Args args) { return f.AsLayer("ShowModal", args); })
            .Member("BeginUpdates", [](F& f, Args args) { return f.AsLayer("BeginUpdates", args); })
            .Member("EndUpdates", [](F& f, Args args) { return f.AsLayer("EndUpdates", args); })
            .Member("FireEvent", [](F& f, Args args) { return f.AsLayer("FireEvent", args); })
            .Member("ImportData",
                    [](F& f, Args args) {
                      // The ComPtr holds the source layer until ImportData returns, since the
                      // register is given only a raw pointer.
                      ComPtr<ILayer> source = RequireEngineLayer(args[0], "Переданный объект не является слоем");
                      return Variant(f.adapter_->Register().ImportData(source.Get(), args[1].AsInt32()));
                    })
            .Member("GetCurrentData",
                    [](F& f, Args args) { f.adapter_->Register().GetCurrentData(OptionalVariables(args[0]).Get(), 0); })
            .Member("EnumDimensionValues", [](F&, Args) {})
            .Member("SetDimensionFilter", [](F&, Args) {})
            .Member("SetDimensionOrder", [](F&, Args) {})
            .Member("DimensionChanged", [](F&, Args) {})
            .Member("GetDimensionKey", [](F&, Args) {})
            .Member("GetDimensionKeyStr", [](F&, Args) { return std::string(); })
            .Member("ResetDimensionFilter", [](F&, Args) {})
            .Member("Filter", [](F& f, Args) { return f.Data().Filter(); })
            .Put("Filter",
                 [](F& f, Args args) {
                   const std::string filter = args[0].AsString();
                   f.Data().SetFilter(filter);
                   // The text and the switch are set together: "A = 1" turns filtering on, while
                   // an empty string clears the text and turns it off.
                   f.Data().SetFiltered(!filter.empty());
                 })
            .Member("PushFilter", [](F& f, Args) { f.Data().PushView(); })
            .Member("PopFilter", [](F& f, Args) { f.Data().PopView(); });
    return table;
  }

  // The face is part of the adapter: every other interface is the adapter's.
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    // COM compares objects by their IUnknown pointer, so the face must answer with the adapter's
    // for both to count as one object.
    if (iid == IUnknown::IID) return adapter_->QueryInterface(iid, out);
    // The face is asked first so that its own member table wins. With the order reversed, an
    // interface both can answer, such as IDispatch, would lead to the layer's members.
    const HRESULT own = TAutomationObject::QueryInterface(iid, out);
    return Succeeded(own) ? own : adapter_->QueryInterface(iid, out);
  }

 private:
  // The layer adapter's member of the same name, with the same arguments.
  Variant AsLayer(std::string_view member, Args args) {
    std::vector<Variant> forwarded(args.begin(), args.end());
    // One dispatch kind covers both readable members such as Description and calls such as Commit.
    // Assignments do not pass through here.
    return adapter_->Invoke(member, DispatchKind::MethodOrPropertyGet, forwarded);
  }

  // Fetched anew on each call, so the face keeps no dataset pointer that could outlive a change in
  // the layer.
  TStaticSet& Data() const { return *adapter_->Layer().GetData(); }

  // A counted reference: a caller may drop the adapter and go on using the face alone.
  ComPtr<TLayerRegisterAdapter> adapter_;
};

}  // namespace

// The base is initialised first, so a wrong object raises from LayerOfRegister before any adapter
// state exists. The argument is not moved, because the second initialiser reads it again.
TLayerRegisterAdapter::TLayerRegisterAdapter(IAdapterOwner* owner, ComPtr<IUnknown> layerRegister)
    : TLayerAdapter(owner, LayerOfRegister(layerRegister.Get())), register_(RequireRegister(layerRegister.Get())) {}

HRESULT TLayerRegisterAdapter::QueryInterface(const GUID& iid, void** out) {
  if (out && iid == ILayerRegister::IID) return register_->QueryInterface(iid, out);
  // Each such query creates a new face. A null `out` skips both special cases and is left to the
  // base class.
  if (out && iid == layers_tlb::FindInterface("ILayerRegister")->iid) {
    // Detach passes the face's single reference to the caller, who must release it.
    ComPtr<IDispatchById> face = MakeCom<TLayerRegisterFace>(ComPtr<TLayerRegisterAdapter>(this));
    *out = face.Detach();
    return S_OK;
  }
  return TLayerAdapter::QueryInterface(iid, out);
}

// The wrapped register decides, and `other` reaches it as given. A register without IObject equals
// nothing.
bool TLayerRegisterAdapter::Equals(IObject* other) {
  auto registerObject = QueryAs<IObject>(register_.Get());
  return registerObject && registerObject->Equals(other);
}
std::string TLayerRegisterAdapter::ToString() { return "TLayerRegisterAdapter"; }
void TLayerRegisterAdapter::Finalize() {}
// Clones the engine register and wraps the clone in a second adapter for the same owner, so the
// two adapters do not share a register.
ComPtr<IObject> TLayerRegisterAdapter::Clone() {
  ComPtr<IObject> copy = QueryAs<IObject>(register_.Get())->Clone();
  return QueryAs<IObject>(MakeLayerRegisterAdapter(Owner(), copy).Get());
}
std::string TLayerRegisterAdapter::GetClass() { return {}; }
std::string TLayerRegisterAdapter::GetInternalObjectName() { return Layer().GetInternalObjectName(); }
void TLayerRegisterAdapter::SetInternalObjectName(const std::string& name) { Layer().SetInternalObjectName(name); }

Variant TLayerRegisterAdapter::GetImplementator() { return {}; }
Variant TLayerRegisterAdapter::GetNativeLayer() { return Variant(register_); }

ComPtr<IDispatch> MakeLayerRegisterAdapter(IAdapterOwner* owner, ComPtr<IUnknown> layerRegister) {
  return MakeCom<TLayerRegisterAdapter>(owner, std::move(layerRegister));
}

}  // namespace mv
