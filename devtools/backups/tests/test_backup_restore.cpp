// Comparing a backup copy with the current data and restoring from it, as the product registers
// the controllers, on a throw-away database: marks and counts of edited, inserted and deleted
// rows, a restore that brings the copy back row for row and keeps rows created since, a "No"
// and a failing layer that leave the data as it was, a copy older than a field, matching by
// natural key, detail changes carried up to their owners, and the backup layer objects; merging
// a copy into one layer: its restrictions, the comparison list's cache of copies, and main fields
// renumbered since the copy.

#include <gmock/gmock.h>

#include <map>
#include <optional>
#include <tuple>

#include "controllers/uApplyExtensionsToLayerController.h"
#include "devtools/backups/tests/uBackupFixture.h"
#include "devtools/backups/uBackupMerge.h"
#include "devtools/backups/uBackupRestore.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/host/uDialogService.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uVariables.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"
#include "platform/zelmar5/uFieldWriteGuard.h"
#include "platform/zelmar5/uStaticSet.h"

using namespace mv;
using ::testing::HasSubstr;

namespace {

constexpr const char* kCompare = "Платформа.РезервноеКопирование.СопоставитьКопию";
constexpr const char* kRestore = "Платформа.РезервноеКопирование.ВосстановитьКопию";

class BackupRestore : public ::testing::Test {
 protected:
  BackupRestore() : db_(std::string(mv::testing::kBackupFixture) + mv::testing::ExpenseRowsSql(10) + ";") {
    dialogs_ = MakeCom<THeadlessDialogService>();
    project_ = mv::testing::TestHostProject(db_, "tester", dialogs_);
    mv::testing::RegisterTestUser(db_);
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
    mv::testing::RegisterComparisonDataDetails();
  }
  ~BackupRestore() override {
    manager_.Reset();
    project_.Reset();
    FreeGlobalVars();
  }

  int32_t Copy(const std::string& aliases = "Тест.Расходы,Тест.Справочник") {
    auto params = MakeCom<TParamValues>();
    params->Set_AsString("АлиасыСлоев", aliases);
    params->Set_AsString("НазваниеКопии", "Копия");
    CreateController("Платформа.РезервноеКопирование.ЗаписатьСлои")->Execute(params.Get());
    return params->Get_AsInteger("ИДКопии");
  }
  void Sql(const std::string& sql) { MakeCom<TQueryManager>(db_.Settings())->Execute(sql, {}); }
  // The expense rows as the database holds them: ID -> "Статья|Сумма".
  std::map<int64_t, std::string> Expenses() {
    TStaticSet rows;
    MakeCom<TQueryManager>(db_.Settings())
        ->FetchInto("select ID, STRFIELD10, FLOATFIELD03 from LayerData where LayerRef = 500", {}, rows);
    std::map<int64_t, std::string> result;
    for (rows.First(); !rows.Eof(); rows.Next())
      result[rows.Fields(0).AsInteger()] = rows.Fields(1).AsString() + "|" + rows.Fields(2).AsString();
    return result;
  }
  // One edited, two inserted and three deleted expense rows.
  void ChangeExpenses() {
    Sql("update LayerData set STRFIELD10 = 'Правка' where ID = 10001");
    Sql("insert into LayerData (ID, LayerRef, STRFIELD10, FLOATFIELD03) values (20001, 500, 'Новая 1', 1)");
    Sql("insert into LayerData (ID, LayerRef, STRFIELD10, FLOATFIELD03) values (20002, 500, 'Новая 2', 2)");
    Sql("delete from LayerData where ID in (10008, 10009, 10010)");
  }
  ComPtr<TParamValues> Run(const char* controller, int32_t copyID, const std::function<void(TParamValues&)>& more = {}) {
    auto params = MakeCom<TParamValues>();
    params->Set_AsInteger("ИДКопии", copyID);
    if (more) more(*params);
    CreateController(controller)->Execute(params.Get());
    return params;
  }
  static void NoDialog(TParamValues& p) { p.Set_AsBoolean("ПоказатьДиалог", false); }
  // Merges the copy into the layer as the comparison list `list` (when given) has it merged.
  void Merge(ILayer& layer, int32_t copyID, ILayer* list = nullptr, bool extensions = false) {
    Run("Платформа.РезервноеКопирование.ЗагрузитьДанныеКопииВСлой", copyID, [&](TParamValues& p) {
      p.Set_AsItf("Слой", ComPtr<IUnknown>(&layer));
      if (list) p.Set_AsItf("СлойЗаголовок", ComPtr<IUnknown>(list));
      p.Set_AsBoolean("ПрименитьРасширения", extensions);
    });
  }
  ComPtr<ILayer> Opened(const std::string& alias, IVariables* context = nullptr) {
    ComPtr<ILayer> layer = manager_->CreateLayer(Variant(alias));
    layer->Open(context, true);
    return layer;
  }
  ComPtr<ILayer> NewComparisonList() {
    ComPtr<ILayer> list = manager_->CreateLayer(Variant(std::string("Платформа.РезервноеКопирование.Сопоставление")));
    list->OpenEmpty();
    return list;
  }
  // ID -> difference mark of each row (-1 for a row without one).
  static std::map<int64_t, int> Marks(ILayer& layer) {
    std::map<int64_t, int> marks;
    TStaticSet& data = *layer.GetData();
    const TField* mark = data.FindField(kBackupStatusField);
    for (data.First(); !data.Eof(); data.Next())
      marks[data.FieldByName("ID").AsInteger()] = mark ? static_cast<int>(mark->AsInteger()) : -1;
    return marks;
  }

  TestDatabase db_;
  ComPtr<THeadlessDialogService> dialogs_;
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
};

TEST_F(BackupRestore, TheComparisonCountsAndMarksEachKindOfDifference) {
  const int32_t copyID = Copy();
  ChangeExpenses();
  ComPtr<ILayer> comparison = QueryAs<ILayer>(Run(kCompare, copyID)->Get_AsItf("результат"));
  ASSERT_TRUE(comparison);
  TStaticSet& rows = *comparison->GetData();
  ASSERT_TRUE(rows.Locate("LayerAlias", Variant(std::string("Тест.Расходы"))));
  EXPECT_EQ(rows.FieldByName("Изменено").AsInteger(), 1);
  EXPECT_EQ(rows.FieldByName("Добавлено").AsInteger(), 2);
  EXPECT_EQ(rows.FieldByName("Удалено").AsInteger(), 3);
  EXPECT_EQ(rows.FieldByName("Backup_СтатусИД").AsInteger(), 1);
  ASSERT_TRUE(rows.Locate("LayerAlias", Variant(std::string("Тест.Справочник"))));
  EXPECT_EQ(rows.FieldByName("Изменено").AsInteger() + rows.FieldByName("Удалено").AsInteger(), 0);
  EXPECT_EQ(rows.FieldByName("Backup_СтатусИД").AsInteger(), 0);

  // Each row is a row of the copy header's detail "Слои"; its data come from its detail "Данные".
  ASSERT_TRUE(rows.Locate("LayerAlias", Variant(std::string("Тест.Расходы"))));
  EXPECT_EQ(rows.FieldByName("ИДВКопии").AsInteger(),
            QueryValue(db_.Connection(), "select min(ID) from BACKUP_CATALOGUE where LAYERALIAS = 'Тест.Расходы'").AsInt64());
  ComPtr<ILayer> data = QueryAs<ILayer>(comparison->GetContextParams()->Get("Тест.Расходы").AsUnknown());
  ASSERT_TRUE(data);
  EXPECT_EQ(comparison->GetDetail("Данные", false, false).Get(), data.Get());
  EXPECT_TRUE(comparison->GetContextParams()->Has("Тест.Расходы_Данные"));
  ComPtr<ILayerFieldsDescription> fields = comparison->GetDescription()->Fields();
  for (const char* hidden : {"ИДКопии", "ИзмененоДеталей"}) {
    ASSERT_TRUE(fields->Find(hidden));
    EXPECT_TRUE(fields->IsHidden()) << hidden;
  }

  // The merged data shows the copy's values with the marks, the current ones in the snapshot.
  TStaticSet& merged = *data->GetData();
  const std::pair<int, int> marks[] = {{10001, 1}, {10002, 0}, {20001, 2}, {10009, 3}};
  for (const auto& [id, mark] : marks) {
    ASSERT_TRUE(merged.Locate("ID", Variant(id))) << id;
    EXPECT_EQ(merged.FieldByName(kBackupStatusField).AsInteger(), mark) << id;
  }
  ASSERT_TRUE(merged.Locate("ID", Variant(10001)));
  EXPECT_EQ(merged.FieldByName("Статья").AsString(), "Статья 1");
  EXPECT_FALSE(data->GetUpdatesPending()) << "the merged layer has nothing to save";
  ComPtr<ILayer> snapshot = QueryAs<ILayer>(data->GetContextParams()->Get(kBackupSourceLayerKey).AsUnknown());
  ASSERT_TRUE(snapshot);
  ASSERT_TRUE(snapshot->GetData()->Locate("ID", Variant(10001)));
  EXPECT_EQ(snapshot->GetData()->FieldByName("Статья").AsString(), "Правка");
}

// Every row of a merged layer holds a mark, 0 where the copy has nothing to say; a row entered
// since the copy is marked 2 only under the compare types that ask for it (the expense layer is
// written as a listed layer, so its caption flag is set).
TEST_F(BackupRestore, EachCompareTypeMarksRowsEnteredSinceAsItAsks) {
  const int32_t copyID = Copy("Тест.Расходы");
  ChangeExpenses();
  const std::pair<int32_t, int> cases[] = {{0, 2}, {1, 0}, {2, 2}, {3, 0}};
  for (const auto& [compareType, enteredSince] : cases) {
    ComPtr<ILayer> expenses = Opened("Тест.Расходы");
    Run("Платформа.РезервноеКопирование.ЗагрузитьДанныеКопииВСлой", copyID, [&](TParamValues& p) {
      p.Set_AsItf("Слой", ComPtr<IUnknown>(expenses));
      p.Set_AsInteger("ТипСопоставления", compareType);
    });
    const std::map<int64_t, int> marks = Marks(*expenses);
    EXPECT_EQ(marks.at(20001), enteredSince) << compareType;
    EXPECT_EQ(marks.at(10001), 1) << compareType;
    EXPECT_EQ(marks.at(10002), 0) << compareType;
    EXPECT_EQ(marks.at(10009), 3) << compareType;
    TStaticSet& rows = *expenses->GetData();
    for (rows.First(); !rows.Eof(); rows.Next())
      EXPECT_FALSE(rows.FieldByName(kBackupStatusField).IsNull()) << compareType << " " << rows.FieldByName("ID").AsInteger();
    EXPECT_FALSE(expenses->GetUpdatesPending()) << compareType;
  }
}

TEST_F(BackupRestore, ACopyIDWithoutHeaderIsAClearError) {
  try {
    Run(kCompare, 987654);
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_THAT(e.what(), HasSubstr("Не найдена резервная копия с ИД 987654"));
  }
}

TEST_F(BackupRestore, ALayerOfTheCopyThatNamesNoLayerIsWarnedAboutAndKeepsZeroCounts) {
  std::vector<std::string> warnings;
  ControllersFactory()->Registrator()->RegisterInstance(
      "Платформа.Подсказки.ПоказатьПредупреждение",
      mv::testing::MakeController([&](IParamValues* p) { warnings.push_back(p->Get_AsString("Текст")); }));
  const int32_t copyID = Copy();
  Sql("update BACKUP_CATALOGUE set LAYERALIAS = 'Тест.Пропавший' where LAYERALIAS = 'Тест.Справочник'");
  ComPtr<ILayer> comparison = QueryAs<ILayer>(Run(kCompare, copyID)->Get_AsItf("результат"));
  ASSERT_TRUE(comparison);
  EXPECT_THAT(warnings, ::testing::ElementsAre("Не найдено описание слоя Тест.Пропавший"));
  TStaticSet& rows = *comparison->GetData();
  ASSERT_TRUE(rows.Locate("LayerAlias", Variant(std::string("Тест.Пропавший"))));
  for (const char* count : {"Изменено", "Добавлено", "Удалено", "Backup_СтатусИД"}) {
    EXPECT_FALSE(rows.FieldByName(count).IsNull()) << count;
    EXPECT_EQ(rows.FieldByName(count).AsInteger(), 0) << count;
  }
  EXPECT_FALSE(comparison->GetContextParams()->Has("Тест.Пропавший"));
}

TEST_F(BackupRestore, ARestoreWithoutDialogBringsTheCopyBackAndKeepsRowsCreatedSince) {
  const std::map<int64_t, std::string> atCopy = Expenses();
  const int32_t copyID = Copy();
  ChangeExpenses();
  ComPtr<TParamValues> answer = Run(kRestore, copyID, NoDialog);
  EXPECT_TRUE(QueryAs<ILayer>(answer->Get_AsItf("результат"))) << "the comparison layer is answered";

  std::map<int64_t, std::string> expected = atCopy;
  expected[20001] = "Новая 1|1";
  expected[20002] = "Новая 2|2";
  EXPECT_EQ(Expenses(), expected);

  // Deleting rows created since is asked for.
  Run(kRestore, copyID, [](TParamValues& p) {
    NoDialog(p);
    p.Set_AsBoolean("Удалять", true);
  });
  EXPECT_EQ(Expenses(), atCopy) << "the layer equals the layer at copy time row for row";
}

TEST_F(BackupRestore, WithTheDialogNoLeavesTheDataAsItWasAndYesRestoresEveryMarkedRow) {
  // The comparison window of the metadata stands in as doubles: the user presses OK in it.
  std::vector<std::string> shown;
  ComPtr<IClassRegistrator> registrator = ControllersFactory()->Registrator();
  registrator->RegisterInstance("Платформа.РезервноеКопирование.Интерфейсы.ИнтерфейсСопоставления",
                                mv::testing::MakeController([](IParamValues*) {}));
  registrator->RegisterInstance("Платформа.Интерфейсы.МодальнаяФорма.ПоказатьПредставление",
                                mv::testing::MakeController([&](IParamValues* p) {
                                  shown.push_back(p->Get_AsString("ЗаголовокФормы"));
                                  p->Set_AsInteger("МодальныйРезультат", 1);
                                }));
  const std::map<int64_t, std::string> atCopy = Expenses();
  const int32_t copyID = Copy();
  ChangeExpenses();
  const std::map<int64_t, std::string> changed = Expenses();

  dialogs_->Expect(dbNo, "Подтвердите сохранение", "Будет обновлено 1 записей\r\nдобавлено 3 записей\r\nудалено 2 записей");
  Run(kRestore, copyID);
  EXPECT_EQ(Expenses(), changed);
  EXPECT_THAT(shown, ::testing::ElementsAre("Данные резервной копии"));

  // Yes: every marked row is restored, whatever the flags say.
  dialogs_->Expect(dbYes, "Подтвердите сохранение", "Сохранить?");
  Run(kRestore, copyID, [](TParamValues& p) { p.Set_AsBoolean("Добавлять", false); });
  EXPECT_EQ(Expenses(), atCopy);
  EXPECT_EQ(dialogs_->PendingQuestions(), 0u);
}

TEST_F(BackupRestore, ACancelledComparisonWindowWritesNothing) {
  ComPtr<IClassRegistrator> registrator = ControllersFactory()->Registrator();
  registrator->RegisterInstance("Платформа.РезервноеКопирование.Интерфейсы.ИнтерфейсСопоставления",
                                mv::testing::MakeController([](IParamValues*) {}));
  registrator->RegisterInstance("Платформа.Интерфейсы.МодальнаяФорма.ПоказатьПредставление",
                                mv::testing::MakeController([](IParamValues* p) { p->Set_AsInteger("МодальныйРезультат", 2); }));
  const int32_t copyID = Copy();
  ChangeExpenses();
  const std::map<int64_t, std::string> changed = Expenses();
  ComPtr<TParamValues> answer = Run(kRestore, copyID);
  EXPECT_FALSE(answer->HasValue("результат"));
  EXPECT_EQ(Expenses(), changed);
}

TEST_F(BackupRestore, AFailingLayerRollsBackTheLayersAlreadySaved) {
  const int32_t copyID = Copy();
  ChangeExpenses();
  Sql("update T_REF set TITLE = 'Изменён' where ID = 2");
  // The reference layer's table now refuses the copy's value.
  Sql("alter table T_REF add constraint CK_T_REF_TITLE check (TITLE <> 'Второй')");
  const std::map<int64_t, std::string> changed = Expenses();
  // The expenses are saved first: the reference layer fails after them.
  auto order = MakeCom<TParamValues>();
  order->Set_AsString("Слои", "Тест.Расходы,Тест.Справочник");
  CreateController("Платформа.Слои.СортировкаСлоевПоЗависимостям")->Execute(order.Get());
  ASSERT_EQ(order->Get_AsString("Слои"), "Тест.Расходы,Тест.Справочник");
  try {
    Run(kRestore, copyID, NoDialog);
    FAIL() << "the refused value must fail the restore";
  } catch (const std::exception& e) {
    EXPECT_THAT(e.what(), HasSubstr("CK_T_REF_TITLE"));
  }
  EXPECT_EQ(Expenses(), changed);
  EXPECT_EQ(QueryValue(db_.Connection(), "select TITLE from T_REF where ID = 2").AsString(), "Изменён");
}

TEST_F(BackupRestore, ACopyTakenBeforeAFieldWasAddedStillRestores) {
  const int32_t copyID = Copy("Тест.Расходы");
  Sql("insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) "
      "values (5004, 500, 'Количество', 'INTFIELD05', 1, 2, 3)");
  Sql("update LayerData set INTFIELD05 = 7 where LayerRef = 500");
  ChangeExpenses();
  // A new workplace reads the new description.
  manager_.Reset();
  project_.Reset();
  FreeGlobalVars();
  project_ = mv::testing::TestHostProject(db_, "tester", dialogs_);
  manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
  mv::testing::RegisterComparisonDataDetails();

  Run(kRestore, copyID, NoDialog);
  EXPECT_EQ(QueryValue(db_.Connection(), "select STRFIELD10 from LayerData where ID = 10001").AsString(), "Статья 1");
  EXPECT_EQ(QueryValue(db_.Connection(), "select STRFIELD10 from LayerData where ID = 10009").AsString(), "Статья 9");
  EXPECT_EQ(QueryValue(db_.Connection(), "select INTFIELD05 from LayerData where ID = 10001").AsInt32(), 7)
      << "a field the copy does not know keeps its current value";
}

// The list row of `alias` in a comparison: its counts of changed, added and removed rows.
std::tuple<int64_t, int64_t, int64_t> Counts(ILayer& comparison, const std::string& alias) {
  TStaticSet& rows = *comparison.GetData();
  if (!rows.Locate("LayerAlias", Variant(alias))) return {-1, -1, -1};
  return {rows.FieldByName("Изменено").AsInteger(), rows.FieldByName("Добавлено").AsInteger(),
          rows.FieldByName("Удалено").AsInteger()};
}

ComPtr<ILayer> MergedData(ILayer& comparison, const std::string& alias) {
  return QueryAs<ILayer>(comparison.GetContextParams()->Get(alias).AsUnknown());
}

// Rows entered again under new IDs: by ID every row differs; by natural key under its header
// context only the row whose amount changed does, and the code "A" of two periods stays two rows.
TEST_F(BackupRestore, ByNaturalKeyRowsEnteredAgainMatchTheirCopyUnderTheirHeaderContext) {
  const int32_t copyID = Copy("Тест.Строки");
  Sql("delete from T_LINES");
  Sql("insert into T_LINES (ID, PERIOD, CODE, AMOUNT) values (11, 2026, 'A', 25)");
  Sql("insert into T_LINES (ID, PERIOD, CODE, AMOUNT) values (12, 2025, 'A', 10)");
  Sql("insert into T_LINES (ID, PERIOD, CODE, AMOUNT) values (13, 2025, 'B', 30)");
  auto compare = [&](bool byKey) {
    return QueryAs<ILayer>(Run(kCompare, copyID, [&](TParamValues& p) { p.Set_AsBoolean("ИспользоватьНК", byKey); })
                               ->Get_AsItf("результат"));
  };
  EXPECT_EQ(Counts(*compare(false), "Тест.Строки"), std::make_tuple(0, 3, 3));
  ComPtr<ILayer> comparison = compare(true);
  EXPECT_EQ(Counts(*comparison, "Тест.Строки"), std::make_tuple(1, 0, 0));

  ComPtr<ILayer> data = MergedData(*comparison, "Тест.Строки");
  ASSERT_TRUE(data);
  TStaticSet& merged = *data->GetData();
  EXPECT_EQ(merged.RecordCount(), 3);
  const std::tuple<int, int, int, std::string> rows[] = {{11, 1, 20, "2026"}, {12, 0, 10, "2025"}, {13, 0, 30, "2025"}};
  for (const auto& [id, mark, amount, context] : rows) {
    ASSERT_TRUE(merged.Locate("ID", Variant(id))) << id;
    EXPECT_EQ(merged.FieldByName(kBackupStatusField).AsInteger(), mark) << id;
    EXPECT_EQ(merged.FieldByName("Сумма").AsInteger(), amount) << id << ": the copy's value of its own row";
    EXPECT_EQ(merged.FieldByName(kBackupHeaderContextField).AsString(), context) << id;
  }

  // Restoring by natural key writes the copy's amount into the row of today's ID and adds nothing.
  Run(kRestore, copyID, [](TParamValues& p) {
    NoDialog(p);
    p.Set_AsBoolean("ИспользоватьНК", true);
  });
  EXPECT_EQ(QueryValue(db_.Connection(), "select count(*) from T_LINES").AsInt32(), 3);
  EXPECT_EQ(QueryValue(db_.Connection(), "select AMOUNT from T_LINES where ID = 11").AsInt32(), 20);
}

// A changed and an added detail row mark their documents 16 when detail changes are asked for;
// the document list row counts them and is marked as a changed listed layer.
TEST_F(BackupRestore, AChangedDetailMarksItsOwnerWhenDetailChangesAreAskedFor) {
  const int32_t copyID = Copy("Тест.Документы,Тест.СтрокиДокумента");
  Sql("update T_DOC_LINES set QTY = 6 where ID = 11");
  Sql("insert into T_DOC_LINES (ID, DOC_REF, QTY) values (22, 2, 1)");
  for (const bool asked : {false, true}) {
    ComPtr<ILayer> comparison = QueryAs<ILayer>(
        Run(kCompare, copyID, [&](TParamValues& p) { p.Set_AsBoolean("ПросматриватьИзменения", asked); })
            ->Get_AsItf("результат"));
    ASSERT_TRUE(comparison);
    ComPtr<ILayer> documents = MergedData(*comparison, "Тест.Документы");
    ASSERT_TRUE(documents);
    const std::pair<int, int> marks[] = {{1, asked ? 16 : 0}, {2, asked ? 16 : 0}, {3, 0}};
    for (const auto& [id, mark] : marks) {
      ASSERT_TRUE(documents->GetData()->Locate("ID", Variant(id))) << id;
      EXPECT_EQ(documents->GetData()->FieldByName(kBackupStatusField).AsInteger(), mark) << id << " asked " << asked;
    }
    EXPECT_FALSE(documents->GetUpdatesPending());
    TStaticSet& list = *comparison->GetData();
    ASSERT_TRUE(list.Locate("LayerAlias", Variant(std::string("Тест.Документы"))));
    EXPECT_EQ(list.FieldByName("ИзмененоДеталей").AsInteger(), asked ? 2 : 0);
    EXPECT_EQ(list.FieldByName(kBackupStatusField).AsInteger(), asked ? 1 : 0);

    // The detail's merged data keep their rows, filter and snapshot.
    ComPtr<ILayer> lines = MergedData(*comparison, "Тест.СтрокиДокумента");
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->GetData()->RecordCount(), 4);
    EXPECT_TRUE(lines->GetContextParams()->Has(kBackupSourceLayerKey));
  }
}

// The backup layer handed out by name reads the copy's rows of the layer as they were, under the
// source rows' IDs, and none of another copy; a layer object replaced by its backup reads them too.
TEST_F(BackupRestore, TheBackupLayerObjectsShowTheRowsOfTheirCopy) {
  const int32_t copyID = Copy();
  ChangeExpenses();
  const int32_t later = Copy("Тест.Расходы");
  auto create = [&](int32_t copy, const std::string& alias) {
    return Run("Платформа.РезервноеКопирование.СоздатьСлой", copy, [&](TParamValues& p) { p.Set_AsString("Алиас", alias); });
  };
  ComPtr<ILayer> backup = QueryAs<ILayer>(create(copyID, "Тест.Расходы")->Get_AsItf("Слой"));
  ASSERT_TRUE(backup);
  EXPECT_EQ(backup->GetDescription()->Get_Alias(), "Тест.Расходы[резервная копия " + std::to_string(copyID) + " ]");
  EXPECT_EQ(backup->GetLayerOptions(), 97);
  backup->Open(nullptr, true);
  TStaticSet& rows = *backup->GetData();
  EXPECT_EQ(rows.RecordCount(), 10);
  ASSERT_TRUE(rows.Locate("ID", Variant(10001)));
  EXPECT_EQ(rows.FieldByName("Статья").AsString(), "Статья 1");
  EXPECT_EQ(rows.FieldByName("Сумма").AsInteger(), 1);
  EXPECT_EQ(rows.FieldByName("Backup_DocumentID").AsInteger(), copyID);
  EXPECT_NE(rows.FieldByName("Backup_RecordID").AsInteger(), 10001) << "the copy's row has an ID of its own";
  EXPECT_TRUE(rows.Locate("ID", Variant(10009))) << "a row deleted since";
  EXPECT_FALSE(rows.Locate("ID", Variant(20001))) << "a row created since";

  // A table of its own: its code was moved off the reserved column NaturalKey in the copy.
  ComPtr<ILayer> reference = QueryAs<ILayer>(create(copyID, "Тест.Справочник")->Get_AsItf("Слой"));
  ASSERT_TRUE(reference);
  reference->Open(nullptr, true);
  EXPECT_EQ(reference->GetData()->RecordCount(), 2);
  ASSERT_TRUE(reference->GetData()->Locate("ID", Variant(2)));
  EXPECT_EQ(reference->GetData()->FieldByName("Код").AsString(), "А2");
  EXPECT_EQ(reference->GetData()->FieldByName("Количество").AsInteger(), 20);

  EXPECT_FALSE(create(later, "Тест.Справочник")->HasValue("Слой")) << "the later copy does not hold the layer";
  try {
    create(copyID, "Нет.Такого");
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_THAT(e.what(), HasSubstr("Не найдено описание слоя Нет.Такого"));
  }

  ComPtr<ILayer> layer = manager_->CreateLayer(Variant(std::string("Тест.Расходы")));
  layer->Open(nullptr, true);
  EXPECT_EQ(layer->GetData()->RecordCount(), 9);
  Run("Платформа.РезервноеКопирование.ЗаменитьСлойНаБэкап", copyID,
      [&](TParamValues& p) { p.Set_AsItf("Слой", ComPtr<IUnknown>(layer)); });
  layer->Open(nullptr, true);
  EXPECT_EQ(layer->GetData()->RecordCount(), 10);
  ASSERT_TRUE(layer->GetData()->Locate("ID", Variant(10001)));
  EXPECT_EQ(layer->GetData()->FieldByName("Статья").AsString(), "Статья 1");
}

// A backup layer shows the fields as the copy kept them: a field deleted since is back, a label
// changed since is the old one, an applied type taken off since is found again by its name.
TEST_F(BackupRestore, ABackupLayerShowsTheFieldsAsTheCopyKeptThem) {
  Sql("update LayerFields set DisplayLabel = 'Статья расхода' where ID = 5002");
  const int32_t copyID = Copy("Тест.Расходы,Тест.Документы");
  Sql("delete from LayerFields where ID = 5003");
  Sql("update LayerFields set DisplayLabel = 'Новая метка' where ID = 5002");
  Sql("update LayerFields set FieldTypeRef = null where ID = 5302");
  // A new workplace reads the new descriptions.
  manager_.Reset();
  project_.Reset();
  FreeGlobalVars();
  project_ = mv::testing::TestHostProject(db_, "tester", dialogs_);
  manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));

  auto backupOf = [&](const std::string& alias) {
    return QueryAs<ILayer>(Run("Платформа.РезервноеКопирование.СоздатьСлой", copyID, [&](TParamValues& p) {
                             p.Set_AsString("Алиас", alias);
                           })->Get_AsItf("Слой"));
  };
  ComPtr<ILayer> expenses = backupOf("Тест.Расходы");
  ASSERT_TRUE(expenses);
  ComPtr<ILayerFieldsDescription> fields = expenses->GetDescription()->Fields();
  ASSERT_TRUE(fields->Find("Статья"));
  EXPECT_EQ(fields->Get_DisplayLabel(), "Статья расхода");
  ASSERT_TRUE(fields->Find("Сумма")) << "a field deleted since the copy";
  expenses->Open(nullptr, true);
  ASSERT_TRUE(expenses->GetData()->Locate("ID", Variant(10001)));
  EXPECT_EQ(expenses->GetData()->FieldByName("Сумма").AsInteger(), 1);
  EXPECT_EQ(expenses->GetData()->FieldByName("Статья").AsString(), "Статья 1");

  ComPtr<ILayer> documents = backupOf("Тест.Документы");
  ASSERT_TRUE(documents);
  ComPtr<ILayerFieldsDescription> documentFields = documents->GetDescription()->Fields();
  ASSERT_TRUE(documentFields->Find("Название"));
  EXPECT_EQ(documentFields->Get_FieldTypeRef(), 40);
  documents->Open(nullptr, true);
  ASSERT_TRUE(documents->GetData()->Locate("ID", Variant(2)));
  EXPECT_EQ(documents->GetData()->FieldByName("Название").AsString(), "Второй");
}

// Stands in for the system-data extensions: they rename the expense row 10002 in memory.
class TRenamingExtensions : public ComImplements<TBaseObject, IController, IRefreshable> {
 public:
  void Execute(IParamValues* params) override {
    ComPtr<ILayer> layer = QueryAs<ILayer>(params->Get_AsItf("Слой"));
    if (layer->GetDescription()->Get_Alias() != "Тест.Расходы") return;
    TStaticSet& data = *layer->GetData();
    const bool mark = params->HasValue("ОтметитьИзменения") && params->Get_AsBoolean("ОтметитьИзменения");
    if (mark) AddRecordModifiedField(data);
    if (!data.Locate("ID", Variant(10002))) return;
    data.Edit();
    TField& article = data.FieldByName("Статья");
    const TFieldWriteGuard writable(article);
    article.SetAsString("Расширенная");
    if (mark) data.FieldByName("Extensions_RecordModified").SetAsInteger(1);
    data.Post();
  }
  void Refresh() override { ++refreshed; }
  int refreshed = 0;
};

// With extensions the copy keeps the extended row as the extensions show it and every other row
// as stored; a comparison with extensions sees no difference, one without sees the extended row.
TEST_F(BackupRestore, SystemDataExtensionsAreAppliedAndRecordedWhenAsked) {
  auto extensions = MakeCom<TRenamingExtensions>();
  ControllersFactory()->Registrator()->RegisterInstance("Платформа.ДескрипторыБлоков.ПрименитьРасширенияКСлою",
                                                       ComPtr<IController>(extensions));
  auto write = MakeCom<TParamValues>();
  write->Set_AsString("АлиасыСлоев", "Тест.Расходы");
  write->Set_AsString("НазваниеКопии", "С расширениями");
  write->Set_AsBoolean("ПрименитьРасширения", true);
  CreateController("Платформа.РезервноеКопирование.ЗаписатьСлои")->Execute(write.Get());
  const int32_t copyID = write->Get_AsInteger("ИДКопии");
  EXPECT_GE(extensions->refreshed, 1) << "the extensions' definitions are reread";
  auto value = [&](const std::string& sql) { return QueryValue(db_.Connection(), sql); };
  EXPECT_EQ(value("select OPTIONS from BACKUP_COPIES where ID = " + std::to_string(copyID)).AsString(),
            "+Применены расширения\r\n");
  EXPECT_EQ(value("select count(*) from LayerData_Backup where DocumentID = " + std::to_string(copyID)).AsInt32(), 10);
  EXPECT_EQ(value("select STRFIELD10 from LayerData_Backup where SourceID = 10002").AsString(), "Расширенная");
  EXPECT_EQ(value("select STRFIELD10 from LayerData_Backup where SourceID = 10003").AsString(), "Статья 3");
  EXPECT_EQ(value("select STRFIELD10 from LayerData where ID = 10002").AsString(), "Статья 2") << "the source is only read";

  for (const bool applied : {true, false}) {
    ComPtr<ILayer> comparison = QueryAs<ILayer>(
        Run(kCompare, copyID, [&](TParamValues& p) { p.Set_AsBoolean("ПрименитьРасширения", applied); })
            ->Get_AsItf("результат"));
    ASSERT_TRUE(comparison);
    EXPECT_EQ(Counts(*comparison, "Тест.Расходы"), std::make_tuple(applied ? 0 : 1, 0, 0)) << applied;
  }
}

// The merged layer keeps the rows its restrictions admit: the copy's rows of other documents'
// lines stay out, and rows of the layer outside them leave; a copy without the layer leaves the
// layer as it was.
TEST_F(BackupRestore, AMergedLayerKeepsOnlyTheRowsItsRestrictionsAdmit) {
  const int32_t copyID = Copy("Тест.СтрокиДокумента");
  const int32_t withoutLines = Copy("Тест.Документы");
  Sql("update T_DOC_LINES set QTY = 6 where ID = 11");
  Sql("update T_DOC_LINES set QTY = 8 where ID = 21");
  auto firstDocument = MakeCom<TVariables>();
  firstDocument->Set("$Layer.Документ", Variant(1));

  ComPtr<ILayer> restricted = Opened("Тест.СтрокиДокумента", firstDocument.Get());
  ASSERT_EQ(Marks(*restricted), (std::map<int64_t, int>{{11, -1}}));
  Merge(*restricted, copyID);
  EXPECT_EQ(Marks(*restricted), (std::map<int64_t, int>{{11, 1}}));

  // Restricted after it was read: the rows of other documents leave once a copy is merged.
  ComPtr<ILayer> all = Opened("Тест.СтрокиДокумента");
  all->GetContextParams()->Set("$Layer.Документ", Variant(1));
  Merge(*all, withoutLines);
  EXPECT_EQ(Marks(*all), (std::map<int64_t, int>{{11, -1}, {21, -1}, {31, -1}})) << "a copy without the layer";
  Merge(*all, copyID);
  EXPECT_EQ(Marks(*all), (std::map<int64_t, int>{{11, 1}}));
}

// Under a comparison list a detail layer gets the copy's rows of its current master only, though
// the list keeps the copy's rows of every master.
TEST_F(BackupRestore, ADetailMergedUnderAComparisonListGetsTheCopysRowsOfItsMaster) {
  const int32_t copyID = Copy("Тест.СтрокиДокумента");
  Sql("update T_DOC_LINES set QTY = 8 where ID = 21");
  Sql("delete from T_DOC_LINES where ID = 11");
  ComPtr<ILayer> documents = Opened("Тест.Документы");
  ComPtr<ILayer> list = NewComparisonList();
  const std::pair<int, std::map<int64_t, int>> cases[] = {{2, {{21, 1}}}, {1, {{11, 3}}}, {3, {{31, 0}}}};
  for (const auto& [document, marks] : cases) {
    ASSERT_TRUE(documents->GetData()->Locate("ID", Variant(document)));
    ComPtr<ILayer> lines = documents->GetDetail("Строки", false, false);
    ASSERT_TRUE(lines && lines->GetCaption()) << document;
    Merge(*lines, copyID, list.Get());
    EXPECT_EQ(Marks(*lines), marks) << document;
  }
  ComPtr<IVariables> cache = QueryAs<IVariables>(list->GetContextParams()->Get("Backup_BackupCache").AsUnknown());
  ASSERT_TRUE(cache);
  ASSERT_EQ(cache->Count(), 1);
  EXPECT_EQ(QueryAs<ILayer>(cache->ValueAt(0).AsUnknown())->GetData()->RecordCount(), 3);
}

// A comparison list reads a layer of its copy once: rows of the copy changed behind its back
// are not read again, while another list, another copy and a copy that got rows since are.
TEST_F(BackupRestore, AComparisonListReadsEachLayerOfItsCopyOnce) {
  const int32_t first = Copy("Тест.Расходы");
  Sql("update LayerData set STRFIELD10 = 'Вторая' where ID = 10002");
  const int32_t second = Copy("Тест.Расходы");
  auto article = [&](int32_t copyID, ILayer& list, int id) {
    ComPtr<ILayer> expenses = Opened("Тест.Расходы");
    Merge(*expenses, copyID, &list);
    return expenses->GetData()->Locate("ID", Variant(id)) ? expenses->GetData()->FieldByName("Статья").AsString()
                                                          : std::string("нет строки");
  };
  ComPtr<ILayer> list = NewComparisonList();
  EXPECT_EQ(article(first, *list, 10002), "Статья 2");
  Sql("update LayerData_Backup set STRFIELD10 = 'Подмена' where SourceID = 10001 and DocumentID = " +
      std::to_string(first));
  EXPECT_EQ(article(first, *list, 10001), "Статья 1") << "the list keeps what it read";
  EXPECT_EQ(article(first, *NewComparisonList(), 10001), "Подмена") << "a new list reads the copy";
  EXPECT_EQ(article(second, *list, 10002), "Вторая") << "another copy of the same layer";
  EXPECT_EQ(article(first, *list, 10002), "Статья 2");

  Sql("insert into LayerData_Backup (ID, SourceID, DocumentID, LayerRef, STRFIELD10, FLOATFIELD03) "
      "select (select max(ID) from LayerData_Backup) + 1, 30001, DocumentID, LayerRef, 'Добавлена', 5 "
      "from LayerData_Backup where SourceID = 10001 and DocumentID = " + std::to_string(first));
  EXPECT_EQ(article(first, *list, 30001), "Добавлена") << "a copy that got rows since is read again";
}

// With the extensions applied, a copied field description whose main field was only deleted and
// entered again under the same name (case aside) follows the new main field and is no change;
// one whose main field now has another name is.
TEST_F(BackupRestore, CopiedFieldDescriptionsFollowMainFieldsOnlyRenumbered) {
  ControllersFactory()->Registrator()->RegisterInstance("Платформа.ДескрипторыБлоков.ПрименитьРасширенияКСлою",
                                                       mv::testing::MakeController([](IParamValues*) {}));
  const int32_t copyID = Copy("Платформа.Слои.ОписанияПолей");
  Sql("delete from LayerFields where ID in (77701, 77703)");
  Sql("insert into LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole) values (77711, 777, 'статья', 1, 2)");
  Sql("insert into LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole) values (77713, 777, 'Итого', 1, 2)");
  Sql("update LayerFields set LinkedField = 77711 where ID = 77702");
  Sql("update LayerFields set LinkedField = 77713 where ID = 77704");
  for (const bool extensions : {true, false}) {
    ComPtr<ILayer> fields = Opened("Платформа.Слои.ОписанияПолей");
    Merge(*fields, copyID, nullptr, extensions);
    const std::map<int64_t, int> marks = Marks(*fields);
    EXPECT_EQ(marks.at(77702), extensions ? 0 : 1) << extensions;
    EXPECT_EQ(marks.at(77704), 1) << extensions;
    EXPECT_EQ(marks.at(77701), 3) << extensions;
    EXPECT_EQ(marks.at(77711), 2) << extensions;
    ASSERT_TRUE(fields->GetData()->Locate("ID", Variant(77702)));
    EXPECT_EQ(fields->GetData()->FieldByName("ГлавноеПолеИД").AsInteger(), extensions ? 77711 : 77701) << extensions;
  }
}

// After a merge that marked rows, the layer's linked fields get their texts; a failure there is
// told and the merge stands; a merge that marked nothing or a layer made without linked fields
// asks for none.
TEST_F(BackupRestore, MarkedRowsGetTheTextsOfTheirLinkedFields) {
  int asked = 0;
  bool fail = false;
  std::vector<std::string> warnings;
  ControllersFactory()->Registrator()->RegisterInstance(
      "Платформа.Слои.ФормированиеДанных.ВыполнитьРазыменовки", mv::testing::MakeController([&](IParamValues*) {
        ++asked;
        if (fail) throw EBaseException("Справочник", "нет справочника", "Perform");
      }));
  ControllersFactory()->Registrator()->RegisterInstance(
      "Платформа.Подсказки.ПоказатьПредупреждение",
      mv::testing::MakeController([&](IParamValues* p) { warnings.push_back(p->Get_AsString("Текст")); }));
  const int32_t changed = Copy("Тест.Расходы");
  ChangeExpenses();
  const int32_t same = Copy("Тест.Расходы");
  struct Case {
    const char* name;
    int32_t copyID;
    uint8_t options;
    bool fail;
    int asked;
  };
  const Case cases[] = {{"marked rows", changed, 0, false, 1},
                        {"nothing marked", same, 0, false, 0},
                        {"made without linked fields", changed, LayerOptions::NoLinkedFields, false, 0},
                        {"the texts fail", changed, 0, true, 1}};
  for (const Case& c : cases) {
    asked = 0;
    fail = c.fail;
    warnings.clear();
    ComPtr<ILayer> expenses = manager_->CreateLayerEx(Variant(std::string("Тест.Расходы")), c.options);
    expenses->Open(nullptr, true);
    asked = 0;
    Merge(*expenses, c.copyID);
    EXPECT_EQ(asked, c.asked) << c.name;
    ASSERT_TRUE(expenses->GetData()->Locate("ID", Variant(10001))) << c.name;
    EXPECT_EQ(expenses->GetData()->FieldByName(kBackupStatusField).AsInteger(), c.copyID == changed ? 1 : 0) << c.name;
    EXPECT_FALSE(expenses->GetUpdatesPending()) << c.name;
    if (c.fail)
      EXPECT_THAT(warnings, ::testing::ElementsAre(
                                "Backups_ApplyBackupToLayer: ошибка при проставлении разыменовок в слое Тест.Расходы:\r\n"
                                "нет справочника"));
    else
      EXPECT_TRUE(warnings.empty()) << c.name;
  }
}

// Rows a merge marked show under the layer's data version and budget; a merge that marked nothing
// leaves them their own.
TEST_F(BackupRestore, MergedRowsShowUnderTheLayersVersionAndBudget) {
  const int32_t copyID = Copy("Тест.Версии");
  Sql("update LayerData set STRFIELD10 = 'Правка' where ID = 54001");
  const int32_t same = Copy("Тест.Версии");
  struct Case {
    int32_t copyID;
    std::optional<int32_t> budget;
    std::string version, budgetShown;
  };
  const Case cases[] = {{copyID, 3, "7", "3"}, {copyID, -1, "7", "2"}, {copyID, 0, "7", ""}, {copyID, {}, "7", ""},
                        {same, 3, "1", "2"}};
  for (const Case& c : cases) {
    const std::string name = std::to_string(c.copyID) + "/" + (c.budget ? std::to_string(*c.budget) : "-");
    ComPtr<ILayer> layer = Opened("Тест.Версии");
    layer->GetContextParams()->Set("$Version.ВерсияДанных", Variant(std::string("7")));
    if (c.budget) layer->GetContextParams()->Set("$BudgetRef", Variant(*c.budget));
    Merge(*layer, c.copyID);
    TStaticSet& data = *layer->GetData();
    ASSERT_EQ(data.RecordCount(), 2) << name;
    for (data.First(); !data.Eof(); data.Next()) {
      EXPECT_EQ(data.FieldByName("LayerVersion").AsString(), c.version) << name;
      EXPECT_EQ(data.FieldByName("BudgetRef").AsString(), c.budgetShown) << name;
    }
    EXPECT_FALSE(layer->GetUpdatesPending()) << name;
  }
}

TEST(BackupRestoreTexts, TheConfirmationListsOnlyTheKindsThatOccur) {
  EXPECT_EQ(RestoreConfirmationText({2, 0, 1}), "Будет обновлено 2 записей\r\nудалено 1 записей\r\nСохранить?");
  EXPECT_EQ(RestoreConfirmationText({0, 0, 3}), "Будет удалено 3 записей\r\nСохранить?");
}

}  // namespace
