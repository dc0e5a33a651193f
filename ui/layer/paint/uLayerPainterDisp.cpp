/*
 * Lets scripts drive a layer's cell painter through a table that maps member names to small
 * forwarding functions. Each entry converts the script's Variant arguments, calls the painter held
 * by this object and, where the result is a props object, hands back its dispatch interface. The
 * object tells the painter when it goes away, and passes queries for the painter's own interface
 * on to it.
 */
#include "ui/layer/paint/uLayerPainterDisp.h"

#include "platform/belmaro/uBaseExceptions.h"
#include "ui/layer/paint/uLayerPainter.h"

namespace mv {

namespace {

using Args = TAutomationArgs;

// An argument that is missing or holds no object gives nullptr, which is handed on to the painter
// as it is. An object of another kind raises, so it cannot pass for an omitted argument.
ILayerPaintProps* PropsArg(const Variant& value) {
  IUnknown* object = value.IsMissing() ? nullptr : value.IfUnknown();
  if (!object) return nullptr;
  // Get() takes a raw pointer out of a temporary smart pointer, whose reference is released at the
  // end of this statement.
  auto* props = QueryAs<ILayerPaintProps>(object).Get();
  // The caller keeps its argument alive for the call.
  if (!props) throw EIllegalArgumentException("TLayerPainterDisp", "Объект не является свойствами ячейки", "PropsArg");
  return props;
}

std::string TextArg(const Variant& value) { return value.IsMissing() || value.IsNullOrEmpty() ? std::string() : value.AsString(); }

ComPtr<IDispatch> PropsFace(const ComPtr<ILayerPaintProps>& props) { return QueryAs<IDispatch>(props.Get()); }

}  // namespace

TLayerPainterDisp::TLayerPainterDisp(ComPtr<TLayerPainter> painter) : painter_(std::move(painter)) {}

// The body runs before painter_ is released, so the painter is still alive to drop its note of
// this face.
TLayerPainterDisp::~TLayerPainterDisp() { painter_->ForgetAutomationFace(this); }

const TAutomationTable<TLayerPainterDisp>& TLayerPainterDisp::AutomationMembers() {
  using D = TLayerPainterDisp;
  // Built once, on the first call, and shared by all instances: the functions capture nothing and
  // receive the object as `d`.
  static const auto table =
      TAutomationTable<D>("ILayerPainter")
          .Member("PropsBuf", [](D& d, Args) { return PropsFace(d.painter_->PropsBuf()); })
          .Member("PropsNew", [](D& d, Args) { return PropsFace(d.painter_->PropsNew()); })
          .Member("Read", [](D& d, Args a) { d.painter_->Read(a[0].AsInt32(), TextArg(a[1]), PropsArg(a[2])); })
          .Member("Write", [](D& d, Args a) { d.painter_->Write(a[0].AsInt32(), TextArg(a[1]), PropsArg(a[2])); })
          .Member("Seek", [](D& d, Args a) { return d.painter_->Seek(a[0].AsInt32(), TextArg(a[1])); })
          .Member("Data", [](D& d, Args) { return d.painter_->Data(); })
          .Member("Fields", [](D& d, Args) { return d.painter_->Fields(); })
          .Member("Font", [](D& d, Args a) { return d.painter_->Font(a[0].AsString()); })
          .Member("Fetch", [](D& d, Args a) { d.painter_->Fetch(PropsArg(a[0])); })
          .Member("Store", [](D& d, Args a) { d.painter_->Store(PropsArg(a[0])); })
          .Member("StartUpdates", [](D& d, Args) { d.painter_->StartUpdates(); });
  return table;
}

HRESULT TLayerPainterDisp::QueryInterface(const GUID& iid, void** out) {
  // A null `out` takes the base path together with all other interface IDs.
  if (out && iid == ILayerPainter::IID) return painter_->QueryInterface(iid, out);
  return ComImplements::QueryInterface(iid, out);
}

Variant TLayerPainterDisp::GetImplementator() { return Variant(ComPtr<IDispatch>(static_cast<IDispatchById*>(this))); }

Variant TLayerPainterDisp::GetNativeLayer() { return Variant(ComPtr<ILayerPainter>(painter_.Get())); }

}  // namespace mv
