#pragma once
// "Платформа.Слои.СохранитьДанныеПоДаннымДругогоСлоя" (TGroupDataAndSaveController): carries the
// changes of one layer (the source) into another (the receiver) through a buffer of the
// receiver (ILayerBufferFactory, engine/layer/uLayerBufferItf.h, served by the exchange
// subsystem). Registered by RegisterGroupDataAndSaveController. A singleton without state.
//
// Parameters: "Слой" (the source, required); "Приемник" (required: a layer, used as it stands,
// or the name of a layer to create and open with option 1); "МаппингКонтекста" (when the
// receiver is created: how its context is filled from the source's, AssignVariablesByMapping);
// "Маппинг" (the grouping rule from source to buffer, default "keys=*;"); "ИгнорироватьСтатус"
// (default false: only the source's pending changes travel; true: every visible record);
// "ОчищатьПоля" (default true: the buffer's ClearFields("*", 0, 2) before the merge);
// "ФлагиСопоставления" (integer, default 0) and "СопоставитьПоID" (sets bit 1 of them: match by
// "ID"); "СохранитьВБД" (default false: commit the receiver after the merge). Writes no result.
//
// By status, deleted source records go into the buffer first, marked "_DeleteRecord_" 1 and
// "__IsSrc__" 1, then the modified and inserted ones by the plain rule; the buffer's live records
// ("_DeleteRecord_=0") must be unique by its keys, else "TGroupDataAndSaveController: В данных
// слоя <source name> есть дубликаты" and nothing reaches the receiver. The source's view is
// pushed and put back on every way out.
//
// Threads: the host thread. Errors: CheckRequiredParams's, the duplicates message, EClassNotSupported
// "TLayerBuffer" without the exchange subsystem, the buffer's and the receiver's errors.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TGroupDataAndSaveController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// Registers the controller in "System.Controllers". Called once by the layers manager's
// construction.
void RegisterGroupDataAndSaveController();

}  // namespace mv
