#pragma once
// "Платформа.ПрикрепленныеФайлы.Права.СформироватьПараметрыПрикрепленияФайловДляДокументов"
// (TShowRigthForDocuments): reshapes a rights layer into the form where rights to attach files
// are granted per document layer.
//
// Parameters: "Слой" (ILayer, required, the rights layer). The fields "ВыводитьВОтчет",
// "Значение" and "Ключ" of the layer's own description become hidden; three fields are
// appended: the hidden reference "СправочникСлоев" (ID -200, type 13, role 5, to
// "Платформа.Слои.ОписанияСлоев"), the layer alias "Документ" shown through it (ID -100, type 3,
// role 4, "STRFIELD09") and the flag "Разрешить" labelled "Разрешить прикрепление?" (ID -300,
// type 7, role 2, "INTFIELD15", default "0"). The layer is then set up again with its current
// option bits, so that its data gets the new fields. Writes no result.
//
// Threads: the layer's. Errors: what the description and the layer's set-up raise.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TShowRigthForDocuments : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
