// The layer object over a description read from a throw-away database: its fields, its events
// and delegates, the dataset actions turned into events, prototypes and clones, named
// properties, and the customizer's defaults, generators and permissions.

#include <gmock/gmock.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/components/uAssignParamsDelegate.h"
#include "engine/components/uConditionDelegate.h"
#include "engine/components/uObjectPaths.h"
#include "engine/components/uProjectUtils.h"
#include "engine/components/uVariablesUtils.h"
#include "engine/components/uPipeline2.h"
#include "engine/layer/uLayer.h"
#include "engine/layer/uLayerAutomationFace.h"
#include "platform/com/uDispatch.h"
#include "engine/layer/uLayerCustomizer.h"
#include "engine/layer/uLayerEvents.h"
#include "engine/layer/tests/uTestLayerDescription.h"
#include "engine/layer/tests/uTestProject.h"
#include "engine/manager/uEntityListItf.h"
#include "engine/manager/uMetadataCacheItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uLog.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uControllersDefImpl.h"
#include "platform/host/uHostSql.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"
#include "platform/zelmar5/uSetBatch.h"

using namespace mv;
using mv::testing::MakeController;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

using mv::testing::kTestLayerId;
constexpr int32_t kLayerId = kTestLayerId;

using mv::testing::TGeneratorProject;
using mv::testing::TManagerStub;

// A handler factory that makes a plain object per known name.
class THandlerFactory : public ComImplements<TBaseObject, ILinkedFieldHandlerFactory> {
 public:
  // The names are noted in the order given, so a test can check which handlers a layer announces
  // to the factory.
  void RegisterHandlers(const std::vector<LinkedFieldHandlerEntry>& entries) override {
    for (const auto& entry : entries) registered.push_back(entry.name);
  }
  // A request is noted before it is answered, so "made" also lists names that got no handler. Just
  // "Cls" and "LayerData" are known; another name gives null, which a layer must take as a field
  // without a handler.
  ComPtr<IUnknown> CreateHandler(const std::string& name) override {
    made.push_back(name);
    return name == "Cls" || name == "LayerData" ? ComPtr<IUnknown>(MakeCom<TBaseObject>()) : nullptr;
  }
  std::vector<std::string> registered, made;
};

// The fixture gives each test a database with one described layer and a stub manager whose project
// hands out generator values. Tests make layers with MakeLayer, connect handlers, work on the
// dataset and compare what the handlers noted in "fired" or in a list of their own.
class LayerTest : public ::testing::Test {
 protected:
  // New records draw their IDs from the project's generators.
  LayerTest() : db_(mv::testing::kTestLayerFixture), queryManager_(MakeCom<TQueryManager>(db_.Settings())) {
    // A test that wants to see the draws registers another stub under the same name, over a
    // project it keeps a pointer to; layers made after that ask the new one.
    ObjectFactory()->RegisterObject("TLayersManager", MakeCom<TManagerStub>(MakeCom<TGeneratorProject>()));
  }
  void TearDown() override { FreeGlobalVars(); }

  // The description is read from the database at each call. Rows changed by SQL therefore show in
  // the next layer made, and a description edited in one test layer does not affect another.
  ComPtr<ILayerDescription> ReadDescription() { return mv::testing::ReadTestLayerDescription(queryManager_); }
  ComPtr<TLayer> MakeLayer(uint8_t options = 0) { return TLayer::Create(ReadDescription(), false, options); }

  // Records the named events a layer fires, with the dataset handle they carry.
  void Record(TLayer& layer, const std::vector<std::string_view>& names) {
    // The handlers keep a copy of the string_view, not of its text, so the names must outlive the
    // layer's connections. The tests pass string literals and event name constants, which do.
    for (auto name : names)
      layer.ConnectController(name, MakeController([this, name](IParamValues* p) {
                                fired.emplace_back(name);
                                // Events that carry no dataset add to "fired" alone, so the two
                                // lists need not have the same length and must not be matched by
                                // index.
                                if (p->HasValue("НаборДанных")) datasetHandles.push_back(p->Get_AsInteger("НаборДанных"));
                              }));
  }

  // Must stay above queryManager_: members are built in the order of declaration, and the query
  // manager is made from the settings of this database.
  TestDatabase db_;
  ComPtr<IQueryManager> queryManager_;
  std::vector<std::string> fired;
  std::vector<int64_t> datasetHandles;
};

// Besides the described fields the dataset gets companions: "$State" next to a record reference
// and "$EntityIndex" for the record. The plain text field "Наименование" must get no state, which
// is why FindField is expected to return null for it.
TEST_F(LayerTest, BuildsTypedFieldsWithTheirCompanions) {
  auto layer = MakeLayer();
  TStaticSet& data = *layer->GetData();
  EXPECT_EQ(data.FieldByName("Сумма").DataType(), FieldType::Float);
  EXPECT_EQ(data.FieldByName("Наименование").DataType(), FieldType::String);
  EXPECT_EQ(data.FieldByName("Ссылка$State").DataType(), FieldType::Integer) << "a record reference gets its state";
  EXPECT_EQ(data.FieldByName("$EntityIndex").DataType(), FieldType::Integer);
  EXPECT_EQ(data.FindField("Наименование$State"), nullptr);
  EXPECT_TRUE(data.HasOption(SetOptions::CachedUpdates | SetOptions::CheckRequired | SetOptions::TrackRealChanges));
  EXPECT_EQ(layer->GetLayerID(), kLayerId);
  EXPECT_EQ(layer->ToString(), "TLayer: Тест.Слой");

  // The same description gives another field type under this option: "Вид" becomes a string of 255
  // with no change callback.
  auto asText = MakeLayer(LayerOptions::EnumsAsStrings);
  TField& kind = asText->GetData()->FieldByName("Вид");
  EXPECT_EQ(kind.DataType(), FieldType::String);
  EXPECT_EQ(kind.Size(), 255);
  EXPECT_FALSE(kind.OnChange) << "an enumeration shown as text reports no changes";
}

// The free text of the layer face: whatever is written reads back byte for byte; it belongs to
// one layer, so a layer made from it starts without one.
TEST_F(LayerTest, TheFreeTextReadsBackAsWrittenAndStaysWithItsLayer) {
  auto layer = MakeLayer();
  auto text = QueryAs<ILayerText>(static_cast<ILayer*>(layer.Get()));
  ASSERT_TRUE(text);
  EXPECT_EQ(text->GetText(), "");
  // The length has to be given, because a string made from a bare literal would end at the zero
  // byte. In UTF-8 "ноль" takes 8 bytes, the zero 1 and "внутри" 12, which makes 21.
  for (const std::string& written : {std::string("  пробелы по краям  "), std::string("строка 1\r\nстрока 2\t"),
                                     std::string("ноль\0внутри", 21), std::string()}) {
    text->SetText(written);
    EXPECT_EQ(text->GetText(), written);
  }
  text->SetText("прототип");
  EXPECT_EQ(TLayer::CreateFromPrototype(layer.Get(), nullptr)->GetText(), "");
  EXPECT_EQ(QueryAs<ILayerText>(layer->Clone().Get())->GetText(), "");
}

// The list is put into the description before the layer is created from it. The field then takes
// "123" and refuses "12a" as a whole: the value stays "123" and is not cut down to the characters
// that would fit.
TEST_F(LayerTest, ACharacterListLimitsWhatAFieldAccepts) {
  auto description = ReadDescription();
  auto fields = description->Fields();
  ASSERT_TRUE(fields->Find("Наименование"));
  fields->Edit();
  fields->Set_RegExpress("Символы[[0..9]]");
  fields->Post();
  auto layer = TLayer::Create(description, false, 0);
  TStaticSet& data = *layer->GetData();
  data.Open();
  data.Append();
  data.FieldByName("Наименование").SetAsString("123");
  EXPECT_THROW(data.FieldByName("Наименование").SetAsString("12a"), EBaseException);
  EXPECT_EQ(data.FieldByName("Наименование").AsString(), "123");
}

// A field type of 0 means the type is not given. No layer is returned in that case; the error
// names the layer by its alias and carries the inner error, with its class name, behind it.
TEST_F(LayerTest, AFieldWithoutTypeStopsTheLayerWithItsName) {
  auto description = ReadDescription();
  auto fields = description->Fields();
  ASSERT_TRUE(fields->Find("Итог"));
  fields->Edit();
  fields->Set_FieldType(0);
  fields->Post();
  try {
    TLayer::Create(description, false, 0);
    FAIL() << "no error";
  } catch (const EBaseException& e) {
    EXPECT_EQ(e.Message(), "Ошибка инициализации слоя \"Тест.Слой\": Exception: Неуказанный тип у поля Итог");
  }
}

// A field of type 14 with a dotted name belongs to a detail of a detail. It is described in a
// separate set in which "Строки.Подстроки" is split into the field name "Подстроки" and the path
// "Строки". Without such a field there is no set at all, so callers must expect null.
TEST_F(LayerTest, DottedDetailFieldsDescribeTheDetailsOfDetails) {
  EXPECT_FALSE(MakeLayer()->GetDetailFieldsDescription()) << "no such fields";
  ExecuteSql(db_.Connection(),
             "insert into LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldPosition) "
             "values (6, 100, 'Строки.Подстроки', 14, 4, 6)");
  auto layer = MakeLayer();
  auto nested = layer->GetDetailFieldsDescription();
  ASSERT_TRUE(nested);
  auto fields = nested->Fields();
  ASSERT_EQ(fields->RecordCount(), 1);
  fields->First();
  EXPECT_EQ(fields->Get_FieldName(), "Подстроки");
  EXPECT_EQ(fields->FieldByName("DetailPath").AsString(), "Строки");
  EXPECT_TRUE(layer->GetDescription()->Fields()->Find("Строки.Подстроки")) << "the layer's own fields stay";

  // A layer made from a prototype gets a nested description of its own, so an edit in one layer
  // does not reach the other.
  auto working = TLayer::CreateFromPrototype(layer.Get(), nullptr);
  ASSERT_TRUE(working->GetDetailFieldsDescription());
  EXPECT_NE(working->GetDetailFieldsDescription().Get(), nested.Get()) << "a copy";
}

// "LockCacheField" is not in the description, so a rebuild working from the description alone
// would drop it. Comparing addresses shows that the same object survives and is not made again, so
// a reference taken before Customize still holds.
TEST_F(LayerTest, KeepsThePreservedFieldsAcrossARebuild) {
  auto layer = MakeLayer();
  TField& lockCache = layer->GetData()->AddField("LockCacheField", FieldType::Integer);
  layer->Customize(0);
  EXPECT_EQ(layer->GetData()->FindField("LockCacheField"), &lockCache);
}

// The loop goes through the table of events itself, so a new event is covered as soon as it is
// listed. One empty handler serves for all of them, since only the kind of delegate made for it
// matters.
TEST_F(LayerTest, EveryEventGetsItsDelegateKindAndUnknownNamesAreRefused) {
  auto layer = MakeLayer();
  auto noop = MakeController([](IParamValues*) {});
  for (const auto& event : LayerEvents()) {
    SCOPED_TRACE(std::string(event.name));
    layer->ConnectController(event.name, noop);
    auto delegate = layer->FindDelegate(event.name);
    ASSERT_TRUE(delegate);
    IControllerDelegate* d = delegate.Get();
    switch (event.kind) {
      case LayerDelegateKind::Layer:
        // A delegate for field permissions must not turn up under an ordinary layer event, so the
        // cast to that kind is expected to fail here.
        EXPECT_TRUE(dynamic_cast<TLayerControllerDelegate*>(d) && !dynamic_cast<TCanModifyFieldDelegate*>(d));
        break;
      case LayerDelegateKind::CanModify:
        EXPECT_TRUE(dynamic_cast<TCanModifyFieldDelegate*>(d));
        EXPECT_TRUE(layer->CanModifyFieldDelegate()) << "the layer keeps it";
        break;
      case LayerDelegateKind::Condition:
        EXPECT_TRUE(dynamic_cast<TConditionDelegate*>(d));
        break;
      case LayerDelegateKind::BoolResult: {
        auto* boolDelegate = dynamic_cast<TBoolResultControllerDelegate*>(d);
        ASSERT_TRUE(boolDelegate);
        EXPECT_EQ(boolDelegate->ResultName(), event.resultName);
        break;
      }
      case LayerDelegateKind::Direct:
        EXPECT_TRUE(dynamic_cast<TDirectControllerDelegate*>(d));
        break;
      case LayerDelegateKind::Plain:
        // The exact type is compared, because a dynamic_cast to the base class would also accept
        // delegates derived from it.
        EXPECT_EQ(typeid(*d), typeid(TControllerDelegate));
        break;
    }
  }

  try {
    layer->ConnectController("НетТакогоСобытия", noop);
    FAIL() << "no error";
  } catch (const EIllegalArgumentException& e) {
    EXPECT_EQ(e.Message(), "Событие не поддерживается: НетТакогоСобытия");
    EXPECT_EQ(e.MethodName(), "CreateDelegateForEvent");
  }
  // The refused connection must leave nothing behind: looking the name up afterwards finds no
  // delegate.
  EXPECT_FALSE(layer->FindDelegate("НетТакогоСобытия"));

  auto points = layer->EnumConnectionPoints();
  // The count and the two ends pin the table of events, with indexes running from 0 to 71. Adding
  // or removing an event means changing these numbers as well.
  ASSERT_EQ(points->Size(), 72);
  EXPECT_EQ(points->Get(0).As<IParamValues>()->Get_AsString("Name"), "ДоПринятияИзменений");
  EXPECT_EQ(points->Get(71).As<IParamValues>()->Get_AsString("Name"), "СохранениеИзменений");
}

// "НоваяЗапись" comes between the events before and after the insert, at a point where the record
// exists but the insert is not yet reported as done. The exact lists fix both the order of the
// events and that none of the recorded ones fires twice.
TEST_F(LayerTest, DatasetActionsFireTheirEventsInOrder) {
  auto layer = MakeLayer();
  TStaticSet& data = *layer->GetData();
  Record(*layer, {"ДоВставкиЗаписи", "ПослеВставкиЗаписи", "НоваяЗапись", "ДоПринятияИзменений",
                  "ПослеПринятияИзменений", "ДоНачалаРедактированияЗаписи", "ПослеНачалаРедактированияЗаписи",
                  "ДоУдаленияЗаписи", "ПослеУдаленияЗаписи", "ДоОтменыИзмененийЗаписи", "ПослеОтменыИзмененийЗаписи",
                  "ДоОтменыРедактированияЗаписи", "ПослеОтменыРедактированияЗаписи"});
  data.Open();

  data.Append();
  data.FieldByName("Наименование").SetAsString("первая");
  data.Post();
  EXPECT_THAT(fired, ElementsAre("ДоВставкиЗаписи", "НоваяЗапись", "ПослеВставкиЗаписи", "ДоПринятияИзменений",
                                 "ПослеПринятияИзменений"));
  // The events carry the dataset as an integer handle. Resolving it and comparing addresses shows
  // that it stands for the layer's own data and not for a copy.
  EXPECT_TRUE(std::all_of(datasetHandles.begin(), datasetHandles.end(),
                          [&](int64_t h) { return ResolveHandleAs<TStaticSet>(h) == &data; }))
      << "\"НаборДанных\" is the layer's data";
  EXPECT_EQ(data.FieldByName("Сумма").AsFloat(), 5) << "the default is filled before the post";

  // After the commit the record counts as an existing one. RevertRecord below then undoes the edit
  // instead of taking back the insert, and a record remains for the second Edit and for Delete.
  data.CommitUpdates();
  fired.clear();
  data.Edit();
  data.FieldByName("Наименование").SetAsString("другая");
  data.Post();
  // RevertRecord undoes changes that were already posted, while Cancel two lines down drops an
  // edit that was not. The two have separate pairs of events, and the list below expects both
  // pairs.
  data.RevertRecord();
  data.Edit();
  data.Cancel();
  data.Delete();
  EXPECT_THAT(fired, ElementsAre("ДоНачалаРедактированияЗаписи", "ПослеНачалаРедактированияЗаписи",
                                 "ДоПринятияИзменений", "ПослеПринятияИзменений", "ДоОтменыИзмененийЗаписи",
                                 "ПослеОтменыИзмененийЗаписи", "ДоНачалаРедактированияЗаписи",
                                 "ПослеНачалаРедактированияЗаписи", "ДоОтменыРедактированияЗаписи",
                                 "ПослеОтменыРедактированияЗаписи", "ДоУдаленияЗаписи", "ПослеУдаленияЗаписи"));
}

TEST_F(LayerTest, DatasetCallbacksReachTheirEventsWithTheLayer) {
  auto layer = MakeLayer();
  TStaticSet& data = *layer->GetData();
  std::vector<std::string> seen;
  for (const char* name : {"СмещениеКурсора", "НоваяЗапись", "ЗакачкаЗаписи"})
    layer->ConnectController(name, MakeController([&, name](IParamValues* p) {
                               // One object can be reached through several interface pointers with
                               // different addresses, so identity is asked through SameObject and
                               // not by comparing pointers.
                               EXPECT_TRUE(SameObject(p->Get_AsItf("Слой").Get(), static_cast<ILayer*>(layer.Get())));
                               EXPECT_EQ(p->Get_AsString("$EventName"), name);
                               std::string entry = name;
                               // Of the three events just "ЗакачкаЗаписи" carries a record index,
                               // a count and the dataset handle; the entries of the other two are
                               // the bare event name.
                               if (p->HasValue("ИндексЗаписи"))
                                 entry += " " + p->Get_AsString("ИндексЗаписи") + "/" + p->Get_AsString("КоличествоЗаписей") +
                                          (ResolveHandleAs<TStaticSet>(p->Get_AsInteger("Данные")) == &data ? " данные" : "");
                               seen.push_back(entry);
                             }));
  data.Open();
  data.Append();
  data.Post();
  EXPECT_NE(std::find(seen.begin(), seen.end(), "НоваяЗапись"), seen.end());
  seen.clear();
  // The second record leaves the cursor on the last row, so First below really moves it. With one
  // record the cursor would already be there.
  data.Append();
  data.Post();
  seen.clear();
  data.First();
  EXPECT_THAT(seen, ElementsAre("СмещениеКурсора"));

  seen.clear();
  // A separate dataset with the same fields and one row. Pumping it into the layer's data reports
  // that row as "0/1": the index starts at 0 and the count is 1. Other events may fire around it,
  // hence Contains instead of an exact list.
  TStaticSet source;
  source.AssignFields(data);
  source.Open();
  source.Append();
  source.Post();
  data.PumpData(source, UpdateStatus::Inserted);
  EXPECT_THAT(seen, ::testing::Contains("ЗакачкаЗаписи 0/1 данные"));
}

TEST_F(LayerTest, DisabledEventsAndAFinalizedLayerFireNothing) {
  auto layer = MakeLayer();
  TStaticSet& data = *layer->GetData();
  Record(*layer, {"СмещениеКурсора", "ДоПринятияИзменений", "НоваяЗапись"});
  data.Open();
  // The names come as one comma-separated text, and the space after the comma must not become part
  // of a name. "СмещениеКурсора" is left enabled, so the checks look for the two disabled names
  // and do not expect an empty list.
  layer->DisableEvents("ДоПринятияИзменений, НоваяЗапись");
  data.Append();
  data.Post();
  EXPECT_TRUE(std::find(fired.begin(), fired.end(), "ДоПринятияИзменений") == fired.end());
  EXPECT_TRUE(std::find(fired.begin(), fired.end(), "НоваяЗапись") == fired.end());

  // The dataset goes on working after Finalize, but nothing it does is reported any more, not even
  // the cursor move that was never disabled.
  layer->Finalize();
  fired.clear();
  data.Append();
  data.Post();
  data.First();
  EXPECT_TRUE(fired.empty()) << "the events went with the layer's connections";
}

// The flag is checked before "ДоОтменыИзмененийЗаписи" fires. Handlers are therefore not told of a
// revert that does not take place, and the new record is still in the set afterwards.
TEST_F(LayerTest, RevertingOneRecordIsRefusedWhileTheCustomizerForbidsIt) {
  auto layer = MakeLayer();
  TStaticSet& data = *layer->GetData();
  Record(*layer, {"ДоОтменыИзмененийЗаписи", "ПослеОтменыИзмененийЗаписи"});
  data.Open();
  data.Append();
  data.FieldByName("Наименование").SetAsString("новая");
  data.Post();
  layer->GetCustomizer()->SetRecordRevertForbidden(true);
  try {
    data.RevertRecord();
    FAIL() << "no error";
  } catch (const EBaseException& e) {
    EXPECT_EQ(e.Message(),
              "Отмена изменения записи в настоящий момент недоступна, однако возможна отмена изменений всего документа.");
  }
  EXPECT_TRUE(fired.empty());
  EXPECT_EQ(data.RecordCount(), 1) << "the record stays";
}

// One write fires two events: the check first, while the value can still be refused, then the
// change. The check passes the field as a handle to resolve, the change passes its name.
TEST_F(LayerTest, FieldChecksAndChangesReachTheirEvents) {
  auto layer = MakeLayer();
  TStaticSet& data = *layer->GetData();
  std::vector<std::string> seen;
  layer->ConnectController("ПроверкаЗначенияВПоле", MakeController([&](IParamValues* p) {
                             seen.push_back("проверка " + ResolveHandleAs<TField>(p->Get_AsInteger("Поле"))->FieldName());
                           }));
  layer->ConnectController("ИзменениеЗначенияВПоле", MakeController([&](IParamValues* p) {
                             seen.push_back("изменение " + p->Get_AsString("ИмяПоля"));
                             EXPECT_TRUE(p->Get_AsItf("Слой"));
                           }));
  data.Open();
  data.Append();
  seen.clear();  // the record's own system values
  data.FieldByName("Наименование").SetAsString("x");
  EXPECT_THAT(seen, ElementsAre("проверка Наименование", "изменение Наименование"));
}

// The first write is made with no handler connected. If the layer settled at that point whether
// anyone listens, the handlers connected afterwards would stay silent, and the one disabled later
// would go on being called.
TEST_F(LayerTest, HandlersConnectedOrDisabledBetweenWritesAreHeardAtTheNextWrite) {
  auto layer = MakeLayer();
  TStaticSet& data = *layer->GetData();
  std::vector<std::string> seen;
  data.Open();
  data.Append();
  data.FieldByName("Наименование").SetAsString("x");
  data.Post();
  layer->ConnectController("ИзменениеЗначенияВПоле",
                           MakeController([&](IParamValues* p) { seen.push_back("изменение " + p->Get_AsString("ИмяПоля")); }));
  layer->ConnectController("ДоПринятияИзменений", MakeController([&](IParamValues*) { seen.push_back("до принятия"); }));
  data.Edit();
  data.FieldByName("Наименование").SetAsString("y");
  data.Post();
  EXPECT_THAT(seen, ElementsAre("изменение Наименование", "до принятия")) << "connected after the first write";

  seen.clear();
  layer->DisableEvents("ИзменениеЗначенияВПоле");
  data.Edit();
  data.FieldByName("Наименование").SetAsString("z");
  data.Post();
  EXPECT_THAT(seen, ElementsAre("до принятия")) << "disabled after it was heard";
}

TEST_F(LayerTest, CustomizingAnnouncesItselfWithTheOptions) {
  auto layer = MakeLayer();
  std::vector<std::string> seen;
  for (const char* name : {"ДоНастройкиСлоя", "ПослеНастройкиСлоя"})
    layer->ConnectController(name, MakeController([&seen, name](IParamValues* p) {
                               // The marks stand for the options the event carries, " 2" for
                               // enumerations as strings and " 1" for no linked fields, so an
                               // entry ending in " 2 1" had both on.
                               seen.push_back(std::string(name) + (p->Get_AsBoolean("СоздатьПеречисленияКакСтроку") ? " 2" : "") +
                                              (p->Get_AsBoolean("НеСоздаватьСвязанныеПоля") ? " 1" : ""));
                             }));
  // This bit is stored without a rebuild. The next call changes the bit for enumerations, which
  // alters field types, so the fields are built again and the two events fire once each around
  // that.
  layer->SetLayerOptions(LayerOptions::NoLinkedFields);
  EXPECT_TRUE(seen.empty()) << "the linked-fields bit alone does not rebuild";
  EXPECT_EQ(layer->GetLayerOptions(), LayerOptions::NoLinkedFields);
  layer->SetLayerOptions(LayerOptions::EnumsAsStrings | LayerOptions::NoLinkedFields);
  EXPECT_THAT(seen, ElementsAre("ДоНастройкиСлоя 2 1", "ПослеНастройкиСлоя 2 1"));
  EXPECT_EQ(layer->GetData()->FieldByName("Вид").DataType(), FieldType::String);
}

TEST_F(LayerTest, LayersFromAPrototypeShareItsControllersNotItsData) {
  auto prototype = MakeLayer(LayerOptions::EnumsAsStrings);
  int calls = 0;
  auto counter = MakeController([&](IParamValues*) { ++calls; });
  prototype->ConnectController("ДоСохраненияИзменений", counter);

  auto working = TLayer::CreateFromPrototype(prototype.Get(), nullptr);
  // The layer made from the prototype is customized here in a step of its own, while the clone is
  // checked just as Clone returned it.
  working->Customize(working->GetLayerOptions());
  auto clone = prototype->Clone().As<ILayer>();
  ASSERT_TRUE(clone);
  for (ILayer* layer : {static_cast<ILayer*>(working.Get()), clone.Get()}) {
    auto delegate = layer->Get_ConnectionPoints()->FindDelegate("ДоСохраненияИзменений");
    ASSERT_TRUE(delegate);
    // Exactly one listener, and the very controller object connected to the prototype: the
    // connections are passed on without being doubled, while the data, the context and the
    // description below are separate objects.
    ASSERT_EQ(delegate->ListenerCount(), 1);
    EXPECT_TRUE(SameObject(delegate->Listeners()[0].controller.Get(), counter.Get()));
    EXPECT_NE(layer->GetData(), prototype->GetData());
    EXPECT_NE(layer->GetContextParams().Get(), prototype->GetContextParams().Get());
    EXPECT_NE(layer->GetDescription().Get(), prototype->GetDescription().Get()) << "a copy of the description";
    EXPECT_EQ(layer->GetLayerOptions(), LayerOptions::EnumsAsStrings);
    EXPECT_EQ(layer->GetData()->FieldByName("Вид").DataType(), FieldType::String);
    EXPECT_TRUE(layer->GetDeleteDetail());
  }
  EXPECT_THROW(TLayer::CreateFromPrototype(nullptr, nullptr), EBaseException);
  EXPECT_THROW(TLayer::Create(nullptr, false, 0), EBaseException);
}

// A property has a Russian and an English name that lead to the same value: the filter is set as
// "Фильтр" and cleared as "InnerFilter". Setting it also switches the dataset's filtering on or
// off. The layer ID can be read but not set.
TEST_F(LayerTest, NamedPropertiesAnswerInBothLanguages) {
  auto layer = MakeLayer();
  EXPECT_EQ(layer->MapPropName("ВыводТаблицы"), "Painter");
  EXPECT_EQ(layer->MapPropName("ИДСлоя"), "LayerID");
  EXPECT_EQ(layer->GetPropValue("ИДСлоя").AsInt32(), kLayerId);
  EXPECT_EQ(layer->GetPropValue("Алиас").AsString(), "Тест.Слой");
  EXPECT_FALSE(layer->GetPropValue("ЕстьИзменения").AsBool());
  EXPECT_TRUE(layer->GetPropValue("Заголовок").IsNull()) << "no header";
  layer->SetPropValue("Фильтр", "Сумма > 1");
  EXPECT_EQ(layer->GetInnerFilter(), "Сумма > 1");
  EXPECT_TRUE(layer->GetData()->Filtered());
  layer->SetPropValue("InnerFilter", "");
  EXPECT_FALSE(layer->GetData()->Filtered()) << "an empty filter switches filtering off";
  layer->SetPropValue("РежимРедактирования", 1);
  EXPECT_EQ(layer->GetCustomizer()->GetEditMode(), 1);
  EXPECT_THROW(layer->SetPropValue("ИДСлоя", 5), EIllegalArgumentException);

  std::vector<std::string> names;
  for (int32_t i = 0; i < layer->EnumProps()->Size(); ++i)
    names.push_back(layer->EnumProps()->Get(i).As<IParamValues>()->Get_AsString(AccPropParams::Name));
  // The names are listed in both languages, and the list may hold more than these, so it is
  // checked for containing them and not for being equal.
  EXPECT_THAT(names, ::testing::IsSupersetOf({"LayerID", "CaseSensitive", "Параметры", "Детализация", "Алиас",
                                              "ВыводТаблицы"}));
}

// "Поле." or "Field." in a path leads to the current record, where field names are matched without
// regard to case; a name without such a prefix is a property of the layer. A missing field gives
// null here, while GetFieldValue throws for it.
TEST_F(LayerTest, ObjectPathsReachTheFieldsOfTheCurrentRecord) {
  auto layer = MakeLayer();
  TStaticSet& data = *layer->GetData();
  data.Open();
  data.Append();
  const Variant root(ComPtr<ILayer>(layer.Get()));
  SetValueByPath(root, "Поле.Наименование", "через путь");
  EXPECT_EQ(data.FieldByName("Наименование").AsString(), "через путь");
  EXPECT_EQ(GetValueByPath(root, "Field.наименование").AsString(), "через путь");
  EXPECT_TRUE(GetValueByPath(root, "Поле.Нет").IsNull());
  EXPECT_EQ(GetValueByPath(root, "Алиас").AsString(), "Тест.Слой");
}

// An attribute that was never set reads as null. Names are found in either case, "цвет" for
// "Цвет", and are listed as they were first written, in the order of setting.
TEST_F(LayerTest, AttributesAndCellHints) {
  auto layer = MakeLayer();
  EXPECT_TRUE(layer->GetAttribute("Цвет").IsNull());
  EXPECT_FALSE(layer->HasAttribute("Цвет"));
  layer->SetAttribute("Цвет", 255);
  layer->SetAttribute("Метка", "x");
  EXPECT_EQ(layer->GetAttribute("цвет").AsInt32(), 255);
  EXPECT_EQ(layer->AttributeNames(), "Цвет,Метка");

  std::string hint;
  EXPECT_FALSE(layer->GetCellHint("Сумма", "10", hint, 0, nullptr)) << "nobody hints";
  layer->ConnectController("ПодсказкаПоЯчейке", MakeController([](IParamValues* p) {
                             // The handler gets the cell's text in "Текст" and answers by
                             // replacing it. For another field it leaves the text alone, which
                             // counts as having no hint, the same as having no handler.
                             if (p->Get_AsString("Поле") == "Сумма") p->Set_Value("Текст", "Сумма: " + p->Get_AsString("Текст"));
                           }));
  EXPECT_TRUE(layer->GetCellHint("Сумма", "10", hint, 0, nullptr));
  EXPECT_EQ(hint, "Сумма: 10");
  EXPECT_FALSE(layer->GetCellHint("Вид", "a", hint, 0, nullptr)) << "an unchanged text is no hint";
  EXPECT_FALSE(layer->GetCellHint("Сумма", "10", hint, 1, nullptr)) << "other kinds do nothing";
}

TEST_F(LayerTest, FloatsCloseEnoughAreEqualAndTextsDifferInCaseOnRequest) {
  auto layer = MakeLayer();
  TStaticSet& data = *layer->GetData();
  data.Open();
  auto append = [&](double amount, const std::string& name) {
    data.Append();
    data.FieldByName("Сумма").SetAsFloat(amount);
    data.FieldByName("Наименование").SetAsString(name);
    data.Post();
  };
  // In binary floating point 0.1 + 0.2 gives 0.30000000000000004, not 0.3, so the two amounts
  // differ in their last bits and must still count as equal.
  append(0.1 + 0.2, "a");
  append(0.3, "A");
  EXPECT_TRUE(data.Locate("Сумма", 0.3));
  data.SetIndexFieldNames("Сумма;Наименование");
  // One value is given for an index of two fields, so the key is matched on the amount alone.
  EXPECT_TRUE(data.FindKey({Variant(0.3)}));

  data.SetIndexFieldNames("Наименование");
  // The index is set again after the switch, so that the order read below is built with the new
  // comparison. By character code "A" is 65 and "a" is 97, which puts the upper case name first.
  layer->SetCaseSensitive(true);
  data.SetIndexFieldNames("Наименование");
  data.First();
  EXPECT_EQ(data.FieldByName("Наименование").AsString(), "A") << "upper case first when case matters";
}

// --- the customizer ---

TEST_F(LayerTest, LinkedFieldHandlersComeFromTheHandlerFactoryWhenThereIsOne) {
  // Both rows are changed before the layers are made. "Cls" is a name the stub factory knows and
  // "Нет" is one it does not, so the difference shows between what was asked for and what was
  // made.
  ExecuteSql(db_.Connection(), "update LayerFields set HandlerName = 'Cls' where ID = 1");
  ExecuteSql(db_.Connection(), "update LayerFields set HandlerName = 'Нет' where ID = 4");
  EXPECT_EQ(MakeLayer()->GetCustomizer()->LinkedFieldsList()->Size(), 0) << "no factory, no handlers";

  auto factory = MakeCom<THandlerFactory>();
  ObjectFactory()->RegisterObject(kLinkedFieldHandlerFactoryName, factory);
  auto layer = MakeLayer();
  EXPECT_THAT(factory->registered, ElementsAre("Organization", "FacialAcc", "Cls", "LayerData", "KD", "ClsTree"));
  auto handlers = layer->GetCustomizer()->LinkedFieldsList();
  EXPECT_THAT(handlers->Keys(), ElementsAre("Сумма", "Ссылка"))
      << "a record reference is a handbook whatever its handler name; a name the factory does not know makes no handler";
  // "Нет" was asked for although it gave nothing, which is why it stands here but its field is
  // missing from the keys above. The record reference is asked for as "LayerData", not by a
  // handler name of its own.
  EXPECT_THAT(factory->made, ElementsAre("Cls", "LayerData", "Нет"));

  auto bare = MakeLayer(LayerOptions::NoLinkedFields);
  EXPECT_EQ(bare->GetCustomizer()->LinkedFieldsList()->Size(), 0);
  // "Ссылка" and "Вид" are described fields and count, "Нет" is not, which makes 2. The number is
  // not the number of handlers: "Вид" yields none, so the list below holds one key.
  EXPECT_EQ(bare->GetCustomizer()->CreateLinkedFieldsByNames("Ссылка, Вид, Нет"), 2) << "one call per described row asked for";
  EXPECT_THAT(bare->GetCustomizer()->LinkedFieldsList()->Keys(), ElementsAre("Ссылка"));
}

TEST_F(LayerTest, GeneratorValuesComeFromTheProjectOrTheDatabase) {
  auto project = MakeCom<TGeneratorProject>();
  ObjectFactory()->RegisterObject("TLayersManager", MakeCom<TManagerStub>(project));
  auto layer = MakeLayer();
  auto customizer = layer->GetCustomizer();
  // Three values are drawn in one request and the last is returned, so the caller owns 1001, 1002
  // and 1003. The stub project notes each request as name and count.
  EXPECT_EQ(customizer->GetGenValue("G_Shared", 3), 1003) << "the last value drawn";
  EXPECT_THAT(project->asked, ElementsAre("G_Shared:3"));

  try {
    customizer->GetGenValue("G_Shared; drop table Layers", 1);
    FAIL() << "no error";
  } catch (const EBaseException& e) {
    EXPECT_THAT(e.Message(), HasSubstr("TLayerCustomizer.GetGenValue: ошибка получения значения генератора"));
  }
  EXPECT_EQ(project->asked.size(), 1u) << "a bad name never reaches the project";

  // A new record takes its ID from the shared generator, though the ID stays read-only for users.
  TStaticSet& data = *layer->GetData();
  // Append already draws an ID for the record, which adds an entry to the project's list. It is
  // taken off again, so that at the end the list can be compared with the one draw made above.
  data.Open();
  data.Append();
  project->asked.pop_back();  // the new record's own ID
  ASSERT_TRUE(data.FieldByName("ID").ReadOnly());
  // The read-only mark is lifted for this one write and put back, as the two checks below show.
  // The value is 1001 although IDs were drawn before: the stub answers 1000 plus the count asked
  // for and keeps no running number.
  customizer->SetNewRecordID(&data);
  EXPECT_EQ(data.FieldByName("ID").AsInteger(), 1001);
  EXPECT_TRUE(data.FieldByName("ID").ReadOnly());
  EXPECT_THROW(data.FieldByName("ID").SetAsInteger(5), EBaseException);
  data.Cancel();
  project->asked.pop_back();

  // A table of another database takes the road through SQL.
  auto other = ReadDescription();
  other->Edit();
  // The part before the dot puts the table into another database, so the project's generators do
  // not serve it. The value is then taken by a query, which is why the dataset gets a query
  // manager below.
  other->FieldByName("TableName").SetAsString("other.LayerData");
  other->Post();
  auto remote = TLayer::Create(other, false, 0);
  remote->GetData()->SetQueryManager(queryManager_);
  const int64_t first = remote->GetCustomizer()->GetGenValue("G_Shared", 1);
  // The database generator does keep a running number, unlike the stub project: five more values
  // end at exactly five above the first.
  EXPECT_EQ(remote->GetCustomizer()->GetGenValue("G_Shared", 5), first + 5);
  EXPECT_EQ(project->asked.size(), 1u);
}

// The two fields of type 15 get generated values. "Номер" names its generator in ClsName, "Код"
// names none and falls back to the shared one. "LockFlag" is added to show that it starts at 0 and
// not at null.
TEST_F(LayerTest, ANewRecordGetsItsSystemValuesAndGeneratedIDs) {
  ExecuteSql(db_.Connection(),
             "insert into LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, ClsName, FieldPosition) "
             "values (6, 100, 'Номер', 15, 4, 'G_Docs', 6)");
  ExecuteSql(db_.Connection(),
             "insert into LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldPosition) "
             "values (7, 100, 'Код', 15, 4, 7)");
  ExecuteSql(db_.Connection(),
             "insert into LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldPosition) "
             "values (8, 100, 'LockFlag', 1, 4, 8)");
  auto project = MakeCom<TGeneratorProject>();
  ObjectFactory()->RegisterObject("TLayersManager", MakeCom<TManagerStub>(project));
  auto layer = MakeLayer();
  Record(*layer, {LayerEvent::NewRecord});
  TStaticSet& data = *layer->GetData();
  data.Open();
  data.Append();
  EXPECT_EQ(data.FieldByName("ID").AsInteger(), 1001);
  EXPECT_EQ(data.FieldByName("LayerRef").AsInteger(), kLayerId);
  EXPECT_EQ(data.FieldByName("OwnerUser").AsInteger(), 77);
  EXPECT_EQ(data.FieldByName("LockFlag").AsInteger(), 0);
  EXPECT_FALSE(data.FieldByName("Номер").IsNull());
  EXPECT_THAT(project->asked, ElementsAre("G_Shared:1", "G_Docs:1", "G_Shared:1"))
      << "the record ID, then each generated field by its generator, G_Shared when it names none";
  EXPECT_THAT(fired, ElementsAre("НоваяЗапись")) << "the layer's own handlers come after the defaults";
  data.Cancel();

  // As plain text the two fields draw nothing any more, so in the second half an entry in the
  // project's list could come only from the record's ID.
  ExecuteSql(db_.Connection(), "update LayerFields set FieldType = 3 where ID in (6, 7)");
  auto keyed = MakeLayer();
  keyed->GetDescription()->Fields()->FindByName("ID")->Edit();
  // The role is changed in the description of a layer that is already built, and the next Append
  // goes by it: the role is looked up when a record is added, not fixed when the layer is made.
  keyed->GetDescription()->Fields()->Set_FieldRole(FieldRole::Key);
  keyed->GetDescription()->Fields()->Post();
  project->asked.clear();
  keyed->GetData()->Open();
  keyed->GetData()->Append();
  EXPECT_TRUE(keyed->GetData()->FieldByName("ID").IsNull()) << "an ID that is a key of the layer is given by the user";
  EXPECT_TRUE(project->asked.empty());
}

TEST_F(LayerTest, ABatchOfNewRecordsDrawsItsIDsAtOnceAndTellsItsPostsOnce) {
  auto project = MakeCom<TGeneratorProject>();
  ObjectFactory()->RegisterObject("TLayersManager", MakeCom<TManagerStub>(project));
  auto layer = MakeLayer();
  Record(*layer, {"ДоПринятияИзменений", "ПослеПринятияИзменений"});
  TStaticSet& data = *layer->GetData();
  data.Open();
  // Posts the given names inside one batch announced for "count" records and returns their IDs.
  // The two numbers may differ, which the tests below use to outgrow a batch. The events after a
  // post must not fire before End.
  auto append = [&](int count, const std::vector<std::string>& names) {
    std::vector<int64_t> ids;
    const auto told = [&] { return std::count(fired.begin(), fired.end(), "ПослеПринятияИзменений"); };
    const auto toldBefore = told();
    TSetBatch batch(data, count);
    for (const std::string& name : names) {
      data.Append();
      data.FieldByName("Наименование").SetAsString(name);
      data.Post();
      ids.push_back(data.FieldByName("ID").AsInteger());
    }
    EXPECT_EQ(told(), toldBefore) << "held while the batch runs";
    batch.End();
    return ids;
  };
  EXPECT_THAT(append(3, {"первая", "вторая", "третья"}), ElementsAre(1001, 1002, 1003));
  EXPECT_THAT(project->asked, ElementsAre("G_Shared:3")) << "one draw gives the batch its IDs";
  // The event before a post cannot be put off, since a handler may still look at that very record,
  // so it comes three times. The one after the posts comes once.
  EXPECT_THAT(fired, ElementsAre("ДоПринятияИзменений", "ДоПринятияИзменений", "ДоПринятияИзменений",
                                 "ПослеПринятияИзменений"))
      << "each record is checked as it comes; the posts are told once, at the end";
  EXPECT_EQ(datasetHandles.back(), data.ObjectHandle());
  EXPECT_EQ(data.FieldByName("Наименование").AsString(), "третья") << "for the record the cursor is on";

  // A batch that outgrows its count draws one ID per record beyond it; a batch of one draws as a
  // single record does; after a batch nothing of it is left to take.
  project->asked.clear();
  // The batch is announced for two records and gets three: two IDs come in the first draw and the
  // third needs one of its own. The batch of one and the single Append that follows add one draw
  // each, which makes the four entries below.
  append(2, {"а", "б", "в"});
  append(1, {"г"});
  data.Append();
  data.Cancel();
  EXPECT_THAT(project->asked, ElementsAre("G_Shared:2", "G_Shared:1", "G_Shared:1", "G_Shared:1"));
}

// A save writing one row into each of many layers lends them IDs of its own reservation: they
// are taken before any is drawn, never twice, and only by a layer that fills its IDs itself.
TEST_F(LayerTest, ReservedIDsLentToAnotherLayerAreTakenBeforeItDraws) {
  auto project = MakeCom<TGeneratorProject>();
  ObjectFactory()->RegisterObject("TLayersManager", MakeCom<TManagerStub>(project));
  auto lender = MakeLayer();
  auto borrower = MakeLayer();
  const auto newIDs = [](TLayer& layer, int count) {
    std::vector<int64_t> ids;
    TStaticSet& data = *layer.GetData();
    // The dataset is opened at the first use only, as the same layer is asked several times.
    // Cancel drops the record but does not give its ID back, so the next Append takes the
    // following one.
    if (!data.Active()) data.Open();
    for (int i = 0; i < count; ++i) {
      data.Append();
      ids.push_back(data.FieldByName("ID").AsInteger());
      data.Cancel();
    }
    return ids;
  };
  ILayerCustomizer& lending = *lender->GetCustomizer();
  lending.ReserveRecordIDs(4);  // 1001 to 1004
  EXPECT_EQ(lending.LendReservedRecordIDs(*borrower->GetCustomizer(), 1), 1);
  EXPECT_EQ(lending.LendReservedRecordIDs(*borrower->GetCustomizer(), 1), 0) << "the borrower still holds one";
  EXPECT_THAT(newIDs(*borrower, 1), ElementsAre(1001));
  EXPECT_THAT(newIDs(*lender, 1), ElementsAre(1002)) << "the lent ID is gone from the lender";
  // Of 1001 to 1004 the first was lent and the second used by the lender. Two are left, so asking
  // for five gives two, and the answer says how many were really handed over.
  EXPECT_EQ(lending.LendReservedRecordIDs(*borrower->GetCustomizer(), 5), 2) << "no more than is left";
  EXPECT_THAT(newIDs(*borrower, 2), ElementsAre(1003, 1004));
  EXPECT_EQ(lending.LendReservedRecordIDs(*borrower->GetCustomizer(), 1), 0) << "nothing left to lend";
  EXPECT_THAT(project->asked, ElementsAre("G_Shared:4")) << "every ID so far came from the one reservation";
  project->asked.clear();
  newIDs(*borrower, 1);
  EXPECT_THAT(project->asked, ElementsAre("G_Shared:1")) << "past the loan the borrower draws its own";

  auto keyed = MakeLayer();
  keyed->GetDescription()->Fields()->FindByName("ID")->Edit();
  keyed->GetDescription()->Fields()->Set_FieldRole(FieldRole::Key);
  keyed->GetDescription()->Fields()->Post();
  // The lender has three fresh IDs again, so the zeros below do not come from an empty reserve.
  // The first is due to the borrower's key role, and the second shows that a customizer cannot
  // lend to itself.
  lending.ReserveRecordIDs(3);
  EXPECT_EQ(lending.LendReservedRecordIDs(*keyed->GetCustomizer(), 1), 0) << "a layer whose IDs users give takes none";
  EXPECT_EQ(lending.LendReservedRecordIDs(lending, 1), 0);
}

// The project is a bare object that offers neither generators nor rights. Both requests must then
// fail with an error naming the interface, rather than go on with a made-up number or permission.
TEST_F(LayerTest, AProjectWithoutGeneratorsIsAnError) {
  ObjectFactory()->RegisterObject("TLayersManager", MakeCom<TManagerStub>(MakeCom<TBaseObject>()));
  auto layer = MakeLayer();
  try {
    layer->GetCustomizer()->GetGenValue("G_Shared", 1);
    FAIL() << "no error";
  } catch (const EBaseException& e) {
    EXPECT_EQ(e.Message(),
              "TLayerCustomizer.GetGenValue: ошибка получения значения генератора G_Shared. "
              "TLayerCustomizer.GetGenValue: Не могу получить интерфейс IGEN");
  }
  // This customizer is built on its own and not by the layer, so it has to be given the manager
  // through which it reaches the project.
  auto customizer = MakeCom<TLayerCustomizer>(static_cast<ILayer*>(layer.Get()), nullptr);
  customizer->SetOwnerManager(layer->GetManager());
  try {
    customizer->GetRightInfo();
    FAIL() << "no error";
  } catch (const EBaseException& e) {
    EXPECT_EQ(e.Message(), "TLayerCustomizer.GetRightInfo: не могу получить интерфейс IRightInfo");
  }
}

// The checks build on each other and change one thing at a time: the edit mode, the kind of field,
// the lock permission, then the lock values of the record. The record is a set of its own, as the
// permission is decided from the record passed in.
TEST_F(LayerTest, FieldEditPermissions) {
  auto layer = MakeLayer();
  auto customizer = layer->GetCustomizer();
  TStaticSet record;
  record.AddField("Lock", FieldType::Integer);
  record.AddField("LockFlag", FieldType::Integer);
  record.AddField("TaskRef", FieldType::Integer);
  record.Open();
  record.Append();

  EXPECT_FALSE(customizer->CanModifyField("Сумма", &record, true)) << "edit mode 0";
  customizer->SetEditMode(1);
  EXPECT_TRUE(customizer->CanModifyField("Сумма", &record, true));
  EXPECT_FALSE(customizer->CanModifyField("Итог", &record, true)) << "a calculated field";
  EXPECT_FALSE(customizer->CanModifyField("_tree", &record, true));
  EXPECT_FALSE(customizer->CanModifyField("_AutoGroupData", &record, true));

  EXPECT_FALSE(customizer->CanModifyField("Lock", &record, true)) << "lock columns need their own permission";
  // The mode goes back to 0 on purpose: with the lock permission given, a lock column may be
  // edited even when ordinary fields may not. The mode is then set to 1 again for the checks that
  // follow.
  customizer->SetEditMode(0);
  customizer->SetLockFieldsEditable(true);
  EXPECT_TRUE(customizer->CanModifyField("LockFlag", &record, true)) << "whatever the edit mode";
  customizer->SetEditMode(1);

  record.FieldByName("LockFlag").SetAsInteger(1);
  EXPECT_FALSE(customizer->CanModifyField("Сумма", &record, true)) << "a locked record";
  // "Lock" is 1 and "LockFlag" is 0. The record counts as unlocked, because "Lock" is looked at
  // only when the record has no "LockFlag" field, which the set with just "Lock" shows next.
  record.FieldByName("Lock").SetAsInteger(1);
  record.FieldByName("LockFlag").SetAsInteger(0);
  EXPECT_TRUE(customizer->CanModifyField("Сумма", &record, true)) << "LockFlag decides when present";
  TStaticSet lockOnly;
  lockOnly.AddField("Lock", FieldType::Integer);
  lockOnly.Open();
  lockOnly.Append();
  lockOnly.FieldByName("Lock").SetAsInteger(1);
  EXPECT_FALSE(customizer->CanModifyField("Сумма", &lockOnly, true));

  EXPECT_TRUE(customizer->CanModifyField("LayerVersion", &record, true));
  // The version field could be edited while "TaskRef" was empty; a value in it closes the field,
  // although neither the edit mode nor the locks have changed.
  record.FieldByName("TaskRef").SetAsInteger(7);
  EXPECT_FALSE(customizer->CanModifyField("LayerVersion", &record, true));
}

// The default answer is yes, both without a handler and with one that sets nothing. A handler
// refuses by setting the event's own result parameter, for inserting "ВставкаРазрешена", to false.
TEST_F(LayerTest, InsertAndDeleteAskTheirEvents) {
  auto layer = MakeLayer();
  auto customizer = layer->GetCustomizer();
  EXPECT_TRUE(customizer->CanInsert()) << "nobody answers";
  EXPECT_TRUE(customizer->CanDelete());
  layer->ConnectController("МожноВставить", MakeController([](IParamValues* p) {
                             EXPECT_TRUE(p->Get_AsItf("Слой"));
                             p->Set_Value("ВставкаРазрешена", false);
                           }));
  layer->ConnectController("МожноУдалить", MakeController([](IParamValues*) {}));
  EXPECT_FALSE(customizer->CanInsert());
  EXPECT_TRUE(customizer->CanDelete()) << "a handler that does not answer abstains";
}

TEST_F(LayerTest, RefreshingBringsTheFieldsInLineWithTheDescription) {
  auto layer = MakeLayer();
  TStaticSet& data = *layer->GetData();
  // The address is kept so that the test can tell a field changed in place from one made anew. A
  // field whose type changes is replaced, so a pointer to such a field must not be held across
  // RefreshFields.
  TField* name = data.FindField("Наименование");
  const int amountPosition = data.FieldByName("Сумма").Index();
  auto fields = layer->GetDescription()->Fields();
  auto change = [&](const std::string& field, auto&& edit) {
    ASSERT_TRUE(fields->Find(field));
    fields->Edit();
    edit();
    fields->Post();
  };
  // The three changes cover the three outcomes: a new size keeps the field object, a new type
  // replaces it at the same position, and type 0 removes it. The row appended below them is the
  // fourth case, a field the dataset did not have.
  change("Наименование", [&] { fields->Set_FieldSize(80); });
  change("Сумма", [&] { fields->Set_FieldType(3); });
  change("Итог", [&] { fields->Set_FieldType(0); });
  fields->Append();
  fields->Set_ID(50);
  fields->Set_FieldName("Документ");
  fields->Set_FieldType(13);
  fields->Set_FieldRole(4);
  fields->Post();

  std::vector<std::string> changes;
  // Connected before the refresh, so the handler can hear the replaced and the added field only if
  // RefreshFields ties them to the layer's events as well.
  layer->ConnectController("ИзменениеЗначенияВПоле",
                           MakeController([&](IParamValues* p) { changes.push_back(p->Get_AsString("ИмяПоля")); }));
  layer->GetCustomizer()->RefreshFields(&data, 0);
  EXPECT_EQ(data.FindField("Наименование"), name) << "a field of the same kind stays";
  EXPECT_EQ(name->Size(), 80);
  EXPECT_EQ(data.FieldByName("Сумма").DataType(), FieldType::String) << "a field of another kind is replaced";
  EXPECT_EQ(data.FieldByName("Сумма").Index(), amountPosition) << "in its place";
  EXPECT_EQ(data.FindField("Итог"), nullptr) << "a field without type goes";
  EXPECT_TRUE(data.FindField("Документ"));
  EXPECT_TRUE(data.FindField("Документ$State"));

  data.Open();
  data.Append();
  changes.clear();  // the record's own system values
  data.FieldByName("Сумма").SetAsString("10");
  data.FieldByName("Документ").SetAsInteger(1);
  EXPECT_THAT(changes, ElementsAre("Сумма", "Документ")) << "new and replaced fields report their changes";
}

TEST_F(LayerTest, DefaultsOfEveryRecord) {
  auto layer = MakeLayer();
  TStaticSet& data = *layer->GetData();
  data.Open();
  // With the action events off the posts do not fill the defaults, which leaves three records with
  // an empty amount. They are switched on again below, or the Post at the end of the test would
  // not fill its default either.
  data.DisableEvents(SetEvents::Actions);  // rows without their defaults
  for (int i = 0; i < 3; ++i) {
    data.Append();
    data.Post();
  }
  data.EnableEvents(SetEvents::Actions);
  data.First();
  ASSERT_TRUE(data.FieldByName("Сумма").IsNull());
  // The pass covers all the records and not just the current one; the loop below reads them from
  // the first to the last.
  layer->GetCustomizer()->FillAllDefaultValues(&data);
  for (data.First(); !data.Eof(); data.Next()) EXPECT_EQ(data.FieldByName("Сумма").AsFloat(), 5);

  // A default changed in the description between two posts is the one the next post takes.
  auto fields = layer->GetDescription()->Fields();
  ASSERT_TRUE(fields->Find("Сумма"));
  fields->Edit();
  fields->Set_DefaultValue("7");
  fields->Post();
  data.Append();
  data.Post();
  EXPECT_EQ(data.FieldByName("Сумма").AsFloat(), 7);
}

// Three checks in a fixed order. The same manager as before is accepted without effect, even null
// on an open layer. Then an open layer refuses a change. The type of the object is looked at last,
// so the same wrong object gives a different message on a closed layer and on an open one.
TEST_F(LayerTest, EntityManagerRules) {
  auto layer = MakeLayer();
  try {
    layer->SetEntityManager(MakeCom<TBaseObject>().Get());
    FAIL() << "no error";
  } catch (const EBaseException& e) {
    EXPECT_EQ(e.Message(), "Переданный объект не является Entity-менеджером");
  }
  layer->GetData()->Open();
  try {
    layer->SetEntityManager(MakeCom<TBaseObject>().Get());
    FAIL() << "no error";
  } catch (const EBaseException& e) {
    EXPECT_EQ(e.Message(), "Нельзя заменять EntityManager открытого слоя!");
  }
  layer->SetEntityManager(nullptr);
  EXPECT_FALSE(layer->GetEntityManager()) << "the same (no) manager changes nothing";
}

namespace {
// An engine entity manager as far as a layer can tell.
class TFakeEntityManager : public ComImplements<TBaseObject, ILayersEntityManager, IRefreshable> {
 public:
  // The methods do nothing: the test needs an object that answers both interfaces a layer asks of
  // an owner's entity manager, not one that holds entities.
  ComPtr<IList> GetEntities(const std::string&, IVariables*) override { return nullptr; }
  ComPtr<ILayerEntityList> GetEntityList(const std::string&) override { return nullptr; }
  void RegisterOpenLayer(ILayerStub*) override {}
  void NoteLayerChanged(ILayerStub*) override {}
  ComPtr<ILayer> GetLayer(const std::string&, IVariables*) override { return nullptr; }
  void InvalidateLayer(const std::string&) override {}
  ComPtr<ILayer> FindCachedLayer(const std::string&, IVariables*) override { return nullptr; }
  void PutCachedLayer(const std::string&, IVariables*, ILayer*) override {}
  void Refresh() override {}
};
// Answers the entity-manager interface only, as the link a manager's own layers hold does.
class TEntityManagerFace : public TFakeEntityManager {
 public:
  // Hides the refresh interface that the base class does offer. COM requires the out pointer to be
  // null when an interface is refused, so a caller does not release a stale one.
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    if (iid == IRefreshable::IID) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    return TFakeEntityManager::QueryInterface(iid, out);
  }
};
}  // namespace

TEST_F(LayerTest, AnOwnerEntityManagerMustBeAnEngineOneAndIsSetOnce) {
  struct Case {
    const char* name;
    ComPtr<IUnknown> manager;
  } refused[] = {
      {"no object", nullptr},
      {"no entity manager", MakeCom<TBaseObject>()},
      {"an entity manager that cannot be refreshed", MakeCom<TEntityManagerFace>()},
  };
  // Each case gets a new layer, so a refused manager cannot affect the next case. The three cases
  // share one message, and afterwards the layer must still have no manager.
  for (const Case& c : refused) {
    auto layer = MakeLayer();
    try {
      layer->SetOwnerEntityManager(c.manager.Get());
      ADD_FAILURE() << c.name << ": no error";
    } catch (const EBaseException& e) {
      EXPECT_EQ(e.Message(), "TLayer.SetOwnerEntityManager: неверный тип EntityManager") << c.name;
    }
    EXPECT_FALSE(layer->GetEntityManager()) << c.name;
  }

  auto layer = MakeLayer();
  auto shared = MakeCom<TFakeEntityManager>();
  layer->SetOwnerEntityManager(shared.Get());
  EXPECT_TRUE(SameObject(layer->GetEntityManager().Get(), shared.Get()));
  // The second manager is of the right type, so the refusal is due only to the layer already
  // having one.
  try {
    layer->SetOwnerEntityManager(MakeCom<TFakeEntityManager>().Get());
    FAIL() << "no error";
  } catch (const EBaseException& e) {
    EXPECT_EQ(e.Message(), "TLayer.SetOwnerEntityManager: в слое уже есть EntityManager");
  }
  EXPECT_TRUE(SameObject(layer->GetEntityManager().Get(), shared.Get())) << "the first one stays";
}

TEST_F(LayerTest, ContextsAndFieldPaths) {
  auto layer = MakeLayer();
  layer->GetContextParams()->Set("Год", 2024);
  // The handler gets the collection to extend and writes into it. The result holds the layer's own
  // "Год" together with the added "Месяц", while the layer's own context stays without the month.
  layer->ConnectController("ПолучитьРасширенныйКонтекстСлоя", MakeController([](IParamValues* p) {
                             p->Get_AsItf("ПараметрыКонтекста").As<IVariables>()->Set("Месяц", 5);
                           }));
  auto extended = layer->GetExtendedContext();
  EXPECT_EQ(extended->Get("Год").AsInt32(), 2024);
  EXPECT_EQ(extended->Get("Месяц").AsInt32(), 5);
  EXPECT_FALSE(layer->GetContextParams()->Has("Месяц")) << "a copy is extended";
  // Two calls return one and the same object, so a change made through one result would be seen by
  // the next caller.
  EXPECT_EQ(layer->GetCachedExtendedContext().Get(), layer->GetCachedExtendedContext().Get());
  EXPECT_EQ(layer->SolverCache()->Count(), 0) << "no solve context";

  TStaticSet& data = *layer->GetData();
  data.Open();
  data.Append();
  layer->SetFieldValue("Наименование", "имя");
  EXPECT_EQ(layer->GetFieldValue("наименование").AsString(), "имя");
  // Reading by a name the dataset lacks throws, while a path to the same missing field gives null.
  // The case of the letters is ignored in both.
  EXPECT_THROW(layer->GetFieldValue("Нет"), EBaseException);
}

// The names are a single one of 1048576 characters and a list of 100000 that match no field.
// Unknown and empty list entries are passed over and add nothing to the count, while an event or a
// generator of an impossible name is an error.
TEST_F(LayerTest, HostileNamesAreRefusedOrIgnoredQuickly) {
  auto layer = MakeLayer();
  const std::string huge(1 << 20, 'x');
  EXPECT_THROW(layer->ConnectController(huge, MakeController([](IParamValues*) {})), EIllegalArgumentException);
  EXPECT_THROW(layer->GetCustomizer()->GetGenValue(huge, 1), EBaseException);
  EXPECT_THROW(layer->GetCustomizer()->GetGenValue("", 1), EBaseException);
  std::string names;
  for (int i = 0; i < 100000; ++i) names += "Поле" + std::to_string(i) + ",";
  EXPECT_EQ(layer->GetCustomizer()->CreateLinkedFieldsByNames(names), 0);
  EXPECT_EQ(layer->GetCustomizer()->CreateLinkedFieldsByNames(",,, ,"), 0);
}

// The default is kept as text and converted when a record is posted. The layer is therefore
// created and the record appended without trouble, and the error, naming the layer and the field,
// comes from Post.
TEST_F(LayerTest, ADefaultThatDoesNotFitNamesTheField) {
  auto description = ReadDescription();
  auto fields = description->Fields();
  ASSERT_TRUE(fields->Find("Сумма"));
  fields->Edit();
  fields->Set_DefaultValue("не число");
  fields->Post();
  auto layer = TLayer::Create(description, false, 0);
  TStaticSet& data = *layer->GetData();
  data.Open();
  data.Append();
  try {
    data.Post();
    FAIL() << "no error";
  } catch (const EBaseException& e) {
    EXPECT_EQ(e.Message(),
              "TLayerCustomizer.FillDefaultValues::(Тест.Слой): неверно задано значение по-умолчанию для поля Сумма");
  }
}

TEST_F(LayerTest, AContextForTheLayerComesFromItsParameterHandlers) {
  RegisterAssignParamsDelegate();
  auto layer = MakeLayer();
  layer->GetContextParams()->Set("Год", 2024);
  // Nothing is passed on by itself: the handler names each parameter to be copied from the layer
  // to the new collection, here just "Год".
  layer->ConnectController("ПередачаПараметров", MakeController([&](IParamValues* p) {
                             auto event = QueryAs<IAssignParamsEvent>(p->Get_AsItf("ОписаниеПередачи").Get());
                             EXPECT_TRUE(SameObject(event->GetObject().Get(), static_cast<ILayer*>(layer.Get())));
                             CopyAssignParam(event.Get(), "Год");
                           }));
  auto context = CreateContextForLayer(layer.Get());
  EXPECT_EQ(context->Get("Год").AsInt32(), 2024);
  EXPECT_NE(context.Get(), layer->GetContextParams().Get()) << "a new collection";
}

}  // namespace

// The handler stops the calculation by setting "ОтключитьВычисление". The event that asks for the
// pipeline's steps is recorded as well, so its absence from the list shows that no pipeline was
// even described. Calculate returns false, yet the closing event fires and the layer is marked as
// calculated.
TEST_F(LayerTest, AVetoedCalculationRunsNoPipelineButCountsAsCalculated) {
  auto layer = MakeLayer();
  layer->GetData()->Open();
  Record(*layer, {"ФормированиеОписанияКонвейераДляВычисленияНаСлое", "ПослеВычисленияСлоя"});
  layer->ConnectController("ВычислениеСлоя", MakeController([this](IParamValues* p) {
                             fired.emplace_back("ВычислениеСлоя");
                             p->Set_Value("ОтключитьВычисление", true);
                           }));
  EXPECT_FALSE(layer->Calculate(nullptr, nullptr, false));
  EXPECT_THAT(fired, ElementsAre("ВычислениеСлоя", "ПослеВычисленияСлоя"));
  EXPECT_TRUE(layer->GetCalculated());
}

// The calculation sees every row with bound controls quiet, and the layer's filter, current
// record and controls come back afterwards, also when a step fails.
TEST_F(LayerTest, CalculatingRunsTheDescribedPipelineOverAllRows) {
  auto layer = MakeLayer();
  TStaticSet& data = *layer->GetData();
  data.Open();
  for (const char* name : {"первая", "вторая", "третья"}) {
    data.Append();
    data.FieldByName("Наименование").SetAsString(name);
    data.Post();
  }
  // The filter hides one of the three records, and Last puts the cursor on another row than the
  // first. A lost filter, cursor or record count would then show in the checks after each run.
  data.SetFilter("Наименование <> 'первая'");
  data.SetFiltered(true);
  data.Last();
  const std::string current = data.FieldByName("Наименование").AsString();

  int rowsSeen = 0;
  bool controlsQuiet = false;
  bool failStep = false;
  ControllersFactory()->Registrator()->RegisterInstance("Тест.ВычислениеСлоя", MakeController([&](IParamValues* p) {
    rowsSeen = data.RecordCount();
    controlsQuiet = data.ControlsDisabled();
    // The step moves the cursor before it may throw, so the failing run leaves something to put
    // back too. The values it saw are kept outside, because the layer has already restored its
    // state when Calculate returns.
    data.First();
    p->Set_Value("Использован", true);
    if (failStep) throw EIllegalArgumentException("Тест", "сбой шага");
  }));
  std::vector<std::string> after;
  layer->ConnectController("ФормированиеОписанияКонвейераДляВычисленияНаСлое", MakeController([](IParamValues* p) {
    auto step = MakeCom<TPipelineControllerDefImpl>("Тест.ВычислениеСлоя", "решатель", 0);
    // The step names its controller by the text it was registered under. The mapping carries the
    // controller's "Использован" out as "ControlSourceUsed", which the handler of the closing
    // event reads.
    step->Get_ParamMappings()->Add(
        MakeCom<TCallerParamMappingDefImpl>("Использован", "", pdOut, "ControlSourceUsed", "Параметры"));
    p->Get_Value("Описание").AsInterface<IList>()->Add(ComPtr<IPipelineStepDef>(step));
  }));
  layer->ConnectController("ПослеВычисленияСлоя", MakeController([&](IParamValues* p) {
    after.push_back(p->Get_Value("ControlSourceUsed").AsString());
  }));

  // The failing run comes first, while the calculated flag is still false from the start; after a
  // good run the flag would already be set and the check below would say nothing.
  failStep = true;
  EXPECT_THROW(layer->CalculateSimple(), EIllegalArgumentException);
  EXPECT_FALSE(layer->GetCalculated()) << "a failed calculation leaves the flag";
  EXPECT_TRUE(data.Filtered());
  EXPECT_EQ(data.FieldByName("Наименование").AsString(), current);
  EXPECT_FALSE(data.ControlsDisabled());

  failStep = false;
  EXPECT_TRUE(layer->CalculateWithControl(nullptr, false));
  EXPECT_EQ(rowsSeen, 3);
  EXPECT_TRUE(controlsQuiet);
  EXPECT_TRUE(layer->GetCalculated());
  // Two runs, one entry: the closing event does not fire for the run that failed.
  EXPECT_THAT(after, ElementsAre("True"));
  EXPECT_TRUE(data.Filtered());
  EXPECT_EQ(data.RecordCount(), 2);
  EXPECT_EQ(data.FieldByName("Наименование").AsString(), current);
  EXPECT_FALSE(data.ControlsDisabled());
}

namespace {
// The library surface's ILayersMan as far as a layer asks it: CreateNewAdapter answers a marker.
class TLayersManFace : public ComImplements<TBaseObject, IDispatch> {
 public:
  ComPtr<IUnknown> askedFor;
  bool HasMember(std::string_view name) override { return name == "CreateNewAdapter"; }
  Variant Invoke(std::string_view name, DispatchKind, std::vector<Variant>& args) override {
    EXPECT_EQ(name, "CreateNewAdapter");
    // The argument is kept so that a test can check which object the adapter was asked for. A call
    // without arguments would throw here, as "at" checks the index.
    askedFor = args.at(0).AsUnknown();
    return Variant("адаптер");
  }
};

// A project that offers the ILayersMan interface through a second object, as "face" and the
// project are not the same object. Tests keep a typed pointer to the project and reach through it
// to see what was asked.
class TProjectWithLayersMan : public ComImplements<TBaseObject, IUnknown> {
 public:
  ComPtr<TLayersManFace> face = MakeCom<TLayersManFace>();
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    if (iid == kILayersManIID) return face->QueryInterface(IDispatch::IID, out);
    return ComImplements::QueryInterface(iid, out);
  }
};
}  // namespace

TEST_F(LayerTest, TheAutomationFaceIsAskedFromTheProjectsLayersMan) {
  auto layer = MakeLayer();
  auto project = MakeCom<TProjectWithLayersMan>();
  EXPECT_EQ(MakeLayerAutomationFace(*layer, project.Get()).AsString(), "адаптер");
  // The layer has several interfaces, each with an IUnknown base of its own. The cast goes through
  // ILayer to choose the one that is expected to be passed on.
  EXPECT_EQ(project->face->askedFor.Get(), static_cast<IUnknown*>(static_cast<ILayer*>(layer.Get())));

  auto plain = MakeCom<TLayersManFace>();  // a project that does not answer ILayersMan
  // Having no project and having one that does not answer the interface end in the same error, so
  // a caller need not tell the two apart.
  for (IUnknown* without : {static_cast<IUnknown*>(nullptr), static_cast<IUnknown*>(static_cast<IDispatch*>(plain.Get()))}) {
    try {
      MakeLayerAutomationFace(*layer, without);
      FAIL();
    } catch (const EBaseException& e) {
      EXPECT_STREQ(e.what(), "TLayer.GetImplementator: Не могу получить интерфейс ILayersMan");
    }
  }
}

TEST_F(LayerTest, ExternalChangesGetTheAutomationFaceAndAreAlwaysAnnounced) {
  auto layer = MakeLayer();
  Record(*layer, {LayerEvent::BeginChanges, LayerEvent::EndChanges});
  auto automation = QueryAs<ILayerAutomation>(static_cast<ILayer*>(layer.Get()));
  ASSERT_TRUE(automation);
  // Here a project without the interface is no error, unlike in MakeLayerAutomationFace: the
  // result is empty, and the events for the beginning and the end fire all the same.
  EXPECT_TRUE(automation->BeginExternalChanges().IsEmpty()) << "the project offers no ILayersMan";
  automation->EndExternalChanges();

  auto project = MakeCom<TProjectWithLayersMan>();
  // The project is replaced behind the same layer. The next call already gets the adapter, so the
  // project is looked up at each call and not remembered from the first.
  ObjectFactory()->UnregisterObject("TLayersManager");
  ObjectFactory()->RegisterObject("TLayersManager", MakeCom<TManagerStub>(project));
  EXPECT_EQ(automation->BeginExternalChanges().AsString(), "адаптер");
  automation->EndExternalChanges();
  EXPECT_THAT(fired, ElementsAre("НачалоИзменений", "ОкончаниеИзменений", "НачалоИзменений", "ОкончаниеИзменений"));
}

namespace {

// The structure of a table that lacks one column; a table it cannot read when failing.
class TTableLackingColumn : public ComImplements<TBaseObject, IMetadataCache> {
 public:
  explicit TTableLackingColumn(std::string column) : missing(std::move(column)) {}
  // The table name is ignored and the column is compared without regard to case, so the structure
  // lacks this one column in whatever table is asked about.
  bool FieldExists(const std::string& fieldName, const std::string&) override { return !SameText(fieldName, missing); }
  // The failure comes before the call is noted, so "loadedWith" holds just the successful loads.
  // The pointers in it are not owned and serve only for comparison.
  void LoadTable(const std::string& tableName, IQueryManager* queries) override {
    if (failing) throw EBaseException("test", "Таблица " + tableName + " не читается");
    loadedWith.push_back(queries);
  }
  std::string FilterFieldList(const std::string&, const std::string& fieldList, IQueryManager*) override {
    return fieldList;
  }
  std::string missing;
  bool failing = false;
  std::vector<IQueryManager*> loadedWith;
};

}  // namespace

TEST_F(LayerTest, AnEmptyLayerWarnsOfDescribedColumnsItsTableLacks) {
  auto layer = MakeLayer();
  layer->GetData()->SetQueryManager(queryManager_);
  ComPtr<ILayerFieldsDescription> fields = layer->GetDescription()->Fields();
  ASSERT_TRUE(fields->Find("Сумма"));
  const std::string column = fields->Get_DBName();
  auto structure = MakeCom<TTableLackingColumn>(column);
  std::vector<std::string> logged;
  // The sink writes into a local list, so it must not outlive the test. The guard below takes it
  // away, together with the metadata cache, on each way out, including a failed ASSERT. Being
  // declared after the list and the structure, the guard is destroyed before them.
  Log::SetSink([&](LogLevel, std::string_view, std::string_view message) { logged.emplace_back(message); });
  struct Restore {
    ~Restore() {
      SetCurrentMetadataCache({});
      Log::SetSink({});
    }
  } restore;

  layer->OpenEmpty();
  EXPECT_TRUE(logged.empty()) << "nothing is checked while no table structure is kept";

  // The same call now logs a message: the columns are compared with the table only while a
  // structure is kept. The layer opens nevertheless, so a missing column is a warning and not an
  // error.
  SetCurrentMetadataCache(structure);
  layer->OpenEmpty();
  EXPECT_THAT(logged, ElementsAre("Поле " + column + " не найдено в таблице LayerData"));
  EXPECT_THAT(structure->loadedWith, ElementsAre(queryManager_.Get())) << "through the layer's own query manager";
  EXPECT_TRUE(layer->GetData()->Active());

  logged.clear();
  // From here on the table cannot be read. The layer is opened again, and the error must end up in
  // the log instead of leaving OpenEmpty.
  structure->failing = true;
  layer->OpenEmpty();
  EXPECT_TRUE(layer->GetData()->Active()) << "a structure that cannot be read leaves the layer open and empty";
  EXPECT_EQ(layer->GetData()->RecordCount(), 0);
  EXPECT_THAT(logged, ElementsAre(HasSubstr("Таблица LayerData не читается"))) << "and is logged";
}
