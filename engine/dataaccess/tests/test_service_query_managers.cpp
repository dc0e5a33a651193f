// The query manager of "SERVICEPORT" databases over a stand-in planning wrapper: the calls a
// SELECT makes by its source, the wrapper's answers, connecting once, letting go, an UPDATE as
// an XML record and the statements a service refuses.

#include <gmock/gmock.h>

#include "engine/dataaccess/uServiceQueryManagers.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"

using namespace mv;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// The rows a successful call answers with. CopyTo builds the field and opens the set itself, so
// the target must come in without fields. Close writes to the log, which lets a test see that the
// manager closes what it was given.
class TRows : public ComImplements<ComObjectRoot, IPlanningRecordset> {
 public:
  explicit TRows(std::vector<std::string>* log) : log_(log) {}
  void CopyTo(TStaticSet& target) override {
    target.AddField("NAME", FieldType::String, 20);
    target.Open();
    for (const char* name : {"Abc", "Abd"}) {
      target.Append();
      target.FieldByName("NAME").SetAsString(name);
      target.Post();
    }
  }
  void Close() override { log_->push_back("Close"); }

 private:
  // Borrowed from the wrapper double, which must outlive each recordset it hands out.
  std::vector<std::string>* log_;
};

class TWrapperDouble : public ComImplements<ComObjectRoot, IPlanningWrapper> {
 public:
  std::string Connect(const std::string& params, int32_t a, int32_t b, int32_t c, int32_t d) override {
    // The four numbers are joined without separators, so 0, 0, 1 and -1 read as "001-1" in the
    // expected logs.
    log.push_back("Connect " + params + " " + std::to_string(a) + std::to_string(b) + std::to_string(c) +
                  std::to_string(d));
    connected = connectError.empty();
    return connectError;
  }
  bool Connected() override { return connected; }
  void CloseSession() override { log.push_back("CloseSession"); }
  // Neither this nor CloseSession resets connected, so Connected() keeps telling how the last
  // Connect ended.
  void Disconnect() override { log.push_back("Disconnect"); }
  Variant GetObjectRecordset(const std::string& source, const std::string& filter) override {
    log.push_back("GetObjectRecordset " + source + " [" + filter + "]");
    return answer();
  }
  Variant GetTable(const std::string& sql) override {
    log.push_back("GetTable " + sql);
    return answer();
  }
  Variant GetDataSourcesInfo() override {
    log.push_back("GetDataSourcesInfo");
    return answer();
  }

  std::vector<std::string> log;
  std::string connectError;
  bool connected = false;
  // Runs on each call, so every answer is a fresh recordset writing to this double's log. Tests
  // replace it to answer with a null or a text instead.
  std::function<Variant()> answer = [this] { return Variant(ComPtr<IUnknown>(MakeCom<TRows>(&log))); };
};

// Keeps the XML records an UPDATE hands over.
class TRecordingPortManager : public TServicePortQManager {
 public:
  using TServicePortQManager::TServicePortQManager;
  std::vector<std::string> records;

 protected:
  // Stands in for the sending of the record, so Execute can be checked up to the finished XML
  // without a call to the wrapper double.
  std::string UpdateRecord(const std::string& source, const std::string& xml) override {
    records.push_back(source + " " + xml);
    return {};
  }
};

class ServicePort : public ::testing::Test {
 protected:
  void SetUp() override { ObjectFactory()->RegisterObject(kPlanningWrapperName, wrapper_); }
  void TearDown() override {
    // The shared wrapper goes first, while the globals still exist. A wrapper kept past this point
    // would reach the next test, which registers a double of its own.
    ReleaseSharedPlanningWrapper();
    FreeGlobalVars();
  }
  std::vector<std::string> Select(IQueryManager& manager, const std::string& sql) {
    TStaticSet rows;
    manager.FetchInto(sql, {}, rows);
    std::vector<std::string> names;
    for (rows.First(); !rows.Eof(); rows.Next()) names.push_back(rows.FieldByName("NAME").AsString());
    return names;
  }

  ComPtr<TWrapperDouble> wrapper_ = MakeCom<TWrapperDouble>();
};

}  // namespace

TEST_F(ServicePort, TheSourceChoosesTheWrappersCallAndTheWhereLineItsFilter) {
  // The call's name is matched in any case and without its closing parenthesis. A plain name and
  // getobjectdatatable get the where line as a filter, GetTable gets the whole statement with the
  // dots of its source turned into underscores, and GetDataSourcesInfo gets neither.
  const struct {
    const char* source;
    const char* call;
  } cases[] = {
      {"Clients", "GetObjectRecordset Clients [Name like 'Ab*']"},
      {"getobjectdatatable(Clients", "GetObjectRecordset Clients [Name like 'Ab*']"},
      {"GetTable(a.b.c)", "GetTable select ld.NAME\nfrom a_b_c) ld\nwhere ld.Name starting 'Ab'"},
      {"GetDataSourcesInfo(", "GetDataSourcesInfo"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    // One double serves all the cases, so the calls of the case before must go.
    wrapper_->log.clear();
    auto manager = MakeCom<TServicePortQManager>("url=http://planning");
    EXPECT_THAT(Select(*manager, std::string("select ld.NAME\nfrom ") + c.source + " ld\nwhere ld.Name starting 'Ab'"),
                ElementsAre("Abc", "Abd"));
    EXPECT_THAT(wrapper_->log, ElementsAre("Connect url=http://planning 001-1", c.call, "Close"));
    // Adds one call and one Close to the three entries already logged, which makes five. A second
    // Connect would make six.
    Select(*manager, std::string("select ld.NAME from ") + c.source + " ld");
    EXPECT_EQ(wrapper_->log.size(), 5u) << "connected once per manager";
  }
  wrapper_->log.clear();
  auto manager = MakeCom<TServicePortQManager>("p");
  // The manager connects before it finds that it has no call for this source, so the log below
  // holds a Connect but no query.
  EXPECT_TRUE(Select(*manager, "select * from Unknown(x) ld").empty()) << "a call the service does not know";
  // Dropping the last reference ends the session first and the connection after it.
  manager.Reset();
  EXPECT_THAT(wrapper_->log, ElementsAre("Connect p 001-1", "CloseSession", "Disconnect"));
}

TEST_F(ServicePort, AnswersThatAreNoRecordsetAndFailedConnectionsRaise) {
  auto manager = MakeCom<TServicePortQManager>("p");
  wrapper_->answer = [] { return Variant::Null(); };
  EXPECT_THAT([&] { Select(*manager, "select * from Clients ld"); },
              ::testing::ThrowsMessage<EBaseException>(HasSubstr("Запрашиваемый метод GetObjectRecordset{default} вернул NULL")));
  // A text in place of a recordset is taken as the service's own message and is quoted after the
  // method's name.
  wrapper_->answer = [] { return Variant("нет доступа"); };
  EXPECT_THAT([&] { Select(*manager, "select * from GetTable(x) ld"); },
              ::testing::ThrowsMessage<EBaseException>(HasSubstr("Запрашиваемый метод GetTable вернул сообщение\nнет доступа")));

  // The first manager has already connected and would not ask again, so the refusal needs a new
  // one.
  wrapper_->connectError = "сервер не отвечает";
  auto refused = MakeCom<TServicePortQManager>("url=x");
  EXPECT_THAT([&] { Select(*refused, "select * from Clients ld"); },
              ::testing::ThrowsMessage<EBaseException>(
                  HasSubstr("Ошибка при попытке подключения к \"url=x\":\nсервер не отвечает")));

  ObjectFactory()->UnregisterObject(kPlanningWrapperName);
  // Unregistering alone is not enough: the shared wrapper would still be at hand, and the lookup
  // that must fail would not be made.
  ReleaseSharedPlanningWrapper();
  EXPECT_THAT([&] { Select(*MakeCom<TServicePortQManager>("p"), "select * from Clients ld"); },
              ::testing::ThrowsMessage<EBaseException>(HasSubstr("Объект PlanningWrapper не зарегистрирован")));
}

TEST_F(ServicePort, AnUpdateIsHandedOnAsAnXmlRecordAndInsertOrDeleteIsRefused) {
  auto manager = MakeCom<TRecordingPortManager>("p");
  // Values are matched to the question marks in order, across the set list and the where clause.
  // The prefix "ld." is dropped, the null becomes an empty element and the key from the where
  // clause comes last.
  manager->Execute("update Clients set ld.Name = ?, Note=? where ID = ?",
                   {Variant("<Рога & копыта>"), Variant::Null(), Variant(5)});
  EXPECT_THAT(manager->records,
              ElementsAre("Clients <?xml version=\"1.0\"?><Record><Name>&lt;Рога &amp; копыта&gt;</Name><Note></Note>"
                          "<ID>5</ID></Record>"));
  // No usable element name can be read for the value inside "in (?)", so the update raises and no
  // record is built from it.
  EXPECT_THAT([&] { manager->Execute("update Clients set Name = ? where ID in (?)", {Variant("a"), Variant(1)}); },
              ::testing::ThrowsMessage<EBaseException>(HasSubstr("Недопустимое имя параметра")));
  for (const char* sql : {"insert into Clients (ID) values (1)", "delete from Clients", "execute procedure P"}) {
    SCOPED_TRACE(sql);
    EXPECT_THAT([&] { manager->Execute(sql, {}); },
                ::testing::ThrowsMessage<EBaseException>(HasSubstr("не поддерживается")));
    // The same statement that makes Execute raise is answered with false here.
    EXPECT_FALSE(manager->ExecQuery(sql));
  }
  EXPECT_TRUE(manager->BeginUpdates() && manager->EndUpdates());
  bool settled = false;
  // The callback has to run inside this very call, since settled is read on the next line.
  manager->WhenCommitted([&](bool committed) { settled = committed; });
  EXPECT_TRUE(settled) << "what a service was sent is final";
}
