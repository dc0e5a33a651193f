#pragma once
// "Платформа.Слои.СтандартнаяИнициализацияЗаписи" (TInitLayerRecordController): the standard
// initialisation of a new record, connected to a layer's "НоваяЗапись" by metadata or, for
// fixed-line layers, by the layers manager (uLayerFixedLineControllers.h).
//
// With "Слой" (ILayer) it writes into the current record of the layer's data:
//   "ID"        the next value of the generator "G_Shared", when the field is an ordinary
//               (role 0) field of the description and the record has none yet;
//   "LayerRef"  the layer's ID, when the data has the field;
//   "Lock"      0, when the description has the field;
//   "OwnerUser" the current user's ID, when the data has the field and the host project held by
//               the layers manager answers IRightInfo; otherwise left as it is.
// A description without "ID" raises the fields description's not-found error. Threads: the
// layer's.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

inline constexpr const char* kInitLayerRecordController = "Платформа.Слои.СтандартнаяИнициализацияЗаписи";

class TInitLayerRecordController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
