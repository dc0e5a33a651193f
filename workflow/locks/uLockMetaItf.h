#pragma once
// Locks and lock schemas as the metadata layers "Платформа.Блокировки.*" describe them; the
// records are entities of the system entity manager's lists (uLockMetaData.h registers them).
// The workflow definitions answer ILockMetaRec for the locks attached to jumps.
//
//   "Платформа.Блокировки.ОписанияБлокировок"         ILockMetaRec, one row per lock
//   "Платформа.Блокировки.ОписаниеБлокировокПолей"     ILockFieldMetaRec, a field entry of a lock
//   "Платформа.Блокировки.ОписаниеБлокировокОпераций"  ILockLayerMetaRec, an operation entry
//   "Платформа.Блокировки.Схемы"                       ILockSchemaMetaRec, one row per schema
//   "Платформа.Блокировки.БлокировкиВСхеме"            ILockInSchemaMetaRec, a lock of a schema
//
// Integer columns read as 0 when empty, text columns as "". Lists are new lists of the related
// rows in row order, read again on every call. Threads: the thread of the system entity manager.

#include <cstdint>
#include <string>

#include "platform/belmaro/uBelmaroItf.h"

namespace mv {

inline constexpr const char* kLockDefsLayer = "Платформа.Блокировки.ОписанияБлокировок";
inline constexpr const char* kLockFieldDefsLayer = "Платформа.Блокировки.ОписаниеБлокировокПолей";
inline constexpr const char* kLockOperationDefsLayer = "Платформа.Блокировки.ОписаниеБлокировокОпераций";
inline constexpr const char* kLockSchemaDefsLayer = "Платформа.Блокировки.Схемы";
inline constexpr const char* kLockInSchemaDefsLayer = "Платформа.Блокировки.БлокировкиВСхеме";

struct ILockMetaRec : virtual IObject {
  MV_INTERFACE("{A517BEDC-8F77-4525-AD5F-9215C207664C}", IObject);
  // "ИДВладельца".
  virtual int32_t GetOwnerID() = 0;
  // "ИД".
  virtual int32_t GetID() = 0;
  // "НаименованиеБлокировки": the name "System.Locks" builds the lock by.
  virtual std::string GetName() = 0;
  // "Примечание".
  virtual std::string GetNote() = 0;
  // "Порядок": the lock's place in schemas (higher first).
  virtual int32_t GetOrder() = 0;
  // ILockFieldMetaRec rows whose "ИДБлокировки" is this row's "ИД".
  virtual ComPtr<IList> GetFieldLocks() = 0;
  // ILockLayerMetaRec rows whose "ИДБлокировки" is this row's "ИД".
  virtual ComPtr<IList> GetOperationLocks() = 0;
  // Handler connection rows ("Платформа.Компоненты.ОписаниеПодключенийОбработчиков",
  // IControllerConnectionDef) whose "ИДЗаголовка" is this row's "ИД": the lock's conditions.
  virtual ComPtr<IList> GetHandlerConnections() = 0;
  // "АлиасСлоя": the layer the lock applies to; empty for every layer.
  virtual std::string GetLayerAlias() = 0;
};

struct ILockFieldMetaRec : virtual IObject {
  MV_INTERFACE("{7DA6A828-1164-4E84-94D2-46F8AE919609}", IObject);
  virtual int32_t GetID() = 0;
  // "ИДБлокировки".
  virtual int32_t GetLockID() = 0;
  // "ПолеСлоя": the field name, after its detail path and a full stop for a detail's field.
  virtual std::string GetFieldName() = 0;
  // "ДействиеБлокировки": a lock action code.
  virtual int32_t GetLockAction() = 0;
};

struct ILockLayerMetaRec : virtual IObject {
  MV_INTERFACE("{F327CC1A-E866-422B-8A90-30070D2F00B4}", IObject);
  // "ПутьКСлою": the governed layer's path from the main layer.
  virtual std::string GetPath() = 0;
  virtual int32_t GetID() = 0;
  // "ИДБлокировки".
  virtual int32_t GetLockID() = 0;
  // "ДействиеСлоя": a layer action code.
  virtual int32_t GetLayerAction() = 0;
  // "ДействиеБлокировки": a lock action code.
  virtual int32_t GetLockAction() = 0;
};

struct ILockSchemaMetaRec : virtual IObject {
  MV_INTERFACE("{A642D005-46EF-4385-92C4-A3DC8A92C327}", IObject);
  // "ИмяСхемы": the name "System.LockSchemas" builds the schema by.
  virtual std::string GetSchemaName() = 0;
  // The ILockMetaRec of each row of "БлокировкиВСхеме" whose "ИДЗаголовка" is this row's "ИД", in
  // row order (a lock listed twice comes twice). Raises as ILockInSchemaMetaRec::GetLock.
  virtual ComPtr<IList> GetLocks() = 0;
};

struct ILockInSchemaMetaRec : virtual IObject {
  MV_INTERFACE("{5A46ED24-9F7F-4CB7-9DF6-705FC013DEA2}", IObject);
  // The lock row whose "ИД" is this row's "ИДБлокировки"; raises EBaseException "Не удалось найти
  // запись блокировки" (method "GetLock") unless exactly one row matches.
  virtual ComPtr<ILockMetaRec> GetLock() = 0;
  // The schema row whose "ИД" is this row's "ИДЗаголовка"; raises "Не удалось найти запись схемы
  // блокировок" (method "GetSchema") unless exactly one row matches.
  virtual ComPtr<ILockSchemaMetaRec> GetSchema() = 0;
};

}  // namespace mv
