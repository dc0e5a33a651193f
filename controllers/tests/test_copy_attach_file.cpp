// Copying the attached files of one document to another: packets and links in the main
// database, signatures in the signature database, both rolled back together on failure.

#include <gmock/gmock.h>

#include <fstream>
#include <sstream>

#include "controllers/tests/uDocumentsFixture.h"
#include "controllers/uSignatureDatabase.h"

using namespace mv;
using mv::testing::DocumentsFixture;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Runs while the static data below is initialised, before the tests start. A file that cannot be
// opened yields an empty schema rather than an error here.
std::string SignatureSchema() {
  std::ifstream file(MV_DB_SCHEMA_DIR "/signschema.sql");
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Packet 101 has three signatures, packet 102 none, packet 103 (not an attached file) one.
const std::string kSignatures = SignatureSchema() + R"(
INSERT INTO SignDocRecords (FUID, UniqueNumber, State) VALUES (101, 'S1', 1);
INSERT INTO SignDocRecords (FUID, UniqueNumber, State) VALUES (101, 'S2', 2);
INSERT INTO SignDocRecords (FUID, UniqueNumber, State) VALUES (101, 'S3', 3);
INSERT INTO SignDocRecords (FUID, UniqueNumber, State) VALUES (103, 'X1', 1);
)";

// Extends the documents fixture, which supplies the main database and the project, with a second
// database for signatures. The controller learns of that database only through the project's
// settings, so tests steer it by changing those.
class CopyAttachFile : public DocumentsFixture {
 protected:
  // The base SetUp goes first, since the alias is then pointed at the test signature database.
  void SetUp() override {
    DocumentsFixture::SetUp();
    project_->alias = signatures_.Settings().database;
  }
  void Copy(int source = 1, int target = 2) {
    auto params = MakeCom<TParamValues>();
    params->Set_AsInteger("ИДДокументаИсточника", source);
    params->Set_AsInteger("ИДДокументаПриемника", target);
    CreateController("Платформа.ПрикрепленныеФайлы.СкопироватьФайлыДляДокумента")->Execute(params.Get());
  }
  // Packets, links and signatures the target document holds, as "packets/links/signatures".
  std::string Counts(int target = 2) {
    // The last figure covers the whole signature table, not just the target's packets, so it
    // starts at 4 and reads 7 after the three signatures of packet 101 are copied.
    const std::string t = std::to_string(target);
    return Value("select count(*) from DataPacket where ID in (select ChildID from LinkRecords where ParentID = " + t + ")")
               .AsString() +
           "/" + Value("select count(*) from LinkRecords where ParentID = " + t).AsString() + "/" +
           QueryValue(signatures_.Connection(), "select count(*) from SignDocRecords").AsString();
  }
  TestDatabase signatures_{kSignatures};
};

// The copied packets keep name and note, and the links keep type, sender and rejection mark.
TEST_F(CopyAttachFile, CopiesEveryAttachedPacketWithItsLinkAndSignatures) {
  Copy();
  EXPECT_EQ(Counts(), "2/2/7") << "2 packets, 2 links, 3 new signatures beside the 4 there";
  EXPECT_EQ(Value("select list(p.Name || ':' || p.Note || ':' || l.LinkTypeRef || ':' || l.SenderID || ':' || l.IsRejected, ',')"
                  " from LinkRecords l join DataPacket p on p.ID = l.ChildID where l.ParentID = 2")
                .AsString(),
            "акт.pdf:первый:1:7:0,счёт.pdf:второй:1:8:1");
  // The copy has an ID of its own, so it is found by name under the target document. Its
  // signatures must carry that ID in FUID, not the 101 of the source packet.
  const Variant firstCopy = Value("select p.ID from LinkRecords l join DataPacket p on p.ID = l.ChildID"
                                  " where l.ParentID = 2 and p.Name = 'акт.pdf'");
  EXPECT_EQ(QueryValue(signatures_.Connection(),
                       "select list(UniqueNumber, ',') from (select UniqueNumber from SignDocRecords where FUID = " +
                           firstCopy.AsString() + " order by UniqueNumber)")
                .AsString(),
            "S1,S2,S3");
  // Five is the three original packets plus the two copies.
  EXPECT_EQ(Value("select count(*) from DataPacket where PacketID is null and CreaterUser is not null").AsInt32(), 5)
      << "copies get no packet ID of their own and the database's audit columns";
}

// The alias leads nowhere, so an attempt to connect would fail the test. Document 3 has no
// attached files and neither has document 2, so both directions end before the settings are read.
TEST_F(CopyAttachFile, ADocumentWithoutAttachedFilesAsksNothingAndConnectsNowhere) {
  project_->alias = "/нет/такой/базы.fdb";
  Copy(3, 2);
  Copy(2, 3);
  EXPECT_EQ(project_->settingsAsked, 0);
  EXPECT_EQ(Counts(2), "0/0/4");
}

TEST_F(CopyAttachFile, AFailureAtTheThirdInsertLeavesBothDatabasesAsTheyWere) {
  // The exception has to exist before the trigger that refers to it. The trigger refuses each
  // insert into the signature table, so the copy fails once it reaches the signatures.
  MakeCom<TQueryManager>(signatures_.Settings())
      ->Execute("CREATE EXCEPTION E_REFUSED 'подпись отклонена'", {});
  MakeCom<TQueryManager>(signatures_.Settings())
      ->Execute("CREATE TRIGGER SignDocRecords_Refuse FOR SignDocRecords BEFORE INSERT POSITION 5 AS "
                "BEGIN EXCEPTION E_REFUSED; END",
                {});
  EXPECT_THAT(FailureOf([&] { Copy(); }), HasSubstr("подпись отклонена"));
  EXPECT_EQ(Counts(), "0/0/4");
  EXPECT_EQ(Value("select count(*) from DataPacket").AsInt32(), 3);
  // The monitoring table lists open connections by user. None may remain for SIGNER, which shows
  // that the failure path also closes the signature connection.
  EXPECT_EQ(QueryValue(signatures_.Connection(), "select count(*) from mon$attachments where mon$user = 'SIGNER'").AsInt32(), 0)
      << "disconnected";
}

// The caller opens the transaction on the main database before the copy. The new links are then
// visible through the caller's query manager but not through the fixture's own read. Rolling back
// removes packets and links, while the three new signatures stay, giving 0/0/7.
TEST_F(CopyAttachFile, ACallersOpenTransactionIsNeitherStartedNorCommitted) {
  ComPtr<IQueryManager> main = manager_->GetQueryManager();
  main->BeginUpdates();
  Copy();
  EXPECT_EQ(Value("select count(*) from LinkRecords where ParentID = 2").AsInt32(), 0) << "not committed";
  TStaticSet inside;
  main->FetchInto("select count(*) from LinkRecords where ParentID = 2", {}, inside);
  EXPECT_EQ(inside.Fields(0).AsInteger(), 2) << "part of the caller's transaction";
  main->RollBack();
  main->EndUpdates();
  EXPECT_EQ(Counts(), "0/0/7") << "the signature database committed on its own: the two are not one atomic copy";
}

// An alias with a backslash is split into an Oracle server and an upper-case schema; the others
// become an AliasName line as they stand. User and password come as a pair: when the settings name
// no user, their password is ignored and the project's user and password are taken. An empty
// password produces no line at all.
TEST_F(CopyAttachFile, TheSignatureAccountIsTheSettingsOrTheProjectConnectionsWithoutABuiltInPassword) {
  struct Case {
    std::string alias, user, password, projectUser, projectPassword;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"ORASRV\\budget", "signer", "s3cret", "", "", {"DriverName=ORACLE", "SERVER NAME=ORASRV", "schema=BUDGET", "USER NAME=signer", "password=s3cret"}},
      {"/data/sign.gdb", "signer", "", "", "", {"AliasName=/data/sign.gdb", "USER NAME=signer"}},
      {"host:/data/sign.fdb", "", "ignored", "owner", "", {"AliasName=host:/data/sign.fdb", "USER NAME=owner"}},
      {"SIGN", "", "ignored", "owner", "pw", {"AliasName=SIGN", "USER NAME=owner", "password=pw"}},
  };
  for (const Case& c : cases) {
    project_->alias = c.alias;
    project_->userName = c.user;
    project_->password = c.password;
    project_->projectUser = c.projectUser;
    project_->projectPassword = c.projectPassword;
    EXPECT_EQ(SignatureConnectionLines(ReadSignatureAccount("TCopyAttachFile", project_.Get())), c.lines) << c.alias;
  }
}

// Both an unavailable driver and a missing database file must fail before the main database is
// written, so the counts stay at 0/0/4.
TEST_F(CopyAttachFile, AnUnreachableSignatureDatabaseStopsBeforeAnythingIsWritten) {
  project_->alias = "ORASRV\\budget";
  project_->password = "s3cret";
  const std::string oracle = FailureOf([&] { Copy(); });
  EXPECT_THAT(oracle, HasSubstr("Ошибка подключения к БД ЭЦП :Драйвер ORACLE базы данных ORASRV\\BUDGET недоступен"));
  // The password set for the Oracle attempt stays in the settings, which gives the check that it
  // is absent from the second message something to find.
  project_->alias = (signatures_.Folder() / "нет.fdb").string();
  const std::string missing = FailureOf([&] { Copy(); });
  EXPECT_THAT(missing, HasSubstr("Ошибка подключения к БД ЭЦП :"));
  EXPECT_THAT(missing, Not(HasSubstr("s3cret")));
  EXPECT_EQ(Counts(), "0/0/4");
}

TEST_F(CopyAttachFile, TheHostProjectNamesTheSignatureDatabaseFromItsSettingsRegistry) {
  auto plain = mv::testing::TestHostProject(db_, "tester");
  // The manager over the fixture's project is released and the globals are freed before
  // GetLayersManager is asked again, so that it works over the host project passed here.
  manager_.Reset();
  FreeGlobalVars();
  manager_ = GetLayersManager(static_cast<IRegistry*>(plain.Get()));
  EXPECT_THAT(FailureOf([&] { Copy(); }), HasSubstr("Ошибка подключения к БД ЭЦП :")) << "no database set yet";
  EXPECT_EQ(Counts(), "0/0/4");
  // The database path is read from this registry node at the time of the copy, so setting it is
  // enough for the same manager to succeed after the earlier failure.
  plain->Root()->CreateNode("Платформа\\НастройкиПодключения\\28")->SetValue(Variant(signatures_.Settings().database));
  Copy();
  EXPECT_EQ(Counts(), "2/2/7");
}

}  // namespace
