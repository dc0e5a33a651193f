#pragma once
// The lock controllers of a layer's record operations, each a stateless registered instance:
//
//   "Платформа.Блокировки.ОбработкаВставкиЗаписи"   TCanInsertRecordsController: "ВставкаРазрешена"
//   "Платформа.Блокировки.ОбработкаУдаленияЗаписи"  TCanDeleteRecordsController: "УдалениеРазрешено"
//       both require "Слой", "Модель", "Путь" and "ГлавныйСлой"; with both layers open they walk
//       the schema for the current record with a TCanInsertOrDeleteLockVisitor (uLockChecks.h)
//       and write its answer; with a layer closed they write nothing
//   "Платформа.Блокировки.ОбновлениеБлокировокПоИзменению"  TFieldChangeController: empties the
//       current record's "LockCacheFieldForControllers" and "LockCacheField" (those the dataset
//       has), so the next check evaluates the locks again; nothing without "Слой"
//   "Платформа.Блокировки.ПослеПоста"  TAfterPostController: requires "Слой"; switches the
//       dataset's controls off and on, so every bound control repaints with the new lock state
//
// A "Слой" that is no layer raises "TAfterCustomizeLayerController.Perform: Интерфейс ILayer не
// поддерживается объектом!", a "Модель" that is no schema "... Интерфейс ILockSchema не
// поддерживается моделью!" (texts the metadata's users know).
//
// Threads: the host thread.

#include <cstdint>
#include <string>

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TCanInsertOrDeleteController : public ComImplements<TBaseObject, IController> {
 public:
  TCanInsertOrDeleteController(int32_t operation, std::string resultName)
      : operation_(operation), resultName_(std::move(resultName)) {}
  void Execute(IParamValues* params) override;

 private:
  int32_t operation_;
  std::string resultName_;
};

class TCanInsertRecordsController : public ComImplements<TCanInsertOrDeleteController> {
 public:
  TCanInsertRecordsController() : ComImplements(1, "ВставкаРазрешена") {}
};

class TCanDeleteRecordsController : public ComImplements<TCanInsertOrDeleteController> {
 public:
  TCanDeleteRecordsController() : ComImplements(2, "УдалениеРазрешено") {}
};

class TFieldChangeController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TAfterPostController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
