#pragma once
// The named factories that build locks and lock schemas from metadata by name:
//
//   "System.Locks"        TLockFactory, display name "ОписанияБлокировок": the row of
//                         "Платформа.Блокировки.ОписанияБлокировок" whose "НаименованиеБлокировки"
//                         is the name, built by TSimpleLockInfo::CreateFromMeta
//   "System.LockSchemas"  TLockSchemaFactory, display name "Блокировки": the row of
//                         "Платформа.Блокировки.Схемы" whose "ИмяСхемы" is the name, built as a
//                         TEntityBasedLockSchema
//
// Every request builds a new object (GetChild answers a single-instance factory holding it;
// CreateObjectGetItf answers the object). A name without a row: GetChild raises "Блокировка под
// названием <name> отсутствует" / "Схема блокировок под названием <name> отсутствует" (method
// "GetChild"); CreateObjectGetItf answers false. The supported names are the registered ones,
// then the key of every row in row order, duplicates included.
//
// Threads: the host thread.

#include <string>

#include "engine/components/uMetadataRowFactory.h"

namespace mv {

inline constexpr const char* kLockSchemasFactoryName = "System.LockSchemas";

class TLockFactory : public ComImplements<TMetadataRowObjectFactory> {
 public:
  TLockFactory();

 protected:
  ComPtr<IUnknown> Build(IUnknown* row) override;
};

class TLockSchemaFactory : public ComImplements<TMetadataRowObjectFactory> {
 public:
  TLockSchemaFactory();

 protected:
  ComPtr<IUnknown> Build(IUnknown* row) override;
};

}  // namespace mv
