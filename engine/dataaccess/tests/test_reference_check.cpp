// The referential-integrity check on committing a referred layer: refusals with the referring
// IDs, and cascades that write, clear or delete the referring rows in the same transaction after
// the user's (scripted) answer.

#include "engine/dataaccess/tests/uReferencesFixture.h"
#include "engine/dataaccess/uReferenceCheck.h"
#include "platform/belmaro/uProperties.h"
#include "platform/zelmar5/uDataSetHolder.h"

using namespace mv;
using mv::testing::ReferencesFixture;
using ::testing::HasSubstr;

namespace {

constexpr const char* kDeleteViolation =
    "Нарушение ссылочной целостности: в слое \"Расходы\" присутствуют ссылки на удаляемую из слоя \"КБК\" запись:\r\n"
    "\r\n\"Код бюджетной классификации\" = 0701\r\nID записей: 11,13\r\n";

class ReferenceCheck : public ReferencesFixture {};

}  // namespace

TEST_F(ReferenceCheck, DeletingAReferredRowIsRefusedWithTheReferringIdsAndNothingIsWritten) {
  DeleteCode(3);  // referred by nobody: would go
  DeleteCode(1);
  EXPECT_EQ(FailureOf([&] { handbook_->CommitUpdates(false); }), kDeleteViolation);
  EXPECT_EQ(Codes(), "1:0701;2:0702;3:0801") << "the whole batch is undone";
  EXPECT_TRUE(handbook_->GetUpdatesPending());
  EXPECT_EQ(sorted_, 0) << "no field asks for a cascade: the links are not sorted";
}

TEST_F(ReferenceCheck, ChangingACopiedValueIsRefusedButOtherValuesAndUnreferredRowsSave) {
  SetCode(2, "0709");
  EXPECT_EQ(FailureOf([&] { handbook_->CommitUpdates(false); }),
            "Нарушение ссылочной целостности: в слое \"Расходы\" присутствуют ссылки на старые значения текущей "
            "записи слоя \"КБК\":\r\n\r\n\"Код бюджетной классификации\" = 0702\r\nID записей: 12\r\n");
  SetCode(2, "0702");
  ASSERT_TRUE(Handbook().Locate("ID", Variant(2)));
  Handbook().Edit();
  Handbook().FieldByName("Наименование").SetAsString("Общее");
  Handbook().Post();
  SetCode(3, "0802");
  handbook_->CommitUpdates(false);
  EXPECT_EQ(Codes(), "1:0701;2:0702;3:0802");
  EXPECT_EQ(Query("select NAME from KBK where ID = 2"), "Общее");
}

TEST_F(ReferenceCheck, TheSystemPropertySwitchesTheCheckOff) {
  SystemProperties().Set("Платформа.ОтключитьКонтрольСсылочнойЦелостности", "1");
  DeleteCode(1);
  handbook_->CommitUpdates(false);
  SystemProperties().Set("Платформа.ОтключитьКонтрольСсылочнойЦелостности", "");
  EXPECT_EQ(Codes(), "2:0702;3:0801");
  EXPECT_EQ(Expenses(), "11:0701;12:0702;13:0701") << "the references dangle: the check was off";
}

// Each cascade action after the user's yes changes the referring rows in the save's transaction.
TEST_F(ReferenceCheck, EachCascadeActionChangesTheReferringRowsAfterAYes) {
  struct Case {
    const char* name;
    int32_t flags;
    bool deleting;
    const char* defaultValue;
    const char* question;
    const char* expenses;
  } cases[] = {
      {"write the new value", 0x10, false, "", "Обновить данные слоя Бюджет.Расходы (ссылка КБК)?",
       "11:0709;12:0702;13:0709"},
      {"clear on modification", 0x20, false, "", "Обновить данные слоя", "11:-;12:0702;13:-"},
      {"delete on modification", 0x40, false, "", "Удалить данные из слоя Бюджет.Расходы (ссылка КБК)?", "12:0702"},
      // The default is a code of the handbook: the referring code is checked against it.
      {"default value on deletion", 0x80, true, "0702", "Обновить данные слоя", "11:0702;12:0702;13:0702"},
      {"clear on deletion", 0x100, true, "", "Обновить данные слоя", "11:-;12:0702;13:-"},
      {"delete on deletion", 0x200, true, "", "Удалить данные из слоя", "12:0702"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetData();
    SetReferringDefault(c.defaultValue);
    SetCodeFlags(c.flags);
    dialogs_->Expect(dbYes, "Каскадное обновление данных", c.question);
    if (c.deleting) DeleteCode(1);
    else SetCode(1, "0709");
    handbook_->CommitUpdates(false);
    EXPECT_EQ(dialogs_->PendingQuestions(), 0u);
    EXPECT_EQ(Expenses(), c.expenses);
    EXPECT_EQ(Codes(), c.deleting ? "2:0702;3:0801" : "1:0709;2:0702;3:0801");
    EXPECT_THAT(rightsAsked_, ::testing::Contains("Бюджет.Расходы")) << "the rights of changing it were asked for";
  }
}

TEST_F(ReferenceCheck, ACascadeIsUndoneWithTheRestOfAFailedSave) {
  SetCodeFlags(0x10);
  dialogs_->Expect(dbYes, "", "Обновить данные слоя");
  SetCode(1, "0709");
  SetCode(3, "0802");
  Execute("delete from KBK where ID = 3");  // another user removes a row being saved: the modify fails
  EXPECT_THAT(FailureOf([&] { handbook_->CommitUpdates(false); }), HasSubstr("Не удалось сохранить данные"));
  EXPECT_EQ(cascades_, 1) << "the cascade ran";
  EXPECT_EQ(Expenses(), "11:0701;12:0702;13:0701") << "and went with the transaction";
  EXPECT_EQ(Codes(), "1:0701;2:0702");
}

TEST_F(ReferenceCheck, NoToAllLetsLaterCascadesSaveWithoutChangesUntilTheResetController) {
  Execute("insert into EXPENSES (ID, KBK_REF, KBK_CODE, AMOUNT) values (14, 3, '0801', 400)");
  SetCodeFlags(0x10);
  dialogs_->Expect(dbNoToAll, "", "Обновить данные слоя Бюджет.Расходы");
  SetCode(1, "0709");
  handbook_->CommitUpdates(false);
  EXPECT_EQ(Codes(), "1:0709;2:0702;3:0801");
  EXPECT_EQ(Expenses(), "11:0701;12:0702;13:0701;14:0801") << "the references stay";

  SetCode(2, "0708");  // not asked again: the answer holds for all
  handbook_->CommitUpdates(false);
  EXPECT_EQ(Codes(), "1:0709;2:0708;3:0801");
  EXPECT_EQ(Expenses(), "11:0701;12:0702;13:0701;14:0801");

  ReopenWithCodeFlags(0x400);  // leaving the references needs a yes: no to all refuses
  SetCode(3, "0802");
  EXPECT_THAT(FailureOf([&] { handbook_->CommitUpdates(false); }), HasSubstr("Нарушение ссылочной целостности"));

  ReopenWithCodeFlags(0x10);
  MakeCom<TRunCheckConstraintResetOptions>()->Execute(nullptr);
  dialogs_->Expect(dbYes, "", "Обновить данные слоя");
  SetCode(3, "0803");
  handbook_->CommitUpdates(false);
  EXPECT_EQ(dialogs_->PendingQuestions(), 0u);
  EXPECT_EQ(Expenses(), "11:0701;12:0702;13:0701;14:0803");
}

TEST_F(ReferenceCheck, LeavingReferencesNeedsAYesAndCancelRefuses) {
  SetCodeFlags(0x1000);
  dialogs_->Expect(dbYes, "", "Ссылки из слоя Бюджет.Расходы (ссылка КБК) не будут обновлены");
  DeleteCode(2);
  handbook_->CommitUpdates(false);
  EXPECT_EQ(Codes(), "1:0701;3:0801");
  EXPECT_EQ(Expenses(), "11:0701;12:0702;13:0701");

  ReopenWithCodeFlags(0x80);
  dialogs_->Expect(dbCancel, "", "Обновить данные слоя");
  DeleteCode(1);
  EXPECT_EQ(FailureOf([&] { handbook_->CommitUpdates(false); }), kDeleteViolation);
  EXPECT_EQ(Codes(), "1:0701;3:0801");
  EXPECT_EQ(dialogs_->PendingQuestions(), 0u);
}

TEST_F(ReferenceCheck, AcceptedDocumentsAreAskedAboutSeparately) {
  Execute("update EXPENSES set AcceptDate = current_timestamp where ID = 11");
  ReopenWithCodeFlags(0x10);
  dialogs_->Expect(dbYes, "", "Обновить данные слоя");
  dialogs_->Expect(dbNo, "", "Разрешить обновление данных по утверждённым документам в слое Бюджет.Расходы");
  SetCode(1, "0709");
  handbook_->CommitUpdates(false);
  EXPECT_EQ(dialogs_->PendingQuestions(), 0u);
  EXPECT_EQ(Expenses(), "11:0701;12:0702;13:0709") << "the accepted document keeps its reference";

  Execute("update EXPENSES set AcceptDate = current_timestamp where ID = 12");
  ResetCascadeState();
  ReopenWithCodeFlags(0x10);
  dialogs_->Expect(dbYes, "", "Обновить данные слоя");
  dialogs_->Expect(dbYes, "", "Разрешить обновление данных по утверждённым документам");
  dialogs_->Expect(dbYes, "", "Проставить нулевую дату отклонения");
  SetCode(2, "0708");
  handbook_->CommitUpdates(false);
  EXPECT_EQ(Expenses(), "11:0701;12:0708;13:0709");
  EXPECT_EQ(Query("select extract(year from RejectDate) from EXPENSES where ID = 12"), "1899");
}

TEST_F(ReferenceCheck, ACascadeNeedsTheRightsControllerOfTheControllerLibrary) {
  ControllersFactory()->UnregisterClass("Платформа.Слои.Права.ДобавитьПараметрыДляСлоя");
  SetCodeFlags(0x200);
  dialogs_->Expect(dbYes, "", "Удалить данные из слоя");
  DeleteCode(1);
  EXPECT_EQ(FailureOf([&] { handbook_->CommitUpdates(false); }),
            "Ошибка при каскадном обновлении данных по слою Бюджет.Расходы в ссылке на слой Справочники.КБК: \r\n"
            "Контроллер \"Платформа.Слои.Права.ДобавитьПараметрыДляСлоя\" не зарегистрирован");
  EXPECT_EQ(Expenses(), "11:0701;12:0702;13:0701");
  EXPECT_EQ(Codes(), "1:0701;2:0702;3:0801");
}

TEST_F(ReferenceCheck, ARequiredFieldWithoutDefaultCannotBeCleared) {
  ComPtr<ILayerFieldsDescription> fields = manager_->GetPrototype(Variant("Бюджет.Расходы"))->GetDescription()->Fields();
  fields->FindByName("КодКБК");
  fields->Edit();
  fields->Set_Required(1);
  fields->Post();
  SetCodeFlags(0x100);
  dialogs_->Expect(dbYes, "", "Обновить данные слоя");
  DeleteCode(1);
  EXPECT_EQ(FailureOf([&] { handbook_->CommitUpdates(false); }),
            "Ошибка при каскадном обновлении данных по слою Бюджет.Расходы по ссылке на слой Справочники.КБК: \r\n"
            "Невозможно сбросить значение поля КодКБК в слое Бюджет.Расходы: поле обязательно к заполнению!");
}

TEST(CascadeState, ACascadeThatComesBackToARunningPairIsRecursion) {
  ActivateCascade("Бюджет.Расходы", "КБК", nullptr);
  ActivateCascade("Бюджет.Доходы", "КБК", nullptr);
  try {
    ActivateCascade("бюджет.расходы", "кбк", nullptr);
    FAIL() << "the pair runs already";
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "Обнаружена рекурсия при каскадном обновлении записей!");
  }
  DeactivateCascade("Бюджет.Расходы", "КБК");
  EXPECT_NO_THROW(ActivateCascade("Бюджет.Расходы", "КБК", nullptr));
  ResetCascadeState();
  EXPECT_TRUE(ActiveCascadeLayers().empty());
  EXPECT_NO_THROW(ActivateCascade("Бюджет.Доходы", "КБК", nullptr));
  ResetCascadeState();
}

TEST(CascadeOptions, TheFirstActionBitWinsAndModifiersAreKept) {
  struct Case {
    int32_t flags;
    int32_t modify;
    int32_t remove;
  } cases[] = {
      {0, 0, 0},
      {0x10 | 0x20, 1, 0},
      {0x20 | 0x40, 2, 0},
      {0x400 | 0x40, 4, 0},
      {0x40, 3, 0},
      {0x80 | 0x200, 0, 1},
      {0x100 | 0x1000, 0, 2},
      {0x1000 | 0x200, 0, 4},
      {0x10 | 0x800 | 0x4000, 0x301, 0},
      {0x200 | 0x2000, 0, 0x103},
      {0x8000, 0, 0x200},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CascadeOptionOf(c.flags, ReferenceCheckMode::Modify), c.modify) << std::hex << c.flags;
    EXPECT_EQ(CascadeOptionOf(c.flags, ReferenceCheckMode::Delete), c.remove) << std::hex << c.flags;
  }
}

TEST_F(ReferenceCheck, CascadeOptionsOfTheLayerAnswerForTheUserAndSwitchTheReferringLayersCascade) {
  std::vector<int32_t> switched;
  RegisterDouble("Платформа.Слои.КаскадноеОбновление_Включить", [&switched](IParamValues* params) {
    EXPECT_EQ(params->Get_AsInteger("МоментВызова"), 3);
    EXPECT_EQ(params->Get_AsInteger("ФлагиОбщие"), 7);
    switched.push_back(params->Get_AsInteger("ФлагиЗапроса"));
  });
  auto options = std::make_unique<TStaticSet>();
  options->AddField("FieldName", FieldType::String, 255);
  options->AddField("ConfirmOnDelete", FieldType::Integer);
  options->AddField("ConfirmOnUpdate", FieldType::Integer);
  options->Open();
  options->Append();
  options->FieldByName("FieldName").SetAsString("Код");
  options->FieldByName("ConfirmOnDelete").SetAsInteger(CascadeConfirm::NoToAll);
  options->FieldByName("ConfirmOnUpdate").SetAsInteger(CascadeConfirm::YesToAll);
  options->Post();
  handbook_->GetContextParams()->Set("$CascadeOptions_Obj", Variant(MakeCom<TDataSetHolder>(std::move(options))));
  handbook_->GetContextParams()->Set("$CascadeOptions_Flags", Variant(int32_t{7}));
  SetCodeFlags(0x10 | 0x80);
  SetCode(1, "0709");  // yes to all, without asking
  handbook_->CommitUpdates(false);
  EXPECT_EQ(Expenses(), "11:0709;12:0702;13:0709");
  EXPECT_THAT(switched, ::testing::ElementsAre(CascadeConfirm::YesToAll));
}

TEST_F(ReferenceCheck, ClearingACopiedValueLooksForTheRowsHoldingTheOldOne) {
  Execute("insert into EXPENSES (ID, KBK_REF, KBK_CODE, AMOUNT) values (14, null, null, 400)");
  ASSERT_TRUE(Handbook().Locate("ID", Variant(1)));
  Handbook().Edit();
  Handbook().FieldByName("Код").Clear();
  Handbook().Post();
  EXPECT_THAT(FailureOf([&] { handbook_->CommitUpdates(false); }), HasSubstr("= 0701\r\nID записей: 11,13\r\n"))
      << "the rows that copied 0701, not those without a code";
}
