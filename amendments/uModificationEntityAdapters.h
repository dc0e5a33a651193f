#pragma once
// The metadata of amendment operations, read as entity lists of the layers manager:
//   "Платформа.Поправки.Операции.Типы"            IOperationTypeRecord: an operation type
//       ("Код", "Name", "Обработчик", "Инкрементность", "ИнформационнаяОперация") and its bindings,
//       the rows of the bindings layer whose "ТипОперации" is its "Код";
//   "Платформа.Поправки.Операции.ПривязкаКСлоям"  IOperationBindingRecord: where a type's rows
//       of one data layer ("АлиасСлоя") are kept ("СлойОписания", a layer alias) under
//       "КодЗаписи", with its parameters, the rows of the parameters layer whose
//       "Привязка_КодЗаписи" is its "КодЗаписи";
//   "Платформа.Поправки.Операции.ПараметрыПоСлоям"  IOperationBindingParamRecord: one named
//       parameter ("ИмяПараметра", "ЗначениеПараметра") of a binding; "Маппинг.Ключи",
//       "Маппинг.Параметры" and "Маппинг.Значения" map the layer's fields to the operation's.
// RegisterModificationEntityLists registers the three list classes in
// "Layers.EntityListFactory" under their layer names, in this order. Each list refuses, when it is
// made, a layer that lacks a column its records read.
//
// Threads: the thread of the entity manager. Errors: those of the entity lists.

#include <cstdint>
#include <string>

#include "engine/manager/uRecordAdapter.h"

namespace mv {

inline constexpr const char* kOperationTypesLayer = "Платформа.Поправки.Операции.Типы";
inline constexpr const char* kOperationBindingsLayer = "Платформа.Поправки.Операции.ПривязкаКСлоям";
inline constexpr const char* kOperationBindingParamsLayer = "Платформа.Поправки.Операции.ПараметрыПоСлоям";

struct IOperationTypeRecord : virtual IEntity {
  MV_INTERFACE("{111FC7F2-FD72-4EFA-B0C8-50A8E42D4720}", IEntity);
  virtual int32_t GetCode() = 0;
  virtual std::string GetName() = 0;
  virtual std::string GetHandler() = 0;
  virtual int32_t GetIncremental() = 0;
  virtual int32_t GetInformational() = 0;
  // IOperationBindingRecord items.
  virtual ComPtr<IList> GetBindings() = 0;
  virtual void SetCode(int32_t value) = 0;
  virtual void SetName(const std::string& value) = 0;
  virtual void SetHandler(const std::string& value) = 0;
  virtual void SetIncremental(int32_t value) = 0;
  virtual void SetInformational(int32_t value) = 0;
};

struct IOperationBindingRecord : virtual IEntity {
  MV_INTERFACE("{D42E4786-1355-45C9-B25C-67E72E0D0B50}", IEntity);
  virtual int32_t GetRecordCode() = 0;
  virtual int32_t GetOperationType() = 0;
  virtual std::string GetLayerAlias() = 0;
  virtual std::string GetDescriptionLayer() = 0;
  // IOperationBindingParamRecord items.
  virtual ComPtr<IList> GetParams() = 0;
  virtual void SetRecordCode(int32_t value) = 0;
  virtual void SetOperationType(int32_t value) = 0;
  virtual void SetLayerAlias(const std::string& value) = 0;
  virtual void SetDescriptionLayer(const std::string& value) = 0;
};

struct IOperationBindingParamRecord : virtual IEntity {
  MV_INTERFACE("{4B1B18F0-52C0-4B90-AAF8-91825F425035}", IEntity);
  virtual int32_t GetBindingRecordCode() = 0;
  virtual int32_t GetBindingOperationType() = 0;
  virtual std::string GetBindingLayerAlias() = 0;
  virtual std::string GetParamName() = 0;
  virtual std::string GetParamValue() = 0;
  virtual void SetBindingRecordCode(int32_t value) = 0;
  virtual void SetBindingOperationType(int32_t value) = 0;
  virtual void SetBindingLayerAlias(const std::string& value) = 0;
  virtual void SetParamName(const std::string& value) = 0;
  virtual void SetParamValue(const std::string& value) = 0;
};

// The registration procedure of the slot "RegisterModificationEntityLists".
void RegisterModificationEntityLists();

}  // namespace mv
