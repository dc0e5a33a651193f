/*
 * Reads a layer of a web-service database by gathering what a controller needs and letting that
 * controller fill the dataset. OpenData must find a service entry, while the address entry and the
 * table entry may be missing. It then fills the context in a fixed order: connection settings, the
 * entry's address, and last the parameter mappings. The controller gets that same context object,
 * so values set after the parameters are collected still reach it.
 */
#include "engine/dataaccess/uWebLayerDataAccess.h"

#include "engine/components/uProjectUtils.h"
#include "engine/dataaccess/uMultiDb.h"
#include "engine/dataaccess/uParameterMapping.h"
#include "engine/dataaccess/uWebDataServiceDefs.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/manager/uLayerDescription.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uDataSetAdapter.h"

namespace mv {

namespace {

constexpr const char* kSender = "TWebLayerDataAccess";
constexpr const char* kServiceTypeSetting = "serviceType";
constexpr const char* kServiceSetting = "service";
constexpr const char* kWebPrefix = "$Web.";

// The first URL entry of the database and the layer's table, when the layers manager knows the
// URL layer. Compared here rather than written into a filter text: a name with quotes must not
// change the condition.
ComPtr<IEntity> FindUrlEntry(const std::string& databaseName, const std::string& tableName) {
  // Both names are compared exactly, case included, while FindTable ignores the case of the table
  // name.
  auto layers = CreateObjectAs<ILayersManager>("TLayersManager");
  if (!layers || !layers->HasLayer(kWebServiceUrlsLayer)) return {};
  for (const ComPtr<IEntity>& entry : MetadataRecords(kWebServiceUrlsLayer, kSender, "OpenData"))
    if (FieldText(*entry, "ИмяБазыДанных") == databaseName && FieldText(*entry, "Алиас") == tableName) return entry;
  return {};
}

// Raises instead of returning empty, so OpenData uses the result without a check. Entries that do
// not offer the service interface are passed over, and the first match wins.
ComPtr<IWebDataServiceDef> FindService(const std::string& serviceType) {
  for (const ComPtr<IEntity>& entry : MetadataRecords(kWebServicesLayer, kSender, "OpenData"))
    if (auto service = QueryAs<IWebDataServiceDef>(entry))
      if (SameText(service->GetServiceType(), serviceType)) return service;
  throw EBaseException(kSender, "Не найдено настроек подключения к веб-сервису типа " + serviceType, "OpenData");
}

// The mappings of the URL entry, the table entry and the service, in that order, with one list of
// removed names: an earlier mapping wins over the later ones.
void ApplyMappings(IVariables& context, IEntity* url, IEntity* table, IWebDataServiceDef& service) {
  // A missing URL or table entry gives an empty text, which the loop skips like an empty mapping.
  TRemovedNames removed;
  for (const std::string& mapping :
       {url ? FieldText(*url, "МаппингПараметров") : std::string(),
        table ? FieldText(*table, "МаппингПараметров") : std::string(), service.GetParameterMapping()})
    if (!mapping.empty()) ApplyParameterMapping(context, mapping, removed);
}

}  // namespace

// settings_ is parsed from the member settingsText_, not from the parameter, which has been moved
// from by then. This relies on settingsText_ being declared before settings_.
TWebLayerDataAccess::TWebLayerDataAccess(std::string settings, std::string databaseName, std::string password,
                                         std::string login)
    : settingsText_(std::move(settings)), settings_(ReadCommaList(settingsText_)),
      databaseName_(std::move(databaseName)), password_(std::move(password)), login_(std::move(login)) {}

std::string TWebLayerDataAccess::Setting(const std::string& name) const {
  for (const std::string& item : settings_)
    if (SameText(ExtractPairName(item), name)) return ExtractPairValue(item, false);
  return {};
}

void TWebLayerDataAccess::CopySettingsInto(IVariables& context) const {
  for (const std::string& item : settings_) {
    const std::string name = ExtractPairName(item);
    if (name.empty()) continue;
    // These two names go in under the prefix, so "service" becomes "$Web.service", the key
    // OpenData later sets from the URL entry. Other settings keep their own names.
    const bool prefixed = SameText(name, kServiceSetting) || SameText(name, kServiceTypeSetting);
    context.Set(prefixed ? kWebPrefix + name : name, Variant(ExtractPairValue(item, false)));
  }
}

void TWebLayerDataAccess::OpenData(ILayerDescription* description, TStaticSet& data, const TLayerOpenRequest& request) {
  if (!description)
    throw EIllegalArgumentException(kSender, "TLayerDataAccess.OpenData: нет описания слоя", "OpenData");
  // The dataset is emptied before the lookups below, so a missing service or handler leaves it
  // open and without the old rows.
  if (!data.Active()) data.Open();
  data.Clear();

  const std::string tableName = description->GetTableName();
  const std::string serviceType = Setting(kServiceTypeSetting);
  ComPtr<IEntity> url = FindUrlEntry(databaseName_, tableName);
  ComPtr<IWebDataServiceDef> service = FindService(serviceType);
  ComPtr<IEntity> table = service->FindTable(tableName);

  // A context from the request is used itself, not a copy: the settings, address and mappings
  // written below stay in it after the call.
  ComPtr<IVariables> context(request.context);
  if (!context) context = CoVariables::Create();
  CopySettingsInto(*context);

  // The table's own handler wins, and the service's handler serves the tables that name none or
  // have no entry.
  std::string handler = table ? FieldText(*table, "Обработчик") : std::string();
  if (handler.empty()) handler = service->GetHandler();
  if (handler.empty())
    throw EBaseException(kSender, "Не определён обработчик для сервиса данных " + serviceType, "OpenData");
  ComPtr<IController> controller = CreateController(handler);

  ComPtr<IUnknown> project = GetProjectServer();
  auto params = MakeCom<TParamValues>();
  params->Set_AsString("UserLogin", login_);
  params->Set_AsString("UserPassword", password_);
  if (table) params->Set_Value("ТаблицаНастройка", Variant(table));
  params->Set_AsString("ТаблицаИмя", tableName);
  params->Set_Value("Данные", Variant(GetDataSetAdapter(project.Get(), data)));
  params->Set_Value("ОписаниеСлоя", Variant(GetDataSetAdapter(project.Get(), description->Data())));
  params->Set_Value("ОписаниеПолей", Variant(GetDataSetAdapter(project.Get(), description->Fields()->Data())));
  params->Set_Value("КонтекстСлоя", Variant(context));
  params->Set_AsString("Фильтр", request.filter);
  params->Set_Value("ЗначенияФильтра", Variant::MakeArray(request.filterValues));
  params->Set_AsString("ПоляВыборки", request.fieldList);
  params->Set_AsString("КлючиГруппировки", request.groupBy);
  params->Set_Value("АгрегатыГруппировки", Variant(ComPtr<IVariables>(request.aggregates)));

  // Set after the connection settings, so that the address for this table replaces the database's
  // general one, and before the mappings, so that they find it in the context. A null address
  // leaves the general one in force.
  if (url) {
    const Variant address = url->Get_AttributeValue("URL");
    if (!address.IsNull()) context->Set(std::string(kWebPrefix) + kServiceSetting, address);
  }
  ApplyMappings(*context, url.Get(), table.Get(), *service);

  try {
    controller->Execute(params.Get());
  } catch (...) {
    params->Set_Value("UserPassword", Variant::Null());
    throw;
  }
  // The collection may outlive the call in the controller's hands.
  params->Set_Value("UserPassword", Variant::Null());
}

}  // namespace mv
