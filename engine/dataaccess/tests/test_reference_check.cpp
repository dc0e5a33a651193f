// The referential-integrity check on committing a referred layer: refusals with the referring
// IDs, and cascades that write, clear or delete the referring rows in the same transaction after
// the user's (scripted) answer.

#include "engine/dataaccess/tests/uReferencesFixture.h"
#include "engine/dataaccess/uCascadeChanges.h"
#include "engine/dataaccess/uCascadeOptions.h"
#include "engine/dataaccess/uReferenceCheck.h"
#include "engine/manager/uLayersEntityManager.h"
#include "platform/belmaro/uLog.h"
#include "platform/belmaro/uProperties.h"

using namespace mv;
using mv::testing::MakeController;
using mv::testing::ReferencesFixture;
using ::testing::HasSubstr;

namespace {

// Commits edits of a handbook whose codes are copied by expense rows, and compares both tables
// afterwards. A test chooses the cascade by field flags, queues the user's answers, edits handbook
// rows and commits; the cascade's questions and its writes to the expenses happen inside that
// commit. The starting data are handbook rows 1:0701, 2:0702 and 3:0801, with expenses 11 and 13
// referring to row 1 and 12 to row 2. Snapshots read "ID:code", with "-" for a cleared code.
// Answers "to all" and the entity manager used by cascades outlive a commit until a reset, so the
// order of saves within a test matters.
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

// What counts is whether the changed value is copied by a referring row: the name of row 2 can
// change although expense 12 refers to that row, and the code of row 3 can change because no
// expense holds it.
TEST_F(ReferenceCheck, ChangingACopiedValueIsRefusedButOtherValuesAndUnreferredRowsSave) {
  SetCode(2, "0709");
  EXPECT_EQ(FailureOf([&] { handbook_->CommitUpdates(false); }),
            "Нарушение ссылочной целостности: в слое \"Расходы\" присутствуют ссылки на старые значения текущей "
            "записи слоя \"КБК\":\r\n\r\n\"Код бюджетной классификации\" = 0702\r\nID записей: 12\r\n");
  // The refused edit is still pending, so the old code is written back over it; otherwise the next
  // commit would be refused for 0702 again.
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
  // The property is reached through a global accessor and not through a layer, so it is put back
  // before the results are compared; a test running with it on would see no refusals.
  SystemProperties().Set("Платформа.ОтключитьКонтрольСсылочнойЦелостности", "");
  EXPECT_EQ(Codes(), "2:0702;3:0801");
  EXPECT_EQ(Expenses(), "11:0701;12:0702;13:0701") << "the references dangle: the check was off";
}

// Each cascade action after the user's yes changes the referring rows in the save's transaction.
TEST_F(ReferenceCheck, EachCascadeActionChangesTheReferringRowsAfterAYes) {
  struct Case {
    const char* name;
    // Bits 0x10, 0x20 and 0x40 act when the code is modified, 0x80, 0x100 and 0x200 when the
    // handbook row is deleted, so the flag has to agree with the deleting member of the case.
    int32_t flags;
    bool deleting;
    const char* defaultValue;
    const char* question;
    // With 0x10, row 1 goes from 0701 to 0709 and expenses 11 and 13 follow it, while 12 keeps
    // 0702 because it refers to row 2.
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
    // The previous case has rewritten or deleted rows, so the tables are refilled before the flags
    // and the default are set for this one.
    ResetData();
    SetReferringDefault(c.defaultValue);
    SetCodeFlags(c.flags);
    // The answer is queued ahead of the commit because the question is raised inside it; the count
    // of pending questions afterwards proves that it was really asked.
    dialogs_->Expect(dbYes, "Каскадное обновление данных", c.question);
    if (c.deleting) DeleteCode(1);
    else SetCode(1, "0709");
    handbook_->CommitUpdates(false);
    EXPECT_EQ(dialogs_->PendingQuestions(), 0u);
    EXPECT_EQ(Expenses(), c.expenses);
    EXPECT_EQ(Codes(), c.deleting ? "2:0702;3:0801" : "1:0709;2:0702;3:0801");
  }
}

TEST_F(ReferenceCheck, ACascadeIsUndoneWithTheRestOfAFailedSave) {
  SetCodeFlags(0x10);
  dialogs_->Expect(dbYes, "", "Обновить данные слоя");
  SetCode(1, "0709");
  SetCode(3, "0802");
  Execute("delete from KBK where ID = 3");  // another user removes a row being saved: the modify fails
  EXPECT_THAT(FailureOf([&] { handbook_->CommitUpdates(false); }), HasSubstr("Не удалось сохранить данные"));
  // Without this count, unchanged expenses could also mean that the save failed before the cascade
  // started.
  EXPECT_EQ(cascades_, 1) << "the cascade ran";
  EXPECT_EQ(Expenses(), "11:0701;12:0702;13:0701") << "and went with the transaction";
  // Row 1 has its old code back, but row 3 stays gone: its deletion was made outside the save, so
  // undoing the save does not restore it.
  EXPECT_EQ(Codes(), "1:0701;2:0702");
}

TEST_F(ReferenceCheck, NoToAllLetsLaterCascadesSaveWithoutChangesUntilTheResetController) {
  // Expense 14 gives row 3 a referring row, so the later changes of its code have to go through
  // the cascade too.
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
  // The reset forgets the "no to all"; with that answer still in force the question would not be
  // asked and the yes queued below would stay pending.
  MakeCom<TRunCheckConstraintResetOptions>()->Execute(nullptr);
  dialogs_->Expect(dbYes, "", "Обновить данные слоя");
  SetCode(3, "0803");
  handbook_->CommitUpdates(false);
  EXPECT_EQ(dialogs_->PendingQuestions(), 0u);
  // Only expense 14 follows, from 0801 to 0803, since the refused 0802 was not stored. Expenses
  // 11, 12 and 13 keep 0701 and 0702, which the handbook no longer holds.
  EXPECT_EQ(Expenses(), "11:0701;12:0702;13:0701;14:0803");
}

TEST_F(ReferenceCheck, LeavingReferencesNeedsAYesAndCancelRefuses) {
  // Flag 0x1000 deletes the handbook row and leaves its references alone: expense 12 still holds
  // 0702 after row 2 is gone.
  SetCodeFlags(0x1000);
  dialogs_->Expect(dbYes, "", "Ссылки из слоя Бюджет.Расходы (ссылка КБК) не будут обновлены");
  DeleteCode(2);
  handbook_->CommitUpdates(false);
  EXPECT_EQ(Codes(), "1:0701;3:0801");
  EXPECT_EQ(Expenses(), "11:0701;12:0702;13:0701");

  ReopenWithCodeFlags(0x80);
  dialogs_->Expect(dbCancel, "", "Обновить данные слоя");
  DeleteCode(1);
  // A cancelled cascade ends in the same refusal, word for word, as a field without cascade flags,
  // and row 1 stays.
  EXPECT_EQ(FailureOf([&] { handbook_->CommitUpdates(false); }), kDeleteViolation);
  EXPECT_EQ(Codes(), "1:0701;3:0801");
  EXPECT_EQ(dialogs_->PendingQuestions(), 0u);
}

TEST_F(ReferenceCheck, AcceptedDocumentsAreAskedAboutSeparately) {
  // A filled AcceptDate is what makes expense 11 an accepted document; expense 13 has none and is
  // covered by the first question alone.
  Execute("update EXPENSES set AcceptDate = current_timestamp where ID = 11");
  ReopenWithCodeFlags(0x10);
  dialogs_->Expect(dbYes, "", "Обновить данные слоя");
  // This no limits the cascade without stopping it: the commit succeeds, 13 takes 0709 and 11
  // keeps 0701.
  dialogs_->Expect(dbNo, "", "Разрешить обновление данных по утверждённым документам в слое Бюджет.Расходы");
  SetCode(1, "0709");
  handbook_->CommitUpdates(false);
  EXPECT_EQ(dialogs_->PendingQuestions(), 0u);
  EXPECT_EQ(Expenses(), "11:0701;12:0702;13:0709") << "the accepted document keeps its reference";

  Execute("update EXPENSES set AcceptDate = current_timestamp where ID = 12");
  // Cascade state left by the first save is dropped, so the second half starts like a fresh run
  // and all three of its questions are expected.
  ResetCascadeState();
  ReopenWithCodeFlags(0x10);
  dialogs_->Expect(dbYes, "", "Обновить данные слоя");
  dialogs_->Expect(dbYes, "", "Разрешить обновление данных по утверждённым документам");
  dialogs_->Expect(dbYes, "", "Проставить нулевую дату отклонения");
  SetCode(2, "0708");
  handbook_->CommitUpdates(false);
  EXPECT_EQ(Expenses(), "11:0701;12:0708;13:0709");
  // The rejection date agreed to in the third question is stored as a real date in 1899, not as
  // null, so a query for missing dates would not find this row.
  EXPECT_EQ(Query("select extract(year from RejectDate) from EXPENSES where ID = 12"), "1899");
}

TEST_F(ReferenceCheck, ACascadeNeedsTheRightsControllerOfTheControllerLibrary) {
  // The cascade looks this controller up by name in the factory. Once it is missing, the cascade
  // cannot go on even after the user's yes, and the whole save is undone.
  ControllersFactory()->UnregisterClass("Платформа.Слои.Права.ДобавитьПараметрыДляСлоя");
  SetCodeFlags(0x200);
  dialogs_->Expect(dbYes, "", "Удалить данные из слоя");
  DeleteCode(1);
  // The first line names the referring and the referred layer, the second carries the cause; this
  // is a failed cascade and not an integrity violation, so no IDs are listed.
  EXPECT_EQ(FailureOf([&] { handbook_->CommitUpdates(false); }),
            "Ошибка при каскадном обновлении данных по слою Бюджет.Расходы в ссылке на слой Справочники.КБК: \r\n"
            "Контроллер \"Платформа.Слои.Права.ДобавитьПараметрыДляСлоя\" не зарегистрирован");
  EXPECT_EQ(Expenses(), "11:0701;12:0702;13:0701");
  EXPECT_EQ(Codes(), "1:0701;2:0702;3:0801");
}

TEST_F(ReferenceCheck, ARequiredFieldWithoutDefaultCannotBeCleared) {
  // The requirement is set in the prototype's description before the commit, so that the layer the
  // cascade opens for the expenses already has it.
  ComPtr<ILayerFieldsDescription> fields = manager_->GetPrototype(Variant("Бюджет.Расходы"))->GetDescription()->Fields();
  fields->FindByName("КодКБК");
  fields->Edit();
  fields->Set_Required(1);
  fields->Post();
  // Flag 0x100 would write null into the referring code, which a required field without a default
  // cannot take; the save fails with the field named instead.
  SetCodeFlags(0x100);
  dialogs_->Expect(dbYes, "", "Обновить данные слоя");
  DeleteCode(1);
  EXPECT_EQ(FailureOf([&] { handbook_->CommitUpdates(false); }),
            "Ошибка при каскадном обновлении данных по слою Бюджет.Расходы по ссылке на слой Справочники.КБК: \r\n"
            "Невозможно сбросить значение поля КодКБК в слое Бюджет.Расходы: поле обязательно к заполнению!");
}

TEST(CascadeState, ACascadeThatComesBackToARunningPairIsRecursion) {
  // A running cascade is identified by the layer alias together with the reference name. Two
  // layers may run through the same reference, so the second call is accepted; no layer object is
  // needed for this check.
  ActivateCascade("Бюджет.Расходы", "КБК", nullptr);
  ActivateCascade("Бюджет.Доходы", "КБК", nullptr);
  try {
    // The pair is compared without regard to case, so the lower-case spelling meets the one
    // already running.
    ActivateCascade("бюджет.расходы", "кбк", nullptr);
    FAIL() << "the pair runs already";
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "Обнаружена рекурсия при каскадном обновлении записей!");
  }
  DeactivateCascade("Бюджет.Расходы", "КБК");
  EXPECT_NO_THROW(ActivateCascade("Бюджет.Расходы", "КБК", nullptr));
  // The pair of the income layer is still active at this point; only the reset makes it possible
  // to activate it again below without the recursion error.
  ResetCascadeState();
  EXPECT_TRUE(ActiveCascadeLayers().empty());
  EXPECT_NO_THROW(ActivateCascade("Бюджет.Доходы", "КБК", nullptr));
  ResetCascadeState();
}

TEST(CascadeOptions, TheFirstActionBitWinsAndModifiersAreKept) {
  struct Case {
    int32_t flags;
    // The low digit is the action: 1 writes, 2 clears, 3 deletes, 4 leaves the references. Higher
    // bits are modifiers, so 0x10 | 0x800 | 0x4000 gives 0x301. The bits are not tried in the
    // order of these numbers: 0x400 | 0x40 gives 4, so leaving wins over deleting.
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
    // Both modes are asked for the same flags, which shows that bits of one mode do not leak into
    // the other: 0x10 gives 1 for a modification and 0 for a deletion.
    EXPECT_EQ(CascadeOptionOf(c.flags, ReferenceCheckMode::Modify), c.modify) << std::hex << c.flags;
    EXPECT_EQ(CascadeOptionOf(c.flags, ReferenceCheckMode::Delete), c.remove) << std::hex << c.flags;
  }
}

// The switch of the controller library turns the cascade on for the handbook's code; its letters
// answer for the user, the cascade hands the confirmation and the general flags on to the
// referring layer, and the options go once the save is over.
TEST_F(ReferenceCheck, TheSwitchControllerTurnsCascadesOnAndItsLettersAnswerForTheUser) {
  struct Case {
    const char* name;
    const char* modeParam;
    const char* lettersParam;
    bool deleting;
    const char* expenses;
  } cases[] = {
      {"update writes the new code", "Обновление", "ОбновлениеЗапрос", false, "11:0709;12:0702;13:0709"},
      {"delete deletes the referring rows", "Удаление", "УдалениеЗапрос", true, "12:0702"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetData();
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Слой", Variant(handbook_));
    params->Set_AsString("Поля", "Код");
    // The modes use the same action numbers as the field flags do: 1 writes the new value and 3
    // deletes the referring rows.
    params->Set_AsInteger(c.modeParam, c.deleting ? 3 : 1);
    params->Set_AsString(c.lettersParam, "Y");
    params->Set_AsInteger("ФлагиОбщие", 6);
    CreateController("Платформа.Слои.КаскадноеОбновление_Включить")->Execute(params.Get());
    // The value -1 is none of the expected results, so a listener that was not called, or left
    // early, fails the comparisons after the commit.
    int32_t referringConfirmation = -1, referringFlags = -1;
    handbook_->ConnectController("КаскадноеОбновление", MakeController([&](IParamValues* event) {
                                   ComPtr<ILayer> referring = event->Get_Value("СлойСсылок").AsInterface<ILayer>();
                                   TStaticSet* options = FindCascadeOptions(*referring);
                                   // A failed assertion here leaves just the lambda and not the
                                   // test; the -1 values still in the outer variables then make
                                   // the later checks fail.
                                   ASSERT_TRUE(options && options->Locate("FieldName", Variant("КодКБК")));
                                   referringConfirmation = static_cast<int32_t>(
                                       options->FieldByName(c.deleting ? "ConfirmOnDelete" : "ConfirmOnUpdate").AsInteger());
                                   referringFlags = CascadeGeneralFlags(*referring);
                                 }));
    if (c.deleting) DeleteCode(1);
    else SetCode(1, "0709");
    handbook_->CommitUpdates(false);  // yes to all, without asking
    EXPECT_EQ(Expenses(), c.expenses);
    EXPECT_EQ(referringConfirmation, CascadeConfirm::YesToAll);
    EXPECT_EQ(referringFlags, 6);
    EXPECT_EQ(FindCascadeOptions(*handbook_), nullptr) << "dropped after the save";
    EXPECT_EQ(CascadeGeneralFlags(*handbook_), 0);
  }
}

TEST_F(ReferenceCheck, ClearingACopiedValueLooksForTheRowsHoldingTheOldOne) {
  // Expense 14 has no code. A search by the new, empty value would report it, while the search by
  // the old value 0701 reports 11 and 13.
  Execute("insert into EXPENSES (ID, KBK_REF, KBK_CODE, AMOUNT) values (14, null, null, 400)");
  ASSERT_TRUE(Handbook().Locate("ID", Variant(1)));
  Handbook().Edit();
  Handbook().FieldByName("Код").Clear();
  Handbook().Post();
  EXPECT_THAT(FailureOf([&] { handbook_->CommitUpdates(false); }), HasSubstr("= 0701\r\nID записей: 11,13\r\n"))
      << "the rows that copied 0701, not those without a code";
}

TEST_F(ReferenceCheck, CascadedLayersShareOneEntityManagerFetchedOnceUntilTheReset) {
  // The list holds references and not bare addresses, so a manager cannot be destroyed during the
  // test and its address reused by another, which would upset the identity comparisons.
  std::vector<ComPtr<IUnknown>> managers;
  handbook_->ConnectController("КаскадноеОбновление", MakeController([&managers](IParamValues* params) {
                                 managers.push_back(params->Get_Value("СлойСсылок").AsInterface<ILayer>()->GetEntityManager());
                               }));
  SetCodeFlags(0x10);
  dialogs_->Expect(dbYesToAll, "", "Обновить данные слоя");
  SetCode(1, "0709");
  handbook_->CommitUpdates(false);
  const ComPtr<IUnknown> registered = CreateObjectAs<IUnknown>("LayersEntityManager");
  ASSERT_EQ(managers.size(), 1u);
  EXPECT_TRUE(SameObject(managers[0].Get(), registered.Get())) << "the manager of the object factory";

  auto replacement = MakeCom<TLayersEntityManagerImpl>(*manager_, nullptr);
  // The registered manager is replaced between two saves. The second cascade must still use the
  // one fetched for the first, and the replacement shows up after the reset.
  ObjectFactory()->RegisterObject("LayersEntityManager", replacement);
  SetCode(2, "0708");  // yes to all holds
  handbook_->CommitUpdates(false);
  MakeCom<TRunCheckConstraintResetOptions>()->Execute(nullptr);
  // The reset has dropped the "yes to all" along with the manager, so the third save asks again
  // and needs its own answer.
  dialogs_->Expect(dbYes, "", "Обновить данные слоя");
  SetCode(1, "0710");
  handbook_->CommitUpdates(false);
  EXPECT_EQ(Expenses(), "11:0710;12:0708;13:0710");
  ASSERT_EQ(managers.size(), 3u);
  EXPECT_TRUE(SameObject(managers[1].Get(), registered.Get())) << "fetched once";
  EXPECT_TRUE(SameObject(managers[2].Get(), replacement.Get())) << "fetched again after the reset";
}

// "ВыполнятьОперацию" of a listener: the layers of running cascades hear before the saving layer.
TEST_F(ReferenceCheck, AListenerOfTheCascadeFailsItKeepsItOrNamesTheActionDone) {
  struct Case {
    // The verdict overwrites the operation in the event's parameters. 0 fails the cascade. With 4
    // the expenses stay as they were, though the log counts two changed rows. With 3 the new code
    // is still written, but the next listener and the log are told of a deletion.
    int32_t verdict;
    const char* failure;
    // Empty for verdict 0, because the cascade fails before the saving layer's listener is
    // reached.
    std::vector<int32_t> savingLayerHears;
    const char* expenses;
    const char* logged;
  } cases[] = {
      {0, "не удалось обновить ссылки. Возможно нет прав на изменение данных слоя. \r\nID записей: 11,13", {}, "11:0701;12:0702;13:0701", ""},
      {4, "", {1}, "11:0701;12:0702;13:0701", "Изменено записей: 2"},
      {3, "", {3}, "11:0709;12:0702;13:0709", "Удалено записей: 2"},
  };
  const LogLevel level = Log::Level();
  Log::SetLevel(static_cast<int>(LogLevel::Info));
  std::vector<std::string> logged;
  // The sink writes into a local vector, so it has to be detached at the end of the test, before
  // that vector goes out of scope.
  Log::SetSink([&logged](LogLevel, std::string_view, std::string_view line) { logged.emplace_back(line); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.verdict);
    ResetData();
    logged.clear();
    ComPtr<ILayer> running = OpenLayer("Бюджет.Расходы");
    running->ConnectController("КаскадноеОбновление", MakeController([&c](IParamValues* params) {
                                 params->Set_AsInteger("ВыполнятьОперацию", c.verdict);
                               }));
    // The expenses layer is registered under the income alias on purpose: under its own alias the
    // pair would count as running already, and the cascade under test would be refused as
    // recursion.
    ActivateCascade("Бюджет.Доходы", "КБК", running.Get());
    std::vector<int32_t> heard;
    handbook_->ConnectController("КаскадноеОбновление", MakeController([&heard](IParamValues* params) {
                                   heard.push_back(params->Get_AsInteger("Операция"));
                                 }));
    SetCodeFlags(0x10);
    dialogs_->Expect(dbYes, "", "Обновить данные слоя");
    SetCode(1, "0709");
    const std::string failure = c.failure[0] ? FailureOf([&] { handbook_->CommitUpdates(false); }) : "";
    if (!c.failure[0]) handbook_->CommitUpdates(false);
    // The pair is taken off before the next case activates it again, which would otherwise raise
    // the recursion error.
    DeactivateCascade("Бюджет.Доходы", "КБК");
    EXPECT_THAT(failure, HasSubstr(c.failure));
    EXPECT_EQ(heard, c.savingLayerHears);
    EXPECT_EQ(Expenses(), c.expenses);
    if (c.logged[0]) EXPECT_THAT(logged, ::testing::Contains(std::string(c.logged)));
  }
  Log::SetSink({});
  Log::SetLevel(static_cast<int>(level));
}

TEST(CascadeChangesParams, AllModificationsNeedTheLayer) {
  auto params = MakeCom<TParamValues>();
  EXPECT_THROW(MakeCom<TAddAllModificationsParam>()->Execute(params.Get()), EIllegalArgumentException);
}

namespace {

// Budget allocations copy both the code and the name of a budget code, and their reference maps
// the code by its formula: the rows cascades open in them are gathered in the changes cache. Row
// 41 refers to 0801 (ID 3), which no expense refers to.
constexpr const char* kAllocationsAlias = "ПланированиеБА.ГРБСБА.БюджетныеАссигнованияГРБС";
// LinkedField 302 ties fields 303 and 304 to the reference, and LinkedName tells which handbook
// field each one copies; row 41 therefore holds 0801 and its name beside the reference to row 3.
const char* const kAllocations[] = {
    "CREATE TABLE PLANS (ID INTEGER NOT NULL PRIMARY KEY, KBK_REF INTEGER, KBK_CODE VARCHAR(20), KBK_NAME VARCHAR(100), "
    "ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255))",
    "INSERT INTO PLANS (ID, KBK_REF, KBK_CODE, KBK_NAME) VALUES (41, 3, '0801', 'Культура')",
    "INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (30, 'Ассигнования', 'PLANS', "
    "'ПланированиеБА.ГРБСБА.БюджетныеАссигнованияГРБС')",
    "INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) "
    "VALUES (301, 30, 'ID', 'ID', 1, 0, 0)",
    "INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, ClsName, "
    "AggregationType, Formula1) VALUES (302, 30, 'КБК', 'KBK_REF', 13, 1, 0, 'Справочники.КБК', 1, '@Код=КодКБК')",
    "INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, LinkedField, "
    "LinkedName) VALUES (303, 30, 'КодКБК', 'KBK_CODE', 3, 1, 20, 302, 'Код')",
    "INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, LinkedField, "
    "LinkedName) VALUES (304, 30, 'НаимКБК', 'KBK_NAME', 3, 1, 100, 302, 'Наименование')",
};

class CascadeChanges : public ReferencesFixture {
 protected:
  // The allocations are added before the base set-up runs, so that the layer is already described
  // in the database when the fixture prepares its layers.
  void SetUp() override {
    for (const char* statement : kAllocations) Execute(statement);
    ReferencesFixture::SetUp();
  }
};

}  // namespace

TEST_F(CascadeChanges, RowsCascadesOpenedStillReferToTheValuesTheyHeldThen) {
  ComPtr<ILayer> allocations = OpenLayer(kAllocationsAlias);
  RegisterCascadeChanges(*allocations);
  ComPtr<ILayer> expenses = OpenLayer("Бюджет.Расходы");
  RegisterCascadeChanges(*expenses);
  bool known = false;
  // The result and the flag answer different questions: an empty result with the flag true means
  // the layer was offered but had nothing to gather, and with the flag false that the cache does
  // not know the layer.
  EXPECT_FALSE(CascadeChangesOf("бюджет.расходы", known)) << "no reference with a formula: nothing gathered";
  EXPECT_TRUE(known);

  // The row changes in the database afterwards; the cache keeps the version it gathered first.
  Execute("update PLANS set KBK_REF = 2, KBK_CODE = '0702', KBK_NAME = 'Общее образование' where ID = 41");
  allocations = OpenLayer(kAllocationsAlias);
  // The layer was reopened and now shows 0702 for row 41, but registering it a second time does
  // not replace the gathered row, which still holds 0801.
  RegisterCascadeChanges(*allocations);
  ComPtr<ILayer> gathered = CascadeChangesOf(kAllocationsAlias, known);
  ASSERT_TRUE(gathered);
  ASSERT_TRUE(gathered->GetData()->Locate("ID", Variant(41)));
  EXPECT_EQ(gathered->GetData()->FieldByName("КодКБК").AsString(), "0801");

  SetCode(3, "0802");  // no row of the database refers to 0801 any more
  const std::string failure = FailureOf([&] { handbook_->CommitUpdates(false); });
  EXPECT_THAT(failure, HasSubstr("в слое \"Ассигнования\" присутствуют ссылки на старые значения"));
  EXPECT_THAT(failure, HasSubstr("ID записей: 41\r\n"));
  EXPECT_EQ(Codes(), "1:0701;2:0702;3:0801");

  MakeCom<TRunCheckConstraintResetOptions>()->Execute(nullptr);
  EXPECT_FALSE(CascadeChangesOf(kAllocationsAlias, known));
  EXPECT_FALSE(known) << "the reset forgets the cache";
  // The same pending edit goes through now: with the cache forgotten, only the database is
  // searched for 0801, and row 41 holds 0702 there.
  handbook_->CommitUpdates(false);
  EXPECT_EQ(Codes(), "1:0701;2:0702;3:0802");
}

// The referring layer of a cascade hands its mask to its details as they are made, and a detail
// of the budget allocations reads amendments with its main data.
TEST_F(CascadeChanges, TheDetailsOfACascadedLayerCascadeOnWithItsMask) {
  // Declared outside the listener so that the detail outlives the event and its fields and context
  // can be inspected after the commit.
  ComPtr<ILayer> detail;
  handbook_->ConnectController("КаскадноеОбновление", MakeController([&](IParamValues* params) {
                                 ComPtr<ILayer> referring = params->Get_Value("СлойСсылок").AsInterface<ILayer>();
                                 detail = manager_->CreateLayer(Variant("Бюджет.Расходы"));
                                 auto made = MakeCom<TParamValues>();
                                 made->Set_Value("Слой", Variant(referring));
                                 made->Set_Value("Детализация", Variant(detail));
                                 // The event is fired by hand in place of a real creation of a
                                 // detail. It has to come before the opening, so that the flags
                                 // and the context parameter are in place when the rows are read.
                                 referring->Get_ConnectionPoints()->FireEvent("СозданиеДетализацииКаскад", made.Get());
                                 detail->Open(nullptr, false);
                               }));
  SetCodeFlags(0x10);
  dialogs_->Expect(dbYes, "", "Обновить данные слоя ПланированиеБА.ГРБСБА.БюджетныеАссигнованияГРБС");
  SetCode(3, "0802");
  handbook_->CommitUpdates(false);
  ASSERT_TRUE(detail);
  ComPtr<ILayerFieldsDescription> fields = detail->GetDescription()->Fields();
  // 0x90 joins 0x10, writing the new value on modification, and 0x80, the default value on
  // deletion. Masking before the comparison lets the fields carry other flags as well.
  for (const char* name : {"ID", "КодКБК", "Сумма"})
    EXPECT_EQ(fields->FindByName(name)->Get_FieldFlags() & 0x90, 0x90) << name;
  EXPECT_EQ(detail->GetContextParams()->Get("$Modification.ВыбратьПоправкиСОсновнымиДанными").AsInt32Or(0), 1);
  bool known = false;
  CascadeChangesOf("Бюджет.Расходы", known);
  EXPECT_TRUE(known) << "the opened detail's rows were offered to the cache";
  EXPECT_EQ(Query("select KBK_CODE from PLANS where ID = 41"), "0802");
}

// The handbook the referring layer keeps for the reference still holds the record as it was read
// when a later save changes it again: a write cascade puts the new code into it, with the natural
// key built from it, in memory only, so that what the referring layer looks up agrees with the
// save and the handbook has nothing to save.
TEST_F(ReferenceCheck, AWriteCascadePutsTheNewValueIntoTheReferringLayersHandbook) {
  ComPtr<ILayerDescription> description = manager_->GetPrototype(Variant("Справочники.КБК"))->GetDescription();
  ComPtr<ILayerFieldsDescription> fields = description->Fields();
  fields->FindByName("Код");
  fields->Edit();
  fields->Set_NaturalKey(1);
  fields->Post();
  // The natural key is rebuilt after the code field joins it and before the layers are reopened,
  // so the handbook records read later have a key made from the code.
  description->ResetNaturalKey();
  ReopenWithCodeFlags(0x10);
  std::vector<std::string> seen;  // "code key pending" of the referring layer's handbook record
  handbook_->ConnectController("КаскадноеОбновление", MakeController([&seen](IParamValues* params) {
                                 ComPtr<ILayer> referring = params->Get_Value("СлойСсылок").AsInterface<ILayer>();
                                 bool found = false;
                                 ComPtr<ILayer> open = referring->FindHandbookForRecord("КБК", kNoBuffer, found);
                                 // This reference points into the data of the handbook held by the
                                 // pointer above, so that pointer must live as long as the rows
                                 // are read.
                                 TStaticSet& rows = *open->GetData();
                                 seen.push_back(found ? rows.FieldByName("Код").AsString() + " " +
                                                            rows.FieldByName("NaturalKey").AsString() +
                                                            (open->GetUpdatesPending() ? " pending" : "")
                                                      : "not found");
                               }));
  dialogs_->Expect(dbYesToAll, "", "Обновить данные слоя");
  SetCode(1, "0709");
  handbook_->CommitUpdates(false);
  SetCode(1, "0710");  // the cascades share the entity manager, and with it the handbook read before
  handbook_->CommitUpdates(false);
  EXPECT_EQ(Expenses(), "11:0710;12:0702;13:0710");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_THAT(seen[0], ::testing::StartsWith("0709")) << "read during the first cascade";
  // The exact match checks three things at once: the new code, the key rebuilt from it, and the
  // lack of the " pending" suffix, meaning the handbook has nothing to save.
  EXPECT_EQ(seen[1], "0710 0710");
}
