#pragma once
// TLayerPainterDisp: the automation face of a layer's cell painter, `Layers_TLB.ILayerPainter`
// as the type library's table declares it (com/uLayersTypeLibrary.h: member names, dispatch IDs,
// defaults of omitted arguments). Scripts reach it from the painter's ILayerImplementator, which
// the value conversions towards scripts use: the layer's "Painter" property read by path, or the
// painter handed to a script controller as "Свойства" of "ОпределениеСвойствЯчеек".
//
// Every member calls the painter's member of the same name. Props arguments are the painter's
// props objects (their own dispatch); an omitted or empty one stands for the painter's buffer,
// any other object raises "Объект не является свойствами ячейки". An omitted record ID is 0
// (the layer's current record), an omitted field text empty.
//
// The face holds its painter, so a script that keeps it never reaches a freed painter; the
// painter knows its one face without holding it and hands out the same face while it lives.
// Queried for the engine's ILayerPainter (whose ID the library interface shares), it answers the
// painter's. Threads: the layer's thread. Errors: what the painter raises becomes the failed
// result of the call with the painter's message.

#include "com/automation/uAutomationObject.h"
#include "engine/layer/uLayerImplementatorItf.h"
#include "engine/layer/uLayerPainterItf.h"

namespace mv {

class TLayerPainter;

class TLayerPainterDisp : public ComImplements<TAutomationObject<TLayerPainterDisp>, ILayerImplementator> {
 public:
  explicit TLayerPainterDisp(ComPtr<TLayerPainter> painter);
  ~TLayerPainterDisp() override;

  static const TAutomationTable<TLayerPainterDisp>& AutomationMembers();

  HRESULT QueryInterface(const GUID& iid, void** out) override;

  // ILayerImplementator: this face, then the painter's ILayerPainter.
  Variant GetImplementator() override;
  Variant GetNativeLayer() override;

 private:
  ComPtr<TLayerPainter> painter_;
};

}  // namespace mv
