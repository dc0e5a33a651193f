#pragma once
// THighlightChangesInGrid, "Платформа.Интерфейсы.ПодсветкаИзмененийВСлое": colours the rows of a
// grid by the kind of change each record went through. "Грид" (a grid view, or a grid's handle;
// Null or 0 does nothing) and "Слой" are required (checked under the name "Применение стиля в
// соответствии с изменениями"). When the layer's data has "_History_UpdateStatus", the grid's
// cell colours are hooked: while a layer up the header chain holds the changes layer
// "$LayerDocChanges.Data" in its context, the cells of visible columns are painted by the
// record's status: 1 (239,238,158), 2 (127,235,137), 3 (244,170,136), 5 (255,64,64); other
// statuses keep their colour. The colours the grid had before are asked first.
//
// Registered per lookup: each instance keeps the layer's stub (not the layer) and is held by the
// grid's hook for as long as the grid calls it.
// Threads: the GUI thread.

#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TCoolGrid;

class THighlightChangesInGrid : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;

  // The background for a record's change status; -1 keeps the cell's own.
  static int32_t StatusColor(int64_t status);

 private:
  void Hook(TCoolGrid& grid);
  bool ChangesShown();

  ComPtr<ILayerStub> stub_;
  std::string statusField_;
};

}  // namespace mv
