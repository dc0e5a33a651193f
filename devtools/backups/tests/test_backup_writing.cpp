// Writing backup copies as the product registers the controllers, on a throw-away database:
// header, catalogue and data rows of a copy, the copy of rows by the server in chunks, a field
// moved off a reserved column, the label asked when none is given, and a run that fails or is
// cancelled leaving nothing behind.

#include <gmock/gmock.h>

#include "devtools/backups/tests/uBackupFixture.h"
#include "devtools/backups/uBackupWriter.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/tarvel5/uVariables.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/host/uDialogService.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"

using namespace mv;
using ::testing::HasSubstr;

namespace {

constexpr const char* kWriteLayers = "Платформа.РезервноеКопирование.ЗаписатьСлои";

// A progress indicator whose user presses cancel once the position reached `cancelAt`.
class TCancellingProgress : public ComImplements<ComObjectRoot, IServerProgress> {
 public:
  // The last position starts at 0, so a threshold of 0 or less would report a cancel before any
  // progress was made.
  explicit TCancellingProgress(int32_t cancelAt) : cancelAt_(cancelAt) {}
  void Begin(int32_t) override { ++begun; }
  void Close() override { ++closed; }
  // Only the latest position is kept, without its second argument; Cancelled() compares it with
  // the threshold on its next call.
  void SetPosition(int32_t position, int32_t) override { last_ = position; }
  void SetText(const std::string& text) override { texts.push_back(text); }
  // With a threshold of 500, position 499 still lets the run go on and 500 ends it. The answer
  // stays true until a lower position is set.
  bool Cancelled() override { return last_ >= cancelAt_; }
  int begun = 0, closed = 0;
  std::vector<std::string> texts;

 private:
  int32_t cancelAt_;
  int32_t last_ = 0;
};

class BackupWriting : public ::testing::Test {
 protected:
  // The default of 1100 rows is more than two chunks of 512, so a copy of "Тест.Расходы" goes
  // through full chunks and a partial one. The rows' INSERT comes without a closing semicolon,
  // which is added here.
  explicit BackupWriting(int rows = 1100)
      : db_(std::string(mv::testing::kBackupFixture) + mv::testing::ExpenseRowsSql(rows) + ";") {
    // Created before the project, which takes it; the tests keep their own pointer to queue
    // answers and read the prompts.
    dialogs_ = MakeCom<THeadlessDialogService>();
    project_ = mv::testing::TestHostProject(db_, "tester", dialogs_);
    mv::testing::RegisterTestUser(db_);
    // Getting the manager also runs the registration of the controllers, so it has to come before
    // Write() looks one up by name.
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
  }
  // Releases the manager before the project it was obtained from, and the global variables last.
  // The database outlives all of this, because members are destroyed only after this body.
  ~BackupWriting() override {
    manager_.Reset();
    project_.Reset();
    FreeGlobalVars();
  }

  // Runs the copy controller; answers its parameters.
  ComPtr<TParamValues> Write(const std::string& aliases, const std::string& name = "Копия",
                             const std::function<void(TParamValues&)>& more = {}) {
    // The same object carries input and output: the controller puts "ИДКопии" into it, and callers
    // read it from the returned pointer.
    auto params = MakeCom<TParamValues>();
    params->Set_AsString("АлиасыСлоев", aliases);
    params->Set_AsString("НазваниеКопии", name);
    // Runs after the two standard parameters are set, so a test can add to them or override them.
    if (more) more(*params);
    CreateController(kWriteLayers)->Execute(params.Get());
    return params;
  }
  int64_t Count(const std::string& sql) { return QueryValue(db_.Connection(), sql).AsInt64(); }
  std::string Text(const std::string& sql) { return QueryValue(db_.Connection(), sql).AsString(); }
  void Sql(const std::string& sql) { MakeCom<TQueryManager>(db_.Settings())->Execute(sql, {}); }
  // Nothing of any copy is stored.
  void ExpectNoCopy() {
    // The counts cover the whole tables, not one copy, so a test that wrote a copy earlier has to
    // delete it before calling this.
    EXPECT_EQ(Count("select count(*) from BACKUP_COPIES"), 0);
    EXPECT_EQ(Count("select count(*) from BACKUP_CATALOGUE"), 0);
    EXPECT_EQ(Count("select count(*) from LayerData_Backup"), 0);
  }

  // Declared first and therefore destroyed last, after the pointers to the objects that work on
  // it.
  TestDatabase db_;
  ComPtr<THeadlessDialogService> dialogs_;
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
};

TEST_F(BackupWriting, ACopyHoldsHeaderCatalogueAndEveryRowWithItsValues) {
  const int32_t copyID = Write("Тест.Расходы", "Перед \"закрытием\" 'года'", [](TParamValues& p) {
                           // Detail kinds 5 is 1 + 4, which the header's options must show as
                           // "Объект, Владелец".
                           p.Set_AsInteger("ТипКопии", 3);
                           p.Set_AsInteger("ВключаяДетализации", 5);
                         })->Get_AsInteger("ИДКопии");
  // Fatal, because each query below that filters by copy is built with this ID.
  ASSERT_GT(copyID, 0);
  const std::string header = " from BACKUP_COPIES where ID = " + std::to_string(copyID);
  // The name holds both double and single quotes, so any escaping or doubling on the way to the
  // table would show here.
  EXPECT_EQ(Text("select NAME" + header), "Перед \"закрытием\" 'года'") << "the name is stored as typed";
  EXPECT_EQ(Count("select COPYTYPE" + header), 3);
  EXPECT_EQ(Text("select OPTIONS" + header), "+Включая детализации: Объект, Владелец\r\n");

  // One catalogue row per data field, all pointing at one backup layer of this copy.
  EXPECT_EQ(Count("select count(*) from BACKUP_CATALOGUE where DOCUMENTID = " + std::to_string(copyID)), 2);
  EXPECT_EQ(Count("select count(distinct RECORDINDEX) from BACKUP_CATALOGUE"), 1);
  // LayerData_Backup has a column of this name too, so the field keeps it.
  EXPECT_EQ(Text("select DBNAME from BACKUP_CATALOGUE where FIELDNAME = 'Статья'"), "STRFIELD10");
  EXPECT_EQ(Text("select NATURALKEY from BACKUP_CATALOGUE where FIELDNAME = 'Сумма'"), "Сумма");
  EXPECT_EQ(Text("select LAYERALIAS from BACKUP_CATALOGUE where FIELDNAME = 'Сумма'"), "Тест.Расходы");
  EXPECT_EQ(Count("select CAPTIONINCOPY from BACKUP_CATALOGUE where FIELDNAME = 'Сумма'"), 1);

  // The maximum stands for the one backup layer, since the distinct count above is 1.
  const int64_t backupLayer = Count("select max(RECORDINDEX) from BACKUP_CATALOGUE");
  EXPECT_EQ(Count("select count(*) from LayerData_Backup where LayerRef = " + std::to_string(backupLayer) +
                  " and DocumentID = " + std::to_string(copyID)),
            1100);
  // Source row 10777 is number 777 of the generated rows, so its "Статья" is "Статья 777" and its
  // "Сумма" 777.
  EXPECT_EQ(Text("select STRFIELD10 from LayerData_Backup where SourceID = 10777"), "Статья 777");
  EXPECT_EQ(Count("select FLOATFIELD03 from LayerData_Backup where SourceID = 10777"), 777);
  // Counts the offending rows: one with another owner or without a date makes the result differ
  // from zero.
  EXPECT_EQ(Count("select count(*) from LayerData_Backup where OwnerUser <> 0 or BackupDate is null"), 0);
  EXPECT_EQ(Count("select count(*) from LayerData_Backup where ID = SourceID"), 0) << "rows get IDs of their own";
}

TEST_F(BackupWriting, WithoutALabelTheUserIsAskedAndACancelWritesNothing) {
  // Absent and empty labels both ask; an empty answer confirmed is a label too.
  dialogs_->ExpectText("Набранная метка");
  // Passes an empty label, so the text queued in the dialog service becomes the name.
  const int32_t typed = Write("Тест.Справочник", "")->Get_AsInteger("ИДКопии");
  EXPECT_EQ(Text("select NAME from BACKUP_COPIES where ID = " + std::to_string(typed)), "Набранная метка");
  dialogs_->ExpectText("");
  // Built by hand because Write() sets "НазваниеКопии" in every call, and here the parameter must
  // be absent.
  auto params = MakeCom<TParamValues>();
  params->Set_AsString("АлиасыСлоев", "Тест.Справочник");
  CreateController(kWriteLayers)->Execute(params.Get());
  // A name stored as NULL counts as empty as well, so the check accepts either form.
  EXPECT_EQ(Count("select count(*) from BACKUP_COPIES where coalesce(NAME, '') = ''"), 1);
  // Exactly two prompts: one for the empty label and one for the absent one.
  EXPECT_THAT(dialogs_->TextPrompts(), ::testing::ElementsAre("Введите метку для резервной копии данных",
                                                              "Введите метку для резервной копии данных"));

  // ExpectNoCopy() counts whole tables, so the two copies written above have to go before the
  // cancelled run.
  Sql("delete from LayerData_Backup");
  Sql("delete from BACKUP_CATALOGUE");
  Sql("delete from BACKUP_COPIES");
  dialogs_->ExpectTextCancelled();
  ComPtr<TParamValues> cancelled = Write("Тест.Расходы", "");
  EXPECT_FALSE(cancelled->HasValue("ИДКопии")) << "a cancel answers nothing";
  ExpectNoCopy();
}

TEST_F(BackupWriting, TheCatalogueNamesTheAppliedTypeOfAField) {
  Write("Тест.Документы");
  // "Название" is the one field of the layer that refers to applied type 40, whose alias is
  // "Тест.Название".
  EXPECT_EQ(Text("select APPLIEDTYPENAME from BACKUP_CATALOGUE where FIELDNAME = 'Название'"), "Тест.Название");
  EXPECT_EQ(Count("select count(*) from BACKUP_CATALOGUE where FIELDNAME <> 'Название' and APPLIEDTYPENAME <> ''"), 0);
}

TEST_F(BackupWriting, TwoCopiesOfOneLayerKeepApartAndTheIDsOfBackupLayersDiffer) {
  const int32_t first = Write("Тест.Расходы")->Get_AsInteger("ИДКопии");
  const int32_t second = Write("Тест.Расходы")->Get_AsInteger("ИДКопии");
  EXPECT_NE(first, second);
  // Both runs copy the same source layer, so two distinct values prove that each copy got a backup
  // layer of its own.
  EXPECT_EQ(Count("select count(distinct LayerRef) from LayerData_Backup"), 2);
  EXPECT_EQ(Count("select count(*) from LayerData_Backup where DocumentID = " + std::to_string(second)), 1100);
}

TEST_F(BackupWriting, AFieldOnAReservedColumnOfItsOwnTableMovesToAFreeColumn) {
  const int32_t copyID = Write("Тест.Справочник")->Get_AsInteger("ИДКопии");
  // The copy picks the column itself, so the test reads its name from the catalogue and puts it
  // into the query below.
  const std::string column = Text("select DBNAME from BACKUP_CATALOGUE where FIELDNAME = 'Код'");
  EXPECT_NE(column, "NaturalKey") << "NaturalKey is the system's in a table of its own";
  EXPECT_FALSE(column.empty());
  EXPECT_EQ(Text("select " + column + " from LayerData_Backup where SourceID = 2 and DocumentID = " +
                 std::to_string(copyID)),
            "А2");
  EXPECT_EQ(Text("select TITLE from T_REF where ID = 2"), "Второй") << "the source is only read";
  // A field whose column the backup table lacks gets a free one, never a column the copy writes.
  const std::string quantity = Text("select DBNAME from BACKUP_CATALOGUE where FIELDNAME = 'Количество'");
  // These are the columns the copy fills itself for each row; a field placed on one of them would
  // collide with those values.
  for (const char* own : {"ID", "SOURCEID", "LAYERREF", "DOCUMENTID", "OWNERUSER", "BACKUPDATE"})
    EXPECT_NE(quantity, own);
  // Row 2 of the source has quantity 20, and it must arrive in whichever column was picked.
  EXPECT_EQ(Count("select " + quantity + " from LayerData_Backup where SourceID = 2 and DocumentID = " +
                  std::to_string(copyID)),
            20);
}

TEST_F(BackupWriting, AnUnknownAliasIsRefusedAndNothingIsWritten) {
  try {
    // The valid alias stands first, so the refusal must also leave nothing of the layer named
    // before the unknown one.
    Write("Тест.Расходы,Тест.НетТакого");
    FAIL() << "an alias naming no layer must be refused";
  } catch (const std::exception& e) {
    EXPECT_THAT(e.what(), HasSubstr("Не найдено описание слоя Тест.НетТакого"));
  }
  ExpectNoCopy();
}

TEST_F(BackupWriting, ACancelAfterTheFirstLayerRollsTheWholeCopyBack) {
  // Two layers share the run: the user cancels once the first one is written.
  auto progress = MakeCom<TCancellingProgress>(500);
  // Published on the project so that the run finds this indicator; the test keeps its own pointer
  // to read the counters afterwards.
  project_->PublishInterface(IServerProgress::IID, static_cast<IServerProgress*>(progress.Get()));
  try {
    Write("Тест.Расходы,Тест.Справочник", "Отменённая", [](TParamValues& p) { p.Set_AsBoolean("ПоказатьПрогресс", true); });
    FAIL() << "the cancel must end the run";
  } catch (const std::exception& e) {
    EXPECT_THAT(e.what(), HasSubstr("Резервное копирование прервано пользователем"));
  }
  project_->WithdrawInterface(IServerProgress::IID, static_cast<IServerProgress*>(progress.Get()));
  // The indicator must be begun once, while closing it more than once is accepted.
  EXPECT_EQ(progress->begun, 1);
  EXPECT_GE(progress->closed, 1);
  // The text of the first layer shows that the run had reached the copying of data, so the empty
  // tables below come from a rollback and not from a refusal at the start.
  EXPECT_THAT(progress->texts, ::testing::Contains("Копирование данных слоя: Тест.Расходы"));
  ExpectNoCopy();
}

TEST_F(BackupWriting, TheLayerDataControllerWritesIntoAnExistingCopyOnce) {
  // Creates the copy to be extended, already holding the 2 rows and 3 data fields of
  // "Тест.Справочник".
  const int32_t copyID = Write("Тест.Справочник")->Get_AsInteger("ИДКопии");
  ComPtr<ILayer> layer = manager_->CreateLayer(Variant(std::string("Тест.Расходы")));
  layer->Open(nullptr, false);
  auto params = MakeCom<TParamValues>();
  params->Set_AsInteger("ИДКопии", copyID);
  params->Set_AsItf("Слой", ComPtr<IUnknown>(layer));
  auto cache = MakeCom<TVariables>();
  // Both runs below get the same parameter object and so share this one "Стек".
  params->Set_AsItf("Стек", ComPtr<IUnknown>(cache));
  CreateController("Платформа.РезервноеКопирование.ЗаписатьДанныеСлоя")->Execute(params.Get());
  CreateController("Платформа.РезервноеКопирование.ЗаписатьДанныеСлоя")->Execute(params.Get());
  // 2 rows of "Тест.Справочник" plus 1100 of "Тест.Расходы" make 1102; writing the second layer
  // twice would give 2202.
  EXPECT_EQ(Count("select count(*) from LayerData_Backup where DocumentID = " + std::to_string(copyID)), 1102)
      << "a row already in the copy is not written twice";
  // Three fields of "Тест.Справочник" and two of "Тест.Расходы"; the second run adds no catalogue
  // rows either.
  EXPECT_EQ(Count("select count(*) from BACKUP_CATALOGUE where DOCUMENTID = " + std::to_string(copyID)), 5);
}

}  // namespace
