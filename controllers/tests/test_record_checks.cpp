// The record checks of the layer controller library on a throw-away database (the budget lines
// of uBudgetLinesFixture.h): the referential-integrity control, the uniqueness check, the
// validity of a handbook value, the date checks and the run of control rules.

#include "controllers/tests/uBudgetLinesFixture.h"
#include "controllers/uCheckConstrainController.h"
#include "engine/fields/uLayerControlRules.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uProperties.h"
#include "platform/com/uDateTime.h"
#include "platform/tarvel5/uDataSetAdapter.h"
#include "platform/zelmar5/uParsers.h"
#include "platform/zelmar5/uQueryManager.h"

#include <algorithm>
#include <vector>

using namespace mv;
using mv::testing::BudgetLinesTest;
using ::testing::HasSubstr;

namespace {

constexpr const char* kIntegrityControl = "Платформа.Слои.ВыполнитьКонтрольСсылочнойЦелостности";

// Adds to the budget lines fixture a way to run the integrity control and read its log in a fixed
// order. The checks are reached by their registered names through Run, with arguments and results
// travelling in one parameter object, so a misspelt parameter name shows up only when the test
// runs.
class RecordChecks : public BudgetLinesTest {
 protected:
  // The control's log over the lines with the run parameters `run` ("name=value" pairs), its
  // entries ordered by record: the control walks the layer in the order the database returns
  // its rows, which an unordered SELECT leaves to where the rows were stored.
  std::string Control(std::initializer_list<std::pair<const char*, Variant>> run) {
    // Two levels of parameters: the run's own settings go into an inner object, which the control
    // receives under "ПараметрыВыполнения" next to the layer.
    auto runParams = MakeCom<TParamValues>();
    for (const auto& [name, value] : run) runParams->Set_Value(name, value);
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Слой", lines_);
    params->Set_AsItf("ПараметрыВыполнения", runParams);
    Run(kIntegrityControl, params.Get());
    // The log comes back in the same object that carried the arguments. A run that reports nothing
    // may leave "Лог" unset, which counts as an empty log.
    return params->HasValue("Лог") ? ByRecord(params->Get_AsString("Лог")) : std::string();
  }
  // Cuts the log before each "[ID:" and sorts the pieces as text: "[ID:3]b[ID:2]a" becomes
  // "[ID:2]a[ID:3]b". The line breaks inside an entry stay with it. Text order matches record
  // order while the numbers have one digit; "[ID:10]" would come before "[ID:2]".
  static std::string ByRecord(const std::string& log) {
    std::vector<std::string> entries;
    for (size_t at = 0; at < log.size();) {
      // The search starts one character further on, or it would find the marker of the current
      // entry again and the loop would never advance.
      size_t next = log.find("[ID:", at + 1);
      // The last entry has no marker after it and runs to the end of the log; setting `next` to
      // the size also ends the loop.
      if (next == std::string::npos) next = log.size();
      entries.push_back(log.substr(at, next - at));
      at = next;
    }
    std::sort(entries.begin(), entries.end());
    std::string sorted;
    for (const std::string& entry : entries) sorted += entry;
    return sorted;
  }
  // The order matters: the description is changed in the database, the manager's cache is
  // refreshed to drop the old one, and the lines are opened again so that lines_ is built from the
  // new description.
  void MakeCodeRequired() {
    Execute("update LayerFields set Required = 1 where ID = 713");
    manager_->RefreshCache();
    OpenLines();
  }
};

// The log lines of every action on a missing code (9999, 8888) and an empty one, and what the
// repairs left in the database.
TEST_F(RecordChecks, TheIntegrityControlReportsAndRepairsMissingReferences) {
  // The message stops before its closing full stop, because what follows it differs from action to
  // action.
  const std::string missing9999 = "В справочнике \"Справочник.КБК\" отсутствует значение \"[Код = 9999]\"";
  const std::string missing8888 = "В справочнике \"Справочник.КБК\" отсутствует значение \"[Код = 8888]\"";
  struct Case {
    const char* name;
    // The list does not own its values. They live as long as `cases` because the array is
    // initialised in place; a Case copied somewhere that outlives it would be left pointing at
    // dead values.
    std::initializer_list<std::pair<const char*, Variant>> run;
    std::string log;
    // The table after the run as "ID:code" pairs, with "-" for an empty code. A deleted line is
    // missing from the list, as in "1:0701;4:-;5:0701".
    const char* saved;
  } cases[] = {
      {"report",
       {{"Действие", Variant(0)}},
       "[ID:2]Нарушение ссылочной целостности: не найдена запись в слое \"Справочник.КБК\": [Код = 9999]\r"
       "[ID:3]Нарушение ссылочной целостности: не найдена запись в слое \"Справочник.КБК\": [Код = 8888]\r",
       "1:0701;2:9999;3:8888;4:-;5:0701"},
      {"clear",
       {{"Действие", Variant(1)}},
       "[ID:2]" + missing9999 + ". Значение поля \"КодКБК\" очищено.\r[ID:3]" + missing8888 +
           ". Значение поля \"КодКБК\" очищено.\r",
       "1:0701;2:-;3:-;4:-;5:0701"},
      {"clear in state 5",
       {{"Действие", Variant(1)}, {"Состояние", Variant(1)}, {"5", Variant(1)}},
       "[ID:2]" + missing9999 + ". Значение поля \"КодКБК\" очищено.\r[ID:3]" + missing8888 +
           ". Запись пропущена т.к. имеет состояние не вошедшее в контроль.\r"
           "[ID:4]Поле \"КодКБК\" является обязательным или имеет Null значение, изменения не произведены.\r",
       "1:0701;2:-;3:8888;4:-;5:0701"},
      {"replace",
       {{"Действие", Variant(2)}, {"КБК", Variant("NK0701")}},
       "[ID:2]" + missing9999 + ".\rЗначение поля \"КодКБК\" изменено на \"0701\"\r[ID:3]" + missing8888 +
           ".\rЗначение поля \"КодКБК\" изменено на \"0701\"\r[ID:4]В справочнике \"Справочник.КБК\" отсутствует "
           "значение \"[Код = ]\".\rЗначение поля \"КодКБК\" изменено на \"0701\"\r",
       "1:0701;2:0701;3:0701;4:0701;5:0701"},
      {"replace in state 5 without a value",
       {{"Действие", Variant(2)}, {"Состояние", Variant(1)}, {"5", Variant(1)}},
       "[ID:2]" + missing9999 + ".\rЗначение поля \"КодКБК\" не изменено т.к. отсутствует значение по умолчанию\r[ID:3]" +
           missing8888 + ".+#13+ Запись пропущена т.к. имеет состояние не вошедшее в контроль.\r[ID:4]В справочнике "
           "\"Справочник.КБК\" отсутствует значение \"[Код = ]\".\rЗначение поля \"КодКБК\" не изменено т.к. "
           "отсутствует значение по умолчанию\r",
       "1:0701;2:9999;3:8888;4:-;5:0701"},
      {"replace by an unknown key",
       {{"Действие", Variant(2)}, {"КБК", Variant("NK9999")}},
       "[ID:2]" + missing9999 + ".\rЗначение поля \"КодКБК\" не изменено т.к. отсутствует значение по умолчанию\r[ID:3]" +
           missing8888 + ".\rЗначение поля \"КодКБК\" не изменено т.к. отсутствует значение по умолчанию\r[ID:4]В "
           "справочнике \"Справочник.КБК\" отсутствует значение \"[Код = ]\".\rЗначение поля \"КодКБК\" не изменено "
           "т.к. отсутствует значение по умолчанию\r",
       "1:0701;2:9999;3:8888;4:-;5:0701"},
      {"delete",
       {{"Действие", Variant(3)}},
       "[ID:2]" + missing9999 + ". Запись удалена.\r[ID:3]" + missing8888 + ". Запись удалена.\r",
       "1:0701;4:-;5:0701"},
      {"delete in state 5",
       {{"Действие", Variant(3)}, {"Состояние", Variant(1)}, {"5", Variant(1)}},
       "[ID:2]" + missing9999 + ". Запись удалена.\r[ID:3]" + missing8888 +
           ". Запись пропущена т.к. имеет состояние не вошедшее в контроль\r",
       "1:0701;3:8888;4:-;5:0701"},
      {"an unknown action", {{"Действие", Variant(7)}}, "", "1:0701;2:9999;3:8888;4:-;5:0701"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The repairs of the previous case are in the database, so the rows are put back and the layer
    // reopened before each case. Without this, "replace" would find the codes already cleared.
    Execute("delete from BUDGET_LINES");
    for (const char* sql : mv::testing::kBudgetLinesRows) Execute(sql);
    OpenLines();
    // Taken before the run and compared after it: the control may change which kinds of record the
    // layer shows while it works, but has to restore the setting.
    const uint32_t kinds = Lines().UpdateRecordTypes();
    EXPECT_EQ(Control(c.run), c.log);
    EXPECT_EQ(SavedLines(), c.saved) << "the repairs are saved";
    EXPECT_EQ(Lines().UpdateRecordTypes(), kinds) << "the layer shows what it showed";
  }
}

TEST_F(RecordChecks, RequiredReferencesAreReportedWhenEmptyAndNeverCleared) {
  MakeCodeRequired();
  EXPECT_EQ(Control({{"Действие", Variant(0)}}),
            "[ID:2]Нарушение ссылочной целостности: не найдена запись в слое \"Справочник.КБК\": [Код = 9999]\r"
            "[ID:3]Нарушение ссылочной целостности: не найдена запись в слое \"Справочник.КБК\": [Код = 8888]\r"
            "[ID:4]Нарушение ссылочной целостности: не найдена запись в слое \"Справочник.КБК\": [Код = ]\r");
  EXPECT_EQ(Control({{"Действие", Variant(1)}}),
            "[ID:2]Поле \"КодКБК\" является обязательным, обнуление ссылки невозможно.\r"
            "[ID:3]Поле \"КодКБК\" является обязательным, обнуление ссылки невозможно.\r"
            "[ID:4]Поле \"КодКБК\" является обязательным, обнуление ссылки невозможно.\r");
  // The replacement is present but empty, which is refused as a Null value for a required field.
  // This is a different message from the one for a key that is not found.
  EXPECT_EQ(Control({{"Действие", Variant(2)}, {"КБК", Variant("")}}),
            "[ID:2]Поле \"КодКБК\" является обязательным. Нельзя присвоить Null значение.\r"
            "[ID:3]Поле \"КодКБК\" является обязательным. Нельзя присвоить Null значение.\r"
            "[ID:4]Поле \"КодКБК\" является обязательным. Нельзя присвоить Null значение.\r");
  EXPECT_EQ(SavedLines(), "1:0701;2:9999;3:8888;4:-;5:0701");
}

TEST_F(RecordChecks, TheIntegrityControlNeedsItsRunParameters) {
  // The layer is supplied, so the failure has to name the one parameter left out.
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Слой", lines_);
  EXPECT_THAT(FailureOf([&] { Run(kIntegrityControl, params.Get()); }), HasSubstr("ПараметрыВыполнения"));
}

TEST_F(RecordChecks, UniquenessOverTheListedFields) {
  struct Case {
    const char* fields;
    const char* values;  // nullptr: none
    const char* failure;  // nullptr: passes
  } cases[] = {
      {"ID;", nullptr, nullptr},
      {"Сумма;", nullptr, "(Уникальность \"Параметры\")"},
      {"ID;Сумма", nullptr, nullptr},  // the last name lacks ";": only ID is checked
      {"КодКБК;Сумма;", nullptr, "(Уникальность \"Параметры\")"},
      {"КодКБК;ID;", nullptr, nullptr},
      {"КодКБК;", "Сумма=10", nullptr},
      {"КодКБК;", "Сумма>15", "(Уникальность \"Параметры+Значения\")"},
  };
  // A filter is set before the first case so that each case can check that the layer gets back its
  // text, its active state and its three visible records, whether the check passed or threw.
  Lines().SetFilter("Сумма > 15");
  Lines().SetFiltered(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Слой", lines_);
    params->Set_AsString("ПараметрыУникальности", c.fields);
    // The parameter is left unset, not set to empty, when a case has no values. Which of the two
    // happened shows in the ending of the error text.
    if (c.values) params->Set_AsString("ЗначенияПараметровУникальности", c.values);
    // FailureOf turns the outcome into text, "no error" when nothing is thrown, so passing and
    // failing cases are compared in the same way.
    const std::string failure = FailureOf([&] { Run("Платформа.Слои.ПроверкаУникальностиЗаписиПоАтрибутам", params.Get()); });
    if (c.failure)
      EXPECT_EQ(failure, std::string("Невозможно сохранить описание слоя, т.к. присутствуют одинаковые значения "
                                     "проверяемых параметров: ") + c.fields + c.failure);
    else
      EXPECT_EQ(failure, "no error");
    EXPECT_EQ(Lines().Filter(), "Сумма > 15") << "the layer's filter comes back";
    EXPECT_TRUE(Lines().Filtered());
    EXPECT_EQ(Lines().RecordCount(), 3);
  }
}

TEST_F(RecordChecks, AHandbookValueMustBeInForceToday) {
  ComPtr<ILayer> handbook = OpenLayer(mv::testing::kHandbookAlias);
  // The check looks at the handbook's current record, so the lambda first moves the handbook to
  // the wanted code. A failed Locate is reported with the code, because the check would otherwise
  // judge whichever record happened to be current.
  auto check = [&](const char* code) {
    EXPECT_TRUE(handbook->GetData()->Locate("Код", Variant(code))) << code;
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Справочник", handbook);
    return FailureOf([&] { Run("Платформа.Слои.ПроверитьАктуальностьЗначения", params.Get()); });
  };
  EXPECT_EQ(check("0701"), "no error");
  EXPECT_EQ(check("0901"), "Указано значение из справочника \"Коды бюджетной классификации\", не вступившее в силу!\r\n"
                           "Натуральный ключ записи: NK0901");
  EXPECT_EQ(check("0702"), "Указано значение из справочника \"Коды бюджетной классификации\" с оконченным сроком "
                           "действия!\r\nНатуральный ключ записи: NK0702");
  SystemProperties().Set("Платформа.ОтключитьКонтрольПоДатеЗакрытия", "ДА");
  EXPECT_THAT(check("0702"), HasSubstr("с оконченным сроком действия")) << "only \"да\" exactly switches it off";
  SystemProperties().Set("Платформа.ОтключитьКонтрольПоДатеЗакрытия", "да");
  EXPECT_EQ(check("0702"), "no error");
  // The name of the property speaks of the closing date, but the switch also lets through a record
  // that is not yet in force.
  EXPECT_EQ(check("0901"), "no error");
  // The system properties are not part of this fixture, so the test puts the value back itself. A
  // failed EXPECT does not end the test, so this line is still reached after one.
  SystemProperties().Set("Платформа.ОтключитьКонтрольПоДатеЗакрытия", "");
}

// The connected check refuses a closed record chosen in the layer and in a detail created later.
TEST_F(RecordChecks, TheConnectedCheckHearsTheChoiceOfAHandbookRecordAndNewDetails) {
  ComPtr<ILayer> handbook = OpenLayer(mv::testing::kHandbookAlias);
  // The closed record stays current for the rest of the test, so every choice below is a choice of
  // 0702. An ASSERT is used because nothing after it would mean anything on another record.
  ASSERT_TRUE(handbook->GetData()->Locate("Код", Variant("0702")));
  auto connect = MakeCom<TParamValues>();
  // The layer to be watched is passed as "Детализация", not as "Слой" as in the other checks.
  connect->Set_Value("Детализация", lines_);
  Run("Платформа.Слои.ПодключитьКонтроллерПроверкиАктуальностиЗначения", connect.Get());
  // Fires the event that announces the choice on the given layer. A refusal is an exception thrown
  // by a listener, which passes through FireEvent and ends up as text in FailureOf.
  auto choose = [&](ILayer& layer) {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("СлойСправочника", Variant(ComPtr<IUnknown>(handbook)));
    return FailureOf([&] { layer.Get_ConnectionPoints()->FireEvent("ВыборЗаписиИзСправочника", params.Get()); });
  };
  EXPECT_THAT(choose(*lines_), HasSubstr("с оконченным сроком действия!"));

  ComPtr<ILayer> detail = OpenLayer(mv::testing::kLinesAlias);
  // The base case: connecting one layer does not affect another layer opened from the same alias,
  // so the refusal further down must come from the event fired in between.
  EXPECT_EQ(choose(*detail), "no error") << "not connected yet";
  auto created = MakeCom<TParamValues>();
  created->Set_Value("Слой", lines_);
  created->Set_Value("Детализация", detail);
  // The event is fired on the connected layer and carries the new detail. Its listener connects
  // the check to that detail, so the master has to be connected before the event is fired.
  lines_->Get_ConnectionPoints()->FireEvent("СозданиеДетализации", created.Get());
  EXPECT_THAT(choose(*detail), HasSubstr("с оконченным сроком действия!"));
}

TEST_F(RecordChecks, OpeningMustPrecedeClosing) {
  // An in-memory set supplies the fields, so dates can be tried without a table. The check
  // receives a field through its handle and finds the other date next to it.
  TStaticSet dates;
  dates.AddField("DateOpen", FieldType::Integer);
  dates.AddField("dateclose", FieldType::Integer);
  dates.AddField("Другая", FieldType::Integer);
  dates.Open();
  // `field` is the one being checked, and the comparison works from either side. Equal dates are
  // refused, so 20200102 with 20200102 fails, while an empty date on either side passes. Opening
  // 20200103 with closing 20200102 is let through when the field is "Другая", because that field
  // is neither of the two dates.
  struct Case {
    const char* field;
    Variant open, close;
    bool refused;
  } cases[] = {
      {"DateOpen", Variant(20200101), Variant(20200102), false},
      {"DateOpen", Variant(20200102), Variant(20200102), true},
      {"DateOpen", Variant(20200103), Variant(20200102), true},
      {"DateOpen", Variant(20200103), Variant::Null(), false},
      {"dateclose", Variant(20200101), Variant(20200101), true},
      {"dateclose", Variant(20200101), Variant(20200102), false},
      {"dateclose", Variant::Null(), Variant(20200102), false},
      {"dateclose", Variant(20200101), Variant::Null(), false},
      {"Другая", Variant(20200103), Variant(20200102), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.open.AsString() + " " + c.close.AsString());
    // Each case works on a new record that is cancelled at the end, so no values carry over to the
    // next one.
    dates.Append();
    dates.FieldByName("DateOpen").SetValue(c.open);
    dates.FieldByName("dateclose").SetValue(c.close);
    dates.FieldByName("Другая").SetValue(c.open);
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Слой", lines_);
    params->Set_Value("Поле", Variant(dates.FieldByName(c.field).ObjectHandle()));
    EXPECT_EQ(FailureOf([&] { Run("Платформа.Слои.ПроверитьДатуОткрытияИлиЗакрытия", params.Get()); }),
              c.refused ? "Дата вступления в действие не может превышать или совпадать с датой закрытия." : "no error");
    dates.Cancel();
  }
}

TEST_F(RecordChecks, ADateWithinTheRangeOfTheSystemProperties) {
  TStaticSet dates;
  dates.AddField("Дата", FieldType::Integer);
  dates.AddField("Другая", FieldType::Integer);
  dates.Open();
  dates.Append();
  // By default the lambda checks a listed field that is not first in the comma-separated list. All
  // calls write to the one record appended above, so each sets its own value before running the
  // check.
  auto check = [&](Variant date, const char* names = "Ещё,Дата", const char* field = "Дата") {
    dates.FieldByName(field).SetValue(date);
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Слой", lines_);
    params->Set_Value("Поле", Variant(dates.FieldByName(field).ObjectHandle()));
    params->Set_AsString("ИменаПолей", names);
    return FailureOf([&] { Run("Платформа.Слои.ПроверитьДатуНаВхождениеВДиапазон", params.Get()); });
  };
  const std::string prefix = "TCheckDateInIntervalController.Perform:";
  // Both missing limits are reported together in a single message, the start before the end.
  const std::string noRange =
      prefix + "В свойсвах системы не указано начало диапазона В свойсвах системы не указано оконачание диапазона";
  EXPECT_EQ(check(Variant(20200601)), noRange);
  EXPECT_EQ(check(Variant::Null()), noRange) << "the range is checked before the value, an empty one too";
  // The limits are dates written as text, while the field holds an integer such as 20200101, so
  // the check has to bring both to one form before comparing.
  SystemProperties().Set("ОбщееНачалоДиапазона", "01.01.2020");
  SystemProperties().Set("ОбщееОкончаниеДиапазона", "31.12.2020");
  EXPECT_EQ(check(Variant(20200101)), "no error") << "the start is in the range";
  EXPECT_EQ(check(Variant(20201231)), "no error") << "and so is the end";
  EXPECT_EQ(check(Variant(20210101)), prefix + "Введенная дата не соответсвует диапазону 01.01.2020 >> 31.12.2020");
  EXPECT_EQ(check(Variant::Null()), "no error") << "an empty date";
  EXPECT_EQ(check(Variant(20210101), "Ещё,дата"), "no error") << "names compare exactly";
  EXPECT_EQ(check(Variant(20210101), "Дата", "Другая"), "no error") << "a field not listed";
  // A list of names that is blank is an error, unlike a list that merely lacks the field, which
  // lets any date through.
  EXPECT_EQ(check(Variant(20210101), " "), prefix + " Значение контролируемых полей пусто");

  // Properties that begin with the layer's name take precedence over the common ones: 20210101,
  // refused above by the range of 2020, now passes.
  SystemProperties().Set("Бюджет.Строки:НачалоДиапазона", "01.01.2021");
  SystemProperties().Set("Бюджет.Строки:ОкончаниеДиапазона", "31.12.2021");
  EXPECT_EQ(check(Variant(20210101)), "no error") << "the layer's own range first";
  // The start is still 01.01.2021, so the range runs backwards. That is refused before the value
  // is looked at, which is why the empty date fails as well.
  SystemProperties().Set("Бюджет.Строки:ОкончаниеДиапазона", "31.12.2019");
  const std::string reversed = prefix + "Дата начала диапазона ограничения не может превышать дату окончания!";
  EXPECT_EQ(check(Variant(20210101)), reversed);
  EXPECT_EQ(check(Variant::Null()), reversed);
  // Neither text can be read as a date. Both limits are named in one message, and the common
  // range, still set and valid, is not used in their place.
  SystemProperties().Set("Бюджет.Строки:НачалоДиапазона", "весной");
  SystemProperties().Set("Бюджет.Строки:ОкончаниеДиапазона", "летом");
  const std::string unreadable = prefix + "В значениии начала диапазона указанна неверная дата весной"
                                           "В значениии окончания диапазона указанна неверная дата летом";
  EXPECT_EQ(check(Variant(20210101)), unreadable);
  EXPECT_EQ(check(Variant::Null()), unreadable);
  // All four properties are put back, since values left set could change the result of later tests
  // in the same process.
  for (const char* name : {"ОбщееНачалоДиапазона", "ОбщееОкончаниеДиапазона", "Бюджет.Строки:НачалоДиапазона",
                           "Бюджет.Строки:ОкончаниеДиапазона"})
    SystemProperties().Set(name, "");
}

TEST_F(RecordChecks, ControlRulesRunThroughTheChecker) {
  Execute("insert into LayerControlRules (ID, RecordIndex, ControlRule, ControlMessage, SoftControl) "
          "values (1, 710, 'Сумма > 15', 'мало', 0)");
  // The rule was inserted behind the manager's back; the refresh lets the check find it among the
  // layer's own rules.
  manager_->RefreshCache();
  // The same parameter object serves all the runs below, so "Результат" holds the outcome of the
  // latest one and has to be read before the next.
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Слой", lines_);
  Run("Платформа.Слои.ВыполнитьКонтрольныеСоотношения", params.Get());
  EXPECT_FALSE(params->Get_AsBoolean("Результат")) << "the layer's own rules: two lines of 10 fail";

  // A rule set opened directly on the same database. It is read for index 711 and not for the
  // layer's 710, so the rules given can be told apart from the layer's own.
  TLayerControlRules rules;
  rules.SetQueryManager(MakeCom<TQueryManager>(db_.Settings()));
  Execute("insert into LayerControlRules (ID, RecordIndex, ControlRule, ControlMessage, SoftControl) "
          "values (2, 711, 'Сумма > 5', 'мало', 0)");
  rules.Open(711);
  // The adapter is built over the local `rules`, which therefore has to stay alive for as long as
  // the parameter is in use.
  params->Set_Value("КонтрольныеСоотношения", Variant(ComPtr<IUnknown>(GetDataSetAdapter(nullptr, rules))));
  Run("Платформа.Слои.ВыполнитьКонтрольныеСоотношения", params.Get());
  // Sums of 10 satisfy 'Сумма > 5' but not the layer's own 'Сумма > 15', so this result shows that
  // the given rules replace the layer's and are not added to them.
  EXPECT_TRUE(params->Get_AsBoolean("Результат")) << "the rules given";
  Execute("update LayerControlRules set ControlRule = 'Сумма > 25' where ID = 2");
  // Opening again reads the changed rule. The adapter already in the parameters needs no
  // replacing, because it stands over the same object.
  rules.Open(711);
  Run("Платформа.Слои.ВыполнитьКонтрольныеСоотношения", params.Get());
  EXPECT_FALSE(params->Get_AsBoolean("Результат"));
  EXPECT_EQ(Lines().FieldByName("ControlResult").AsInteger(), 3) << "the results are written into the records";

  // An object that is not a set of rules is refused with an error; the check does not fall back to
  // the layer's own rules.
  params->Set_Value("КонтрольныеСоотношения", Variant(ComPtr<IUnknown>(MakeCom<TParamValues>())));
  EXPECT_THAT(FailureOf([&] { Run("Платформа.Слои.ВыполнитьКонтрольныеСоотношения", params.Get()); }),
              HasSubstr("в КонтрольныеСоотношения требуются контрольные соотношения"));
}

}  // namespace
