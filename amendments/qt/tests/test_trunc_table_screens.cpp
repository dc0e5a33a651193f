// The amendments table's screens over "Тест.Строки" (trunc_table_fixture.sql): every controller of
// the table registered with the screens, the dialogs answered through the modal runner, and the
// limits panel in a view.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTest>
#include <string>

#include "amendments/qt/uTruncTableDialogs.h"
#include "amendments/qt/uTruncTableFormControllers.h"
#include "amendments/qt/uTruncTableIndexingDialog.h"
#include "amendments/qt/uTruncTableLimitsPanel.h"
#include "amendments/tests/uTruncTableFixture.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uProperties.h"
#include "platform/controls/uControlView.h"
#include "platform/controls/uPanel.h"
#include "platform/controls/uToolBar.h"
#include "platform/orvanta/uViewItf.h"
#include "platform/zelmar5/qt/uDataSource.h"
#include "ui/layer/adapters/uCoolGridView.h"

using namespace mv;
using namespace mv::testing;
using ::testing::HasSubstr;

namespace {

// These 41 short names share the prefix "РеестрПоправок.ТаблицаПоправок.", which the registration
// test puts in front of each before looking it up. A controller added to the table needs its name
// here and the count in that test raised.
constexpr const char* kTableControllers[] = {
    "ПодготовитьСлой", "ПрименитьПоправки", "ДобавитьПоправку", "СформироватьЗапросНаСохранениеОпераций",
    "ПересчитатьВычислимыеСуммы", "ПодключитьОбработчикиГруппировки", "УстановитьПринятиеПоправки",
    "УстановитьПринятиеЗаявки", "БлокировкаПринятыхПоправок", "УдалитьПоправку", "ДобавитьОперацию",
    "ДобавитьОперациюИндексации", "ВычислитьСуммыОперацииИндексации", "ИнициализироватьДиалогДобавлениеПоправки",
    "УдалитьОперацию", "ПереместитьОперацию", "ПодготовитьГрид", "ОбновитьКнопки", "ПереместитьПоправку",
    "УстановитьПодсветкуИтогов", "ДетализацияВниз", "ДетализацияВверх", "ПолучитьИДВыделенныхЗаписей",
    "УстановитьСелекторГода", "УстановитьГод", "ДобавитьГрилПоОстаткам", "УдалитьОбщиеОстатки",
    "ЗапроситьПодтверждениеДействийПользователей", "ПолучитьИДЗаявкиИДОперацииПоИмениТекщегоПоля", "РазблокироватьКлючи",
    "ОткрытьВставкуУдаление", "РазблокироватьВсеПоля", "РазблокироватьПоляПоправок", "МожноРедактироватьКлючи",
    "РазблокироватьВставкуВБазис", "ВключитьВыключитьРежимВставки", "ВставитьЗаписиВОперации",
    "ЗаполнитьПолеПривязкиКОперации", "ПроверитьУникальностьНатуральныхКлючей",
    "КонтрольИзмененияЗаписейВставленныхПоправками", "ПрименитьПоправкиДо"};

class TruncTableScreens : public TruncTable {
 protected:
  // The runner goes back to null before the base fixture is torn down. Installed answers can
  // capture locals of the test body by reference, as the refusal cases do with their row of the
  // table, so none may outlive its test.
  void TearDown() override {
    SetModalRunner(nullptr);
    TruncTable::TearDown();
  }
  // Runs `answer` on the next form the code under test shows.
  template <class Form>
  void Answer(std::function<void(Form&)> answer) {
    // A form of another type fails the check and ends only this lambda: the answer is never run on
    // a null pointer, while the controller that showed the form goes on with whatever modal result
    // the form then has.
    SetModalRunner([answer](TForm& shown) {
      auto* form = dynamic_cast<Form*>(&shown);
      ASSERT_NE(form, nullptr) << "another form was shown";
      answer(*form);
    });
  }
  // Runs the new-request controller on an empty parameter set, since it needs no input, and
  // returns the set it filled. When the dialog is refused the exception passes through and the
  // caller gets no set at all.
  ComPtr<TParamValues> AskNewRequest() {
    auto params = MakeCom<TParamValues>();
    CreateController("РеестрПоправок.ТаблицаПоправок.ИнициализироватьДиалогДобавлениеПоправки")->Execute(params.Get());
    return params;
  }
};

TEST_F(TruncTableScreens, EveryControllerOfTheTableIsRegistered) {
  // 41 names from the list and the totals controller checked below make 42. The count catches a
  // name dropped from the list, which the loop alone would not notice.
  EXPECT_EQ(std::size(kTableControllers) + 1, 42u);
  for (const char* name : kTableControllers)
    EXPECT_TRUE(FindController(std::string("РеестрПоправок.ТаблицаПоправок.") + name)) << name;
  // This controller lives under the platform's own prefix, so it cannot be part of the list and is
  // looked up by its full name.
  EXPECT_TRUE(FindController("Платформа.Интерфейсы.ДанныеЛинейно.ПересчитатьИтоговыеСуммы"));
}

TEST_F(TruncTableScreens, TheNewRequestDialogTakesDigitsOnlyForTheAccount) {
  Answer<TAppendModificationForm>([](TAppendModificationForm& form) {
    EXPECT_EQ(form.accountEdit->Text(), QString(kAccountTemplate));
    form.reasonEdit->SetText("Письмо министра");
    form.operationEdit->SetText("Перенос");
    // The cursor starts at 0 so that the typed characters replace the template's zeros from the
    // left. They are sent as key events to the inner line edit, so the mask judges each one: 1, 2
    // and 3 fill the first group, "a" is dropped, and 4 and 5 land behind the dot.
    form.accountEdit->Edit()->setCursorPosition(0);
    QTest::keyClicks(form.accountEdit->Edit(), "123a45");
    EXPECT_EQ(form.accountEdit->Text(), QString("123.45.000.0")) << "the letter is refused";
    form.okButton->Click();
  });
  ComPtr<TParamValues> asked = AskNewRequest();
  EXPECT_EQ(asked->Get_Value("ЛСЗаявки").AsInt64Or(0), 123450000);
  EXPECT_EQ(asked->Get_AsString("СписокПоправок"), "2");
  EXPECT_EQ(asked->Get_AsString("ИмяПоправки"), "Письмо министра");
  EXPECT_EQ(asked->Get_AsString("ИмяОперации"), "Перенос");
}

TEST_F(TruncTableScreens, TheNewRequestDialogRefusesWhatItCannotUse) {
  // Each row breaks one thing and keeps the rest valid. The account is checked before the names,
  // so the two empty-name rows need an account that exists, or they would end with the account's
  // message instead. The cancelled row is fully filled in, which shows that the button alone
  // decides.
  const struct {
    const char* what;
    const char* reason;
    const char* operation;
    const char* account;
    bool ok;
    const char* message;
  } cases[] = {
      {"cancelled", "Письмо", "Перенос", "123.45.000.0", false, "Создание заявки отменено."},
      {"no reason", "", "Перенос", "123.45.000.0", true, "Создание заявки отменено: не указано имя заявки."},
      {"no operation", "Письмо", "", "123.45.000.0", true, "Создание заявки отменено: не указано имя операции."},
      {"unknown account", "Письмо", "Перенос", "999.00.000.0", true, "Лицевой счет с кодом 999000000 отсутствует в справочнике"},
      {"a sign is no digit", "Письмо", "Перенос", "-12.00.000.0", true, "не является целым числом"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Capturing by reference is sound here because the dialog is shown and answered inside
    // AskNewRequest, while this row of the table is still in scope.
    Answer<TAppendModificationForm>([&](TAppendModificationForm& form) {
      form.reasonEdit->SetText(c.reason);
      form.operationEdit->SetText(c.operation);
      form.accountEdit->SetText(c.account);
      (c.ok ? form.okButton : form.cancelButton)->Click();
    });
    try {
      AskNewRequest();
      ADD_FAILURE() << "accepted";
    } catch (const EBaseException& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.message));
    }
  }
}

TEST_F(TruncTableScreens, AddingAnOperationAsksItsNameInADialog) {
  Prepare();
  // The parameters are built anew on each call, so nothing written during the cancelled attempt
  // can carry over into the confirmed one.
  const auto add = [&] {
    CreateController("РеестрПоправок.ТаблицаПоправок.ДобавитьОперацию")
        ->Execute(Params({{"Поправки", Layer(requests_)},
                          {"ОписанияОпераций", Layer(bindings_)},
                          {"Таблица", Layer(table_)},
                          {"ИмяПоля", Variant("Сумма_opd_201")},
                          {"ТипОперации", Variant(int32_t{2})}})
                      .Get());
  };
  // Cancelling makes AskOperationName throw the same exception as an empty name would. It passes
  // through the command to the test, which compares the whole message.
  Answer<TOperationNameForm>([](TOperationNameForm& form) { form.cancelButton->Click(); });
  try {
    add();
    FAIL() << "a cancelled name added an operation";
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "Добавление операции отменено: не указано имя операции.");
  }
  Answer<TOperationNameForm>([](TOperationNameForm& form) {
    form.nameEdit->SetText("Уточнение");
    form.okButton->Click();
  });
  add();
  // The operation is searched for in the detail of the requests layer, not in the parameters, so
  // the test sees what the command really added.
  TStaticSet& operations = *requests_->GetDetail("Операции", false, false)->GetData();
  ASSERT_TRUE(operations.Locate("ИмяОперации", Variant("Уточнение")));
  EXPECT_EQ(operations.FieldByName("НомерОперации").AsInteger(), 2);
}

TEST_F(TruncTableScreens, AnIndexingOfTheSelectedLinesIsNamedAndGivenItsPercentages) {
  Prepare();
  // The grid is given the address of this local. It is declared before the view and the
  // parameters, and locals are destroyed in reverse order, so the source outlives both of them.
  TDataSource source;
  source.SetDataSet(table_->GetData());
  auto* grid = new TCoolGrid();
  grid->SetDataSource(&source);
  TGridColumn& column = grid->ColumnsInterface()->Add();
  column.fieldName = column.caption = column.name = "КБК";
  // The column's fields were assigned directly after it was added, so the set of active columns is
  // told about the change explicitly.
  grid->GetActiveColumns().Changed();
  auto gridView = MakeCom<TCoolGridView>(grid, true);
  auto params = Params({{"Поправки", Layer(requests_)},
                        {"ОписанияОпераций", Layer(bindings_)},
                        {"Таблица", Layer(table_)},
                        {"ИмяПоля", Variant("Сумма_opd_201")},
                        {"СписокПолейИндексации", Variant("Сумма,НетТакого")},
                        {"Грид", Variant(ComPtr<IUnknown>(ComPtr<IView>(gridView)))}});
  ComPtr<IController> append = CreateController("РеестрПоправок.ТаблицаПоправок.ДобавитьОперациюИндексации");
  // No line is selected and no dialog answer is installed yet, so the refusal has to come from the
  // selection check, ahead of any question to the user.
  try {
    append->Execute(params.Get());
    FAIL() << "an indexing of no lines";
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "Нет выделенных записей, создание операции индексации отменено");
  }
  grid->SelectRow(0, true);
  Answer<TIndexingForm>([](TIndexingForm& form) {
    // Two fields were asked for, "Сумма" and "НетТакого", but only the first is described, so the
    // inspector holds row 0 as its header and row 1 for "Сумма". The percentage starts at "0" and
    // becomes "10", which is later expected back as the property "Сумма=10".
    ASSERT_EQ(form.inspector->RowCount(), 2) << "the header and the one described field";
    EXPECT_EQ(form.inspector->Row(1).Value(), "0");
    form.nameEdit->SetText("Индексация на 10%");
    form.inspector->Row(1).SetValue("10");
    form.okButton->Click();
  });
  // The same parameter set is used again, now with a selected line. The controller puts its
  // results there, and the checks below use "ЗаявкаИД" and "ОперИД" to find the new rows.
  append->Execute(params.Get());
  EXPECT_TRUE(params->Get_AsBoolean("Результат"));
  EXPECT_EQ(params->Get_Value("ЗаявкаИД").AsInt64Or(0), 12);
  // The checks go from master to detail: request 12 is located before its operations are fetched,
  // and the new operation before its properties. Fetching a detail without locating its master row
  // first could show the rows of another request or operation.
  ASSERT_TRUE(requests_->GetData()->Locate("ИД", Variant(int64_t{12})));
  ComPtr<ILayer> operations = requests_->GetDetail("Операции", false, false);
  TStaticSet& ops = *operations->GetData();
  ASSERT_TRUE(ops.Locate("ИД", params->Get_Value("ОперИД")));
  EXPECT_EQ(ops.FieldByName("ИмяОперации").AsString(), "Индексация на 10%");
  EXPECT_EQ(ops.FieldByName("НомерОперации").AsInteger(), 2);
  EXPECT_EQ(ops.FieldByName("ПодТипОперации").AsInteger(), 2);
  TStaticSet& properties = *operations->GetDetail("Свойства", false, false)->GetData();
  ASSERT_EQ(properties.RecordCount(), 1);
  properties.First();
  EXPECT_EQ(properties.FieldByName("Имя").AsString() + "=" + properties.FieldByName("Значение").AsString(), "Сумма=10");
  EXPECT_FALSE(ops.UpdatesPending()) << "stored at once";
}

TEST_F(TruncTableScreens, UnsavedChangesAreLostOnlyWhenTheUserAgrees) {
  // Every call gets a fresh parameter set, so "Результат" can only come from the run being
  // checked.
  const auto ask = [&] {
    auto params = Params({{"Таблица", Layer(table_)}});
    CreateController("РеестрПоправок.ТаблицаПоправок.ЗапроситьПодтверждениеДействийПользователей")->Execute(params.Get());
    return params;
  };
  // This runner turns any form into a failure. A table without pending changes must return early,
  // leaving "Результат" absent rather than false.
  SetModalRunner([](TForm&) { ADD_FAILURE() << "asked without changes"; });
  EXPECT_FALSE(ask()->HasValue("Результат"));
  // One typed value is enough to make the table's data report pending updates, which is the
  // controller's only condition for asking.
  Type("A", "Сумма", "1");
  Answer<TUserAgreementForm>([](TUserAgreementForm& form) {
    EXPECT_EQ(form.Caption(), QString("  Внимание!"));
    form.cancelButton->Click();
  });
  EXPECT_THROW(ask(), EBaseException);
  // The refusal before this neither stored nor dropped the change, so the second call finds it
  // still pending and asks again.
  Answer<TUserAgreementForm>([](TUserAgreementForm& form) { form.okButton->Click(); });
  EXPECT_TRUE(ask()->Get_AsBoolean("Результат"));
}

TEST(TruncTableTitleHints, AHintTellsAuthorsDatesAndNotesThatARowHas) {
  // The rows cover a full record, a creator without an updater, a lone comment, and a record with
  // nothing to tell. Lines of the hint are parted by "\r\n" and the last one has no ending, so the
  // empty record must give an empty text.
  const struct {
    const char* creator;
    const char* updater;
    const char* note;
    const char* comment;
    const char* hint;
  } cases[] = {
      {"ivanov", "petrov", "срочно", "по письму",
       "Автор: ivanov\r\nДата создания: 01.02.2026\r\nАвтор последних изменений: petrov\r\n"
       "Дата последнего изменения: 03.04.2026\r\nПримечание: срочно\r\nКомментарий: по письму"},
      {"ivanov", nullptr, "", nullptr, "Автор: ivanov\r\nДата создания: 01.02.2026"},
      {nullptr, nullptr, nullptr, "по письму", "Комментарий: по письму"},
      {nullptr, nullptr, "", nullptr, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hint);
    TStaticSet row;
    for (const char* field : {"CreaterUser", "CreateDate", "UpdaterUser", "UpdateDate", "Примечание", "Комментарий"})
      row.AddField(field, FieldType::String, 40);
    row.Open();
    row.Append();
    // A null pointer leaves the field untouched, while "" is written as a value, so the cases can
    // try both kinds of absence for the notes.
    const auto put = [&](const char* field, const char* value) {
      if (value) row.FieldByName(field).SetAsString(value);
    };
    put("CreaterUser", c.creator);
    // Both dates are written in every case, even where the user is missing. The expected hints
    // thus prove that a date is shown only together with its user: the second case has an update
    // date but no updater, and says nothing of either.
    put("CreateDate", "01.02.2026");
    put("UpdaterUser", c.updater);
    put("UpdateDate", "03.04.2026");
    put("Примечание", c.note);
    put("Комментарий", c.comment);
    row.Post();
    EXPECT_EQ(RecordHintText(row), c.hint);
  }
  // With none of the hint fields in the set, the function has to cope with failed field lookups,
  // not just with Null values.
  TStaticSet bare;
  bare.AddField("ИД", FieldType::Integer);
  bare.Open();
  bare.Append();
  bare.Post();
  EXPECT_EQ(RecordHintText(bare), "") << "a row without those fields";
}

TEST_F(TruncTableScreens, TheLimitsPanelShowsHidesRecomputesAndGoes) {
  Prepare();
  // A controller that does nothing is registered under a name outside this table's prefix, so code
  // that runs it by that name finds one and changes no data through it.
  ControllersFactory()->Registrator()->RegisterInstance("РеестрПоправок.ПоправкиКЗакону.ПрименитьПоправки",
                                                        MakeController([](IParamValues*) {}));
  // The planning years are shared context rather than parameters of the controller. They are set
  // before the panel is built and cleared on the last line, so that later tests don't inherit
  // them.
  ContextualProperties().Set("Планирование.ПлановыйГод", "2026");
  ContextualProperties().Set("Планирование.ПлановыйГод1", "2027");
  ContextualProperties().Set("Планирование.ПлановыйГод2", "2028");
  auto* bar = new TPanel();
  auto view = MakeCom<TControlCompositeView>(bar, true);
  ComPtr<ILayer> limits = Opened("Тест.Остатки");
  auto params = Params({{"Представление", Variant(ComPtr<IUnknown>(ComPtr<IView>(view)))},
                        {"Поправки", Layer(requests_)},
                        {"Таблица", Layer(table_)},
                        {"ОбщиеОстатки", Layer(limits)},
                        {"Операции", Layer(bindings_)}});
  CreateController("РеестрПоправок.ТаблицаПоправок.ДобавитьГрилПоОстаткам")->Execute(params.Get());
  auto gridView = QueryAs<IViewControl>(view->GetView("CoolGridLimits"));
  auto showButton = QueryAs<IViewControl>(view->GetView("buttonLimits"));
  auto refreshButton = QueryAs<IViewControl>(view->GetView("buttonRefresh"));
  // The three views are used through their controls below, so a missing one has to stop the test
  // here.
  ASSERT_TRUE(gridView && showButton && refreshButton);
  EXPECT_TRUE(params->HasValue("ОстаткиГрид"));

  dynamic_cast<TToolBarButton*>(refreshButton->GetControl())->Click();
  TStaticSet& rows = *limits->GetData();
  // The row of 2026 must be current before its fields are read. After the refresh the remainder
  // equals income plus sources minus expenses, and the income itself is pinned to 2000 so that a
  // row of zeros could not satisfy the sum.
  ASSERT_TRUE(rows.Locate("Год", Variant(int32_t{2026})));
  EXPECT_DOUBLE_EQ(rows.FieldByName("Остаток").AsFloat(), rows.FieldByName("Доходы").AsFloat() +
                                                             rows.FieldByName("Источники").AsFloat() -
                                                             rows.FieldByName("Расходы").AsFloat());
  EXPECT_DOUBLE_EQ(rows.FieldByName("Доходы").AsFloat(), 2000);

  // The bar starts with height 0, which is the hidden state. The same button then toggles it: the
  // first click gives kLimitsPanelHeight, the second returns it to 0.
  bar->SetBounds(0, 0, 500, 0);
  auto* show = dynamic_cast<TToolBarButton*>(showButton->GetControl());
  show->Click();
  EXPECT_EQ(bar->Height(), kLimitsPanelHeight);
  EXPECT_EQ(gridView->GetControl()->Width(), kLimitsGridWidth);
  show->Click();
  EXPECT_EQ(bar->Height(), 0);

  // A second parameter set plays the caller that still refers to the limits grid. The removal
  // receives it as "СсылкаНаИнтерфейс" and must null its "ОстаткиГрид", so that no reference to
  // the removed grid stays behind.
  auto reference = Params({{"ОстаткиГрид", params->Get_Value("ОстаткиГрид")}});
  CreateController("РеестрПоправок.ТаблицаПоправок.УдалитьОбщиеОстатки")
      ->Execute(Params({{"Представление", Variant(ComPtr<IUnknown>(ComPtr<IView>(view)))},
                        {"СсылкаНаИнтерфейс", Variant(ComPtr<IUnknown>(reference))}})
                    .Get());
  for (const char* name : {"CoolGridLimits", "buttonLimits", "buttonRefresh"}) EXPECT_FALSE(view->GetView(name)) << name;
  EXPECT_TRUE(reference->Get_Value("ОстаткиГрид").IsNull());
  // The panel's controls go with it, not left behind as windows of their own.
  for (const auto& removed : {gridView, showButton, refreshButton}) EXPECT_EQ(removed->GetControl(), nullptr);
  ContextualProperties().ClearSources();
}

}  // namespace
