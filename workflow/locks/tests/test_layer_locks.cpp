// A document layer under a lock schema through the lock aspect: the natural key of a stored
// record is closed, the lock hint reaches the grid, the record's caches are emptied by a change,
// the aspect follows the document into its details, and the hidden fields are sized by the layer.

#include "workflow/locks/tests/uLocksTestSupport.h"

#include "engine/components/uObjectsBindDef.h"
#include "engine/components/uProjectUtils.h"
#include "engine/components/uStdObjectsBind.h"
#include "engine/layer/uLayer.h"
#include "engine/layer/uLayerCustomizer.h"
#include "engine/layer/uLayerGrid.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uObjectCache.h"
#include "platform/belmaro/uCollections.h"
#include "platform/zelmar5/uFieldClasses.h"
#include "workflow/locks/uCanModifyFieldController.h"
#include "workflow/locks/uDetailLockAspect.h"
#include "workflow/locks/uLockChecks.h"
#include "workflow/locks/uLockCtrls.h"
#include "workflow/locks/uLockSchema.h"
#include "workflow/locks/uNaturalKeyLock.h"

using namespace mv;
using mv::testing::WithParams;

namespace {

constexpr const char* kHint = "Номер сохранённого документа не меняется";

// Each test gets a fresh fixture object, so schema_, bind_ and cache_ start anew. OpenLocked fills
// schema_ and bind_ and must run before AspectParams, which reads both. Tests that skip OpenLocked
// work with a layer straight from manager_ and with schemas of their own.
class LayerLocks : public mv::testing::LocksTest {
 protected:
  LayerLocks()
      : LocksTest({"../../../engine/components/tests/controllers_fixture.sql",
                   "../../../engine/components/tests/binds_fixture.sql", "locks_fixture.sql", "layer_locks_fixture.sql"}) {}

  // "Док" under a schema of the natural-key lock, the lock that opens every operation of the
  // document, and "Детали"; the aspect connected as metadata would connect it.
  ComPtr<ILayer> OpenLocked() {
    // The schema starts with two locks built from metadata rows; the natural-key lock joins it
    // later, inside the callback, because building that lock needs the layer.
    schema_ = CreateObjectAs<ILocksHelper>(kLocksHelperName)->CreateLockSchema();
    auto locks = ObjectFactory()->GetFactory(kLocksFactoryName);
    for (const char* name : {"ВсеОперации", "Детали"})
      schema_->AddLockInfo(locks->GetChild(name)->CreateObject(name).As<ILockInfo>());
    // The callback's parameter shadows the outer variable of the same name, which holds nothing
    // until Open returns. Inside the callback the layer is reachable only through the reference.
    ComPtr<ILayer> layer = Open("Док", [&](ILayer& layer) {
      // "Путь" is not set here with the other names. The bind goes to the path controller below,
      // and AspectParams later takes "Путь" out of it, so that run has to come before
      // AspectParams.
      bind_ = TStdObjectsBind::Create(FindBindDef(kLockAspectBindName).Get());
      bind_->Set_Obj("Объект", ComPtr<IObject>(&layer));
      bind_->Set_Obj("Модель", schema_.As<IObject>());
      bind_->Set_Obj("ГлавныйСлой", ComPtr<IObject>(&layer));
      Run("Платформа.Блокировки.СоздатьПутьДляСвязи", {{"Связь", Variant(bind_)}});
      // The lock is added before the layer is prepared, because the preparation checks the field
      // names of the schema it is given. A lock added afterwards would miss that check.
      Run("Платформа.Блокировки.ДобавитьБлокировкуНатуральногоКлючаСлоя", {{"Модель", Variant(schema_)}, {"Слой", Variant(ComPtr<ILayer>(&layer))}});
      Run("Платформа.Блокировки.ПодготовкаСлоя",
          {{"Слой", Variant(ComPtr<ILayer>(&layer))}, {"Модель", Variant(schema_)}, {"Кэш", Variant(bind_)}});
      // The five handlers below share this one parameter object. The question about a field is
      // missing from the list because the preparation above connects its controller itself.
      auto aspect = AspectParams(layer);
      for (const auto& [event, controller] : {std::pair{"МожноВставить", "ОбработкаВставкиЗаписи"},
                                              std::pair{"МожноУдалить", "ОбработкаУдаленияЗаписи"},
                                              std::pair{"ИзменениеЗначенияВПоле", "ОбновлениеБлокировокПоИзменению"},
                                              std::pair{"ПослеПринятияИзменений", "ПослеПоста"},
                                              std::pair{"СозданиеДетализации", "КонтроллерНаСозданиеДетализации"}})
        layer.ConnectController(event, WithParams(CreateController(std::string("Платформа.Блокировки.") + controller), aspect));
    });
    layer->GetCustomizer()->SetEditMode(1);
    return layer;
  }
  // "Кэш" means two things in this fixture: here it is cache_, where the binds of details are
  // stored, while the preparation controller receives the aspect's bind under the same name.
  // Swapping them would hand a controller the wrong kind of object.
  ComPtr<IParamValues> AspectParams(ILayer& layer) {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Модель", schema_);
    params->Set_Value("Путь", bind_->Get_Obj("Путь"));
    params->Set_Value("ГлавныйСлой", ComPtr<ILayer>(&layer));
    params->Set_Value("Кэш", ComPtr<IObjectCache>(cache_));
    return params;
  }
  // Builds a new parameter object for each call and drops it afterwards, so whatever a controller
  // writes into its parameters is lost. Tests that need a result create the parameters themselves.
  // Exceptions pass through, which lets ErrorOf catch them.
  static void Run(const std::string& name, std::initializer_list<std::pair<const char*, Variant>> values) {
    auto params = MakeCom<TParamValues>();
    for (const auto& [key, value] : values) params->Set_Value(key, value);
    CreateController(name)->Execute(params.Get());
  }
  // Asks about the layer's current record, so moving, appending or cancelling changes what is
  // asked. The question has a side effect the tests rely on: it fills the record's lock caches.
  static bool MayEdit(ILayer& layer, const char* field) {
    return layer.GetCustomizer()->CanModifyField(field, layer.GetData(), true);
  }
  // The cache of the current record is a string with one character per field of the layer: 'E' for
  // a field that may be edited, 'X' for one not yet decided. It is empty until a question has been
  // answered.
  static std::string FieldCache(ILayer& layer) { return layer.GetData()->FieldByName(kFieldLockCacheField).AsString(); }

  ComPtr<ILockSchema> schema_;
  ComPtr<TStdObjectsBind> bind_;
  // Created with the fixture, so the number of keys counted in a test comes from that test's own
  // details.
  ComPtr<TObjectCache> cache_ = MakeCom<TObjectCache>();
};

// Follows one key field through three states of a record. It is closed when the record is stored,
// open while a record is being inserted, and still open after Post, because posting does not yet
// save. Only "Номер" changes its answer; "Сумма" falls through to the lock that allows every
// operation.
TEST_F(LayerLocks, TheNaturalKeyOfAStoredDocumentIsClosedAndOfANewOneOpen) {
  ComPtr<ILayer> layer = OpenLocked();
  TStaticSet& data = *layer->GetData();
  // The checks below ask about the current record without moving to it, so they need exactly one
  // stored row to start from.
  ASSERT_EQ(data.RecordCount(), 1);
  EXPECT_FALSE(MayEdit(*layer, "Номер")) << "a stored document";
  EXPECT_TRUE(MayEdit(*layer, "Сумма")) << "every operation of the document is allowed";
  // The natural-key lock was added last and still stands first, because locks are ordered from the
  // highest order down and its order is the largest 32-bit integer. That is how it forbids before
  // "ВсеОперации" can allow.
  EXPECT_EQ(schema_->GetLock(0)->GetName(), "БлокировкаИзмененияНатуральныхКлючейДокумента");
  EXPECT_TRUE(layer->GetCustomizer()->CanInsert());
  EXPECT_TRUE(layer->GetCustomizer()->CanDelete());

  // Append makes the new record current, so the next question is about it and not about the stored
  // one.
  data.Append();
  EXPECT_TRUE(MayEdit(*layer, "Номер")) << "a record being inserted";
  data.FieldByName("Номер").SetAsInteger(8);
  data.Post();
  EXPECT_TRUE(MayEdit(*layer, "Номер")) << "posted, not yet saved";
  // Finds the position of "Номер" in the layer's description, since that position is also its
  // place in the cache string. Were it the second of four fields, the cache expected below would
  // read "XEXX". The search relies on the description listing the field.
  auto described = layer->GetDescription()->Fields()->GetFieldList();
  size_t number = 0;
  while (QueryAs<ILayerFieldDescription>(described->Get(static_cast<int32_t>(number)))->Get_FieldName() != "Номер") ++number;
  const std::string kept = FieldCache(*layer);
  // Stops the test before indexing if the cache is empty or too short to reach the field.
  ASSERT_GT(kept.size(), number);
  EXPECT_EQ(kept[number], 'E') << "the answer is kept at the field's number: " << kept;
  // "Номер" is the one field asked about for this record, so every other position must still hold
  // 'X'. Asking about a second field before this point would break the count.
  EXPECT_EQ(std::count(kept.begin(), kept.end(), 'X'), described->Size() - 1) << "the other fields are undecided";
}

TEST_F(LayerLocks, AChangeEmptiesTheRecordsCachesAndTheGridShowsTheLockHint) {
  ComPtr<ILayer> layer = OpenLocked();
  TStaticSet& data = *layer->GetData();
  // Two questions fill both hidden fields, so that the emptiness checked after the change proves
  // something.
  EXPECT_FALSE(MayEdit(*layer, "Номер"));
  EXPECT_TRUE(MayEdit(*layer, "Сумма"));
  EXPECT_NE(FieldCache(*layer), "");
  EXPECT_NE(data.FieldByName(kLockStatesField).AsString(), "");
  data.Edit();
  // The caches have to be empty as soon as the value is set, before Post, since a lock may depend
  // on the value just typed.
  data.FieldByName("Сумма").SetAsFloat(5);
  EXPECT_EQ(FieldCache(*layer), "") << "emptied by the change";
  EXPECT_EQ(data.FieldByName(kLockStatesField).AsString(), "");
  EXPECT_FALSE(MayEdit(*layer, "Номер")) << "decided again";
  // Gives up the edit, so the hints below are asked about the stored record.
  data.Cancel();

  // The hint controllers of the screens, as a store of one text, and a handler that explains.
  std::string stored;
  // One string joins three handlers: this one clears it, the next returns it as "Результат", and
  // the handler connected to the lock writes it. The text can therefore reach the grid only if the
  // lock is evaluated between the clearing and the reading.
  ControllersFactory()->Registrator()->RegisterInstance(
      "Платформа.Подсказки.СброситьКонтекст", MakeCom<mv::testing::TRunController>([&](IParamValues*) { stored.clear(); }));
  ControllersFactory()->Registrator()->RegisterInstance(
      "Платформа.Подсказки.ПолучитьТекст",
      MakeCom<mv::testing::TRunController>([&](IParamValues* p) { p->Set_Value("Результат", stored); }));
  // Lock 0 is the natural-key lock that closes "Номер". The handler added here writes no result of
  // its own, so it explains the lock without taking part in its decision.
  QueryAs<IEventedObject>(schema_->GetLock(0)->GetControllers())
      ->ConnectController(kLockFiredEvent, MakeCom<mv::testing::TRunController>([&](IParamValues*) { stored = kHint; }));

  TLayerGrid grid(dynamic_cast<TLayerCustomizer&>(*layer->GetCustomizer()), layer.Get());
  TGridColumn number;
  number.fieldName = "Номер";
  // The same cell is asked twice and only the setting differs. Switched off, the hint is the plain
  // value "7"; switched on, the lock's text follows on a second line.
  SetUserBoolSetting("ПодсказкиБлокировок", false);
  EXPECT_EQ(grid.StdGridHint(number, data), "7");
  SetUserBoolSetting("ПодсказкиБлокировок", true);
  EXPECT_EQ(grid.StdGridHint(number, data), std::string("7\r\nБЛОКИРОВКА: ") + kHint);
}

TEST_F(LayerLocks, TheDetailGetsTheAspectWithTheDetailFieldsPath) {
  ComPtr<ILayer> layer = OpenLocked();
  // Getting the detail through the layer raises the event connected in OpenLocked, and its handler
  // stores a bind for the detail in cache_. Nothing else in this test writes there.
  ComPtr<ILayer> lines = layer->GetDetail("Строки", false, false);
  ASSERT_TRUE(lines);
  // A single key is required before the list's front is read, and it shows that one opened detail
  // leaves one bind.
  ASSERT_EQ(cache_->GetValues()->GetCount(), 1);
  const std::string key = cache_->GetValues()->Names().front();
  EXPECT_THAT(key, ::testing::StartsWith("DetailBind"));
  auto detailBind = cache_->Get(key).AsInterface<IObjectsBind>();
  ASSERT_TRUE(detailBind);
  EXPECT_EQ(LockPathText(Variant(detailBind->Get_Obj("Путь"))), "Строки");
  EXPECT_EQ(detailBind->Get_Obj("Объект").Get(), static_cast<IObject*>(lines.Get()));
  EXPECT_EQ(detailBind->Get_Obj("Модель").Get(), schema_.As<IObject>().Get()) << "one schema for the document";
  // The first argument is the layer searched and the second is the detail sought. The reverse
  // question yields an empty name and not an error.
  EXPECT_EQ(DetailFieldName(*layer, *lines), "Строки");
  EXPECT_EQ(DetailFieldName(*lines, *layer), "") << "no field of the lines holds the document";

  auto naturalKey = schema_->GetLock(0);
  // Entries of a detail's key carry the path in front of the field name, so "Код" of the lines
  // becomes "Строки.Код" and cannot be mistaken for a field of the document.
  ASSERT_EQ(naturalKey->GetFieldInfoCount(), 2);
  EXPECT_EQ(naturalKey->GetFieldInfo(0)->GetFieldName(), "Номер");
  EXPECT_EQ(naturalKey->GetFieldInfo(1)->GetFieldName(), "Строки.Код") << "the detail's key after its path";
}

TEST_F(LayerLocks, HiddenFieldsAreSizedByTheLayerAndAddedOnce) {
  struct Case {
    int fields;
    int size;
    bool longString;
  };
  // Both expected sizes are the field count plus 128: 896 + 128 = 1024 and 900 + 128 = 1028. The
  // pair sits on either side of 1024, past which the cache has to be a long string field.
  for (const Case& c : {Case{896, 1024, false}, Case{900, 1028, true}}) {
    ComPtr<ILayer> layer = manager_->CreateLayer(Variant("Док"));
    TStaticSet& data = *layer->GetData();
    // Pads the data set up to the wanted count, starting from the fields the layer already has, so
    // the total is exact whatever the layer's own number is.
    for (int i = data.FieldCount(); i < c.fields; ++i) data.AddField("Поле" + std::to_string(i), FieldType::Integer);
    auto aspect = MakeCom<TStdObjectsBind>(TBindObjectNames{"Модель"});
    auto schema = CreateObjectAs<ILocksHelper>(kLocksHelperName)->CreateLockSchema();
    // The second run has to find the hidden fields and the field controller already in place.
    // Otherwise the field count would grow by four, or one question would be answered by two
    // listeners.
    for (int twice = 0; twice < 2; ++twice)
      Run("Платформа.Блокировки.ПодготовкаСлоя",
          {{"Слой", Variant(layer)}, {"Модель", Variant(schema)}, {"Кэш", Variant(ComPtr<IObject>(aspect))}});
    TField& cache = data.FieldByName(kFieldLockCacheField);
    EXPECT_EQ(cache.Size(), c.size) << c.fields;
    EXPECT_EQ(dynamic_cast<TLongStringField*>(&cache) != nullptr, c.longString) << c.fields;
    // The field of lock states keeps its size in both cases: it holds characters for locks, not
    // for fields, so a wider layer does not enlarge it.
    EXPECT_EQ(data.FieldByName(kLockStatesField).Size(), 1024);
    EXPECT_EQ(data.FieldCount(), c.fields + 2) << "added once";
    EXPECT_EQ(layer->Get_ConnectionPoints()->FindDelegate(kCanModifyFieldEvent)->ListenerCount(), 1)
        << "one field controller per layer";
  }
  ComPtr<ILayer> untouched = manager_->CreateLayer(Variant("Док"));
  const int before = untouched->GetData()->FieldCount();
  Run("Платформа.Блокировки.ПодготовкаСлоя", {{"Слой", Variant(untouched)}});
  EXPECT_EQ(untouched->GetData()->FieldCount(), before) << "without \"Модель\" and \"Кэш\" nothing is done";
  // All three values are of the wrong kind, and the message names the layer's interface, so the
  // layer is the first to be reported.
  EXPECT_EQ(ErrorOf([&] { Run("Платформа.Блокировки.ПодготовкаСлоя", {{"Слой", Variant(1)}, {"Модель", Variant(1)}, {"Кэш", Variant(1)}}); }),
            "TAfterCustomizeLayerController.Perform: Интерфейс ILayer не поддерживается объектом!");
}

// A schema whose lock of the layer names a field the layer has not is refused with the lock and
// the field, and nothing is connected or added; entries of details pass.
TEST_F(LayerLocks, ASchemaNamingAFieldTheLayerHasNotIsRefused) {
  auto helper = CreateObjectAs<ILocksHelper>(kLocksHelperName);
  // No handler is connected to these locks, so they never fire. The refusal therefore comes from
  // reading the schema's entries and not from evaluating the locks.
  auto lockOf = [&](const char* name, const char* field) {
    ComPtr<ILockInfo> lock = helper->CreateLock(name, 10);
    lock->AddFieldInfo(helper->CreateFieldInfo(field, LockAction::Forbid));
    return lock;
  };
  const struct {
    ComPtr<ILockInfo> lock;
    const char* error;  // nullptr: accepted
  } cases[] = {
      {lockOf("Опечатка", "Сума"),
       "TAfterCustomizeLayerController.Perform: блокировка «Опечатка» схемы называет поле «Сума», которого нет в слое «Док»"},
      {lockOf("Существующее", "Сумма"), nullptr},
      {lockOf("Деталь", "Строки.Код"), nullptr},
  };
  // Each case takes a new layer, because a successful preparation leaves two hidden fields behind
  // and would spoil the next count. A refused schema must leave the count as it was.
  for (const auto& c : cases) {
    ComPtr<ILayer> layer = manager_->CreateLayer(Variant("Док"));
    const int before = layer->GetData()->FieldCount();
    auto schema = helper->CreateLockSchema();
    schema->AddLockInfo(c.lock);
    auto aspect = MakeCom<TStdObjectsBind>(TBindObjectNames{"Модель"});
    const std::string error = ErrorOf([&] {
      Run("Платформа.Блокировки.ПодготовкаСлоя",
          {{"Слой", Variant(layer)}, {"Модель", Variant(schema)}, {"Кэш", Variant(ComPtr<IObject>(aspect))}});
    });
    EXPECT_EQ(error, c.error ? c.error : "no error") << c.lock->GetName();
    EXPECT_EQ(layer->GetData()->FieldCount(), c.error ? before : before + 2) << c.lock->GetName();
  }
}

TEST_F(LayerLocks, TheFifteenControllersAreRegistered) {
  const char* names[] = {
      "Платформа.Блокировки.ПодготовкаСлоя", "Платформа.Блокировки.ОбработкаМодификацииПоля",
      "Платформа.Блокировки.ОбработкаВставкиЗаписи", "Платформа.Блокировки.ОбработкаУдаленияЗаписи",
      "Платформа.Блокировки.ОбновлениеБлокировокПоИзменению", "Платформа.Блокировки.КонтроллерНаСозданиеДетализации",
      "Платформа.Блокировки.СоздатьПутьДляСвязи", "Платформа.Блокировки.ДобавитьКнопкуНаКолонку",
      "Платформа.Интерфейсы.ДеревоПолей.ВызватьКонтроллерПоказаДереваАтрибутов", "Платформа.Блокировки.КонтроллерВсегдаДа",
      "Платформа.Блокировки.КонтроллерВсегдаНет", "Платформа.Блокировки.ПослеПоста",
      "Платформа.Блокировки.КонтроллерДляИзмененияЗаписей", "Платформа.Блокировки.СоздатьБлокировкуНатуральногоКлючаСлоя",
      "Платформа.Блокировки.ДобавитьБлокировкуНатуральногоКлючаСлоя"};
  // Matched with the names by position, so a controller added to one list has to be added at the
  // same place in the other. The loop takes its bound from the names.
  const char* classes[] = {"TAfterCustomizeLayerController", "TCanModifyFieldController", "TCanInsertRecordsController",
                           "TCanDeleteRecordsController", "TFieldChangeController", "TOnCreateDetailController",
                           "TCreatePathForBind", "TAddEllipsisForColumn", "TCallEditorController", "TAlwaysYesController",
                           "TAlwaysNoController", "TAfterPostController", "TForModifyRecordsLockController",
                           "TCreateLockForNaturalKey", "TAddLockForNaturalKey"};
  for (size_t i = 0; i < std::size(names); ++i) EXPECT_EQ(CreateController(names[i])->GetClass(), classes[i]) << names[i];
}

}  // namespace

namespace {

TEST_F(LayerLocks, RecordChecksAskOpenLayersAndTheNaturalKeyConditionSeesStoredRecordsOnly) {
  ComPtr<ILayer> layer = OpenLocked();
  TStaticSet& data = *layer->GetData();
  // Created directly, so CheckLock can be asked without a schema. It looks at whether the record
  // is saved: editing a stored record does not change the answer, and posting a new one does not
  // either.
  auto stored = MakeCom<TForModifyRecordsLockController>();
  bool noCache = false;
  EXPECT_TRUE(stored->CheckLock(layer.Get(), layer.Get(), noCache)) << "a stored record";
  data.Edit();
  EXPECT_TRUE(stored->CheckLock(layer.Get(), layer.Get(), noCache)) << "a stored record being edited";
  data.Cancel();
  data.Append();
  EXPECT_FALSE(stored->CheckLock(layer.Get(), layer.Get(), noCache)) << "a record being inserted";
  data.FieldByName("Номер").SetAsInteger(9);
  data.Post();
  EXPECT_FALSE(stored->CheckLock(layer.Get(), layer.Get(), noCache)) << "posted, not yet saved";
  // The current record is still the posted, unsaved one, for which CheckLock has just answered no.
  // Execute answers yes for the same record, so the two entry points are not interchangeable.
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Слой", layer);
  stored->Execute(params.Get());
  EXPECT_TRUE(params->Get_AsBoolean("Результат")) << "as a handler it does not look at the update status";

  ComPtr<ILayer> closed = manager_->CreateLayer(Variant("Док"));
  auto empty = CreateObjectAs<ILocksHelper>(kLocksHelperName)->CreateLockSchema();
  struct Case {
    ILayer* layer;
    ILockSchema* schema;
    const char* answer;  // "" when nothing is written
  };
  // The closed layer comes with a schema that would allow the operation, so its missing answer is
  // due to the layer alone. For an open layer, an empty schema refuses and the document's schema
  // allows through "ВсеОперации".
  const Case cases[] = {{closed.Get(), schema_.Get(), ""}, {layer.Get(), empty.Get(), "0"}, {layer.Get(), schema_.Get(), "1"}};
  for (const Case& c : cases)
    for (const char* controller : {"ОбработкаВставкиЗаписи", "ОбработкаУдаленияЗаписи"}) {
      auto asked = MakeCom<TParamValues>();
      asked->Set_Value("Слой", ComPtr<ILayer>(c.layer));
      asked->Set_Value("Модель", ComPtr<ILockSchema>(c.schema));
      asked->Set_Value("Путь", std::string());
      asked->Set_Value("ГлавныйСлой", layer);
      CreateController(std::string("Платформа.Блокировки.") + controller)->Execute(asked.Get());
      const char* result = std::string(controller) == "ОбработкаВставкиЗаписи" ? "ВставкаРазрешена" : "УдалениеРазрешено";
      // Whether a value exists is checked before it is read, so a controller that stays silent
      // ("") is told apart from one that refuses ("0").
      EXPECT_EQ(asked->HasValue(result) ? (asked->Get_AsBoolean(result) ? "1" : "0") : "", std::string(c.answer)) << controller;
    }
}

TEST_F(LayerLocks, EveryDetailAspectKeepsAKeyOfItsOwn) {
  ComPtr<ILayer> layer = OpenLocked();
  ComPtr<ILayer> lines = layer->GetDetail("Строки", false, false);
  auto params = AspectParams(*layer);
  params->Set_Value("Слой", layer);
  params->Set_Value("Детализация", lines);
  // The same detail is announced three times with the same parameters. With the key from opening
  // it, that makes 1 + 3 = 4, so a key does not depend on the detail alone and no bind overwrites
  // an earlier one.
  for (int i = 0; i < 3; ++i) CreateController("Платформа.Блокировки.КонтроллерНаСозданиеДетализации")->Execute(params.Get());
  EXPECT_EQ(cache_->GetValues()->GetCount(), 4) << "the detail opened by the layer and three more";
  for (const auto& key : cache_->GetValues()->Names()) EXPECT_TRUE(cache_->Get(key).AsInterface<IObjectsBind>()) << key;
}

}  // namespace

namespace {

TEST_F(LayerLocks, TheNaturalKeyWalkEndsAtACycleOfDetails) {
  ComPtr<ILayer> layer = manager_->CreateLayer(Variant("Цикл.А"));
  // The walk takes the key of А, goes down to Б and takes "Б.Ключ", then meets А again and stops.
  // Without that stop the paths would grow without end.
  auto lock = CreateNaturalKeyLock(*layer);
  std::vector<std::string> names;
  for (int32_t i = 0; i < lock->GetFieldInfoCount(); ++i) names.push_back(lock->GetFieldInfo(i)->GetFieldName());
  EXPECT_THAT(names, ::testing::ElementsAre("Ключ", "Б.Ключ")) << "Б's detail А is on the way down";
  EXPECT_EQ(lock->GetOrder(), 2147483647);
  // The lock has no entries for operations, so it closes key fields but leaves inserting and
  // deleting to the locks below it.
  EXPECT_EQ(lock->GetActionInfoCount(), 0);
}

TEST_F(LayerLocks, TheHiddenFieldsNeverReachAStatement) {
  ComPtr<ILayer> layer = OpenLocked();
  TStaticSet& data = *layer->GetData();
  EXPECT_TRUE(MayEdit(*layer, "Сумма"));
  // With empty caches the test would prove nothing, so they must hold text before the record is
  // changed.
  ASSERT_NE(FieldCache(*layer), "");
  data.Edit();
  data.FieldByName("Сумма").SetAsFloat(250);
  data.Post();
  // Setting the value emptied the caches, so this question fills them again. The record then
  // carries hidden values at the moment it is saved.
  EXPECT_TRUE(MayEdit(*layer, "Сумма")) << "the caches are written again";
  EXPECT_EQ(ErrorOf([&] { layer->CommitUpdates(false); }), "no error");
  // A second layer reads the row from the database, so the 250 checked is the saved value and not
  // the one kept in the first data set.
  ComPtr<ILayer> again = Open("Док");
  EXPECT_DOUBLE_EQ(again->GetData()->FieldByName("Сумма").AsFloat(), 250);
}

}  // namespace
