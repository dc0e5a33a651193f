// The workflow controllers as the product registers them, on a throw-away database with the
// scheme "Заявка" bound to the document layer "Заявки", jump rights, lock rows and the
// transition history (state_controllers_fixture.sql).

#include "workflow/states/tests/uStateControllersFixture.h"

#include "engine/layer/uLockItf.h"
#include "workflow/locks/uLocksHelper.h"

using namespace mv;
using namespace mv::testing;
using ::testing::ElementsAre;
using ::testing::Pair;

namespace {

TEST_F(StateControllers, TheProductStartUpRegistersEveryController) {
  // Each missing name is reported by itself, as EXPECT_TRUE lets the loop go on to the rest.
  for (const char* name : {
           "Платформа.Состояния.СозданиеДокумента",
           "Платформа.Состояния.ДобавитьПроверкуПоляСостоянияДокумента",
           "Платформа.Состояния.ВернутьБулевоЗначение",
           "Платформа.Состояния.ПроверкаНаПереходПоПолю",
           "Платформа.Слои.ПроверитьАктуальностьИзмененныхДанных",
           "Платформа.Состояния.ЗадатьНачальноеСостояниеЕслиНеЗадано",
           "Платформа.Состояния.ДобавитьБлокировкиКСхеме",
           "Платформа.Состояния.Права.ПодключитьОбработчики",
           "Платформа.Состояния.Права.Обработчик",
           "Платформа.Состояния.ДобавитьБлокировкуНаПереход",
           "Платформа.Состояния.ПодключитьВедениеИсторииПереходов",
           "Платформа.Состояния.ЗаписатьИсториюПереходов",
           "Платформа.Состояния.ИсторияПереходовНаЗакачкуЗаписей",
           "Платформа.Состояния.ДобавитьКонтроллерКСхеме",
           "Платформа.Состояния.Переходы.ПроверкаЗалоченностиПоляСостоянияДокумента",
           "Платформа.Состояния.Переходы.ПроверкаПринятостиСсылающихсяДокументов",
           "Платформа.Состояния.Переходы.ПолеПричинаОтклоненияПроверитьНаЗаполненность",
           "Платформа.Состояния.Действия.СохранитьДокументы",
           "Платформа.Состояния.Переходы.ПроверитьСсылкиНаДокументы",
           "Платформа.Состояния.Переходы.ОтклонитьЗаявкиСНПА",
           "Платформа.Состояния.Переходы.УтвердитьДокументы",
           "Платформа.Состояния.Переходы.ВыполнитьДействиеДляДокументов",
           "Платформа.Слои.ПодключитьКонтроллерКДетализацииПоАлиасуСлоя",
           "Платформа.Слои.ПодключитьКонтроллерКДетализацииУровняХ",
           "Платформа.Версионность.Формирование.ПерекодироватьКлассификаторы",
           "Платформа.Версионность.Формирование.ПоказатьТаблицуСоответствияВерсий",
           "Платформа.Версионность.Формирование.ВыполнитьПереход",
       })
    EXPECT_TRUE(FindController(name)) << name;
}

TEST_F(StateControllers, DocumentsWithoutAStateGetTheStartState) {
  auto workflow = Workflow();
  // The rows are changed before the layer is opened, so that it reads them in this shape: 101
  // without a state, 102 still in 11, 103 already in 12.
  Execute("update LayerData set DocStateRef = null where ID = 101");
  Execute("update LayerData set DocStateRef = 12 where ID = 103");
  ComPtr<ILayer> layer = Open("Заявки");
  TStaticSet& data = *layer->GetData();
  Run("Платформа.Состояния.ЗадатьНачальноеСостояниеЕслиНеЗадано",
      {{"Слой", Variant(layer)}, {"СхемаДокументооборота", Variant(workflow)}});
  // The states are compared in the database, so what the controller set in the layer has to be
  // committed first.
  layer->CommitUpdates(false);
  EXPECT_THAT(SavedStates(), ElementsAre(11, 11, 12)) << "a stateless document starts, one in a state keeps it";

  // From here on the record is new and not yet posted. The creation controller has to write the
  // start state into it without posting, so the layer must still be in Insert afterwards.
  data.Append();
  data.FieldByName("Номер").SetAsInteger(4);
  Run("Платформа.Состояния.СозданиеДокумента", {{"Слой", Variant(layer)}, {"СхемаДокументооборота", Variant(workflow)}});
  EXPECT_EQ(data.State(), DataSetState::Insert);
  EXPECT_EQ(data.FieldByName("DocStateRef").AsInteger(), 11);
}

TEST_F(StateControllers, TheFieldCheckComparesTextsAsAsked) {
  struct Case {
    const char* name;
    Variant value;
    const char* expected;
    bool caseSensitive;
    std::vector<std::string> errors;
  };
  // Expected and actual value stand in the error as they are. Null is shown as an empty text,
  // hence the message that ends in "а есть " with nothing behind it.
  const Case cases[] = {
      {"same letters in another case", Variant("abc"), "ABC", false, {}},
      {"case counts", Variant("abc"), "ABC", true, {"Значение поля Поле должно быть ABC а есть abc"}},
      {"Null reads as empty", Variant::Null(), "", true, {}},
      {"Null against a value", Variant::Null(), "x", false, {"Значение поля Поле должно быть x а есть "}},
  };
  for (const Case& c : cases) {
    // A document whose one field the check reads: a layer record.
    Execute(c.value.IsNull() ? std::string("update LayerData set RejectCause = null where ID = 101")
                             : "update LayerData set RejectCause = '" + c.value.AsString() + "' where ID = 101");
    // Opened anew for each case, after the update, so that the layer holds the value of this case.
    ComPtr<ILayer> layer = Open("Заявки");
    layer->GetData()->First();
    auto context = MakeCom<TStdDocContext>(GetLayerStatefulDocument(layer.Get(), Workflow().Get()));
    // Docs({}) serves only as an empty list here; what the controller gets in it is a context, not
    // a bare document.
    auto contexts = Docs({});
    contexts->Add(context);
    Run("Платформа.Состояния.ПроверкаНаПереходПоПолю", {{"ИмяПоля", Variant("RejectCause")},
                                                          {"Значение", Variant(c.expected)},
                                                          {"СУчетомРегистра", Variant(c.caseSensitive)},
                                                          {"Документы", Variant(contexts)}});
    std::vector<std::string> errors;
    for (int32_t i = 0; i < context->Get_Errors()->Size(); ++i) {
      auto error = QueryAs<IStateError>(context->Get_Errors()->Get(i));
      EXPECT_EQ(error->Get_Level(), 1);
      EXPECT_FALSE(error->Get_Ignore());
      std::string text = error->Get_Text();
      // The message may name the field as "RejectCause", 11 letters long. It is replaced by "Поле"
      // so that the table can hold one fixed text.
      const size_t at = text.find("RejectCause");
      if (at != std::string::npos) text.replace(at, 11, "Поле");
      errors.push_back(text);
    }
    EXPECT_EQ(errors, c.errors) << c.name;
  }
}

TEST_F(StateControllers, ARowChangedElsewhereIsCaughtAndItsSaveStaysRefused) {
  ComPtr<ILayer> layer = Open("Заявки");
  TStaticSet& data = *layer->GetData();
  // Runs the check on the layer as it stands and gives the error text, or "no error". `goOn`
  // decides whether a changed row raises or is passed over.
  auto check = [&](bool goOn) {
    return ErrorOf([&] {
      Run("Платформа.Слои.ПроверитьАктуальностьИзмененныхДанных",
          {{"Слой", Variant(layer)}, {"ПродолжатьПриОшибке", Variant(goOn)}});
    });
  };
  // The new record has no row in the database yet, so there is nothing a change elsewhere could
  // have touched.
  data.Append();
  data.FieldByName("Номер").SetAsInteger(9);
  data.Post();
  EXPECT_EQ(check(false), "no error") << "inserted records are not compared";

  data.First();
  data.Edit();
  data.FieldByName("Номер").SetAsInteger(5);
  data.Post();
  EXPECT_EQ(check(false), "no error") << "a modified record nobody else changed";
  // The same pending edit passed a moment ago. Only the row in the database has changed since, so
  // the error comes from comparing the two.
  ChangeElsewhere(101);
  EXPECT_EQ(check(false), "Одна или более записей были изменены с другого рабочего места. Необходимо обновить страницу");
  EXPECT_EQ(check(true), "no error");
  // `goOn` silences the check but does not make the stale edit valid: the commit still fails by
  // itself.
  EXPECT_NE(ErrorOf([&] { layer->CommitUpdates(false); }), "no error")
      << "going on never overwrites the other workplace's change";
  // The stored number is still 1, not the 5 this layer tried to write.
  EXPECT_EQ(QueryValue(db_.Connection(), "select INTFIELD00 from LayerData where ID = 101").AsInt32(), 1);

  // The failed commit left the edit pending, so the row is still stale here. A text given in
  // "СообщениеОбОшибке" takes the place of the standard message.
  auto params = MakeCom<TParamValues>();
  params->Set_AsString("СообщениеОбОшибке", "устарело");
  EXPECT_EQ(ErrorOf([&] {
              Run("Платформа.Слои.ПроверитьАктуальностьИзмененныхДанных",
                  {{"Слой", Variant(layer)}, {"ПродолжатьПриОшибке", Variant(false)}}, params);
            }),
            "устарело");
}

TEST_F(StateControllers, TheRowVersionCheckReadsLongListsInChunks) {
  // Adds the IDs 1000 to 2999, enough rows to make the check read its list in more than one piece.
  Execute(
      "execute block as declare i integer = 0; begin while (i < 2000) do begin "
      "insert into LayerData (ID, LayerRef, INTFIELD00, RVersion) values (1000 + :i, 1180, 1000 + :i, 1); "
      "i = i + 1; end end");
  ComPtr<ILayer> layer = Open("Заявки");
  TStaticSet& data = *layer->GetData();
  // Every record is edited because unchanged ones would not enter the check, and the list of IDs
  // would stay short.
  for (data.First(); !data.Eof(); data.Next()) {
    data.Edit();
    data.FieldByName("Номер").SetAsInteger(data.FieldByName("Номер").AsInteger() + 1);
    data.Post();
  }
  const auto check = [&] {
    return ErrorOf([&] {
      Run("Платформа.Слои.ПроверитьАктуальностьИзмененныхДанных",
          {{"Слой", Variant(layer)}, {"ПродолжатьПриОшибке", Variant(false)}});
    });
  };
  // Shows that the length of the list alone raises nothing, so the error after the next change is
  // due to row 2999.
  EXPECT_EQ(check(), "no error");
  // 2999 is the last ID the block inserted, 1000 + 1999. A check that stopped after its first
  // piece would miss it.
  ChangeElsewhere(2999);
  EXPECT_NE(check(), "no error") << "the last row, in the last chunk";
}

TEST_F(StateControllers, AControllerIsConnectedToAJumpOrActionNamedWithItsKind) {
  auto workflow = Workflow();
  // `target` is written "<kind>:<name>", as in "Переход:Подать". The other settings are the same
  // for each attempt, so the results differ by the target alone.
  auto connect = [&](const char* target) {
    return ErrorOf([&] {
      Run("Платформа.Состояния.ДобавитьКонтроллерКСхеме",
          {{"СхемаСостояний", Variant(workflow)},
           {"ОбъектПодключения", Variant(target)},
           {"ИмяТочкиПодключения", Variant("ПослеПерехода")},
           {"ИмяОбработчика", Variant("Тест.Состояния.Записано")},
           {"МаппингПараметров", Variant("")}});
    });
  };
  // Only errors about the form of the target carry this prefix. A jump that does not exist is
  // reported without it, as the two checks further down expect.
  const std::string prefix = "Не удалось подключить контроллер к схеме состояний \"Заявка\": ";
  EXPECT_EQ(connect("Утверждение"), prefix +
                                          "Неверный формат параметра \"ОбъектПодключения\". Не указан тип объекта "
                                          "для подключения (пример: \"Действие:Утверждение\"");
  EXPECT_EQ(connect("Кнопка:Подать"), prefix + "Неподдерживаемый тип объекта подключения: \"Кнопка\"");
  EXPECT_EQ(connect("Переход:Нет"), "Переход c именем \"Нет\" отсутствует в схеме состояний");
  EXPECT_EQ(connect("Переход:подать"), "Переход c именем \"подать\" отсутствует в схеме состояний")
      << "names match letter for letter";

  int moved = 0;
  // The handler is registered after the failed attempts and before the one that succeeds. The
  // count of 1 at the end also means that no failed attempt left a second connection behind.
  RegisterHandler("Тест.Состояния.Записано", [&](IParamValues*) { ++moved; });
  EXPECT_EQ(connect("Переход:Подать"), "no error");
  // State 11 is where "Подать" starts. The document needs no record of "Заявки" here, as the
  // connection belongs to the jump and not to a layer.
  auto document = Doc(11, "Другие");
  workflow->MakeAction(document.Get(), "Подать");
  EXPECT_EQ(moved, 1);
}

TEST_F(StateControllers, LayerRightsOnAJumpDecideBeforeTheGeneralOnes) {
  auto workflow = Workflow();
  // Asks the rights controller about one jump on one layer. The answer comes back in the
  // parameters it was run with, so they are created here and read after the run.
  auto allowed = [&](const char* jump, const char* alias) {
    auto params = MakeCom<TParamValues>();
    Run("Платформа.Состояния.Права.Обработчик",
        {{"СхемаСостояний", Variant(workflow)},
         {"Переход", Variant(JumpNamed(*workflow, jump))},
         {"АлиасСлоя", Variant(alias)}},
        params);
    return params->Get_AsBoolean("Результат");
  };
  EXPECT_TRUE(allowed("Подать", "Заявки"));
  EXPECT_FALSE(allowed("Принять", "Другие")) << "the general row refuses";
  // The same jump was just refused for "Другие", so the layer's alias alone turns the answer.
  EXPECT_TRUE(allowed("Принять", "Заявки")) << "the layer's own row allows";
}

TEST_F(StateControllers, ALockOfAJumpAppliesWhileTheDocumentStandsInItsStartState) {
  auto workflow = Workflow();
  auto helper = CreateObjectAs<ILocksHelper>(kLocksHelperName);
  ComPtr<ILockSchema> schema = helper->CreateLockSchema();
  ComPtr<ILayer> layer = Open("Заявки");
  auto params = MakeCom<TParamValues>();
  // One run goes through the lock rows of the layer and of its jumps and fills the schema. The
  // names collected below are the whole of what it added, compared without regard to order.
  Run("Платформа.Состояния.ДобавитьБлокировкиКСхеме",
      {{"СхемаСостояний", Variant(workflow)},
       {"СхемаБлокировок", Variant(schema)},
       {"Алиас", Variant("Заявки")},
       {"Кэш", Variant(ComPtr<IObjectCache>(MakeCom<TObjectCache>()))},
       {"Слой", Variant(layer)}},
      params);
  std::vector<std::string> names;
  for (int32_t i = 0; i < schema->GetLockCount(); ++i) names.push_back(schema->GetLock(i)->GetName());
  EXPECT_THAT(names, ::testing::UnorderedElementsAre("UnlockInsertIfLayerEmpty", "UnlockDocStateRef",
                                                    "РазрешениеСуммы", "ЗапретСуммы"))
      << "the layer row's lock and the jump's row of disposition 2; the rows of disposition 1 are skipped while "
         "their jumps are available";

  // The name is unique at this point, since the list above has it once. Later in the test a second
  // lock gets the same name, so this pointer stays with the one for "Подать".
  ComPtr<ILockInfo> lock;
  for (int32_t i = 0; i < schema->GetLockCount(); ++i)
    if (schema->GetLock(i)->GetName() == "ЗапретСуммы") lock = schema->GetLock(i);
  // CheckLock reports through this argument that its answer may not be kept. It starts as false,
  // so the `true` expected below can come only from the calls.
  bool noCache = false;
  TStaticSet& data = *layer->GetData();
  data.First();
  EXPECT_TRUE(lock->GetControllers()->CheckLock(layer.Get(), layer.Get(), noCache)) << "document 101 is in 11";
  // The state changes only in the layer, without a commit. The lock reads it from there and lets
  // go at once, as 12 is not the state "Подать" starts in.
  GetLayerStatefulDocument(layer.Get(), workflow.Get())->SetStateCode(12);
  EXPECT_FALSE(lock->GetControllers()->CheckLock(layer.Get(), layer.Get(), noCache));
  EXPECT_TRUE(noCache) << "the answer follows the record";

  Run("Платформа.Состояния.ДобавитьБлокировкуНаПереход", {{"СхемаСостояний", Variant(workflow)},
                                                            {"СхемаБлокировок", Variant(schema)},
                                                            {"ИмяБлокировки", Variant("ЗапретСуммы")},
                                                            {"ИмяПерехода", Variant("Принять")},
                                                            {"Алиас", Variant("Заявки")},
                                                            {"Диспозиция", Variant(1)}});
  // Still the four locks from the first run: the call succeeds without adding one.
  EXPECT_EQ(schema->GetLockCount(), 4) << "disposition 1 adds nothing to an available jump";
  // The same call without "Диспозиция" does add the lock, which brings the count from 4 to 5.
  Run("Платформа.Состояния.ДобавитьБлокировкуНаПереход", {{"СхемаСостояний", Variant(workflow)},
                                                            {"СхемаБлокировок", Variant(schema)},
                                                            {"ИмяБлокировки", Variant("ЗапретСуммы")},
                                                            {"ИмяПерехода", Variant("Принять")},
                                                            {"Алиас", Variant("Заявки")}});
  ASSERT_EQ(schema->GetLockCount(), 5);
  // Two locks are now called "ЗапретСуммы", one tied to the start of "Подать" (11), the other to
  // the start of "Принять" (12). The document is in 12, so exactly one of them may fire.
  int32_t firing = 0;
  for (int32_t i = 0; i < schema->GetLockCount(); ++i)
    if (schema->GetLock(i)->GetName() == "ЗапретСуммы" &&
        schema->GetLock(i)->GetControllers()->CheckLock(layer.Get(), layer.Get(), noCache))
      ++firing;
  EXPECT_EQ(firing, 1) << "document 101 now stands where Принять starts, not where Подать does";
  // A jump the scheme does not have is an error even though the lock itself exists, and the
  // message names both the jump and the scheme.
  EXPECT_EQ(ErrorOf([&] {
              Run("Платформа.Состояния.ДобавитьБлокировкуНаПереход", {{"СхемаСостояний", Variant(workflow)},
                                                                        {"СхемаБлокировок", Variant(schema)},
                                                                        {"ИмяБлокировки", Variant("ЗапретСуммы")},
                                                                        {"ИмяПерехода", Variant("Нет")},
                                                                        {"Алиас", Variant("Заявки")}});
            }),
            "Не найден переход с заданным именем \"Нет\" в схеме \"Заявка\"");
}

TEST_F(StateControllers, AHistoryRowIsSavedByTheDocumentsOwnCommit) {
  auto workflow = Workflow();
  ComPtr<ILayer> layer = Open("Заявки");
  ComPtr<ILayer> history = manager_->CreateLayer(Variant(kTransitionHistoryLayer));
  // Opened without rows: the layer only takes the new history rows, and what is already in the
  // database is not read.
  history->OpenEmpty();
  // Does what a finished jump would: sets the new state and then writes the history row. It uses
  // `layer` and `history` by reference, so after both are opened again it works on the new ones.
  auto write = [&] {
    ComPtr<IStatefulDocument> document = GetLayerStatefulDocument(layer.Get(), workflow.Get());
    document->SetStateCode(12);
    Run("Платформа.Состояния.ЗаписатьИсториюПереходов", {{"СхемаСостояний", Variant(workflow)},
                                                          {"Переход", Variant(JumpNamed(*workflow, "Подать"))},
                                                          {"Документ", Variant(document)},
                                                          {"Слой", Variant(history)},
                                                          {"ЛогинПользователя", Variant(MakeCom<TStringValue>("tester"))}});
  };
  layer->GetData()->First();
  write();
  // The row changes behind the layer's back, which makes the following commit fail. State and
  // history row must then both stay out of the database.
  ChangeElsewhere(101);
  EXPECT_NE(ErrorOf([&] { layer->CommitUpdates(false); }), "no error");
  EXPECT_EQ(HistoryRows(), 0) << "a failing commit saves no history";
  EXPECT_THAT(SavedStates({101}), ElementsAre(11));

  // The old layer still holds the change that cannot be saved, so the second half starts with
  // fresh layers on another document.
  layer = Open("Заявки");
  history = manager_->CreateLayer(Variant(kTransitionHistoryLayer));
  history->OpenEmpty();
  layer->GetData()->Locate("ID", Variant(102));
  write();
  // Only the document's layer is committed; the test never commits `history`. The row found below
  // was therefore saved along with the document.
  layer->CommitUpdates(false);
  EXPECT_THAT(SavedStates({102}), ElementsAre(12));
  ASSERT_EQ(HistoryRows(), 1);
  // In SQL a Null in one of the joined columns makes the whole result Null, so the comparison also
  // shows that each of the seven columns is filled.
  const std::string row =
      "select STRFIELD10 || '|' || STRFIELD11 || '|' || STRFIELD12 || '|' || STRFIELD13 || '|' || STRFIELD14 || '|' || "
      "STRFIELD15 || '|' || INTFIELD00 from LayerData where LayerRef = 1340";
  EXPECT_EQ(QueryValue(db_.Connection(), row).AsString(), "Заявки|Номер=2|Заявка|Черновик|Подана|tester|0");

  std::vector<std::string> shown;
  // Takes the place of the modal window and notes its title and the "Документ" of each row it
  // would show.
  RegisterHandler("Платформа.ПоказатьСправочникМодально", [&](IParamValues* p) {
    TStaticSet& rows = *QueryAs<ILayer>(p->Get_AsItf("Слой"))->GetData();
    shown.push_back(p->Get_AsString("Заголовок"));
    for (rows.First(); !rows.Eof(); rows.Next()) shown.push_back(rows.FieldByName("Документ").AsString());
  });
  auto click = MakeCom<TShowIncidentsClickController>();
  auto params = MakeCom<TParamValues>();
  // The layer still stands on 102, the document just moved, and the click takes the current
  // document from it.
  params->Set_AsItf("Слой", layer);
  click->Execute(params.Get());
  EXPECT_THAT(shown, ElementsAre("История сделанных переходов", "Номер=2")) << "the current document's rows";
}

TEST_F(StateControllers, ApprovingByIdsMovesAndRecordsEachDocument) {
  auto workflow = Workflow();
  ComPtr<ILayer> layer = Open("Заявки");
  // Passes the IDs as one text, the way the controller takes them, and gives back the error text
  // or "no error".
  auto approve = [&](const char* ids) {
    return ErrorOf([&] {
      Run("Платформа.Состояния.Переходы.УтвердитьДокументы",
          {{"СхемаСостояний", Variant(workflow)}, {"ИДДокументов", Variant(ids)}, {"Слой", Variant(layer)}});
    });
  };
  // The text begins with a valid ID, yet not even 101 moves: the list is refused as a whole before
  // a document is touched.
  EXPECT_NE(approve("101);drop table LayerData"), "no error");
  EXPECT_THAT(SavedStates(), ElementsAre(11, 11, -1)) << "a list that is no list of IDs changes nothing";
  EXPECT_EQ(HistoryRows(), 0);

  // Blanks after the commas do no harm; the list is written once with and once without one.
  EXPECT_EQ(approve("101, 102,103"), "no error");
  // 103 begins without a state (-1) and only reaches the start state 11. That is no jump, so there
  // are two history rows for three documents.
  EXPECT_THAT(SavedStates(), ElementsAre(12, 12, 11)) << "a stateless document only gets its start state";
  EXPECT_EQ(HistoryRows(), 2);
  EXPECT_EQ(QueryValue(db_.Connection(),
                       "select count(*) from LayerData where LayerRef = 1340 and STRFIELD15 = 'tester' and "
                       "STRFIELD13 = 'Черновик' and STRFIELD14 = 'Подана'")
                .AsInt32(),
            2) << "the rows name the user who approved";
  EXPECT_EQ(layer->GetData()->RecordCount(), 3) << "the layer is reopened whole";

  EXPECT_EQ(ErrorOf([&] {
              Run("Платформа.Состояния.Переходы.ВыполнитьДействиеДляДокументов",
                  {{"СхемаСостояний", Variant(workflow)},
                   {"ИДДокументов", Variant("103")},
                   {"Слой", Variant(layer)},
                   {"Действие", Variant("Нет")}});
            }),
            "Действие Нет отсутствует в схеме Заявка");
  // 103 now has a state and could move, so it stays in 11 because the action is unknown.
  EXPECT_THAT(SavedStates({103}), ElementsAre(11));
  // The scheme is looked up first: its absence is reported although the list of documents is
  // empty.
  EXPECT_EQ(ErrorOf([&] {
              Run("Платформа.Состояния.Переходы.ОтклонитьЗаявкиСНПА", {{"Документы", Variant(Docs({}))},
                                                                       {"ИмяСхемыСостояний", Variant("Нет")},
                                                                       {"АлиасСлоя", Variant("Заявки")}});
            }),
            "Невозможно создать схему состояний Нет");
}

TEST_F(StateControllers, AJumpCheckKeepsOutDocumentsWithoutARejectCause) {
  std::vector<std::pair<int32_t, std::string>> reports;
  // Registered under the name the check calls to put its result on a document. It notes level and
  // text in the order of the calls.
  RegisterHandler("Платформа.Интерфейсы.РедакторДокументов.Слои.ПроставитьРезультатыКонтроляВДокументе",
                  [&](IParamValues* p) { reports.emplace_back(p->Get_AsInteger("УровеньОшибки"), p->Get_AsString("ТекстОшибки")); });
  auto workflow = Workflow();
  ComPtr<ILayer> layer = Open("Заявки");
  auto contexts = MakeCom<TArrayList>();
  std::vector<ComPtr<TStdDocContext>> kept;
  for (int id : {101, 102}) {
    layer->GetData()->Locate("ID", Variant(id));
    kept.push_back(MakeCom<TStdDocContext>(GetLayerStatefulDocument(layer.Get(), workflow.Get())));
    contexts->Add(kept.back());
  }
  Run("Платформа.Состояния.Переходы.ПолеПричинаОтклоненияПроверитьНаЗаполненность",
      {{"Документы", Variant(ComPtr<IList>(contexts))}, {"Переход", Variant(JumpNamed(*workflow, "Подать"))}});
  // The check reports on both documents: 101 has no cause and gets level 2 with this text, 102
  // passes and gets level 5 with an empty one.
  const std::string text = "В документе: Номер=1 не проставлено значение в поле: Причина отклонения";
  EXPECT_THAT(reports, ElementsAre(Pair(2, text), Pair(5, "")));
  EXPECT_FALSE(kept[0]->NoErrors());
  EXPECT_TRUE(kept[1]->NoErrors());

  // Only the reports are cleared, the contexts keep their errors. The second one had none, so the
  // error found on it below comes from the second check.
  reports.clear();
  Run("Платформа.Состояния.Переходы.ПроверкаЗалоченностиПоляСостоянияДокумента",
      {{"Документы", Variant(ComPtr<IList>(contexts))}, {"Переход", Variant(JumpNamed(*workflow, "Подать"))}});
  const std::string locked = "В документе: Номер=2 заблокирована возможность смены состояний (поле DocStateRef)";
  EXPECT_THAT(reports, ElementsAre(::testing::_, Pair(2, locked)))
      << "a layer without the workflow's unlock keeps its state field read-only";
  EXPECT_FALSE(kept[1]->NoErrors());
  // The error kept in the context has level 1, while the same finding is reported to the
  // document's layer with level 2.
  EXPECT_EQ(QueryAs<IStateError>(kept[1]->Get_Errors()->Get(0))->Get_Level(), 1);
}

TEST_F(StateControllers, ADocumentReferringToAnUnapprovedHandbookRecordIsKeptOut) {
  std::vector<std::pair<int32_t, std::string>> reports;
  RegisterHandler("Платформа.Интерфейсы.РедакторДокументов.Слои.ПроставитьРезультатыКонтроляВДокументеЧерезДатаСет",
                  [&](IParamValues* p) { reports.emplace_back(p->Get_AsInteger("УровеньОшибки"), p->Get_AsString("ТекстОшибки")); });
  auto workflow = Workflow();
  ComPtr<ILayer> requests = Open("Заявки");
  ComPtr<ILayer> documents = Open("Тест.Документы");
  auto contexts = MakeCom<TArrayList>();
  std::vector<ComPtr<TStdDocContext>> kept;
  // Puts the layer on the record before making the document, because the document belongs to the
  // record that is current at that moment.
  auto add = [&](ILayer& layer, int id) {
    layer.GetData()->Locate("ID", Variant(id));
    kept.push_back(MakeCom<TStdDocContext>(GetLayerStatefulDocument(&layer, workflow.Get())));
    contexts->Add(kept.back());
  };
  // One request goes in ahead of three documents of another layer, so the check meets two layers
  // in one list.
  add(*requests, 101);
  for (int id : {201, 202, 203}) add(*documents, id);
  // The layer is moved away from the last document added. A check that read the current record
  // instead of each document's own would look at the same row three times.
  documents->GetData()->First();
  Run("Платформа.Состояния.Переходы.ПроверкаПринятостиСсылающихсяДокументов",
      {{"Документы", Variant(ComPtr<IList>(contexts))}, {"Переход", Variant(JumpNamed(*workflow, "Подать"))}});
  std::vector<bool> passed;
  for (const auto& context : kept) passed.push_back(context->NoErrors());
  EXPECT_THAT(passed, ElementsAre(true, false, true, true))
      << "each document is looked at on its own record of its own layer";
  const std::string text = "В слое: Тест.Справочник не утверждена запись с натуральным ключом: Код=А";
  // Guards the Get(0) that follows and shows that the two reports below belong to a single error
  // in the context.
  ASSERT_EQ(kept[1]->Get_Errors()->Size(), 1);
  auto error = QueryAs<IStateError>(kept[1]->Get_Errors()->Get(0));
  EXPECT_EQ(error->Get_Text(), text);
  EXPECT_EQ(error->Get_Level(), 1);
  EXPECT_THAT(reports, ElementsAre(Pair(1, text), Pair(1, text))) << "on the examined layer and on the header";
}

TEST_F(StateControllers, ReCodingReplacesEveryListedFieldOrNone) {
  ComPtr<ILayer> target = Open("Тест.Перекодируемый");
  ComPtr<ILayer> table = Open("Тест.Соответствие");
  ComPtr<ILayer> metadata = Open("Тест.МетаданныеПерекодировки");
  // Fields and aliases are matched by position: "А" is re-coded by the first alias given, "Б" by
  // the second, "В" by the third.
  auto recode = [&](std::vector<Variant> aliases) {
    return ErrorOf([&] {
      Run("Платформа.Версионность.Формирование.ПерекодироватьКлассификаторы",
          {{"СлойПриемник", Variant(target)},
           {"ТаблицаСоответсвия", Variant(table)},
           {"МетаданныеТаблицыСоответствия", Variant(metadata->GetLayerData())},
           {"СписокПолей", Variant::MakeArray({Variant("А"), Variant("Б"), Variant("В")})},
           {"СписокАлиасов", Variant::MakeArray(std::move(aliases))}});
    });
  };
  // Reads each record as one text, so "a1b1c1" shows all three fields at once and a half-done
  // re-coding would stand out as a mix such as "A1B1c1".
  auto values = [&] {
    std::vector<std::string> texts;
    TStaticSet& data = *target->GetData();
    for (data.First(); !data.Eof(); data.Next())
      texts.push_back(data.FieldByName("А").AsString() + data.FieldByName("Б").AsString() + data.FieldByName("В").AsString());
    return texts;
  };
  // Only the third alias is unknown. The first two are valid, and their fields must still keep
  // their old values.
  EXPECT_EQ(recode({Variant("КлА"), Variant("КлБ"), Variant("Нет")}),
            "Не верно описан слой метаданных для таблицы соответсвия: Тест.Соответствие, классификатор: Нет");
  EXPECT_THAT(values(), ElementsAre("a1b1c1", "a2b2c2")) << "a missing row changes nothing";
  EXPECT_EQ(recode({Variant("КлА"), Variant("КлБ"), Variant("КлВ")}), "no error");
  // The second record keeps its values although the run succeeds: a value the table does not list
  // is no error.
  EXPECT_THAT(values(), ElementsAre("A1B1C1", "a2b2c2")) << "all three fields, only where the table matches";
}

}  // namespace
