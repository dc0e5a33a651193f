// Signing and checking documents on jumps of the scheme "Заявка" (signatures_fixture.sql) with
// certificates made for the run and a second throw-away database made from db/signschema.sql;
// the signature servers come from the library through the host's class registry.

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/host/uClassRegistry.h"
#include "platform/host/uServerLoader.h"
#include "platform/tarvel5/uDataSetAdapter.h"
#include "platform/zelmar5/uAppServerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uProperties.h"
#include "workflow/signatures/tests/uTestCertificates.h"
#include "workflow/signatures/uDSignSupport.h"
#include "workflow/signatures/uSignatureRecovery.h"
#include "workflow/signatures/uSignedXml.h"
#include "platform/belmaro/uLog.h"
#include "workflow/states/tests/uStateControllersFixture.h"
#include "workflow/states/uLayerStatefulDocument.h"
#include "engine/fields/uHandbookFormItf.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/orvanta/tests/uTestControllers.h"

using namespace mv;
using namespace mv::testing;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

// MV_DB_SCHEMA_DIR is joined to the file name at compile time, so the build has to define it as a
// string literal. The whole script is read as one text, which TestDatabase then gets in a single
// piece.
std::string SignatureSchema() {
  std::ifstream file(MV_DB_SCHEMA_DIR "/signschema.sql");
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Works with two databases: db_ of the base fixture holds the layers, the jump settings and the
// history, signatures_ holds only what the signing stores. The helpers act on the one layer_ and
// workflow_ that SetUpSigning connected; a layer opened separately does not get that connection.
class Signatures : public StateControllers {
 protected:
  Signatures() : StateControllers({"../../signatures/tests/signatures_fixture.sql"}) {}

  // The order matters. The base makes project_, whose registry takes the settings; the class
  // registry is named before the library registers its servers, as RegisterServerLibrary is not
  // told where to write; the signing is connected last, when the database, the crypto parameters
  // and the servers can all be found.
  void SetUp() override {
    StateControllers::SetUp();
    ComPtr<IRegistryNode> root = project_->Root();
    root->CreateNode("Платформа\\НастройкиПодключения\\28")->SetValue(Variant(signatures_.Settings().database));
    root->CreateNode("Платформа\\ЭЦП\\ПараметрыКриптографии")->SetValue(Variant(Certificates().Params("user")));
    SetHostClassRegistry(root->CreateNode("РеестрКлассов"));
    RegisterServerLibrary("libMarvesta.so");
    SetUpSigning();
  }
  void SetUpSigning() {
    workflow_ = Workflow();
    layer_ = Open("Заявки");
    Run("Платформа.ЭЦП.ПодключитьЭЦПКСхемеСостояний",
        {{"СхемаСостояний", Variant(ComPtr<IUnknown>(workflow_))}, {"Слой", Variant(ComPtr<IUnknown>(layer_))}});
  }
  // The class registry is a node of project_ but is set for the whole host, so it is cleared
  // before the base takes its own things down. Otherwise it would stay set after the test that
  // made it.
  void TearDown() override {
    SetHostClassRegistry({});
    StateControllers::TearDown();
  }

  // The jump's check of the signing controller on document `id`; the context it filled.
  ComPtr<IDocContext> CheckJump(const std::string& jump, int id) {
    // An EXPECT and not an ASSERT, because ASSERT macros return without a value and this method
    // returns a context. The record has to be made current first: the stateful document below is
    // built from the layer without being given an ID.
    EXPECT_TRUE(layer_->GetData()->Locate("ID", Variant(id)));
    auto context = MakeCom<TStdDocContext>(GetLayerStatefulDocument(layer_.Get(), workflow_.Get()));
    auto contexts = Docs({});
    contexts->Add(context);
    JumpNamed(*workflow_, jump)->CheckCommand(contexts.Get());
    return context;
  }
  // The texts are joined with no separator, so a test can compare line breaks that belong to the
  // message itself. No errors give an empty string.
  static std::string ErrorsOf(IDocContext& context) {
    std::string text;
    ComPtr<IList> errors = context.Get_Errors();
    for (int32_t i = 0; i < errors->Size(); ++i) text += QueryAs<IStateError>(errors->Get(i))->Get_Text();
    return text;
  }
  // Signs on "Подать" and saves; the record's status is reset first, as a jump moving the
  // document would change it, so that every round has a change to save.
  void SignAndSave(int id = 101) {
    // CheckJump only prepares the signature in the layer, and CommitUpdates is what stores it. The
    // call adds one stored signature each time, so five calls for 101 leave five rows.
    TStaticSet& data = *layer_->GetData();
    data.Locate("ID", Variant(id));
    data.Edit();
    data.FieldByName("CRYPTOSTATUS").SetAsInteger(0);
    data.Post();
    CheckJump("Подать", id);
    layer_->CommitUpdates(false);
  }
  // Stored asks the signature database and Main the layers' database. Both read what has been
  // saved, so edits still pending in layer_ do not show in either.
  Variant Stored(const std::string& sql) { return QueryValue(signatures_.Connection(), sql); }
  Variant Main(const std::string& sql) { return QueryValue(db_.Connection(), sql); }
  std::string CheckInfo(int id) {
    layer_->GetData()->Locate("ID", Variant(id));
    return layer_->GetData()->FieldByName(kCheckInfoField).AsString();
  }

  // GoogleTest makes a new fixture object for each test, so each one starts with an empty
  // signature database and counts from zero.
  TestDatabase signatures_{SignatureSchema()};
  ComPtr<IStateWorkflow> workflow_;
  ComPtr<ILayer> layer_;
};

// Signing has two phases: the check of the jump puts the result into the record at once, and the
// signature row appears only with the save. The count is therefore 0 before CommitUpdates and 1
// after it.
TEST_F(Signatures, AJumpThatSignsStoresTheSignatureOnceTheDocumentIsSavedAndFindsItCorrect) {
  ComPtr<IDocContext> context = CheckJump("Подать", 101);
  EXPECT_TRUE(context->NoErrors()) << ErrorsOf(*context);
  EXPECT_THAT(CheckInfo(101), AllOf(StartsWith("Подпись верна"), HasSubstr("Тестер")));
  EXPECT_EQ(Stored("select count(*) from SignDocRecords").AsInt32(), 0) << "nothing before the document is saved";

  layer_->CommitUpdates(false);
  EXPECT_EQ(Main("select CryptoStatus from LayerData where ID = 101").AsInt32(), kCryptoStatusCorrect);
  // With a single row each min() is simply that row's value. The expected text reads as count 1,
  // Flag 1, DocumentType 46, BeginState 0 and FUID 101, the last being the ID of the signed
  // document.
  EXPECT_EQ(Stored("select count(*) || '/' || min(Flag) || '/' || min(DocumentType) || '/' || min(BeginState) || '/' || "
                   "min(FUID) from SignDocRecords")
                .AsString(),
            "1/1/46/0/101");
  // 36 is the length of a UUID written as 32 digits and 4 hyphens; with braces around it the
  // length would be 38.
  EXPECT_EQ(Stored("select char_length(UUID) from SignDocRecords").AsInt32(), 36);
  EXPECT_EQ(layer_->GetDescription()->Get_ReadOnly(), 0) << "the description gets back what it had";

  auto image = MakeCom<TParamValues>();
  image->Set_AsItf("Слой", ComPtr<IUnknown>(layer_));
  CreateController("Платформа.ЭЦП.ОпределитьИндексКартинки")->Execute(image.Get());
  EXPECT_EQ(image->Get_AsInteger("Индекс"), 0);
  EXPECT_EQ(image->Get_AsString("Хинт"), "Подпись использовалась и она корректна");
}

// The check list the grid's run shows: caption, then one "document|result|message" per row.
class TCheckListForm : public ComImplements<TBaseObject, IHandbookForm> {
 public:
  // Grows with each ShowHandbook call, so a run that opened the list twice would show its caption
  // twice. FromGrid empties it before every run.
  std::vector<std::string> shown;
  void SetOwner(ILayer*, const std::string&) override {}
  void SetMultiCheckVisible(bool) override {}
  void SetMultiCheck(bool) override {}
  bool GetMultiCheck() override { return false; }
  void SetRefresh(Refresh) override {}
  void SetState(IVariables*) override {}
  ComPtr<IVariables> GetState() override { return nullptr; }
  // Reads the rows while the run still has the list open and keeps them as text, so the
  // expectations do not depend on how long the layer lives. Walking the rows moves the cursor of
  // that list to its end.
  int32_t ShowHandbook(ILayer* layer, IParamValues* options) override {
    shown.push_back(options->Get_AsString("Заголовок"));
    TStaticSet& rows = *layer->GetData();
    for (rows.First(); !rows.Eof(); rows.Next())
      shown.push_back(rows.FieldByName("НомерДокумента").AsString() + "|" + rows.FieldByName("ControlResult").AsString() +
                      "|" + rows.FieldByName("ControlMessage").AsString());
    EXPECT_FALSE(layer->GetUpdatesPending()) << "the check list is never saved";
    return 1;
  }
};

// Replaces the two parts that would need a window: the form that shows the check list and the
// controller that reports the grid's selection. Everything between them is the real signing run.
class GridSignatures : public Signatures {
 protected:
  void SetUp() override {
    Signatures::SetUp();
    ObjectFactory()->RegisterObject(kHandbookFormName, form_.As<IUnknown>());
    // The grid's selection, as the grid's own controller answers it.
    ControllersFactory()->Registrator()->RegisterInstance(
        "Платформа.Слои.Грид.ПолучитьЗначенияПолейПоВыделеннымДокументам", MakeController([this](IParamValues* p) {
          // The lambda holds the fixture and reads selection_ when it is called, so one
          // registration serves all runs and FromGrid only has to change the member.
          EXPECT_EQ(p->Get_AsString("Поля"), "ID");
          p->Set_AsString("результат", selection_);
        }));
  }
  // Runs on the selection as raw text, exactly as a grid would answer it, with signing and
  // checking switched separately. The run changes only the layer; a test that wants the result
  // stored calls CommitUpdates itself.
  void FromGrid(const std::string& selection, bool sign, bool check) {
    selection_ = selection;
    form_->shown.clear();
    Run("Платформа.ЭЦП.ПодписатьДокумент", {{"Грид", Variant(1)},
                                            {"Слой", Variant(ComPtr<IUnknown>(layer_))},
                                            {"Подписать", Variant(sign)},
                                            {"Проверить", Variant(check)}});
  }

  ComPtr<TCheckListForm> form_ = MakeCom<TCheckListForm>();
  std::string selection_;
};

TEST_F(GridSignatures, SelectedRecordsAreSignedThenCheckedAndEachSlotIsListed) {
  // The selection mixes a space before an ID, an ID that is not in the layer and a part that is
  // not a number. Only 101 and 102 are left, and the other two are passed over without an error or
  // a row in the list.
  FromGrid("101, 999,x,102", true, false);
  EXPECT_THAT(form_->shown, ::testing::ElementsAre("Проверка электронной подписи", "101|1|", "102|1|"))
      << "an ID no longer in the layer is skipped";
  layer_->CommitUpdates(false);
  EXPECT_EQ(Stored("select count(*) from SignDocRecords").AsInt32(), 2);
  // list() gives no promise about order, which does not matter here because both values are the
  // same.
  EXPECT_EQ(Main("select list(CryptoStatus) from LayerData where ID in (101, 102)").AsString(), "10,10");

  // Signature 1 belongs to 101, signature 2 to 102, and this call adds signature 3, again for 101.
  // The update then overwrites the signature bytes of number 1 with the document text, so 101 has
  // a bad older signature and a good newer one.
  SignAndSave(101);  // a second signature of 101
  MakeCom<TQueryManager>(signatures_.Settings())
      ->Execute("update SignDocRecords set SignData = DocumentData where UniqueNumber = '0000000001'", {});
  FromGrid("101", false, true);
  EXPECT_THAT(form_->shown, ::testing::ElementsAre("Проверка электронной подписи", "101|1|"))
      << "checking examines the last signature only";
  // The property is not part of the fixture and would stay on for later tests, so it is set back
  // right after the run and before the expectations.
  SystemProperties().Set("Платформа.МультиЭЦП", "1");
  FromGrid("101", false, true);
  SystemProperties().Set("Платформа.МультиЭЦП", "0");
  // The caption is followed by two rows for 101, one per stored signature. The first fails; the
  // second is the good one, yet it also gets result 3, because the check stops at the first
  // failure and does not look at it.
  EXPECT_THAT(form_->shown, ::testing::ElementsAre("Проверка электронной подписи", StartsWith("101|3|Подпись неверна ("),
                                                   "101|3|Не рассматривалась"))
      << "with several signatures every stored one is examined, the first corrupted";
  layer_->CommitUpdates(false);
  EXPECT_EQ(Main("select CryptoStatus from LayerData where ID = 101").AsInt32(), kCryptoStatusIncorrect);
  EXPECT_EQ(layer_->GetDescription()->Get_ReadOnly(), 0);
}

TEST_F(GridSignatures, AnEmptyOrBlankSelectionIsRefused) {
  // An empty text, an empty last part and a blank first part. The last two also hold a valid ID,
  // so one blank part refuses the whole selection and the valid ID is not signed either.
  for (const char* selection : {"", "101,", " , 102"}) {
    try {
      FromGrid(selection, true, false);
      // ADD_FAILURE records the failure and goes on, so the remaining selections are still tried.
      ADD_FAILURE() << "\"" << selection << "\" was accepted";
    } catch (const EBaseException& e) {
      EXPECT_STREQ(e.what(), "TDoSignDocument: Пустой ID документа") << selection;
    }
  }
  EXPECT_FALSE(layer_->GetUpdatesPending()) << "nothing was signed";
}

// "CryptoStatus" is usually a system field, which users may not edit: the signing writes it all
// the same, and the field stays closed to the user.
TEST_F(Signatures, TheStatusIsWrittenIntoAReadOnlySystemField) {
  // The reference is kept over the check, so the same field object is asked afterwards whether it
  // is still closed. Both the value and the flag are examined: writing the status by leaving the
  // field open would fail the test.
  TField& status = layer_->GetData()->FieldByName("CRYPTOSTATUS");
  status.SetReadOnly(true);
  ComPtr<IDocContext> context = CheckJump("Подать", 101);
  EXPECT_TRUE(context->NoErrors()) << ErrorsOf(*context);
  EXPECT_EQ(status.AsInteger(), kCryptoStatusCorrect);
  EXPECT_TRUE(status.ReadOnly());
  layer_->CommitUpdates(false);
  EXPECT_EQ(Main("select CryptoStatus from LayerData where ID = 101").AsInt32(), kCryptoStatusCorrect);
}

// A row in DS_FAIL makes the save of the layer throw. The signature must then not stay behind in
// its own database, as it would belong to a document state that was never saved.
TEST_F(Signatures, ASaveThatFailsLeavesNoSignatureAndItsRetryStoresExactlyOne) {
  Execute("insert into DS_FAIL values (1)");
  CheckJump("Подать", 101);
  EXPECT_THROW(layer_->CommitUpdates(false), std::exception);
  EXPECT_EQ(Stored("select count(*) from SignDocRecords").AsInt32(), 0);

  Execute("delete from DS_FAIL");
  // No new check is made before this save. The signature prepared by the one CheckJump above has
  // to survive the failed save, and it must be stored once, not once per attempt.
  layer_->CommitUpdates(false);
  EXPECT_EQ(Stored("select count(*) from SignDocRecords").AsInt32(), 1);
  EXPECT_EQ(Main("select CryptoStatus from LayerData where ID = 101").AsInt32(), kCryptoStatusCorrect);
}

// The jump "Принять" looks at the last three signatures, so of numbers 1 to 5 it takes 3, 4 and 5
// and reports them as 1, 2 and 3. Number 4 is the corrupted one: the report has a correct first
// line, a failed second and a third that was not examined.
TEST_F(Signatures, CheckingTheLastThreeOfFiveStopsAtTheCorruptedSecond) {
  for (int i = 0; i < 5; ++i) SignAndSave();
  ASSERT_EQ(Stored("select count(*) from SignDocRecords").AsInt32(), 5);
  // The 4th signature, the second of the last three.
  MakeCom<TQueryManager>(signatures_.Settings())
      ->Execute("update SignDocRecords set SignData = DocumentData where UniqueNumber = '0000000004'", {});

  ComPtr<IDocContext> context = CheckJump("Принять", 101);
  const std::string errors = ErrorsOf(*context);
  EXPECT_THAT(errors, StartsWith("Некорректная ЭЦП: \r\n1. Подпись верна"));
  EXPECT_THAT(errors, HasSubstr("\r\n2. Подпись неверна"));
  EXPECT_THAT(errors, HasSubstr("\r\n3. Не рассматривалась\r\n"));
  layer_->CommitUpdates(false);
  // The failed check is also written to the record, so the status goes to the database with an
  // ordinary save.
  EXPECT_EQ(Main("select CryptoStatus from LayerData where ID = 101").AsInt32(), kCryptoStatusIncorrect);
}

// Covers two jumps that neither sign nor check. With KEEP_IT the record is not touched at all;
// without a settings row the status is reset. The settings are changed between two checks of the
// same open layer, so each check has to see their current values.
TEST_F(Signatures, AJumpWithoutSettingsResetsTheSignaturesAndOneThatKeepsThemLeavesThem) {
  SignAndSave();
  Execute("update DS_JUMP_SETTINGS set SIGN_IT = 0, CHECK_IT = 0, KEEP_IT = 1 where JUMP = 'Подать'");
  CheckJump("Подать", 101);
  EXPECT_FALSE(layer_->GetUpdatesPending()) << "kept as it was";

  Execute("delete from DS_JUMP_SETTINGS where JUMP = 'Подать'");
  CheckJump("Подать", 101);
  layer_->CommitUpdates(false);
  EXPECT_EQ(Main("select CryptoStatus from LayerData where ID = 101").AsInt32(), 0);
  // A reset does not delete the signature: its row is still there, now with Flag 3 in place of the
  // 1 it was stored with.
  EXPECT_EQ(Stored("select list(Flag) from SignDocRecords").AsString(), "3");
}

TEST_F(Signatures, ADocumentWithoutStoredSignaturesIsNeverFoundCorrect) {
  layer_->GetData()->Locate("ID", Variant(102));
  layer_->GetData()->Edit();
  // The record claims a correct signature although nothing was stored for 102. The check has to go
  // by the signature database and overrule the 10 found in the field.
  layer_->GetData()->FieldByName("CRYPTOSTATUS").SetAsInteger(10);
  layer_->GetData()->Post();
  ComPtr<IDocContext> context = CheckJump("Принять", 102);
  EXPECT_THAT(ErrorsOf(*context), HasSubstr("В крипто базе нет данных по документу"));
  layer_->CommitUpdates(false);
  EXPECT_EQ(Main("select CryptoStatus from LayerData where ID = 102").AsInt32(), kCryptoStatusIncorrect);
}

// The attribute is changed after the signing and then excluded, so the stored text still has the
// old value and the record the new one. The check can succeed only if the exclusion is applied to
// both sides of the comparison.
TEST_F(Signatures, AnExcludedAttributeMayChangeAndAReadOnlyLayerStaysReadOnly) {
  SignAndSave();
  // "Примечание" was signed; once left out of the signed text, changing it keeps the signature good.
  TStaticSet& data = *layer_->GetData();
  data.Locate("ID", Variant(101));
  data.Edit();
  data.FieldByName("Примечание").SetAsString("другая");
  data.Post();
  ComPtr<ILayerDescription> description = layer_->GetDescription();
  // The layer becomes read-only only after the signature is stored. The check still has to write
  // its status, and must afterwards put back the 1 it found here, just as it puts back 0 for an
  // open layer.
  description->Edit();
  description->FieldByName("ReadOnly").SetAsInteger(1);
  description->Post();
  // The property replaces the default list and does not add to it, so the defaults are repeated in
  // front of the new name.
  SystemProperties().Set("Платформа.ПоляИсключенияЭЦП", std::string(kDefaultSignatureExclusions) + ",Примечание");
  Execute("update DS_JUMP_SETTINGS set CHECK_COUNT = 1 where JUMP = 'Принять'");
  ComPtr<IDocContext> context = CheckJump("Принять", 101);
  SystemProperties().Set("Платформа.ПоляИсключенияЭЦП", kDefaultSignatureExclusions);
  EXPECT_TRUE(context->NoErrors()) << ErrorsOf(*context);
  EXPECT_EQ(layer_->GetDescription()->Get_ReadOnly(), 1) << "a read-only layer stays read-only after a run";
}

TEST_F(Signatures, RecoveryFillsTheInformationOfAHistoryRowSignedWithinTwoMinutes) {
  SignAndSave(101);
  SignAndSave(102);
  // History rows of Подать: 101 and 102 without information, 101 once more with it.
  const auto history = [&](int id, int document, const char* info) {
    Execute("insert into LayerData (ID, LayerRef, STRFIELD10, STRFIELD11, STRFIELD12, STRFIELD13, STRFIELD14, STRFIELD16, "
            "DATEFIELD00) values (" + std::to_string(id) + ", 1340, 'Заявки', 'Номер=" + std::to_string(document - 100) +
            "', 'Заявка', 'Черновик', 'Подана', " + info + ", '2026-01-02 10:00:30')");
    return Main("select CreateDate from LayerData where ID = " + std::to_string(id));
  };
  const Variant made101 = history(9001, 101, "null");
  const Variant made102 = history(9002, 102, "null");
  history(9003, 101, "'было'");
  // The signature of 101 was made 90 seconds before its history row, that of 102 150 seconds before.
  MakeCom<TQueryManager>(signatures_.Settings())
      ->Execute("update SignDocRecords set CreateDate = DATEADD(-90 SECOND TO CAST(? AS TIMESTAMP)) where FUID = 101",
                {made101});
  MakeCom<TQueryManager>(signatures_.Settings())
      ->Execute("update SignDocRecords set CreateDate = DATEADD(-150 SECOND TO CAST(? AS TIMESTAMP)) where FUID = 102",
                {made102});

  std::vector<std::string> lines;
  // The sink writes into the local vector, so it has to be removed before the vector goes out of
  // scope, also when the run throws. That is why the run is wrapped in a try block that restores
  // the log and throws on.
  Log::SetSink([&](LogLevel, std::string_view category, std::string_view message) {
    if (category == kSignatureLogCategory) lines.emplace_back(message);
  });
  const auto restoreLog = [] { Log::SetSink({}); };
  try {
    Run("Платформа.ЭЦП.ВосстановитьПодписиДокументов", {});
  } catch (...) {
    restoreLog();
    throw;
  }
  restoreLog();
  EXPECT_THAT(Main("select STRFIELD16 from LayerData where ID = 9001").AsString(),
              AllOf(StartsWith("Подпись верна"), HasSubstr("Тестер")));
  EXPECT_TRUE(Main("select STRFIELD16 from LayerData where ID = 9002").IsNullOrEmpty()) << "signed too long before";
  EXPECT_EQ(Main("select STRFIELD16 from LayerData where ID = 9003").AsString(), "было");
  // One heading and two lines for each of the rows 9001 and 9002. Row 9003 already has its
  // information and is not mentioned. The size is asserted because the lines are then read by
  // index.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "Измененные записи в истории переходов.");
  EXPECT_EQ(lines[1], "Заявки <Номер=1> 02.01.2026 10:00:30 Версия:  КодДокумента: 101 Схема: Черновик->Подана`Заявка");
  EXPECT_THAT(lines[2], StartsWith("\tПодпись верна"));
  EXPECT_THAT(lines[3], HasSubstr("КодДокумента: 102"));
  EXPECT_EQ(lines[4], "\tВ крипто базе нет данных по документу");
}

// The fresh text has А before Б and the stored one Б before А. A signature covers the exact text,
// so the fresh document must be written in the stored order, and a root attribute that only the
// stored text has is carried over.
TEST(SignedXml, AttributesTakeTheStoredOrderAndExcludedOnesNeverReachTheText) {
  const std::string stored =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Документ ВерсияСинхронизатора=\"3\"><Объект Б=\"2\" А=\"1\"/></Документ>";
  const std::string fresh = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Документ><Объект А=\"1\" Б=\"2\"/></Документ>";
  const std::string aligned = AlignSignedXml(fresh, stored, {});
  EXPECT_THAT(aligned, HasSubstr("<Объект Б=\"2\" А=\"1\""));
  EXPECT_THAT(aligned, HasSubstr("ВерсияСинхронизатора=\"3\""));

  TXmlDocument document = TXmlDocument::LoadFromText(
      "<Документ><Объект ID=\"5\" А=\"1\"><Объект CryptoStatus=\"10\"/></Объект></Документ>", "тест");
  // The excluded names are dropped at both depths: ID sits on the outer object and CryptoStatus on
  // the one nested in it. А is not on the list and has to remain.
  RemoveExcludedAttributes(document, SignatureExclusions());
  const std::string text = SignedTextOf(document);
  EXPECT_THAT(text, Not(HasSubstr("ID=")));
  EXPECT_THAT(text, Not(HasSubstr("CryptoStatus")));
  EXPECT_THAT(text, HasSubstr("А=\"1\""));
}

TEST(SignedXml, HostileTextsAreRefused) {
  const std::string entity =
      "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><Документ><Объект А=\"&e;\"/></Документ>";
  EXPECT_THROW(AlignSignedXml(entity, "<Документ/>", {}), EXmlRefused);
  // 100 << 20 makes a single attribute value of 104 857 600 characters. The text is well formed,
  // so it is refused for its size alone.
  const std::string huge = "<Документ><Объект А=\"" + std::string(100 << 20, 'x') + "\"/></Документ>";
  EXPECT_THROW(AlignSignedXml(huge, "<Документ/>", {}), EXmlRefused);
}

// All three users can sign; only the check tells them apart. Both calls answer S_OK even for a bad
// certificate, since the return code speaks of the call and `valid` of the signature.
TEST_F(Signatures, ExpiredAndUntrustedCertificatesFailTheCheck) {
  ComPtr<IDSign> signer = CreateRegisteredObject(*HostClassRegistry(), kDSignClassID).As<IDSign>();
  ASSERT_TRUE(signer);
  ASSERT_EQ(signer->Initialise(), S_OK);
  struct Case {
    const char* user;
    bool valid;
  };
  for (const Case& c : {Case{"user", true}, Case{"expired", false}, Case{"untrusted", false}}) {
    ASSERT_EQ(signer->SetCryptoParams(Certificates().Params(c.user)), S_OK);
    auto document = MakeCom<TMemoryStream>("<Документ/>");
    auto signature = MakeCom<TMemoryStream>();
    bool done = false;
    ASSERT_EQ(signer->Sign(document.Get(), signature.Get(), done), S_OK);
    ASSERT_TRUE(done) << c.user;
    std::string message;
    bool valid = false;
    ASSERT_EQ(signer->Verify(document.Get(), signature.Get(), message, valid), S_OK);
    EXPECT_EQ(valid, c.valid) << c.user << ": " << message;
  }
  // Well-formed parameters that do not name the certificate files are an error of the call itself
  // and are refused before any signing.
  EXPECT_EQ(signer->SetCryptoParams("Пароль=секрет"), E_INVALIDARG);
}

TEST_F(Signatures, HostileInputGivesAClearErrorAndLeavesNothingBehind) {
  ComPtr<ISignUtils> store = CreateRegisteredObject(*HostClassRegistry(), kSignUtilsClassID).As<ISignUtils>();
  ASSERT_TRUE(store);
  ASSERT_EQ(store->Attach(MakeCom<TQueryManager>(signatures_.Settings()).Get(), 0), S_OK);
  ComPtr<IUnknown> data;
  // The document ID arrives as text and has to be refused as an argument instead of becoming part
  // of a statement. The count after it would fail if the table were gone.
  EXPECT_EQ(store->Load("x';drop", 259, -1, data), E_INVALIDARG);
  EXPECT_EQ(Stored("select count(*) from SignDocRecords").AsInt32(), 0) << "the table is still there";

  // A server database without a password is refused before the run changes anything.
  project_->Root()->CreateNode("Платформа\\НастройкиПодключения\\28")->SetValue(Variant("dbserver:/data/sign.fdb"));
  // Made after the node was changed, so that it meets the new setting. EnsureConnected stands
  // outside ErrorOf and therefore has to pass; the refusal is expected from Execute.
  auto fresh = MakeCom<TDoSignDocument>();
  fresh->EnsureConnected();
  ComPtr<ILayer> layer = Open("Заявки");
  layer->GetData()->Locate("ID", Variant(101));
  auto contexts = Docs({});
  contexts->Add(MakeCom<TStdDocContext>(GetLayerStatefulDocument(layer.Get(), workflow_.Get())));
  auto params = MakeCom<TParamValues>();
  params->Set_AsItf("Переход", ComPtr<IUnknown>(JumpNamed(*workflow_, "Подать")));
  params->Set_AsItf("Документы", ComPtr<IUnknown>(contexts));
  // This layer was opened here and did not go through SetUpSigning, so the field for the check's
  // message may be absent and is added by hand.
  if (!layer->GetData()->FindField(kCheckInfoField)) layer->GetData()->AddField(kCheckInfoField, FieldType::String, 2048);
  EXPECT_THAT(ErrorOf([&] { fresh->Execute(params.Get()); }), HasSubstr("не задан пароль"));
  EXPECT_FALSE(layer->GetUpdatesPending());
  EXPECT_EQ(Stored("select count(*) from SignDocRecords").AsInt32(), 0);
}

// Settings 28, 29 and 30 answer the database, the user and the password. Number 31 has no node and
// still gives S_OK with an empty text, which the trailing slash in the expected string makes
// visible. A first argument of 7 in place of -1 is refused.
TEST_F(Signatures, TheHostAnswersTheSignatureDatabaseSettingsFromItsRegistry) {
  project_->Root()->CreateNode("Платформа\\НастройкиПодключения\\29")->SetValue(Variant("signer"));
  project_->Root()->CreateNode("Платформа\\НастройкиПодключения\\30")->SetValue(Variant("s3cret"));
  ComPtr<IDBTools> tools = QueryAs<IDBTools>(static_cast<IRegistry*>(project_.Get()));
  ASSERT_TRUE(tools);
  std::string alias, user, password, missing;
  EXPECT_EQ(tools->GetConnectionSetting(-1, 28, alias), S_OK);
  EXPECT_EQ(tools->GetConnectionSetting(-1, 29, user), S_OK);
  EXPECT_EQ(tools->GetConnectionSetting(-1, 30, password), S_OK);
  EXPECT_EQ(tools->GetConnectionSetting(-1, 31, missing), S_OK);
  EXPECT_EQ(alias, signatures_.Settings().database);
  EXPECT_EQ(user + "/" + password + "/" + missing, "signer/s3cret/");
  EXPECT_EQ(tools->GetConnectionSetting(7, 28, alias), E_INVALIDARG);
}

}  // namespace
