#pragma once
// The controllers behind the document errors screen, registered by RegisterStateErrorsControllers
// in "System.Controllers" (singletons, in this order; each checks its required parameters first
// under its class name):
//   "Платформа.Состояния.Ошибки.ПолучитьИндексКартинки"  TGetImageIndexControllerForItfErrors:
//       "Слой" (the errors layer), "БоковыеКартинки" (not read); on the current record's
//       "УровеньОшибки" answers "Индекс" and "Хинт": 0 → 1 "Системная ошибка", 1 → 1 "Ошибка",
//       2 → 0 "Предупреждение"; nothing for other levels, an empty layer or a layer without the
//       field
//   "Платформа.Состояния.Ошибки.ПолучитьКоллекциюБоковыхКартинок"  TGetSidePictureForItfErrors:
//       "СхемаБоковыхКартинок", "Кэш", "Слой"; binds the scheme's picture "Контроль" ("Модель")
//       to the errors layer ("Объект") through "Платформа.Состояния.Ошибки.АспектыБоковыеКартинкиВнутренний",
//       owned by the cache under "SidePicturesBind"
//   "Платформа.Состояния.Ошибки.НеобходимоСоздатьИПоказатьИнтерфейсОшибок"  TCheckCreateAndShowItfErrors:
//       "ИмяИнтерфейса", "Документы" (document contexts), "ИмяФормы"; when any context holds an
//       error of any level (a warning too), runs "Платформа.Состояния.Ошибки.СоздатьИПоказатьИнтерфейсОшибок"
//       (supplied by metadata) with a copy of its parameters and answers "Результат" = (its
//       "Результат" ≠ 2) when it answered one; without errors it shows nothing and answers nothing
//
// Threads: the host thread. Errors: EBaseException with the messages of the code.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

inline constexpr const char* kShowErrorsInterfaceController = "Платформа.Состояния.Ошибки.СоздатьИПоказатьИнтерфейсОшибок";

class TGetImageIndexControllerForItfErrors : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TGetSidePictureForItfErrors : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TCheckCreateAndShowItfErrors : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

void RegisterStateErrorsControllers();

}  // namespace mv
