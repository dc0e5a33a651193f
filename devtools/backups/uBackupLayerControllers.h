#pragma once
// The backup layer handed to scripts and metadata: a layer of its own, or an open layer object
// turned into a view of its backup (uBackupStorage.h, CreateBackupLayer).
//
// Threads: the caller's (the user-interface thread).

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

// "Платформа.РезервноеКопирование.СоздатьСлой": "ИДКопии" and "Алиас" (required). Answers "Слой",
// the backup layer of that alias in that copy, created and not opened; leaves "Слой" unset when
// the copy does not hold the layer. Raises "Не найдено описание слоя <alias>" for an alias that
// names no layer.
class TBackupLayerCreateController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// "Платформа.РезервноеКопирование.ЗаменитьСлойНаБэкап": "ИДКопии" and "Слой" (required). The
// layer's description and fields become those of its backup layer, it stops calculating and
// becomes read-only (option bit 0); reopened by its caller it reads the copy's rows. A layer the
// copy does not hold stays as it was. Answers nothing.
class TBackupLayerReplaceController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
