// The split-balancing interface on the demo database with tests/balance_fixture.sql: the groups
// the initialisation builds, the remainder as rows are edited, deleted and split, the locks of
// header and remainder rows, the grid's colours, hints and nodes, and the settings' errors.

#include <algorithm>
#include <cstdio>

#include "engine/layer/uLockItf.h"
#include "workflow/locks/uLockChecks.h"
#include "workflow/locks/uLockCtrls.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/host/uHostItf.h"
#include "registers/tests/uSummaryTestSupport.h"
#include "registers/uBalanceTable.h"

using namespace mv;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Runs the balancing controllers and the grid's helper functions against real layers and then
// reads the split layer's in-memory rows. The fixture publishes a recording progress object, opens
// a balanced and a split layer, and hands both to the controller named here. Most helpers share
// one data set, that of split_, so the cursor, filter and edit state left by one helper are what
// the next one finds. split_ must therefore be set, normally by InitialiseDefault, before rows are
// located, remainders read or events sent.
constexpr const char* kInit = "Платформа.Балансировка.ИнициализироватьИнтерфейс";

// Keeps positions and texts in two separate lists, so a test can check the order within each list
// but not which text was showing at which position. Cancelled answers false, so a run is never
// asked to stop.
class TRecordingProgress : public ComImplements<ComObjectRoot, IServerProgress> {
 public:
  // The count passed in is dropped; only the fact and place of the call are kept in the log.
  void Begin(int32_t) override { log.push_back("begin"); }
  void Close() override { log.push_back("close"); }
  void SetPosition(int32_t position, int32_t) override { positions.push_back(position); }
  void SetText(const std::string& text) override { log.push_back(text); }
  bool Cancelled() override { return false; }
  std::vector<int32_t> positions;
  std::vector<std::string> log;
};

// Seventeen significant digits give each distinct double its own text, so a difference in the last
// bit fails a comparison. 100/3 prints as 33.333333333333336, where a shorter format would hide
// how it was rounded.
std::string Text(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

class BalanceTable : public mv::testing::SummaryDatabase {
 protected:
  // The base set-up runs first because progress_ is published into project_. TearDown goes the
  // other way round and withdraws the same pointer while the project is still there.
  void SetUp() override {
    SummaryDatabase::SetUp();
    progress_ = MakeCom<TRecordingProgress>();
    project_->PublishInterface(IServerProgress::IID, static_cast<IServerProgress*>(progress_.Get()));
  }
  void TearDown() override {
    project_->WithdrawInterface(IServerProgress::IID, static_cast<IServerProgress*>(progress_.Get()));
    SummaryDatabase::TearDown();
  }

  // The lock schema goes in only when schema_ is set, so a test that wants locks must create the
  // schema before it initialises; the other tests run without that parameter.
  ComPtr<IParamValues> Params(ILayer& balanced, ILayer& split) {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Слой", Variant(ComPtr<IUnknown>(&balanced)));
    params->Set_Value("Расщепление", Variant(ComPtr<IUnknown>(&split)));
    if (schema_) params->Set_Value("СхемаБлокировок", Variant(ComPtr<IUnknown>(schema_)));
    return params;
  }
  // A full initialisation of a fresh interface over the layers.
  ComPtr<IController> Initialise(ILayer& balanced, ILayer& split) {
    ComPtr<IController> controller = CreateController(kInit);
    controller->Execute(Params(balanced, split).Get());
    return controller;
  }
  // Stores the layers in the fixture before running the controller, since the helpers below read
  // split_. interface_ holds the controller for the rest of the test, while a controller from a
  // bare Initialise call may be dropped at once.
  void InitialiseDefault() {
    balanced_ = Opened("Т.Баланс");
    split_ = Opened("Т.Расщепление");
    interface_ = Initialise(*balanced_, *split_);
  }
  // Turns a failure into "method: message" so that a test can compare it in one line. It opens
  // layers of its own and leaves split_ alone. An exception of another kind and a run without an
  // error give texts of their own, so neither can pass for the expected failure.
  std::string InitError(const char* alias) {
    ComPtr<ILayer> balanced = Opened(alias);
    ComPtr<ILayer> split = Opened("Т.Расщепление");
    try {
      Initialise(*balanced, *split);
    } catch (const EBaseException& e) {
      // Checked at the moment of failure: an update bracket or disabled controls left behind would
      // leave the balanced layer's set unusable for its caller.
      EXPECT_FALSE(balanced->GetData()->InUpdate()) << alias;
      EXPECT_FALSE(balanced->GetData()->ControlsDisabled()) << alias;
      return e.MethodName() + ": " + e.Message();
    } catch (const std::exception& e) {
      return std::string("other: ") + e.what();
    }
    return "no error";
  }
  // Every row of the split layer's store (shown or not) as
  // "group status visible node code part sum sum2 cache", sorted.
  std::vector<std::string> Groups() {
    // PushView and PopView enclose the walk, so the filter and order a test has set up are back
    // afterwards. Without the reset the hidden split rows would be missing from the result.
    TStaticSet& data = *split_->GetData();
    data.PushView();
    data.ResetView(ViewReset::All);
    std::vector<std::string> rows;
    for (data.First(); !data.Eof(); data.Next()) {
      std::string row;
      for (const char* name : {"Группа", "Статус_в_группе", "Поле_Видимость", "Поле_Состояние", "Код", "Часть", "Сумма",
                               "Сумма2", "СуммаSumCacheField"}) {
        TField& field = data.FieldByName(name);
        // A null prints as "-", which keeps an empty cache or part apart from a real 0.
        row += (row.empty() ? "" : " ") + (field.IsNull() ? std::string("-") : field.AsString());
      }
      rows.push_back(row);
    }
    data.PopView();
    // This is a sort of texts, not numbers: "-" comes before the digits, so the row without a
    // group leads the list. Group 10 would land between 1 and 2.
    std::sort(rows.begin(), rows.end());
    return rows;
  }
  // Puts the cursor on the row of the group and status (the view's filter switched off).
  TStaticSet& At(int group, int status) {
    // The filter stays off after the call, so a test that counts visible rows must switch it on
    // again. A row that isn't found is reported, but the test goes on with the cursor wherever it
    // then is.
    TStaticSet& data = *split_->GetData();
    data.SetFiltered(false);
    EXPECT_TRUE(data.Locate("Группа;Статус_в_группе", Variant::MakeArray({Variant(group), Variant(status)})));
    return data;
  }
  // Finds split rows only, because headers and remainders have a null part. Like At, it leaves the
  // filter off and returns the same shared set.
  TStaticSet& AtPart(const char* code, const char* part) {
    TStaticSet& data = *split_->GetData();
    data.SetFiltered(false);
    EXPECT_TRUE(data.Locate("Код;Часть", Variant::MakeArray({Variant(code), Variant(part)})));
    return data;
  }
  // The remainder of the group as stored, read without moving the cursor.
  double Remainder(int group, const char* sum = "Сумма") {
    // Reads the record buffers through the fields' sectors instead of moving to the remainder row.
    // That lets a test ask for the remainder while another row is still in edit, where moving the
    // cursor would disturb the edit.
    TStaticSet& data = *split_->GetData();
    const TSector groups = data.FieldByName("Группа").Sector();
    const TSector statuses = data.FieldByName("Статус_в_группе").Sector();
    for (RecBuf record : data.RecordBuffers())
      if (!groups.IsNull(record) && groups.AsInteger(record) == group && !statuses.IsNull(record) &&
          statuses.AsInteger(record) == 3)
        return data.FieldByName(sum).Sector().AsFloat(record);
    // FAIL cannot be used in a function that returns a value, so the failure is recorded and 0
    // returned. A test expecting 0 still fails through this record.
    ADD_FAILURE() << "no remainder in group " << group;
    return 0;
  }
  // What the split layer's events give their controllers.
  ComPtr<IParamValues> SplitEvent() {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Слой", Variant(ComPtr<IUnknown>(split_)));
    return params;
  }

  // What the schema says of the split layer's current record.
  bool MayModify(const std::string& field) {
    auto visitor = MakeCom<TCanModifyFieldLockVisitor>(field, "");
    // The answer is for the row under the cursor, so call At or AtPart first. schema_ is
    // dereferenced here and must have been set.
    VisitUsedLocks(*schema_, split_.Get(), split_.Get(), true, *visitor, nullptr);
    return visitor->GetAnswer();
  }
  // Walks the same locks as MayModify with a visitor that asks about the delete action, under the
  // same two conditions: a schema and a cursor on the row in question.
  bool MayDelete() {
    auto visitor = MakeCom<TCanInsertOrDeleteLockVisitor>("", LayerAction::Delete);
    VisitUsedLocks(*schema_, split_.Get(), split_.Get(), true, *visitor, nullptr);
    return visitor->GetAnswer();
  }

  ComPtr<TRecordingProgress> progress_;
  // Null unless a test creates it; Params uses that to decide whether locks take part.
  ComPtr<ILockSchema> schema_;
  ComPtr<ILayer> balanced_, split_;
  ComPtr<IController> interface_;
};

// Each group has one header (status 1), its split rows (2) and one remainder (3). In group 1 the
// header has 100 and 10, the split rows 30 + 20 and 4 + 0, so the remainder is 50 and 6. The last
// column holds the balanced sum, 100, on the remainder row and is null elsewhere.
TEST_F(BalanceTable, InitialisationBuildsHeaderSplitAndRemainderRowsPerBalancedRecord) {
  InitialiseDefault();
  EXPECT_THAT(Groups(), ElementsAre("- 2 0 -1 9999 Q1 3 0 -",  // no balanced record: no group
                                    "1 1 1 1 0701 - 100 10 -", "1 2 0 -1 0701 Q1 30 4 -", "1 2 0 -1 0701 Q2 20 0 -",
                                    "1 3 1 -1 0701 - 50 6 100", "2 1 1 1 0702 - 50 0 -", "2 2 0 -1 0702 Q1 50 0 -",
                                    "2 3 1 -1 0702 - 0 0 50", "3 1 1 1 a and b - 30 0 -", "3 2 0 -1 a and b Q1 5 0 -",
                                    "3 3 1 -1 a and b - 25 0 30", "4 1 1 1 O'Brien - 20 0 -", "4 2 0 -1 O'Brien Q1 1 0 -",
                                    "4 3 1 -1 O'Brien - 19 0 20", "5 1 1 1 a - 7 0 -", "5 2 0 -1 a Q1 2 0 -",
                                    "5 3 1 -1 a - 5 0 7"));
  TStaticSet& data = *split_->GetData();
  // With this order a group's header comes first, its split rows follow and its remainder closes
  // it. The stepping off locked rows tested further down relies on that.
  EXPECT_EQ(data.IndexFieldNames(), "Группа;Статус_в_группе");
  EXPECT_TRUE(data.Filtered());
  // The store has 17 rows: five headers, five remainders and seven split rows, one of them without
  // a group. The filter leaves the first ten.
  EXPECT_EQ(data.RecordCount(), 10) << "headers and remainders shown, split rows hidden";
  data.First();
  EXPECT_EQ(data.FieldByName("Статус_в_группе").AsInteger(), 1);
  EXPECT_EQ(split_->GetContextParams()->Get("ПоляСуммКеш").IsNullOrEmpty(), false);
  EXPECT_EQ(balanced_->GetContextParams()->Get("ПоляРасщепления").AsString(), "'1'='1'");
  // The hidden description fields, labels as the grid shows them.
  ComPtr<ILayerFieldsDescription> fields = split_->GetDescription()->Fields();
  ASSERT_TRUE(fields->Find("Поле_Состояние"));
  EXPECT_EQ(fields->Get_DisplayLabel(), "Поле_Видимость");
  EXPECT_TRUE(fields->IsHidden());
  // Nothing of the balanced layer changes, and the stored rows stay as they were.
  EXPECT_FALSE(balanced_->GetUpdatesPending());
  EXPECT_FALSE(balanced_->GetData()->InUpdate());
  EXPECT_THAT(Rows("select ID, AMOUNT from BAL_SPLIT where ID in (11, 12)"), ElementsAre("11 30", "12 20"));
}

// Pins the exact sequence, including the step from 25 to 15, so a stage that is added, dropped or
// moved has to be changed here as well.
TEST_F(BalanceTable, ProgressRunsThroughItsPositionsAndCloses) {
  InitialiseDefault();
  EXPECT_THAT(progress_->positions, ElementsAre(0, 2, 5, 10, 25, 15, 75, 100));
  EXPECT_THAT(progress_->log, ElementsAre("Инициализация подсистемы расщепления", "begin", "Подготовка слоя", "Закачка данных",
                                          "Настройка сетки данных", "Обработка данных", "close"));
}

// The second run meets a split set that already has headers, remainders and group numbers from the
// first. Groups sorts its rows, so equality speaks of the content and not of the row order.
TEST_F(BalanceTable, InitialisingAgainRebuildsTheGroupsWithoutDoublingRows) {
  InitialiseDefault();
  const std::vector<std::string> first = Groups();
  Initialise(*balanced_, *split_);
  EXPECT_EQ(Groups(), first);
}

// The first four texts are compared letter for letter, method name included, so their spelling
// must stay in step with the code that raises them. The last two check only the part that names
// the cause.
TEST_F(BalanceTable, SettingsAndDataErrorsRaiseTheirTextsAndLeaveTheBalancedSetUsable) {
  EXPECT_EQ(InitError("Т.БезНастроек"),
            "Инициализация интерфейса балансировки: В слое [Платформа.Балансировка.Настройки] отсутвуют настройки для "
            "слоя [Т.БезНастроек]");
  EXPECT_EQ(InitError("Т.БезСумм"), "Загрузка конфигурации: Не определенн маппинг сумм в слое настроек.");
  EXPECT_EQ(InitError("Т.БезКлассификации"), "Загрузка конфигурации: Не определенн маппинг классификации в слое настроек.");
  EXPECT_EQ(InitError("Т.БезПолей"), "Загрузка конфигурации: Не определенн маппинг полей расщепления в слое настроек");
  EXPECT_THAT(InitError("Т.Дубли"), HasSubstr("Блансируемый слой содержит несколько записей"));
  EXPECT_THAT(InitError("Т.НетПоля"), HasSubstr("НетТакого"));
  // One progress object serves all six attempts and its log keeps growing, so the last entry
  // belongs to the last failure only.
  EXPECT_EQ(progress_->log.back(), "close") << "a failure finishes the progress";
}

// The group field is added to the split layer by the initialisation. Its absence after the failure
// shows that the settings are read before the split layer's structure is touched.
TEST_F(BalanceTable, AnEmptySumMappingFailsBeforeTheSplitLayerChanges) {
  ComPtr<ILayer> balanced = Opened("Т.БезСумм");
  split_ = Opened("Т.Расщепление");
  EXPECT_THROW(Initialise(*balanced, *split_), EBaseException);
  EXPECT_EQ(split_->GetData()->FindField("Группа"), nullptr);
}

// Names come from the first list and values from the second, matched by position. The quote in
// O'Brien is doubled, while "and" and the brackets stay inside the literal and cannot alter the
// condition. The year was never set, and a null becomes '' even for an integer field.
TEST_F(BalanceTable, ClassificationFiltersQuoteValuesByType) {
  TStaticSet set;
  set.AddField("Код", FieldType::String, 40);
  set.AddField("Год", FieldType::Integer);
  set.Open();
  set.Append();
  set.FieldByName("Код").SetAsString("O'Brien and (x)");
  set.Post();
  EXPECT_EQ(BalanceClassificationFilter({"К", "Г"}, {&set.FieldByName("Код"), &set.FieldByName("Год")}),
            "(К='O''Brien and (x)')and(Г='')");
  // Both ";" and "," separate pairs, and a pair may stand in double quotes. The next check shows
  // that a name without "=" is paired with itself.
  EXPECT_EQ(ReadBalancePairs("Сумма=Сумма1; Код ,\"Часть=Квартал\"").size(), 3u);
  EXPECT_EQ(ReadBalancePairs("Код").front(), std::make_pair(std::string("Код"), std::string("Код")));
}

TEST_F(BalanceTable, EditingAndDeletingSplitRowsKeepsTheRemainder) {
  InitialiseDefault();
  TStaticSet& data = AtPart("0701", "Q1");
  data.Edit();
  data.FieldByName("Сумма").SetAsFloat(40);
  // The remainder follows the assignment itself, before Post. The same check after Post makes sure
  // that the change isn't counted a second time.
  EXPECT_EQ(Remainder(1), 40) << "100 - (40 + 20), while the row is still being edited";
  data.Post();
  EXPECT_EQ(Remainder(1), 40);
  EXPECT_EQ(Remainder(1, "Сумма2"), 6) << "only the changed sum";
  AtPart("0701", "Q2").Delete();
  // Only Q1 is left, with 40, so the remainder is 100 - 40 = 60.
  EXPECT_EQ(Remainder(1), 60) << "the deleted row gives its amount back";
  // Fields that are no sums, and header rows, leave the remainder alone.
  TStaticSet& header = At(1, 1);
  // Writing 1000 to the header must not reach the remainder, so the total can't be taken from the
  // header's current sum.
  header.Edit();
  header.FieldByName("Сумма").SetAsFloat(1000);
  header.Post();
  EXPECT_EQ(Remainder(1), 60);
  // An event kind left switched off, or an update bracket left open, would make later edits pass
  // without the remainder following. The loop covers the kinds from Actions to CalcFields by
  // number.
  for (int kind = SetEvents::Actions; kind <= SetEvents::CalcFields; ++kind) EXPECT_TRUE(data.EventsEnabled(kind)) << kind;
  EXPECT_FALSE(data.InUpdate());
}

// Group 2 starts with 50 in the header, 50 in Q1 and a remainder of 0. The new row has -8, so
// after Post the remainder is 50 - (50 - 8) = 8. Unlike an edit of an existing row, an insertion
// changes nothing before it is posted.
TEST_F(BalanceTable, AnInsertedRowCountsOnceAccepted) {
  InitialiseDefault();
  TStaticSet& data = At(2, 3);
  data.Append();
  data.FieldByName("Код").SetAsString("0702");
  // Group and status are set by hand because this test doesn't run the step that fills a new
  // record.
  data.FieldByName("Группа").SetAsInteger(2);
  data.FieldByName("Статус_в_группе").SetAsInteger(2);
  data.FieldByName("Сумма").SetAsFloat(-8);
  EXPECT_EQ(Remainder(2), 0) << "not while inserting";
  data.Post();
  EXPECT_EQ(Remainder(2), 8);
}

// The new row gets status 2 and the code and group of the row the cursor was on, whether that was
// a header or a remainder. Its visibility follows the node value of the group's header, which is
// why each case writes that value first.
TEST_F(BalanceTable, NewRecordStepJoinsTheGroupOfTheCursor) {
  InitialiseDefault();
  ComPtr<IController> scroll = CreateController("Платформа.Балансировка.ОбработатьСмещениеКурсора");
  struct TCase {
    int status;
    int headerNode;
    int visible;
  };
  for (const TCase& c : {TCase{1, 1, 1}, TCase{1, 0, 0}, TCase{3, 1, 1}}) {
    TStaticSet& header = At(3, 1);
    header.Edit();
    header.FieldByName("Поле_Состояние").SetAsInteger(c.headerNode);
    header.Post();
    TStaticSet& data = At(3, c.status);
    // Must run while the cursor is still on the source row; after Append the current record is the
    // new, empty one.
    scroll->Execute(SplitEvent().Get());
    data.Append();
    auto params = Params(*balanced_, *split_);
    params->Set_Value("ТипСобытия", Variant(2));
    // A fresh interface loads its settings on the way.
    CreateController(kInit)->Execute(params.Get());
    EXPECT_EQ(data.FieldByName("Код").AsString(), "a and b");
    EXPECT_EQ(data.FieldByName("Группа").AsInteger(), 3);
    EXPECT_EQ(data.FieldByName("Статус_в_группе").AsInteger(), 2);
    EXPECT_EQ(data.FieldByName("Поле_Видимость").AsInteger(), c.visible) << c.status << " " << c.headerNode;
    // Drops the new row, so the next case starts from the same group.
    data.Cancel();
  }
}

TEST_F(BalanceTable, EqualSplitIsUnroundedWithTheLastShareFromTheOthers) {
  // The first and the last share must print the same. Taking two shares already rounded to double
  // away from 100 would print 33.333333333333329, so the second check also pins the precision of
  // the calculation.
  EXPECT_EQ(Text(BalanceShare(100, 1, 3)), "33.333333333333336");
  EXPECT_EQ(Text(BalanceShare(100, 3, 3)), "33.333333333333336");
  EXPECT_EQ(BalanceShare(7, 1, 1), 7);
  InitialiseDefault();
  // Three rows in the scope of group 1's header.
  for (const char* part : {"Q1", "Q2"}) {
    TStaticSet& row = AtPart("0701", part);
    row.Edit();
    // Status 1 puts Q1 and Q2 beside the header in group 1, so the amount of 100 is divided among
    // three rows.
    row.FieldByName("Статус_в_группе").SetAsInteger(1);
    row.FieldByName("Поле_Статус").SetAsInteger(0);
    row.FieldByName("Сумма").SetAsFloat(100);
    row.Post();
  }
  auto params = SplitEvent();
  params->Set_AsString("Поля", "Сумма");
  CreateController("Платформа.Балансировка.Расщепить")->Execute(params.Get());
  for (const char* part : {"Q1", "Q2"}) EXPECT_EQ(Text(AtPart("0701", part).FieldByName("Сумма").AsFloat()), "33.333333333333336");
  TStaticSet& data = *split_->GetData();
  data.SetFiltered(false);
  // Three rows now share group 1 and status 1, so the null part is what picks out the header.
  ASSERT_TRUE(data.Locate("Группа;Статус_в_группе;Часть", Variant::MakeArray({Variant(1), Variant(1), Variant()})));
  EXPECT_EQ(Text(data.FieldByName("Сумма").AsFloat()), "33.333333333333336");
  EXPECT_EQ(Text(At(2, 1).FieldByName("Сумма").AsFloat()), "50") << "a scope of one row keeps its value";
  // The range used as a scope and the update bracket have to be gone afterwards, or later code
  // would see only part of the rows.
  EXPECT_FALSE(data.HasRange());
  EXPECT_FALSE(data.InUpdate());
}

TEST_F(BalanceTable, PostedFictiveRowBecomesInsertedAndOperationsStepOffLockedRows) {
  InitialiseDefault();
  TStaticSet& data = AtPart("0702", "Q1");
  data.Edit();
  data.FieldByName("Поле_Статус").SetAsInteger(1);
  data.Post();
  // Commits the edit first, so that the Inserted status read below can come only from the
  // controller.
  data.CommitUpdates();
  AtPart("0702", "Q1");
  ComPtr<IController> onPost = CreateController("Платформа.Балансировка.ПослеПоста");
  onPost->Execute(SplitEvent().Get());
  EXPECT_EQ(data.GetUpdateStatus(), UpdateStatus::Inserted);
  EXPECT_EQ(data.FieldByName("Поле_Статус").AsInteger(), 0);

  ComPtr<IController> before = CreateController("Платформа.Балансировка.ОбработатьСобытие");
  At(2, 1);
  before->Execute(SplitEvent().Get());
  EXPECT_EQ(data.FieldByName("Статус_в_группе").AsInteger(), 2) << "off the header to the next row";
  // The last row is the remainder of group 5. There is no row after it, so the step must go
  // backwards.
  data.Last();
  ASSERT_EQ(data.FieldByName("Статус_в_группе").AsInteger(), 3);
  before->Execute(SplitEvent().Get());
  EXPECT_EQ(data.RecNo(), data.RecordCount() - 1) << "off the last remainder to the row before";
  At(2, 3);
  const int at = data.RecNo();
  before->Execute(SplitEvent().Get());
  EXPECT_EQ(data.RecNo(), at) << "a remainder that is not last stays";
}

TEST_F(BalanceTable, HeaderAndRemainderRowsAreLockedSplitRowsAreNot) {
  // Metadata defines the standard unlock; here one that opens every field and operation.
  ObjectFactory()->Registrator()->RegisterClass(
      "Платформа.Блокировки.Стандартные.РазблокироватьВсеПоляИДействия", [](IParamValues*) -> ComPtr<IUnknown> {
        ComPtr<ILocksHelper> helper = CreateObjectAs<ILocksHelper>("System.LocksHelper");
        ComPtr<ILockInfo> lock = helper->CreateLock("Платформа.Блокировки.Стандартные.РазблокироватьВсеПоляИДействия", 0);
        lock->AddActionInfo(helper->CreateActionInfo(LayerAction::Every, LockAction::Allow, ""));
        // The lock counts as fired on whatever record is asked about, so the unlock applies
        // everywhere and the balancing locks have to win over it on their own rows.
        QueryAs<IEventedObject>(lock->GetControllers())->ConnectController(kLockFiredEvent, MakeCom<TAlwaysYesController>());
        return ComPtr<IUnknown>(lock);
      });
  // Created before InitialiseDefault, because Params passes on only a schema that exists by then.
  schema_ = CreateObjectAs<ILocksHelper>("System.LocksHelper")->CreateLockSchema();
  InitialiseDefault();
  std::vector<std::string> names;
  for (int32_t i = 0; i < schema_->GetLockCount(); ++i) names.push_back(schema_->GetLock(i)->GetName());
  // The unlock must be in the schema exactly once. The balancing locks are matched as a subset, so
  // their order and further locks don't matter.
  EXPECT_EQ(std::count(names.begin(), names.end(), "Платформа.Блокировки.Стандартные.РазблокироватьВсеПоляИДействия"), 1);
  EXPECT_THAT(names, ::testing::IsSupersetOf({"БлокировкаПолейБалансировки", "БлокировкаСуммБалансировкиДляЗаголовочныхЗаписей",
                                              "БлокировкаУдаленияДляЗаголовочныхЗаписей"}));
  // The same rule is asked in two ways: CheckLock returns the answer, and Execute writes it to the
  // parameter Результат. Both read the current record, hence the moves before each question.
  auto answer = MakeCom<TBalanceTableBlockDeleteOperation>();
  bool noCache = false;
  At(1, 1);
  EXPECT_TRUE(answer->CheckLock(split_.Get(), split_.Get(), noCache));
  EXPECT_FALSE(MayModify("Сумма"));
  EXPECT_FALSE(MayDelete());
  At(1, 3);
  auto params = MakeCom<TParamValues>();
  params->Set_Value("ГлавныйСлой", Variant(ComPtr<IUnknown>(split_)));
  answer->Execute(params.Get());
  EXPECT_TRUE(params->Get_AsBoolean("Результат"));
  AtPart("0701", "Q1");
  EXPECT_FALSE(answer->CheckLock(split_.Get(), split_.Get(), noCache));
  EXPECT_TRUE(MayModify("Сумма"));
  EXPECT_TRUE(MayDelete());
  EXPECT_FALSE(MayModify("Код")) << "classification on every row";
}

TEST_F(BalanceTable, GridColoursHintsAndNodes) {
  InitialiseDefault();
  const std::vector<std::string> sums{"Сумма", "Сумма2"};
  auto editable = [] { return true; };
  TStaticSet& data = At(1, 3);
  data.Edit();
  struct TColour {
    double remainder;
    int32_t colour;
  };
  // A remainder of 0.0009 or exactly 0.001 still counts as balanced and is green; -0.002 is
  // outside that tolerance and red. The values are written in an edit that is cancelled
  // afterwards.
  for (const TColour& c : {TColour{0.0009, BalanceColor::LightGreen}, TColour{-0.002, BalanceColor::LightRed},
                           TColour{0.001, BalanceColor::LightGreen}}) {
    data.FieldByName("Сумма").SetAsFloat(c.remainder);
    EXPECT_EQ(BalanceCellBackground(data, "Сумма", sums, true, true, editable), c.colour) << c.remainder;
  }
  data.Cancel();
  EXPECT_EQ(BalanceRowLook(data).background, BalanceColor::ButtonFace);
  // -1 means that no colour is imposed. At returns the set that data refers to, so the cell checks
  // after this one run on the header row too.
  EXPECT_EQ(BalanceCellBackground(At(1, 1), "Сумма", sums, true, true, editable), -1) << "a header's sums keep theirs";
  EXPECT_EQ(BalanceCellBackground(data, "_AutoGroupDataNote", sums, false, true, editable), BalanceColor::ButtonFace);
  EXPECT_EQ(BalanceCellBackground(data, "Часть", sums, true, true, [] { return false; }), BalanceColor::ButtonFace);
  // A false fifth argument has the same effect as a callback that answers false: the cell gets the
  // button colour.
  EXPECT_EQ(BalanceCellBackground(data, "Часть", sums, true, false, editable), BalanceColor::ButtonFace);

  TStaticSet& header = At(1, 1);
  header.Edit();
  header.FieldByName("Поле_Статус").SetAsInteger(1);
  const TBalanceRowLook fictive = BalanceRowLook(header);
  EXPECT_EQ(fictive.background, BalanceColor::LightGreen);
  EXPECT_FALSE(fictive.callPrevious);
  EXPECT_EQ(BalanceHint(header, ""), "Фиктивная запись");
  // The cell's own hint comes first and the note follows after "\n\r"; with an empty hint the note
  // stands alone. After Cancel the mark is gone and only the cell's hint remains.
  EXPECT_EQ(BalanceHint(header, "Код"), "Код\n\rФиктивная запись");
  header.Cancel();
  EXPECT_EQ(BalanceHint(header, "Код"), "Код");

  // Expanding shows the group's split rows, collapsing hides them again; other actions do nothing.
  TStaticSet& shown = *split_->GetData();
  shown.SetFiltered(true);
  EXPECT_EQ(shown.RecordCount(), 10);
  ASSERT_TRUE(shown.Locate("Группа;Статус_в_группе", Variant::MakeArray({Variant(1), Variant(1)})));
  EXPECT_EQ(BalanceNodeState(shown), 1);
  BalanceNodeClick(shown, shown.CurrentRecord(), 3);
  EXPECT_EQ(shown.RecordCount(), 10);
  BalanceNodeClick(shown, shown.CurrentRecord(), 2);
  // Action 2 reveals Q1 and Q2 of group 1, so 10 rows become 12; action 1 brings back 10. The node
  // value goes from 1 to 2 and back, while action 3 changes nothing.
  EXPECT_EQ(shown.RecordCount(), 12);
  // The node state is read from the current row, so the header is located again after the click.
  ASSERT_TRUE(shown.Locate("Группа;Статус_в_группе", Variant::MakeArray({Variant(1), Variant(1)})));
  EXPECT_EQ(BalanceNodeState(shown), 2);
  BalanceNodeClick(shown, shown.CurrentRecord(), 1);
  EXPECT_EQ(shown.RecordCount(), 10);
  EXPECT_TRUE(shown.Filtered());
  // A remainder row has no node.
  ASSERT_TRUE(shown.Locate("Группа;Статус_в_группе", Variant::MakeArray({Variant(5), Variant(3)})));
  EXPECT_EQ(BalanceNodeState(shown), 0);
}

}  // namespace
