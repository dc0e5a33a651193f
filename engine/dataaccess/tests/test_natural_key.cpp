// Natural keys on a throw-away database: which save builders a layer gets, the key text a save
// writes (quoting, enumeration names, references), when a modified record keeps its key, the
// option bits, the pump step and the recalculation controllers.

#include <gmock/gmock.h>

#include "engine/dataaccess/tests/uSaveChecksFixture.h"
#include "engine/dataaccess/uNaturalKey.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uProperties.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uABLOutPutItf.h"
#include "platform/orvanta/uControllersDefItf.h"
#include "platform/orvanta/tests/uTestControllers.h"

using namespace mv;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;
using ::testing::HasSubstr;

namespace {

// Saves and recalculations run against a throw-away database, and the key text they leave is
// compared as literal strings. Keys are reached by two roads: the events a layer fires while its
// save queries are built, and controllers created by name and run with a parameter set. Tests
// often change rows or layer metadata with SQL that bypasses an open layer, so they refresh the
// manager's cache or open the layer again where the new state must be seen. Stale marker texts
// such as 'прежний' and 'устарел' are planted first, so a key that was recomputed can be told from
// one left alone.
class NaturalKeys : public mv::testing::SaveChecksTest {
 protected:
  // The names of the queries the layer's builders leave for a record kind.
  static std::vector<std::string> QueryNames(ILayer& layer, const char* event, int status,
                                             bool requestKey = false) {
    auto params = MakeCom<TParamValues>();
    auto queries = MakeCom<TParamValues>();
    params->Set_Value("Слой", ComPtr<ILayer>(&layer));
    // The event's handlers put their queries into this empty set, so its names show which builders
    // answered without committing a record.
    params->Set_AsItf("Запросы", queries);
    // Callers pair the status with the event: 2 for insertion, 4 for change, 8 for deletion.
    params->Set_AsInteger("СтатусЗаписи", status);
    params->Set_Value("ОбъектСлоя", ComPtr<ILayer>(&layer));
    // Without a request the parameter is left out rather than set to 0, so the ordinary case runs
    // with it absent.
    if (requestKey) params->Set_AsInteger("СоздатьЗапрос", 1);
    QueryAs<IConnectionPoints>(&layer)->FireEvent(event, params.Get());
    return queries->Names();
  }
  // Reads the table by SQL, not the layer's data, so a key that exists only in memory does not
  // show here.
  std::string ItemKey(int id) { return Stored("select NaturalKey from ITEMS where ID = " + std::to_string(id)); }
  std::string LineKey(int id) { return Stored("select NaturalKey from LayerData where ID = " + std::to_string(id)); }
};

// An output window that keeps what it is given.
class TLinesWindow : public ComImplements<TBaseObject, IABLOutPut> {
 public:
  // One element per call, so a test can check how many messages came as well as their text.
  void Write(const std::string& text) override { lines.push_back(text); }
  std::vector<std::string> lines;
};

}  // namespace

TEST_F(NaturalKeys, EveryLayerGetsTheSaveBuildersOfItsKind) {
  ComPtr<ILayer> items = OpenLayer("Тест.Статьи");
  EXPECT_THAT(QueryNames(*items, "ФормированиеЗапросовНаВставку", 2), UnorderedElementsAre("УстановкаНатуральногоКлюча", "Основной"));
  // A deletion leaves no record to carry a key, so the main query stands alone.
  EXPECT_THAT(QueryNames(*items, "ФормированиеЗапросовНаУдаление", 8), ElementsAre("Основной"));
  ComPtr<ILayer> lines = OpenLayer("Тест.Строки");
  // The order in which builders answer is left open; only the set of queries is fixed.
  EXPECT_THAT(QueryNames(*lines, "ФормированиеЗапросовНаИзменение", 4),
              UnorderedElementsAre("ОбновлениеПослеИзменений", "УстановкаНатуральногоКлюча", "Основной",
                                   "ОбновлениеСистемныхПолейДет"));

  auto steps = MakeCom<TArrayList>();
  auto describe = [&](ILayer& layer) {
    // The list is shared by the calls. Without clearing it, the read-only layer at the end would
    // count 2 steps instead of 1.
    steps->Clear();
    auto params = MakeCom<TParamValues>();
    params->Set_AsItf("Описание", steps);
    QueryAs<IConnectionPoints>(&layer)->FireEvent("ФормированиеОписанияКонвейераДляВычисленияНаСлое", params.Get());
    return steps->Size();
  };
  EXPECT_EQ(describe(*lines), 0) << "a layer-data table gets no key step in its calculation";
  // Stops the test here if the list is empty, because the next line takes element 0. That element
  // belongs to the items layer, the last one described.
  ASSERT_EQ(describe(*items), 1);
  ComPtr<IPipelineStepDef> step = steps->Get(0).As<IPipelineStepDef>();
  EXPECT_EQ(step->Get_ControllerName(), "Платформа.Слои.ВычислитьНатуральныеКлючиЗаписейСлоя");
  EXPECT_EQ(step->Get_Priority(), 1000);

  // A read-only layer saves nothing but still computes keys of what it calculates.
  OtherExecutes("update Layers set ReadOnly = 1 where ID = 50");
  // The layer was already opened above, so its cached description has to be dropped before the new
  // ReadOnly value can count.
  manager_->RefreshCache();
  ComPtr<ILayer> readOnly = OpenLayer("Тест.Статьи");
  EXPECT_THAT(QueryNames(*readOnly, "ФормированиеЗапросовНаВставку", 2), ElementsAre("УстановкаНатуральногоКлюча"));
  EXPECT_EQ(describe(*readOnly), 1);

  for (const char* name : {"Платформа.Слои.ВычислитьНатуральныеКлючиЗаписейСлоя", "Платформа.Слои.ОбновитьНатуральныеКлючиДляСлоя",
                           "Платформа.Слои.ОбновитьНатуральныеКлючиОткрытогоСлоя"})
    EXPECT_TRUE(FindController(name)) << name;
}

TEST_F(NaturalKeys, AnInsertedRecordGetsItsPartsJoinedByCommasWithBlanksAndCommasQuoted) {
  ComPtr<ILayer> items = OpenLayer("Тест.Статьи");
  // The blank puts "x y" in quotes, 5 stays plain, and kind 1 becomes its enumeration name, which
  // has no blank and needs no quotes.
  Add(*items, {{"Код", Variant("x y")}, {"Номер", Variant(5)}, {"Вид", Variant(1)}});
  Add(*items, {{"Номер", Variant(6)}, {"Вид", Variant(2)}});
  Add(*items, {{"Код", Variant("a,b")}, {"Вид", Variant(9)}});
  // Both missing parts come after a value, so each keeps its comma and the key ends in two.
  Add(*items, {{"Код", Variant("плоский")}});
  items->CommitUpdates(false);
  // New records take ids from 100 upwards in the order they were added.
  EXPECT_EQ(ItemKey(100), "\"x y\",5,Текущие");
  EXPECT_EQ(ItemKey(101), "6,\"Капитальные вложения\"") << "empty parts before the first value leave no comma";
  EXPECT_EQ(ItemKey(102), "\"a,b\",,9") << "a later empty part keeps its comma; an unknown item is its number";
  EXPECT_EQ(ItemKey(103), "плоский,,");
}

TEST_F(NaturalKeys, AModifiedRecordKeepsItsKeyUntilAFieldItIsBuiltFromChanges) {
  OtherExecutes("update ITEMS set NaturalKey = 'прежний'");
  ComPtr<ILayer> items = OpenLayer("Тест.Статьи");
  // "Сумма" is no part of the key, so row 1 keeps the planted text, while "Номер" in the next line
  // is a part and makes row 2 compute its key afresh.
  Change(*items, 1, "Сумма", Variant(11));
  Change(*items, 2, "Номер", Variant(8));
  items->CommitUpdates(false);
  EXPECT_EQ(ItemKey(1), "прежний");
  EXPECT_EQ(ItemKey(2), "\"B 2\",8,\"Капитальные вложения\"");

  ComPtr<ILayer> always = OpenLayer("Тест.Статьи", NaturalKeyOptions::AlwaysRecompute);
  // Row 1 still holds 'прежний' from the first half, so a changed key can only come from the
  // option, not from the field edited.
  Change(*always, 1, "Сумма", Variant(12));
  always->CommitUpdates(false);
  EXPECT_EQ(ItemKey(1), "A-1,5,Текущие") << "option 0x10 recomputes every modified record";

  // A layer that does not read its key column writes the key with every modify: it is computed
  // afresh rather than written empty.
  OtherExecutes("delete from LayerFields where ID = 5006");
  // Row 1 got its right key just above. Without planting the old text again, the last check would
  // pass even if nothing were recomputed.
  OtherExecutes("update ITEMS set NaturalKey = 'прежний'");
  manager_->RefreshCache();
  ComPtr<ILayer> unread = OpenLayer("Тест.Статьи");
  Change(*unread, 1, "Сумма", Variant(13));
  unread->CommitUpdates(false);
  EXPECT_EQ(ItemKey(1), "A-1,5,Текущие");
}

TEST_F(NaturalKeys, Option0x20LeavesTheKeyQueryToExplicitRequests) {
  ComPtr<ILayer> items = OpenLayer("Тест.Статьи", NaturalKeyOptions::OnRequestOnly);
  EXPECT_TRUE(items->GetLayerOptions() & NaturalKeyOptions::OnRequestOnly) << "the layer keeps the options it was made with";
  EXPECT_THAT(QueryNames(*items, "ФормированиеЗапросовНаВставку", 2), ElementsAre("Основной"));
  // Same option and event as before: only the request parameter brings the key query back.
  EXPECT_THAT(QueryNames(*items, "ФормированиеЗапросовНаВставку", 2, true),
              UnorderedElementsAre("УстановкаНатуральногоКлюча", "Основной"));
  Add(*items, {{"Код", Variant("новый")}, {"Номер", Variant(1)}});
  items->CommitUpdates(false);
  // An ordinary commit makes no such request, so the record is stored without a key.
  EXPECT_EQ(ItemKey(100), "");
}

// The lines are made without the handlers of their linked fields: the save road reads the
// reference's key through the handbook itself.
TEST_F(NaturalKeys, AReferenceContributesTheKeyOfTheRecordItPointsTo) {
  ComPtr<ILayer> lines = OpenLayer("Тест.Строки", LayerOptions::NoLinkedFields);
  // LayerRef 60 marks the row as one of this layer's, since LayerData also serves other layers.
  Add(*lines, {{"LayerRef", Variant(60)}, {"Статья", Variant(2)}, {"КодСтатьи", Variant("b 2")}, {"Год", Variant(2026)}});
  lines->CommitUpdates(false);
  // The referenced record's key goes in as it stands, without a second round of quoting: "B 2", 7
  // and the kind name arrive as one part, then the line's own year follows.
  EXPECT_EQ(LineKey(100), "\"B 2\",7,\"Капитальные вложения\",2026") << "found without regard to case";

  // A handbook record written after the handbook was read is found in a fresh reading.
  OtherExecutes("insert into ITEMS (ID, CODE, NUM, KIND, NaturalKey) values (3, 'C-3', 1, 1, 'C-3,1,Текущие')");
  // Only the code is given, without the id in "Статья", so the record has to be found by its code.
  Add(*lines, {{"LayerRef", Variant(60)}, {"КодСтатьи", Variant("C-3")}, {"Год", Variant(2026)}});
  Add(*lines, {{"LayerRef", Variant(60)}, {"Год", Variant(2027)}});
  lines->CommitUpdates(false);
  EXPECT_EQ(LineKey(101), "C-3,1,Текущие,2026");
  EXPECT_EQ(LineKey(102), "2027") << "an empty reference reads no handbook";

  // A layer whose handbook handler is not made yet takes the typed code unchecked.
  lines = OpenLayer("Тест.Строки", LayerOptions::NoLinkedFields);
  Add(*lines, {{"LayerRef", Variant(60)}, {"КодСтатьи", Variant("нет")}, {"Год", Variant(2026)}});
  // The exception is caught by hand because its whole text is compared, including the handbook's
  // alias and the code that was not found.
  try {
    lines->CommitUpdates(false);
    FAIL() << "a reference to a missing record cannot give a key";
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "Нарушение ссылочной целостности: не найдена запись в слое [Тест.Статьи]:\r\nКод = нет");
  }
  // The failed save leaves the record pending in the layer and no row in the table; 103 follows
  // the ids 100 to 102 saved above.
  EXPECT_TRUE(lines->GetUpdatesPending());
  EXPECT_EQ(Stored("select count(*) from LayerData where ID = 103"), "0");
}

TEST_F(NaturalKeys, AReferenceIsReadInTheHandbookTheFieldsHandlerHolds) {
  // Opened with its linked fields, unlike the test before, so the field's handler holds a handbook
  // that can be fetched and changed.
  ComPtr<ILayer> lines = OpenLayer("Тест.Строки");
  ComPtr<ILayer> handbook = lines->GetHandbookForRecord("Статья", kNoBuffer);
  ASSERT_TRUE(handbook);
  TStaticSet& items = *handbook->GetData();
  // Edit works on the current record, so the cursor must stand on row 2 first.
  ASSERT_TRUE(items.Locate("ID", Variant(2)));
  items.Edit();
  TField& key = items.FieldByName("NaturalKey");
  // The key field does not take a value by hand until this flag is lifted.
  key.SetReadOnly(false);
  key.SetAsString("ключ в памяти");  // as a cascade leaves it in the handbook it changed
  items.Post();
  // The changed key was never saved to ITEMS, so the text that ends up in the line tells which
  // copy of the handbook was read.
  Add(*lines, {{"LayerRef", Variant(60)}, {"Статья", Variant(2)}, {"КодСтатьи", Variant("B 2")}, {"Год", Variant(2026)}});
  lines->CommitUpdates(false);
  EXPECT_EQ(LineKey(100), "ключ в памяти,2026") << "the handbook the layer's own lookups see, not a fresh reading";
}

TEST_F(NaturalKeys, ThePumpStepComputesTheKeyOfEveryRecordInPlace) {
  // With the stored keys emptied, the text found later can only come from the step itself.
  OtherExecutes("update ITEMS set NaturalKey = null");
  ComPtr<ILayer> items = OpenLayer("Тест.Статьи");
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Слой", items);
  CreateController("Платформа.Слои.ВычислитьНатуральныеКлючиЗаписейСлоя")->Execute(params.Get());
  TStaticSet& data = *items->GetData();
  ASSERT_TRUE(data.Locate("ID", Variant(2)));
  EXPECT_EQ(data.FieldByName("NaturalKey").AsString(), "\"B 2\",7,\"Капитальные вложения\"");
  // The computed keys do not count as edits, so a later commit would have nothing to write because
  // of them.
  EXPECT_FALSE(items->GetUpdatesPending());
  // The layer is a required parameter: an empty set is refused with an exception instead of being
  // passed over.
  EXPECT_THROW(CreateController("Платформа.Слои.ВычислитьНатуральныеКлючиЗаписейСлоя")->Execute(MakeCom<TParamValues>().Get()),
               EIllegalArgumentException);
}

TEST_F(NaturalKeys, RecalculationRewritesStaleKeysAndGathersErrorsWhenAskedToGoOn) {
  // The three rows cover the three outcomes of one run: 11 is stale and gets rewritten, 12 is
  // already right, and 13 points to a code no item has.
  OtherExecutes("update LayerData set NaturalKey = 'устарел' where ID = 11");
  OtherExecutes("insert into LayerData (ID, LayerRef, STRFIELD01, INTFIELD00, NaturalKey) values (13, 60, 'нет', 2024, 'x')");
  // Taken before the run to compare afterwards; coalesce turns a null version into -1 so that both
  // readings are plain text.
  const std::string rowVersion12 = Stored("select coalesce(RVersion, -1) from LayerData where ID = 12");
  auto window = MakeCom<TLinesWindow>();
  auto params = MakeCom<TParamValues>();
  params->Set_AsString("Алиас", "Тест.Строки");
  params->Set_AsBoolean("ОстановитьсяНаОшибке", false);
  params->Set_AsItf("ОкноЛога", ComPtr<IABLOutPut>(window.Get()));
  ComPtr<IController> recalculate = CreateController("Платформа.Слои.ОбновитьНатуральныеКлючиДляСлоя");
  recalculate->Execute(params.Get());
  EXPECT_EQ(LineKey(11), "A-1,5,Текущие,2025");
  EXPECT_EQ(Stored("select coalesce(RVersion, -1) from LayerData where ID = 12"), rowVersion12)
      << "a record whose key is right is not written";
  // The failing row keeps its old text, and its error does not undo the key written for row 11.
  EXPECT_EQ(LineKey(13), "x");
  const std::string error =
      "Ошибка при обновлении натурального ключа в слое Тест.Строки(вер.):\r\n"
      "Нарушение ссылочной целостности: не найдена запись в слое [Тест.Статьи]:\r\nКод = нет";
  // In the log each error is preceded by a line break, while the window receives the bare text.
  EXPECT_EQ(params->Get_AsString("ЛогОшибок"), "\r\n" + error);
  EXPECT_THAT(window->lines, ElementsAre(error)) << "the output window shows each error as it happens";

  // The same parameters are used again without the flag, and row 13 is still broken, so the
  // default behaviour meets the same error.
  params->RemoveValue("ОстановитьсяНаОшибке");
  window->lines.clear();
  EXPECT_THROW(recalculate->Execute(params.Get()), EBaseException) << "by default the first error ends the run";
  EXPECT_THAT(window->lines, ElementsAre(error)) << "the error that ends the run is shown too";

  // The open-layer variant works on a layer the caller holds.
  OtherExecutes("delete from LayerData where ID = 13");
  // There is no where clause, so row 12, right until now, goes stale as well and must be
  // rewritten.
  OtherExecutes("update LayerData set NaturalKey = 'устарел'");
  // Opened after the update, so the layer reads the stale texts it is to correct.
  ComPtr<ILayer> lines = OpenLayer("Тест.Строки");
  auto opened = MakeCom<TParamValues>();
  opened->Set_Value("Слой", lines);
  CreateController("Платформа.Слои.ОбновитьНатуральныеКлючиОткрытогоСлоя")->Execute(opened.Get());
  EXPECT_EQ(opened->Get_AsString("ЛогОшибок"), "");
  EXPECT_EQ(LineKey(12), "\"B 2\",7,\"Капитальные вложения\",2025");
  EXPECT_FALSE(lines->GetUpdatesPending());
}

TEST_F(NaturalKeys, WhileKeysAreRecalculatedTheReferenceDataRequestsHearEachSave) {
  std::vector<std::string> heard;
  // Stands in for the controller told of saves during a recalculation, and notes the alias of each
  // layer it is handed.
  ControllersFactory()->Registrator()->RegisterInstance(
      "НСИ.ОбновитьНатуральныеКлючиПоДаннымСлоя", mv::testing::MakeController([&](IParamValues* params) {
        heard.push_back(params->Get_AsItf("Слой").As<ILayer>()->GetDescription()->Get_Alias());
      }));
  OtherExecutes("insert into Layers (ID, Name, Alias) values (70, 'Заявки', 'НСИ.Заявки.Заголовок')");
  manager_->GetLayerID("НСИ.Заявки.Заголовок", true);
  ComPtr<ILayer> lines = OpenLayer("Тест.Строки");
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Слой", lines);
  ComPtr<IController> recalculate = CreateController("Платформа.Слои.ОбновитьНатуральныеКлючиОткрытогоСлоя");
  // The second run reveals a follower left attached by the first: that one would answer again
  // beside the new one, giving three entries instead of two.
  for (int run = 0; run < 2; ++run) {
    OtherExecutes("update LayerData set NaturalKey = 'устарел'");
    // The update went past the open layer. Without reading the rows again it would still hold the
    // right keys of the first run, and the second would have nothing to save.
    lines->Open(nullptr, false);
    recalculate->Execute(params.Get());
  }
  EXPECT_THAT(heard, ElementsAre("Тест.Строки", "Тест.Строки")) << "once per save, not stacked by repeated runs";
  heard.clear();
  // The same layer object is used after both runs, so this also shows that the following ended
  // with them.
  Change(*lines, 11, "Сумма", Variant(1));
  lines->CommitUpdates(false);
  EXPECT_TRUE(heard.empty()) << "ordinary saves are not followed";
}

namespace {

// "Тест.ВерсииСтрок" (LayerData, versioned): key Год; version 1 (current) holds row 21, version 2
// rows 22 and 23. Its versions are described in the versioning metadata.
constexpr const char* kVersionedLines = R"(
INSERT INTO Layers (ID, Name, TableName, Alias, UseVersions) VALUES (61, 'Версии строк', 'LayerData', 'Тест.ВерсииСтрок', 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole) VALUES (6101, 61, 'ID', 'ID', 1, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, NaturalKey)
  VALUES (6102, 61, 'Год', 'Год', 'INTFIELD00', 1, 1, 1);
INSERT INTO LayerData (ID, LayerRef, LayerVersion, INTFIELD00, NaturalKey) VALUES (21, 61, 1, 2025, 'устарел');
INSERT INTO LayerData (ID, LayerRef, LayerVersion, INTFIELD00, NaturalKey) VALUES (22, 61, 2, 2025, 'устарел');
INSERT INTO LayerData (ID, LayerRef, LayerVersion, INTFIELD00, NaturalKey) VALUES (23, 61, 2, 2026, 'устарел');
INSERT INTO VERSIONS VALUES (21, 'Тест.ВерсииСтрок', 1, 'Первая', 1, null);
INSERT INTO VERSIONS VALUES (22, 'Тест.ВерсииСтрок', 2, 'Вторая', 0, null);
)";

// Row 21 lies in version 1 and rows 22 and 23 in version 2, all planted stale, so the keys left
// after a run show which versions it visited.
class VersionedNaturalKeys : public mv::testing::SaveChecksTest {
 protected:
  VersionedNaturalKeys()
      : SaveChecksTest(DatabaseReach::Embedded, ReadFixture("versions_fixture.sql") + kVersionedLines) {}
  // A restriction script of the layer stands for the restriction of a versioned layer to one data
  // version: the context's "$Version.ВерсияДанных", else the current version 1.
  void SetUp() override {
    // The base goes first because the project used below to hold the script is set up by it.
    SaveChecksTest::SetUp();
    // The recalculation walks data versions, which the new versioning mode keeps.
    SystemProperties().Set("Системные.Версии.ИспользоватьНовуюВерсионность", "да");
    ComPtr<IRegistryNode> script = project_->Root()->CreateNode(
        "Бюджет\\Ресурсы\\Макросы\\Слои\\Тест.ВерсииСтрок\\ОбработкаОграничений\\ОднаВерсия");
    script->SetValueType(rvtMacro);
    // The script returns a condition on LayerVersion. With the context variable set to 2 the layer
    // shows rows 22 and 23; without the variable В stays 1 and only row 21 is seen.
    script->SetValue(Variant(
        "Огр(П: IVariables; К: вариант; ДляЗапроса: целое): вариант;\n"
        "переменные В: вариант;\n"
        "начало\n"
        "  В := 1;\n"
        "  если П.ПараметрСуществует(\"$Version.ВерсияДанных\") тогда В := П.Значение(\"$Version.ВерсияДанных\");\n"
        "  Результат := К.CreateCondition(1, К.CreateFieldOperand(\"LayerVersion\"), В);\n"
        "конец."));
  }
  void TearDown() override {
    // The property is shared by the whole process, so it is set back before the base cleans up;
    // otherwise later tests would run in this mode.
    SystemProperties().Set("Системные.Версии.ИспользоватьНовуюВерсионность", "");
    SaveChecksTest::TearDown();
  }
  std::string Keys() {
    std::string keys;
    // Always in the order 21, 22, 23 with a semicolon after each key, so one comparison covers all
    // three rows.
    for (int id : {21, 22, 23}) keys += Stored("select NaturalKey from LayerData where ID = " + std::to_string(id)) + ";";
    return keys;
  }
};

}  // namespace

TEST_F(VersionedNaturalKeys, EveryDataVersionIsRecalculatedUnlessOnlyTheCurrentOneIsAskedFor) {
  ComPtr<IController> recalculate = CreateController("Платформа.Слои.ОбновитьНатуральныеКлючиДляСлоя");
  auto params = MakeCom<TParamValues>();
  params->Set_AsString("Алиас", "Тест.ВерсииСтрок");
  recalculate->Execute(params.Get());
  EXPECT_EQ(Keys(), "2025;2025;2026;");
  EXPECT_EQ(params->Get_AsString("ЛогОшибок"), "");

  // All three rows are made stale again, so that the second run's reach can be seen separately
  // from the first's.
  OtherExecutes("update LayerData set NaturalKey = 'устарел' where LayerRef = 61");
  params->Set_AsBoolean("ПоТекущейВерсии", true);
  recalculate->Execute(params.Get());
  // Only version 1 is current, so row 21 alone is rewritten and both rows of version 2 keep the
  // planted text.
  EXPECT_EQ(Keys(), "2025;устарел;устарел;");
}
