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

// The shared part: a metadata row by name, built into an object by the subclass.
class TLockMetaFactory : public ComImplements<TMetadataRowFactory> {
 public:
  TLockMetaFactory(std::string layerName, std::string keyField, std::string missingMessage)
      : ComImplements(std::move(layerName), std::move(keyField)), missingMessage_(std::move(missingMessage)) {}
  ComPtr<IObjectFactory> GetChild(const std::string& name) override;
  bool CreateObjectGetItf(const std::string& name, const GUID& iid, ComPtr<IUnknown>& object,
                          IParamValues* params = nullptr) override;

 protected:
  virtual ComPtr<IUnknown> Build(IUnknown* row) = 0;

 private:
  // A new object for the row of that name; empty when there is none.
  ComPtr<IUnknown> BuildNamed(const std::string& name);
  std::string missingMessage_;
};

class TLockFactory : public ComImplements<TLockMetaFactory> {
 public:
  TLockFactory();

 protected:
  ComPtr<IUnknown> Build(IUnknown* row) override;
};

class TLockSchemaFactory : public ComImplements<TLockMetaFactory> {
 public:
  TLockSchemaFactory();

 protected:
  ComPtr<IUnknown> Build(IUnknown* row) override;
};

}  // namespace mv
