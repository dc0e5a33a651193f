// Web-service layers on a throw-away database: a layer of a database of type "WEBSERVICE" is read
// by the controller the web-data-service metadata names (the table's own, else the service's),
// which gets the connection settings and the mapped parameters in the layer's context, the
// user's remote login and the layer dataset to fill; a missing service, handler or controller
// is a clear error.

#include <gmock/gmock.h>

#include "engine/dataaccess/tests/uRegistrationLayersFixture.h"
#include "engine/dataaccess/uMultiDb.h"
#include "engine/dataaccess/uWebDataServiceDefs.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/com/uDispatch.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uVariables.h"

using namespace mv;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Four web-service databases for "tester", the services, their tables, the URLs and two layers of
// the database "Web".
constexpr const char* kWebFixture = R"(
insert into META_DBS values (1, 1, 'Web', '', 'serviceType=Budget,service=http://default,timeout=30', '', 'WEBSERVICE');
insert into META_DBS values (2, 2, 'WebUnknown', '', 'serviceType=nosuch', '', 'WEBSERVICE');
insert into META_DBS values (3, 3, 'WebNoHandler', '', 'serviceType=bare', '', 'WEBSERVICE');
insert into META_DBS values (4, 4, 'WebGhost', '', 'serviceType=ghost', '', 'WEBSERVICE');
insert into META_DBUSERS values (1, 1, 'tester', 'webuser', 'Web-Pw1', 0);
insert into META_DBUSERS values (2, 2, 'tester', 'webuser', 'Web-Pw1', 0);
insert into META_DBUSERS values (3, 3, 'tester', 'webuser', 'Web-Pw1', 0);
insert into META_DBUSERS values (4, 4, 'tester', 'webuser', 'Web-Pw1', 0);

create table META_SERVICES (ID integer not null primary key, ITEM_ID integer, SERVICE_TYPE varchar(40),
                            HANDLER varchar(100), MAPPING varchar(200));
insert into META_SERVICES values (1, 1, 'budget', 'Тест.Веб.Сервис', 'Год=const(2025),Регион=-5,timeout=<!--NULL-->,Лишний=нет');
insert into META_SERVICES values (2, 2, 'bare', '', '');
insert into META_SERVICES values (3, 3, 'ghost', 'Тест.Веб.НетТакого', '');
create table META_SVC_TABLES (ID integer not null primary key, ITEM_ID integer, HEADER_ID integer,
                              TABLE_NAME varchar(40), HANDLER varchar(100), MAPPING varchar(200));
insert into META_SVC_TABLES values (1, 1, 1, 'RATES', 'Тест.Веб.Курсы', 'Период=Год,Валюта=const(RUB)');
insert into META_SVC_TABLES values (2, 2, 1, 'Plans', '', 'Период=const(план)');
create table META_URLS (ID integer not null primary key, DB_NAME varchar(100), ALIAS varchar(40),
                        URL varchar(200), MAPPING varchar(200));
insert into META_URLS values (1, 'Web', 'Rates', 'http://rates', 'Год=const(1999),timeout=5');
insert into META_URLS values (2, 'Web', 'Other', 'http://other', 'Год=const(1)');

insert into Layers (ID, Name, TableName, Alias) values (520, 'Сервисы', 'META_SERVICES', 'Платформа.БазыДанных.Сервисы');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (521, 520, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (522, 520, 'ТипСервиса', 'SERVICE_TYPE', 3, 2, 2, 40);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (523, 520, 'Обработчик', 'HANDLER', 3, 2, 3, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (524, 520, 'МаппингПараметров', 'MAPPING', 3, 2, 4, 200);

insert into Layers (ID, Name, TableName, Alias) values (530, 'Таблицы', 'META_SVC_TABLES', 'Платформа.БазыДанных.Сервисы.Таблицы');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (531, 530, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (532, 530, 'ИДЗаголовка', 'HEADER_ID', 1, 2, 2, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (533, 530, 'ИмяТаблицы', 'TABLE_NAME', 3, 2, 3, 40);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (534, 530, 'Обработчик', 'HANDLER', 3, 2, 4, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (535, 530, 'МаппингПараметров', 'MAPPING', 3, 2, 5, 200);

insert into Layers (ID, Name, TableName, Alias) values (540, 'Адреса', 'META_URLS', 'Платформа.БазыДанных.URL');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (541, 540, 'ИмяБазыДанных', 'DB_NAME', 3, 2, 1, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (542, 540, 'Алиас', 'ALIAS', 3, 2, 2, 40);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (543, 540, 'URL', 'URL', 3, 2, 3, 200);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (544, 540, 'МаппингПараметров', 'MAPPING', 3, 2, 4, 200);

insert into Layers (ID, Name, TableName, Alias) values (550, 'Курсы', 'Web.Rates', 'Веб.Курсы');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (551, 550, 'ID', 'ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (552, 550, 'Валюта', 'CURRENCY', 3, 2, 2, 10);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (553, 550, 'Курс', 'RATE', 2, 2, 3, 0);

insert into Layers (ID, Name, TableName, Alias) values (560, 'Планы', 'Web.Plans2', 'Веб.Планы');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (561, 560, 'ID', 'ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (562, 560, 'Валюта', 'CURRENCY', 3, 2, 2, 10);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (563, 560, 'Курс', 'RATE', 2, 2, 3, 0);
)";

// What a reading controller was given, as text (objects by whether they came).
struct TReading {
  // Text fields stay empty when the call gave nothing, so an empty tableEntry means that no
  // metadata entry came for the table, as with Plans2.
  std::string handler, login, password, table, tableEntry, filter, fieldList, groupBy;
  Variant filterValues;
  bool hasData = false, hasDescription = false, hasFields = false;
  // A snapshot taken during the call, so a test sees the variables as the controller saw them,
  // whatever the context holds later.
  ComPtr<IVariables> context;
  // The same object the controller was handed, not a copy: it shows what is left in the parameters
  // once the call is over, while login and password above hold what was there during it.
  ComPtr<IParamValues> params;  // as the controller may keep it
};

// Each test gets its own database, project and manager, and two registered controllers that record
// every call in readings_. Tests open a layer and then compare both sides: the rows that arrived
// in the dataset and the reading that tells what the controller was given.
class WebLayers : public ::testing::Test {
 protected:
  void SetUp() override {
    // The project comes first because the layers manager is obtained from it, through its registry
    // interface.
    project_ = mv::testing::TestHostProject(db_, "tester");
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
    pool_ = GetDataBasePool();
    // Only two of the three handler names in the fixture's metadata are registered.
    // "Тест.Веб.НетТакого" is left out on purpose, so that opening "WebGhost" fails for want of a
    // controller.
    for (const char* name : {"Тест.Веб.Сервис", "Тест.Веб.Курсы"})
      ControllersFactory()->Registrator()->RegisterInstance(name, ReadingController(name));
  }
  // The fixture lets go of the pool and the manager before the global variables are freed; the
  // database itself goes later, with the members.
  void TearDown() override {
    pool_.Reset();
    manager_.Reset();
    FreeGlobalVars();
  }

  // Records what it was given and answers two rows through the dataset adapter "Данные".
  ComPtr<IController> ReadingController(const std::string& name) {
    // The name is captured by value, since the parameter is only a reference. The fixture is
    // captured by pointer, so the controller can run only while the test object that registered it
    // is alive.
    return mv::testing::MakeController([this, name](IParamValues* p) {
      // The reference points into the vector and holds only until the next reading is added, which
      // may move the elements. Each call therefore fills its own entry completely before it
      // returns.
      TReading& r = readings_.emplace_back();
      r.handler = name;
      r.params = p;
      r.login = p->Get_AsString("UserLogin");
      // The password has to be copied here, during the call: afterwards the parameter is null,
      // which the first test checks through params.
      r.password = p->Get_AsString("UserPassword");
      r.table = p->Get_AsString("ТаблицаИмя");
      // The query gives null when the table has no entry in the metadata, and tableEntry then
      // stays empty instead of the call failing.
      if (auto entry = QueryAs<IEntity>(p->Get_Value("ТаблицаНастройка").AsUnknown()))
        r.tableEntry = entry->Get_AttributeValue("ИмяТаблицы").AsString();
      r.filter = p->Get_AsString("Фильтр");
      r.filterValues = p->Get_Value("ЗначенияФильтра");
      r.fieldList = p->Get_AsString("ПоляВыборки");
      r.groupBy = p->Get_AsString("КлючиГруппировки");
      r.hasDescription = QueryAs<IDispatch>(p->Get_Value("ОписаниеСлоя").AsUnknown()) != nullptr;
      r.hasFields = QueryAs<IDispatch>(p->Get_Value("ОписаниеПолей").AsUnknown()) != nullptr;
      // Assign fills a fresh set of variables, so later changes to the layer's context don't show
      // in the reading. The temporary pointer from QueryAs lives to the end of the statement, long
      // enough for the copy.
      r.context = CoVariables::Create();
      r.context->Assign(QueryAs<IVariables>(p->Get_Value("КонтекстСлоя").AsUnknown()).Get());
      auto rows = QueryAs<IDispatch>(p->Get_Value("Данные").AsUnknown());
      r.hasData = rows != nullptr;
      // Both rates have an exact binary form, so they can be compared after the trip through the
      // dataset without rounding getting in the way.
      for (auto [id, currency, rate] : {std::tuple{1, "USD", 90.5}, std::tuple{2, "EUR", 99.25}}) {
        // A row is built in a fixed order: Append starts it, the FieldValue puts fill it and Post
        // completes it. The fields go by their layer names, "Валюта" and "Курс", not by the column
        // names CURRENCY and RATE.
        Call(*rows, "Append", DispatchKind::Method, {});
        Call(*rows, "FieldValue", DispatchKind::PropertyPut, {Variant("ID"), Variant(id)});
        Call(*rows, "FieldValue", DispatchKind::PropertyPut, {Variant("Валюта"), Variant(currency)});
        Call(*rows, "FieldValue", DispatchKind::PropertyPut, {Variant("Курс"), Variant(rate)});
        Call(*rows, "Post", DispatchKind::Method, {});
      }
    });
  }
  // Late-bound call by member name whose result is dropped. For an indexed property put such as
  // FieldValue, the index comes first in the arguments and the new value last.
  static void Call(IDispatch& target, std::string_view name, DispatchKind kind, std::vector<Variant> args) {
    target.Invoke(name, kind, args);
  }

  // Opens the rates layer, under the context given, and answers its data.
  TStaticSet& OpenRates(IVariables* context = nullptr) {
    // Every call replaces layer_, so a dataset reference from an earlier OpenRates must not be
    // used after the next one.
    layer_ = manager_->CreateLayer(Variant("Веб.Курсы"));
    layer_->Open(context, false);
    return *layer_->GetData();
  }

  // Opens the rates layer against another database and answers the error text. The layer's table
  // is "Web.Rates", but the context variable set here takes the place of the "Web" part, so one
  // layer serves all the failing databases. Exceptions of other types pass through and fail the
  // test.
  std::string OpenError(const std::string& databaseName) {
    ComPtr<IVariables> context = CoVariables::Create();
    context->Set("$System.ИмяВнешнейБД", Variant(databaseName));
    try {
      OpenRates(context.Get());
    } catch (const EBaseException& e) {
      return e.what();
    }
    // Plain text rather than an empty string, so a failed HasSubstr shows at once that the open
    // went through.
    return "no error";
  }

  // The common script must run first: the web fixture adds rows to META_DBS, META_DBUSERS, Layers
  // and LayerFields, which it doesn't create itself. As the first member, the database is also
  // destroyed last, after the objects that work on it.
  TestDatabase db_{std::string(mv::testing::kRegistrationLayersSql) + kWebFixture};
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
  ComPtr<TDataBasePool> pool_;
  ComPtr<ILayer> layer_;
  // One entry for each controller call, in call order; the tests check the size before they look
  // at an entry.
  std::vector<TReading> readings_;
};

std::string Text(IVariables& context, const char* name) {
  return context.Has(name) ? context.Get(name).AsString() : "<none>";
}

}  // namespace

TEST_F(WebLayers, TheTablesControllerFillsTheLayerWithTheUsersRemoteLogin) {
  TStaticSet& data = OpenRates();
  ASSERT_EQ(data.RecordCount(), 2);
  // Sorted by ID, the first record is the USD row whatever order the dataset keeps the rows in.
  data.SetIndexFieldNames("ID");
  data.First();
  EXPECT_EQ(data.FieldByName("Валюта").AsString(), "USD");
  EXPECT_DOUBLE_EQ(data.FieldByName("Курс").AsFloat(), 90.5);

  ASSERT_EQ(readings_.size(), 1u);
  // This reference is not used after the second Open below, which adds another reading and may
  // move the first.
  const TReading& r = readings_[0];
  EXPECT_EQ(r.handler, "Тест.Веб.Курсы") << "the table's handler before the service's";
  EXPECT_EQ(r.login, "webuser");
  EXPECT_EQ(r.password, "Web-Pw1");
  EXPECT_EQ(r.table, "Rates");
  EXPECT_EQ(r.tableEntry, "RATES") << "the table entry is found without regard to case";
  EXPECT_TRUE(r.hasData && r.hasDescription && r.hasFields);
  EXPECT_TRUE(r.params->Get_Value("UserPassword").IsNull()) << "the password is taken out after the call";

  // Reopening empties the dataset before the controller fills it again.
  layer_->Open(nullptr, false);
  // The controller appends two rows on each run, so a dataset that wasn't emptied would hold 4
  // here.
  EXPECT_EQ(layer_->GetData()->RecordCount(), 2);
  for (const auto& [name, value] : {std::pair{"Год", "1999"}, std::pair{"Период", "1999"}})
    EXPECT_EQ(Text(*layer_->GetContextParams(), name), value) << "what the access writes stays in the context";
}

// The settings go into the context ("service" and "serviceType" under "$Web."), the URL entry's
// address replaces "$Web.service", and the mappings follow: the URL entry's, the table's, the
// service's, an earlier one winning.
TEST_F(WebLayers, SettingsAndMappedParametersReachTheControllerInTheLayersContext) {
  OpenRates();
  ASSERT_EQ(readings_.size(), 1u);
  IVariables& context = *readings_[0].context;
  // Traced for "Web.Rates": the URL entry sets Год to 1999, then the table's mapping copies it to
  // Период and sets Валюта, and last the service's Год=const(2025) finds the name taken and
  // changes nothing. Were the table's mapping applied before the URL entry's, Период would find no
  // Год to copy. The service type keeps the spelling of the settings, "Budget", though the
  // metadata row says "budget".
  const std::vector<std::pair<const char*, const char*>> expected{
      {"$Web.serviceType", "Budget"},
      {"$Web.service", "http://rates"},  // the URL entry's address replaces the setting
      {"serviceType", "<none>"},
      {"timeout", "<none>"},      // the URL's timeout=5 left the setting, the service's <!--NULL--> removed it
      {"Год", "1999"},            // the URL entry's const wins over the service's
      {"Период", "1999"},         // the table's mapping copies a variable set by an earlier mapping
      {"Валюта", "RUB"},
      {"Регион", "-5"},           // a number is taken as text
      {"Лишний", "<none>"},       // neither a variable, a number nor a const
  };
  for (const auto& [name, value] : expected) EXPECT_EQ(Text(context, name), value) << name;
  EXPECT_THAT(readings_[0].filter, Not(HasSubstr("Web-Pw1")));
  // Walks all variables by index rather than asking for known names, so the password would be
  // noticed under any name.
  for (int32_t i = 0; i < context.Count(); ++i)
    EXPECT_THAT(context.ValueAt(i).AsString(), Not(HasSubstr("Web-Pw1"))) << "the password is no context variable";
}

TEST_F(WebLayers, ATableWithoutEntryOrURLUsesTheServicesHandlerAndMappingOnly) {
  ComPtr<IVariables> context = CoVariables::Create();
  // The value passes through three steps: the caller's 60 gives way to the 30 of the database
  // settings, and the service's mapping then removes the variable altogether.
  context->Set("timeout", Variant("60"));
  // This layer reads "Web.Plans2". The metadata has a table entry for "Plans" and URL entries for
  // "Rates" and "Other", so neither kind fits and only the service's own row is left to use.
  ComPtr<ILayer> plans = manager_->CreateLayer(Variant("Веб.Планы"));
  plans->Open(context.Get(), false);
  ASSERT_EQ(readings_.size(), 1u);
  EXPECT_EQ(readings_[0].handler, "Тест.Веб.Сервис");
  EXPECT_EQ(readings_[0].tableEntry, "") << "Plans2 has no entry";
  IVariables& seen = *readings_[0].context;
  EXPECT_EQ(Text(seen, "timeout"), "<none>") << "<!--NULL--> removes the setting, which replaced the caller's";
  EXPECT_EQ(Text(seen, "Период"), "<none>") << "the mapping of another table";
  EXPECT_EQ(Text(seen, "Год"), "2025");
  // With no URL entry for the table, the address from the database settings stays.
  EXPECT_EQ(Text(seen, "$Web.service"), "http://default");
}

// The restrictions reach the controller as the layer gathered them: the filter text with its
// placeholders and, beside it, their values.
TEST_F(WebLayers, TheRequestReachesTheControllerAndWithoutAContextTheSettingsStayInTheCall) {
  // The layer serves only for its description and dataset; it is not opened. The request goes
  // straight to the data access, so its texts are exactly those written here.
  ComPtr<ILayer> layer = manager_->CreateLayer(Variant("Веб.Курсы"));
  // The quote in the value would end a string literal if it were put into the filter text. It must
  // arrive unchanged, because it travels beside the text and not in it.
  TLayerOpenRequest request{.filter = "ld.CURRENCY = ?", .filterValues = {Variant("O'Brien")},
                            .fieldList = "ID,Курс", .groupBy = "Валюта"};
  // The database is asked for as "web" though it is registered as "Web", so the lookup must
  // disregard case. No context is passed.
  pool_->GetDataAccess("web", "tester")->OpenData(layer->GetDescription().Get(), *layer->GetData(), request);
  // Both rows come although neither has the currency asked for: the test controller only records
  // the filter and doesn't apply it.
  EXPECT_EQ(layer->GetData()->RecordCount(), 2);
  ASSERT_EQ(readings_.size(), 1u);
  const TReading& r = readings_[0];
  EXPECT_EQ(r.filter, "ld.CURRENCY = ?");
  ASSERT_TRUE(r.filterValues.IsArray());
  ASSERT_EQ(r.filterValues.Array().Count(), 1);
  EXPECT_EQ(r.filterValues.Array().At(0).AsString(), "O'Brien");
  EXPECT_EQ(r.fieldList, "ID,Курс");
  EXPECT_EQ(r.groupBy, "Валюта");
  EXPECT_EQ(Text(*r.context, "$Web.serviceType"), "Budget");
  // The call had the settings in its context, as the line above shows, but the layer's own context
  // must not pick them up.
  EXPECT_EQ(Text(*layer->GetContextParams(), "$Web.serviceType"), "<none>");
}

// Each database stops at a different step: "nosuch" has no service row, "bare" has a row with an
// empty handler and no table entry to supply one, and "ghost" names a handler that nobody
// registered.
TEST_F(WebLayers, AMissingServiceHandlerOrControllerIsAClearError) {
  EXPECT_THAT(OpenError("WebUnknown"), HasSubstr("Не найдено настроек подключения к веб-сервису типа nosuch"));
  EXPECT_THAT(OpenError("WebNoHandler"), HasSubstr("Не определён обработчик для сервиса данных bare"));
  EXPECT_THAT(OpenError("WebGhost"), HasSubstr("Тест.Веб.НетТакого"));
  // No failing case may fall back to one of the registered controllers.
  EXPECT_TRUE(readings_.empty());
  // Each of these databases has a login row with the same password, so there is a secret that
  // could slip into the message. The expectations above already prove that an error is raised; "no
  // error" alone would pass this check.
  for (const char* database : {"WebUnknown", "WebNoHandler", "WebGhost"})
    EXPECT_THAT(OpenError(database), Not(HasSubstr("Web-Pw1")));
}

TEST_F(WebLayers, TheServicesListGivesEachServiceItsTables) {
  ComPtr<ILayerEntityList> services =
      manager_->GetSystemEntityManager()->GetEntityList(kWebServicesLayer);
  ComPtr<IUnknown> found;
  // Looks the service up by its key and asks for the wanted interface in one step; found is reused
  // for the second service, while budget keeps its own pointer.
  ASSERT_TRUE(services->FindByKey({Variant(1)}, IWebDataServiceDef::IID, found));
  auto budget = QueryAs<IWebDataServiceDef>(found);
  EXPECT_EQ(budget->GetServiceType(), "budget");
  // RATES and Plans both carry HEADER_ID 1, which ties them to this service.
  EXPECT_EQ(budget->GetTables()->Size(), 2);
  // The entry is spelled "Plans", so the search must disregard case.
  EXPECT_TRUE(budget->FindTable("plans"));
  EXPECT_FALSE(budget->FindTable("Nothing"));
  ASSERT_TRUE(services->FindByKey({Variant(2)}, IWebDataServiceDef::IID, found));
  // A service without tables still answers a list, an empty one, so callers can ask for its size
  // directly.
  EXPECT_EQ(QueryAs<IWebDataServiceDef>(found)->GetTables()->Size(), 0);
  EXPECT_EQ(QueryAs<IWebDataServiceDef>(found)->GetHandler(), "");
}
