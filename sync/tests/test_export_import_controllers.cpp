// The exchange's controllers taken by their names: natural keys, owners, field lists, link data,
// the error report with its shortening, parameter answers and system fields.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "sync/tests/uExchangeFixture.h"
#include "sync/uExportImportControllers.h"

using namespace mv;
using namespace mv::testing;
using ::testing::HasSubstr;

namespace {

// Exercises the exchange controllers one at a time by putting values into a parameter bag,
// executing the controller on it and reading the answer from the same bag. Most controllers are
// looked up by name under the sync prefix, while a few are built directly because the test needs
// constructor options or wants to see what one instance keeps. The layers come from the base
// fixture, and the record or field they stand on is part of the input. For that reason several
// tests move a cursor on purpose, and some check that the controller puts it back.
class ExportImportControllers : public ExchangeFixture {
 protected:
  // Each call looks the controller up again, so nothing an instance keeps can pass from one Run to
  // the next. A test that needs such state must hold its own controller, as the field list test
  // does.
  ComPtr<IParamValues> Run(const std::string& name, std::initializer_list<std::pair<const char*, Variant>> values) {
    auto params = MakeCom<TParamValues>();
    for (const auto& [key, value] : values) params->Set_Value(key, value);
    CreateController(std::string(kSyncPrefix) + name)->Execute(params.Get());
    return params;
  }
  static Variant Of(ILayer* layer) { return Variant(ComPtr<ILayer>(layer)); }
  static Variant DescriptionOf(ILayer* layer) { return Variant(ComPtr<ILayerDescription>(layer->GetDescription())); }
};

TEST_F(ExportImportControllers, NaturalKeyOfADescription) {
  struct Case {
    const char* alias;
    const char* key;  // nullptr: raises
  } const cases[] = {
      {kDocuments, "Номер"},
      {"Тест.Обмен.ДваКлюча", "Год,Код"},
      {"Тест.Обмен.БезКлюча", nullptr},
  };
  // The cursor is moved off the first field before the call, so a controller that walks the fields
  // and leaves them rewound would be caught by the name comparison at the end of the loop.
  for (const Case& c : cases) {
    ComPtr<ILayer> layer = manager_->CreateLayer(Variant(c.alias));
    ComPtr<ILayerFieldsDescription> fields = layer->GetDescription()->Fields();
    fields->First();
    fields->Next();
    const std::string before = fields->Get_FieldName();
    if (c.key) {
      EXPECT_EQ(Run("ОпределитьНатуральныйКлюч", {{"Описание", DescriptionOf(layer.Get())}})->Get_AsString("Ключ"), c.key)
          << c.alias;
    } else {
      // FailureOf turns a raised error into its text, and gives "no failure" when nothing is
      // raised, as the error report test relies on.
      EXPECT_EQ(FailureOf([&] { Run("ОпределитьНатуральныйКлюч", {{"Описание", DescriptionOf(layer.Get())}}); }),
                std::string("Для слоя: ") + c.alias + " не определенн натуральный ключ.");
    }
    // This runs for the raising case too, so the position must be restored on the error path as
    // well as on the normal one.
    EXPECT_EQ(fields->Get_FieldName(), before) << c.alias << ": the caller's position comes back";
  }
}

TEST_F(ExportImportControllers, FieldListsOfATopLayerAndOfADetail) {
  ComPtr<ILayer> documents = Opened(kDocuments);
  ComPtr<ILayer> lines = documents->GetDetail("Строки", false, false);
  ASSERT_TRUE(lines);
  ComPtr<IController> properties = CreateController(std::string(kSyncPrefix) + "ОпределитьСвойства");
  // Every call goes through the one `properties` instance, unlike Run, so the lists it keeps build
  // up over the three calls and can be counted below.
  auto listOf = [&](ILayer* layer) {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Описание", DescriptionOf(layer));
    params->Set_Value("Слой", Of(layer));
    properties->Execute(params.Get());
    return params->Get_AsString("Поля");
  };
  // The code shown through the reference travels with the reference, not as a field of its own;
  // the detail is always listed.
  EXPECT_EQ(listOf(documents.Get()), "Код,Номер,Примечание,Сумма,Строки");
  EXPECT_EQ(listOf(lines.Get()), "Документ,Строка,Текст")
      << "neither the link to its own header nor the header's number shown through it";
  // This layer object is newly created and differs from `documents`; only its alias is the same,
  // and that is enough to get the same list.
  EXPECT_EQ(listOf(manager_->CreateLayer(Variant(kDocuments)).Get()), "Код,Номер,Примечание,Сумма,Строки")
      << "a second call for the alias answers the kept list";
  auto kept = dynamic_cast<TGetLayerRecordProperty*>(properties.Get());
  ASSERT_NE(kept, nullptr);
  // Three calls were made, for the documents, the lines and the documents again, yet two entries
  // are kept because the third call added none.
  EXPECT_EQ(kept->CachedLayerCount(), 2u);
  ComPtr<IController> copy = CreateController(std::string(kSyncPrefix) + "ОпределитьСвойства");
  auto fresh = dynamic_cast<TGetLayerRecordProperty*>(copy.Get());
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->CachedLayerCount(), 0u) << "every lookup gets an empty copy";
  auto params = MakeCom<TParamValues>();
  // Here the lines are opened on their own rather than through GetDetail. The fresh controller
  // matters, since lists gathered by the earlier instance for the detail cannot influence this
  // answer.
  ComPtr<ILayer> standalone = Opened(kLines);
  params->Set_Value("Описание", DescriptionOf(standalone.Get()));
  params->Set_Value("Слой", Of(standalone.Get()));
  fresh->Execute(params.Get());
  EXPECT_EQ(params->Get_AsString("Поля"), "Владелец,Документ,Строка,Текст") << "without a header the owner link is written";
}

TEST_F(ExportImportControllers, LinkDataOfAReferenceAndOfADetail) {
  ComPtr<ILayer> documents = Opened(kDocuments);
  auto reference = Run("ПолучитьДанныеПоСсылке", {{"Слой", Of(documents.Get())}, {"Поле", Variant("Код")}});
  ComPtr<ILayer> code = reference->Get_Value("Ссылка").AsInterface<ILayer>();
  ASSERT_TRUE(code);
  EXPECT_EQ(code->GetData()->FieldByName("NaturalKey").AsString(), "01") << "standing on the referenced record";

  // A detail is answered under a different name than a reference: its rows come in "Свойства",
  // whereas a referenced record comes in "Ссылка".
  auto detail = Run("ПолучитьДанныеПоСсылке", {{"Слой", Of(documents.Get())}, {"Поле", Variant("Строки")}});
  ASSERT_TRUE(detail->HasValue("Свойства"));
  EXPECT_EQ(detail->Get_Value("Свойства").AsInterface<ILayer>()->GetData()->RecordCount(), 3);
  // An unknown field name leaves the bag without an answer and raises nothing, so callers have to
  // test with HasValue first.
  EXPECT_FALSE(Run("ПолучитьДанныеПоСсылке", {{"Слой", Of(documents.Get())}, {"Поле", Variant("Нет")}})->HasValue("Ссылка"));

  // The deep flag is the only difference from the first call of this test, and it makes the
  // controller add an "Объекты" list holding one entry for the one reference followed.
  auto deep = Run("ПолучитьДанныеПоСсылке",
                  {{"Слой", Of(documents.Get())}, {"Поле", Variant("Код")}, {"ГлубокаяВыгрузка", Variant(true)}});
  ComPtr<IList> objects = deep->Get_Value("Объекты").AsInterface<IList>();
  ASSERT_TRUE(objects) << "deep export makes the list";
  EXPECT_EQ(objects->Size(), 1);

  // Moving to the last record changes what every later call on `documents` sees, so this check has
  // to stay after those that expect code "01".
  documents->GetData()->Last();
  EXPECT_FALSE(Run("ПолучитьДанныеПоСсылке", {{"Слой", Of(documents.Get())}, {"Поле", Variant("Код")}})->HasValue("Ссылка"))
      << "a record whose key fields are all null refers to nothing and is no error";
}

// The std::string fill constructor repeats a single char, which cannot express "ж" because it
// takes two bytes in UTF-8; this helper repeats whole strings instead.
std::string Repeat(const std::string& text, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += text;
  return result;
}

// A text of 300 characters is returned whole. In a longer one the cut falls just after the first
// separator at position 300 or later, and "..." follows. With 299 letters, a space and "y", the
// space is character 300, so 300 characters stay. With 300 letters and "ab\tcd", the tab is
// character 303, so 303 stay. Without any separator the whole text is kept and still gets the
// dots.
TEST_F(ExportImportControllers, ShortenMessageCutsAfterTheFirstSeparatorFrom300On) {
  const std::string letters300(300, 'x');
  struct Case {
    const char* what;
    std::string text, expected;
  } const cases[] = {
      {"300 characters", letters300, letters300},
      {"301, a space at 300", std::string(299, 'x') + " y", std::string(299, 'x') + " ..."},
      {"301 without a separator", letters300 + "y", letters300 + "y..."},
      {"a tab after 300", letters300 + "ab\tcd", letters300 + "ab\t..."},
      {"a carriage return after 300", letters300 + "\rcd", letters300 + "\r..."},
      {"Cyrillic counted by characters", Repeat("ж", 299) + " " + Repeat("ж", 5), Repeat("ж", 299) + " ..."},
  };
  for (const Case& c : cases) EXPECT_EQ(ShortenMessage(c.text), c.expected) << c.what;
}

TEST_F(ExportImportControllers, ErrorReportRaisesTheGatheredText) {
  EXPECT_EQ(FailureOf([&] {
              Run("СообщитьОбОшибке", {{"Статус", Variant(true)}, {"СообщениеОбОшибке", Variant("Запись 1\r\n")}});
            }),
            "Процесс выгрузки компонентов завершенн не полностью: \r\nЗапись 1\r\n");
  // The status decides, not the text: a message with a false status raises nothing, and neither
  // does an empty bag.
  EXPECT_EQ(FailureOf([&] { Run("СообщитьОбОшибке", {{"Статус", Variant(false)}, {"СообщениеОбОшибке", Variant("x")}}); }),
            "no failure");
  EXPECT_EQ(FailureOf([&] { Run("СообщитьОбОшибке", {}); }), "no failure");
}

TEST_F(ExportImportControllers, ParameterAnswersOnlyForTheirOwnName) {
  struct Case {
    const char* controller;
    const char* asked;
    // An empty optional means that the controller must leave "Результат" unset, which is different
    // from answering with an empty value.
    std::optional<Variant> answer;
  } const cases[] = {
      {"ОпределитьИмяКорневогоЭлемента", "ИмяКорневогоЭлемента", Variant("Выгрузка")},
      {"ОпределитьИмяКорневогоЭлемента", "имякорневогоэлемента", Variant("Выгрузка")},
      {"ОпределитьИмяКорневогоЭлемента", "Путь", std::nullopt},
      {"УстановитьОпцииОткрытияСлоя", "ОпцииСлоя", Variant(97)},
      {"УстановитьОпцииОткрытияСлоя", "Путь", std::nullopt},
  };
  for (const Case& c : cases) {
    // Both settings are always in the bag, so a controller that ignored the asked name would still
    // find a value to answer with and fail the nullopt rows. The lower-case row shows that names
    // are compared without regard to case, Cyrillic included.
    auto params = Run(c.controller, {{"ИмяПараметра", Variant(c.asked)},
                                     {"ИмяКорневогоЭлемента", Variant("Выгрузка")},
                                     {"ОпцииСлоя", Variant(97)}});
    ASSERT_EQ(params->HasValue("Результат"), c.answer.has_value()) << c.controller << " " << c.asked;
    if (c.answer) {
      EXPECT_EQ(params->Get_Value("Результат"), *c.answer);
    }
  }
  // The controller's own setting is missing here, and that raises an error naming it even though
  // another parameter was asked for.
  EXPECT_THAT(FailureOf([&] { Run("ОпределитьИмяКорневогоЭлемента", {{"ИмяПараметра", Variant("Путь")}}); }),
              HasSubstr("ИмяКорневогоЭлемента"));
}

TEST_F(ExportImportControllers, SystemFieldsOfADetailAndOfAMultiBudgetLayer) {
  ComPtr<ILayer> documents = Opened(kDocuments);
  ComPtr<ILayer> lines = documents->GetDetail("Строки", false, false);
  ComPtr<ILayer> twoKeys = manager_->CreateLayer(Variant("Тест.Обмен.ДваКлюча"));
  // The block that both layers which are not details receive, in this exact order; the rows below
  // add only what comes before or after it.
  const std::string top = "ID,FacialAccCls,DocStateRef,AcceptDate,RejectDate,RejectCause,LockStatus,LockInfo,FUID,DateOpen,DateClose";
  struct Case {
    const char* what;
    ILayer* layer;
    const char* given;
    int32_t options;
    std::string expected;
  } const cases[] = {
      {"a detail, empty list", lines.Get(), "", 0, "ID,FUID"},
      {"a detail keeps duplicates", lines.Get(), "ID,Текст", 0, "ID,Текст,ID,FUID"},
      {"a top layer", documents.Get(), "Номер", 0, "Номер," + top},
      {"versioned, multi-budget", twoKeys.Get(), "", 0, top + ",LayerVersion,BudgetRef"},
      {"with the natural key", twoKeys.Get(), "Код", 1, "Код," + top + ",LayerVersion,BudgetRef,NaturalKey"},
  };
  // System names are appended without looking for ones already listed, so "ID,Текст" becomes
  // "ID,Текст,ID,FUID" for a detail. Option 1 puts NaturalKey after everything else.
  for (const Case& c : cases) {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Слой", Of(c.layer));
    params->Set_AsString("Поля", c.given);
    // The class is built directly because the options are a constructor argument, which a lookup
    // by name gives no way to choose.
    MakeCom<TAppendSystemFieldsForExport>(c.options)->Execute(params.Get());
    EXPECT_EQ(params->Get_AsString("Поля"), c.expected) << c.what;
  }
  EXPECT_EQ(Run("ДабовитьВЭкспортСистемныеПоля", {{"Слой", Of(lines.Get())}, {"Поля", Variant("")}})->Get_AsString("Поля"),
            "ID,FUID")
      << "the registered instance has options 0";
}

TEST_F(ExportImportControllers, OwnerOfARecordIsOpenedOnTheRecordItPointsTo) {
  ComPtr<ILayer> lines = Opened(kLines);
  ComPtr<ILayerFieldsDescription> fields = lines->GetDescription()->Fields();
  // Find leaves the caller's field cursor on this field, and the last check on `fields` expects it
  // there after the controller has worked with the same description.
  ASSERT_TRUE(fields->Find("НомерВладельца"));
  auto owner = Run("ОпределитьВладельца", {{"Описание", DescriptionOf(lines.Get())}, {"Слой", Of(lines.Get())}});
  ComPtr<ILayer> header = owner->Get_Value("Заголовок").AsInterface<ILayer>();
  ASSERT_TRUE(header);
  EXPECT_EQ(header->GetDescription()->Get_Alias(), kDocuments);
  EXPECT_EQ(header->GetData()->RecordCount(), 2) << "the documents numbered Д-1";
  EXPECT_EQ(header->GetData()->FieldByName("Номер").AsString(), "Д-1");
  EXPECT_EQ(fields->Get_FieldName(), "НомерВладельца") << "the caller's position comes back";

  ComPtr<ILayer> documents = Opened(kDocuments);
  EXPECT_FALSE(Run("ОпределитьВладельца", {{"Описание", DescriptionOf(documents.Get())}, {"Слой", Of(documents.Get())}})
                   ->HasValue("Заголовок"))
      << "no owner link: no answer";
}

}  // namespace

namespace {

TEST_F(ExportImportControllers, LinkedDataByNaturalKeyComesFromTheManagersOwnLayers) {
  ComPtr<ISynchronizationManager> sync = Wired();
  ComPtr<ILayer> documents = Opened(kDocuments);
  // Asks for the same field each time and varies only the presence of the manager; the answer also
  // depends on the record `documents` stands on at the moment of the call.
  auto ask = [&](bool withManager) {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Слой", Of(documents.Get()));
    params->Set_AsString("Поле", "Код");
    if (withManager) params->Set_Value("Менеджер", Variant(sync));
    MakeCom<TGetLayerFieldLinkedDataWithNaturalKey>()->Execute(params.Get());
    return params->Get_Value("Ссылка").AsInterface<ILayer>();
  };
  ComPtr<ILayer> code = ask(true);
  ASSERT_TRUE(code);
  EXPECT_EQ(code->GetDescription()->Get_Alias(), kCodes);
  ASSERT_EQ(code->GetData()->RecordCount(), 1) << "restricted to the record's code";
  EXPECT_EQ(code->GetData()->FieldByName("Код").AsString(), "01");
  // Repeats by hand the request expected from the controller: the same alias with the code bound
  // to "$Layer.Код". Getting the identical pointer back proves that the controller went through
  // the manager's cache instead of opening a layer of its own.
  ComPtr<IVariables> context = CoVariables::Create();
  context->Set("$Layer.Код", Variant("01"));
  EXPECT_EQ(sync->GetLayer(kCodes, context.Get()).Get(), code.Get()) << "the layer is the manager's cached one";
  EXPECT_EQ(ask(true).Get(), code.Get());
  EXPECT_FALSE(ask(false)) << "no manager, no answer";
  documents->GetData()->Last();
  EXPECT_FALSE(ask(true)) << "a record without a code refers to nothing";
}

}  // namespace
