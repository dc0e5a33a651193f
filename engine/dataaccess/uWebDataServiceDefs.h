#pragma once
// The metadata of web data services as an entity list: "Платформа.БазыДанных.Сервисы" holds one
// entry per service type ("ТипСервиса", "Обработчик" — the reading controller, "МаппингПараметров")
// and, per service, its tables: the rows of "Платформа.БазыДанных.Сервисы.Таблицы" whose
// "ИДЗаголовка" holds the service's "ИД" ("ИмяТаблицы", "Обработчик", "МаппингПараметров").
// The optional layer "Платформа.БазыДанных.URL" gives per database and layer table a service
// address ("ИмяБазыДанных", "Алиас", "URL", "МаппингПараметров"); it is read as a plain list.
//
// Threads: the layer's thread. Errors: those of opening the metadata layers.

#include <string>

#include "engine/manager/uLayerEntityList.h"

namespace mv {

inline constexpr const char* kWebServicesLayer = "Платформа.БазыДанных.Сервисы";
inline constexpr const char* kWebServiceTablesLayer = "Платформа.БазыДанных.Сервисы.Таблицы";
inline constexpr const char* kWebServiceUrlsLayer = "Платформа.БазыДанных.URL";

struct IWebDataServiceDef : virtual IEntity {
  MV_INTERFACE("{7A4C1E52-93B8-4F0D-A6E1-2C5D8B9F3041}", IEntity);
  // The texts of the entry's fields; empty for null.
  virtual std::string GetServiceType() = 0;
  virtual std::string GetHandler() = 0;
  virtual std::string GetParameterMapping() = 0;
  // The service's table entries (IEntity), fetched again when the tables layer changed.
  virtual ComPtr<IList> GetTables() = 0;
  // The table entry whose "ИмяТаблицы" equals `tableName` without regard to case; empty when none.
  virtual ComPtr<IEntity> FindTable(const std::string& tableName) = 0;
};

class TWebDataServiceDefList : public ComImplements<TIDIndexedLayerEntityList> {
 public:
  using ComImplements::ComImplements;

 protected:
  ComPtr<TRecordAdapter> MakeItem(RecBuf buffer) override;
};

// The text of an entry's field; empty for null.
std::string FieldText(IEntity& entry, const char* field);

// Maps the services layer to its list class in "Layers.EntityListFactory".
void RegisterWebDataServiceList();

}  // namespace mv
