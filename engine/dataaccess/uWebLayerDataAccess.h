#pragma once
// TWebLayerDataAccess: the data access of a web-service database. It builds no SQL: it puts the
// database's connection settings into the layer's context and hands the whole reading to the
// controller the web-data-service metadata names for the service type and the layer's table
// (uWebDataServiceDefs.h), which fills the layer dataset.
//
// The controller gets: "UserLogin", "UserPassword"; "ТаблицаНастройка" (the table entry, when
// the service has one for the table); "ТаблицаИмя"; "Данные", "ОписаниеСлоя", "ОписаниеПолей"
// (dataset adapters over the layer dataset and the two descriptions); "КонтекстСлоя" (the
// context); "Фильтр", "ПоляВыборки", "КлючиГруппировки", "АгрегатыГруппировки". A value of the
// filter is never written into its text: the text holds "?" placeholders and "ЗначенияФильтра"
// their values in order (an array, empty when there are none).
//
// The password is a secret: it goes to the reading controller only (and is taken out of the
// parameter collection after the call); it is never put into the context, a message or a log.
// Threads: the host's. Errors: "Не найдено настроек подключения к веб-сервису типа <type>" and
// "Не определён обработчик для сервиса данных <type>"; everything else is the controller's.

#include <string>
#include <vector>

#include "engine/dataaccess/uLayerDataAccess.h"

namespace mv {

class TWebLayerDataAccess : public ComImplements<TLayerDataAccess> {
 public:
  // `settings`: comma text of name=value items ("serviceType" names the service type, "service"
  // its address); the login and the password are the user's remote login.
  TWebLayerDataAccess(std::string settings, std::string databaseName, std::string password, std::string login);

  // Empties `data` (opening it when closed) and has the reading controller fill it. The joins
  // and the grouping switch of the request are not used. Without a context in the request the
  // settings go into a context of this call only.
  void OpenData(ILayerDescription* description, TStaticSet& data, const TLayerOpenRequest& request) override;

  const std::string& Settings() const { return settingsText_; }

 private:
  void CopySettingsInto(IVariables& context) const;
  std::string Setting(const std::string& name) const;

  std::string settingsText_;
  std::vector<std::string> settings_;
  std::string databaseName_, password_, login_;
};

}  // namespace mv
