// Amendment rows of a data layer: what a plain reading sees, applying an operation's rows by
// keys, editing a layer into amendment rows, the reads of the register into a layer, and the
// controllers the product start-up registers.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "amendments/tests/uAmendmentsTestSupport.h"
#include "amendments/uAmendmentsRegister.h"
#include "amendments/uModificationControllers.h"
#include "amendments/uModificationEntityAdapters.h"
#include "engine/manager/uLayersEntityManager.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/orvanta/uUserInterfaceItf.h"
#include "platform/zelmar5/uFieldWriteGuard.h"
#include "amendments/uModificationHelpers.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uController.h"

using namespace mv;
using namespace mv::testing;
using ::testing::HasSubstr;

namespace {

// The layer most of these tests open. Its rows lie in LayerData under LayerRef 2391, and
// INTFIELD01 holds its field S: row 239101, which reads as a1/b1=100, has 100 there.
constexpr const char* kExpenses = "Тест.Расходы";
// The select text given with this column list must yield seven values in this order: row ID,
// layer, A, B, S, the kind of change and the operation the row belongs to.
constexpr const char* kAmendedRows =
    "insert into LayerData (ID, LayerRef, STRFIELD10, STRFIELD11, INTFIELD01, UpdateStatus, UpdateGroupIndex)";

// Turns an exception into its text, so a result of "" means the run went through. Exceptions not
// derived from std::exception are not caught here and end the test.
std::string FailureOf(const std::function<void()>& run) {
  try {
    run();
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

// The data the tests count on: base rows a1, a2, a3 (IDs 239101 and up); operation 17 with a
// changed a1, an added a4 and a deletion mark for a3 (239111 to 239113); operation 18 with changes
// of a2 and of a9, which has no base row. UpdateStatus is 1 for changed, 2 for added, 3 for
// deleted.
class AmendmentRows : public AmendmentsDatabase {
 protected:
  // Runs the controller registered under `name` with "Слой" and the operation.
  static void Run(const char* name, ILayer* layer, const Variant& operation, IParamValues* extra = nullptr) {
    auto params = MakeCom<TParamValues>();
    // The extra values go in first, so the layer and the operation set below win over entries of
    // the same name.
    if (extra) params->Assign(extra);
    params->Set_Value("Слой", Variant(ComPtr<IUnknown>(layer)));
    // An empty Variant leaves the parameter out altogether; the key check, which needs no
    // operation, is run that way.
    if (!operation.IsEmpty()) params->Set_Value("Операция.ИД", operation);
    CreateController(name)->Execute(params.Get());
  }
  // "A/B=S:UpdateStatus:UpdateGroupIndex" of every row in key order.
  static std::string Rows(ILayer* layer) {
    TStaticSet& data = *layer->GetData();
    // UpdateGroupIndex breaks the tie when a base row and an amendment share A and B: the base
    // row, whose index is null, comes first, as in "a1/b1=100:: a1/b1=150:1:17". The index stays
    // set and the cursor ends behind the last row, so callers position the set again before
    // reading a row.
    data.SetIndexFieldNames("A;B;UpdateGroupIndex");
    std::string out;
    // Null status and operation print as empty texts, which is why a base row ends in "::".
    for (data.First(); !data.Eof(); data.Next())
      out += (out.empty() ? "" : " ") + data.FieldByName("A").AsString() + "/" + data.FieldByName("B").AsString() + "=" +
             data.FieldByName("S").AsString() + ":" + data.FieldByName("UpdateStatus").AsString() + ":" +
             data.FieldByName("UpdateGroupIndex").AsString();
    return out;
  }
  // Runs `insert` with the rows `select` makes of "r (n)" for n from `first` to `last`, in parts
  // the server's recursion depth allows.
  void InsertNumbered(int first, int last, const std::string& insert, const std::string& select) {
    // A part holds at most 1000 numbers, so its query recurses 999 times, below the limit of 1024.
    // Numbers 1 to 1025 become two statements, 1 to 1000 and 1001 to 1025.
    for (int from = first; from <= last; from += 1000) {
      const int to = std::min(last, from + 999);
      Execute(insert + " with recursive r (n) as (select " + std::to_string(from) +
              " from rdb$database union all select n + 1 from r where n < " + std::to_string(to) + ") " + select);
    }
  }
  // Each call opens the layer afresh with the given variables. Edits in one returned layer are
  // therefore not seen in the next one unless they were committed to the database.
  ComPtr<ILayer> Expenses(std::initializer_list<std::pair<const char*, Variant>> context = {}) {
    auto vars = CoVariables::Create();
    for (const auto& [name, value] : context) vars->Set(name, value);
    return Opened(kExpenses, vars.Get());
  }
};

TEST_F(AmendmentRows, APlainReadingSeesBaseRowsOnly) {
  EXPECT_EQ(Rows(Expenses().Get()), "a1/b1=100:: a2/b2=200:: a3/b3=300::");
  // 8 is the 3 base rows, the 3 rows of operation 17 and the 2 of operation 18.
  EXPECT_EQ(Expenses({{"$Modification.ВыбратьПоправкиСОсновнымиДанными", Variant(1)}})->GetData()->RecordCount(), 8);
  EXPECT_EQ(Rows(Expenses({{"$Layer.UpdateGroupIndex", Variant(18)}}).Get()), "a2/b2=250:1:18 a9/b9=900:1:18");
  // Deletion marks are hidden by a non-zero whole number only.
  const struct {
    const char* value;
    int rows;
  } cases[] = {{"0", 8}, {"abc", 8}, {"", 8}, {"1", 7}, {"-5", 7}};
  // The hiding cases give 7 because one row of the 8 is a deletion mark, a3 of operation 17. Texts
  // that are no number count as zero and hide nothing, while a negative number hides like a
  // positive one.
  for (const auto& c : cases)
    EXPECT_EQ(Expenses({{"$Modification.ВыбратьПоправкиСОсновнымиДанными", Variant(1)},
                        {"$Modification.НеПоказыватьУдаленные", Variant(c.value)}})
                  ->GetData()
                  ->RecordCount(),
              c.rows)
        << c.value;
  // The register's own layers are no data layers: nothing restricts them.
  EXPECT_EQ(Opened(kOperationsRegisterLayer)->GetData()->RecordCount(), 4);
}

TEST_F(AmendmentRows, TheOptionTextsMergeByTheLayersKeys) {
  auto layer = Expenses();
  // The flag tells whether source data is shown. It turns insert to false, so a change whose keys
  // the layer lacks is dropped; with false the same change is added. The cases of operation 18 and
  // a9/b9 in the next test show both outcomes on rows.
  EXPECT_EQ(MakeCom<TApplyModifiedByKeysController>()->GroupOptions(*layer, true),
            "default=false;insert=false;keys=A,B,LayerRef;A=A;B=B;S=S;LayerRef=LayerRef;");
  EXPECT_EQ(MakeCom<TApplyModifiedByKeysController>()->GroupOptions(*layer, false),
            "default=false;insert=true;keys=A,B,LayerRef;A=A;B=B;S=S;LayerRef=LayerRef;");
  // An insertion carries update=false instead, so a row already present under the same keys is not
  // overwritten by it.
  EXPECT_EQ(MakeCom<TApplyInsertedByKeysController>()->GroupOptions(*layer, true),
            "default=false;update=false;keys=A,B,LayerRef;A=A;B=B;S=S;LayerRef=LayerRef;");
  // A deletion names the keys and no field pairs. The row found keeps its values and just receives
  // the marks, as in a3/b3=300:3:17.
  EXPECT_EQ(MakeCom<TApplyDeletedByKeysController>()->GroupOptions(*layer, true),
            "insert=false;default=false;keys=A,B,LayerRef");
}

TEST_F(AmendmentRows, ApplyingAnOperationsRowsByKeys) {
  // The expected text is what Rows gives for the whole layer, so a case also proves that the rows
  // beside the amended one stayed as they were.
  const struct {
    const char* controller;
    int32_t operation;
    std::initializer_list<std::pair<const char*, Variant>> context;
    const char* expected;
  } cases[] = {
      {"Платформа.Поправки.ПрименитьИзменение", 17, {}, "a1/b1=150:1:17 a2/b2=200:: a3/b3=300::"},
      // Source data shown: a change of a row the layer lacks is dropped; otherwise added.
      {"Платформа.Поправки.ПрименитьИзменение", 18, {}, "a1/b1=100:: a2/b2=250:1:18 a3/b3=300::"},
      {"Платформа.Поправки.ПрименитьИзменение",
       18,
       {{"$Modifications.SourceData", Variant(0)}},
       "a1/b1=100:: a2/b2=250:1:18 a3/b3=300:: a9/b9=900:1:18"},
      {"Платформа.Поправки.ПрименитьВставку", 17, {}, "a1/b1=100:: a2/b2=200:: a3/b3=300:: a4/b4=400:2:17"},
      {"Платформа.Поправки.ПрименитьУдаление", 17, {}, "a1/b1=100:: a2/b2=200:: a3/b3=300:3:17"},
      // Not collapsed: the rows come as they are, beside the base rows.
      {"Платформа.Поправки.ПрименитьИзменение",
       17,
       {{"Поправки.СвернутьПоправки", Variant(false)}},
       "a1/b1=100:: a1/b1=150:1:17 a2/b2=200:: a3/b3=300::"},
      // An operation without rows of the kind leaves the layer as it is.
      {"Платформа.Поправки.ПрименитьВставку", 18, {{"$Modifications.SourceData", Variant(0)}}, "a1/b1=100:: a2/b2=200:: a3/b3=300::"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.controller) + " " + std::to_string(c.operation));
    // The controllers change the layer in memory, so a case needs a layer of its own; a shared one
    // would carry the rows of the case before.
    auto layer = Expenses(c.context);
    // The operation goes in as text here and as a number further down; the controller takes both.
    Run(c.controller, layer.Get(), Variant(std::to_string(c.operation)));
    EXPECT_EQ(Rows(layer.Get()), c.expected);
  }
  // A merged row takes the amendment's ID.
  auto layer = Expenses();
  Run("Платформа.Поправки.ПрименитьИзменение", layer.Get(), Variant(17));
  ASSERT_TRUE(layer->GetData()->Locate("A", Variant("a1")));
  EXPECT_EQ(layer->GetData()->FieldByName("ID").AsInteger(), 239111);
}

TEST_F(AmendmentRows, AnOperationIDThatIsNoWholeNumberRaisesAndChangesNothing) {
  // Even a trailing space makes the ID unfit. With source data off, a change for a missing row
  // would be added, so an ID accepted by half would show up in the row text below.
  for (const char* id : {"17 ", "abc", "1);drop", ""}) {
    auto layer = Expenses({{"$Modifications.SourceData", Variant(0)}});
    EXPECT_THAT(FailureOf([&] { Run("Платформа.Поправки.ПрименитьИзменение", layer.Get(), Variant(id)); }),
                HasSubstr("не является целым числом"))
        << id;
    EXPECT_EQ(Rows(layer.Get()), "a1/b1=100:: a2/b2=200:: a3/b3=300::");
  }
  // A list is checked item by item: 17 passes, and the message quotes the item that did not, not
  // the whole list.
  EXPECT_THAT(FailureOf([&] { OpenLayerDataOfOperations(kExpenses, "17,1);drop", nullptr); }),
              HasSubstr("\"1);drop\" не является целым числом"));
  auto extra = CoVariables::Create();
  // The restriction on requests is text as well and gets the same check on its items before the
  // register is read.
  extra->Set("$Layer.ИД", Variant("51,0 or 1=1"));
  EXPECT_THAT(FailureOf([&] { OpenAmendmentRequests(extra.Get()); }), HasSubstr("не является целым числом"));
}

TEST_F(AmendmentRows, EditsAreSavedAsAmendmentRowsOfTheOperation) {
  // Three kinds of edit are left pending in one layer: a change of a1, a deletion of a2 and a new
  // row a5. They are to become rows of operation 19 with status 1, 3 and 2.
  auto layer = Expenses();
  TStaticSet& data = *layer->GetData();
  ASSERT_TRUE(data.Locate("A", Variant("a1")));
  data.Edit();
  data.FieldByName("S").SetAsInteger(111);
  data.Post();
  ASSERT_TRUE(data.Locate("A", Variant("a2")));
  data.Delete();
  data.Append();
  data.FieldByName("A").SetAsString("a5");
  data.FieldByName("B").SetAsString("b5");
  data.FieldByName("S").SetAsInteger(500);
  data.Post();
  // This has to run before CommitUpdates: it turns the pending edits into rows of operation 19,
  // and the commit then stores those in place of changes to the base rows.
  Run("Платформа.Поправки.СохранитьИзмененияСлояВПоправку", layer.Get(), Variant(19));
  layer->CommitUpdates(false);

  // Base rows read back unchanged, also on a connection of their own; the operation's rows hold
  // the edits.
  EXPECT_EQ(QueryValue(db_.Connection(), "select INTFIELD01 from LayerData where ID = 239101").AsInt32(), 100);
  // Deleting a2 in the layer must leave its base row in the table; the deletion exists just as a
  // mark of operation 19.
  EXPECT_EQ(QueryValue(db_.Connection(), "select count(*) from LayerData where ID = 239102").AsInt32(), 1);
  EXPECT_EQ(Rows(Expenses().Get()), "a1/b1=100:: a2/b2=200:: a3/b3=300::");
  auto amended = Expenses({{"$Layer.UpdateGroupIndex", Variant(19)}});
  // The mark for a2 keeps the value 200 of the row it deletes, so an amendment row of status 3
  // still shows what was removed.
  EXPECT_EQ(Rows(amended.Get()), "a1/b1=111:1:19 a2/b2=200:3:19 a5/b5=500:2:19");
  TStaticSet& rows = *amended->GetData();
  for (rows.First(); !rows.Eof(); rows.Next()) {
    // Rows added in memory can carry negative temporary IDs, so a positive one shows that a real
    // ID was given before storing. It must also differ from 239101, or the amendment would take
    // the place of the base row a1.
    EXPECT_GT(rows.FieldByName("ID").AsInteger(), 0);
    EXPECT_NE(rows.FieldByName("ID").AsInteger(), 239101);
    EXPECT_EQ(rows.FieldByName("OwnerUser").AsInteger(), 1);
  }
}

TEST_F(AmendmentRows, EditingTheOperationsOwnRowsAndOtherOperationsMarks) {
  // Restricted to operation 17, the layer holds that operation's three rows a1, a3 and a4 and no
  // base rows.
  auto layer = Expenses({{"$Layer.UpdateGroupIndex", Variant(17)}});
  TStaticSet& data = *layer->GetData();
  ASSERT_TRUE(data.Locate("A", Variant("a1")));
  data.Edit();
  data.FieldByName("S").SetAsInteger(160);
  data.Post();
  // Deleting the operation's own added row withdraws it.
  ASSERT_TRUE(data.Locate("A", Variant("a4")));
  data.Delete();
  Run("Платформа.Поправки.СохранитьИзмененияСлояВПоправку", layer.Get(), Variant(17));
  ASSERT_TRUE(data.Locate("A", Variant("a1")));
  // Editing a row that already belongs to the operation changes that amendment in place: it stays
  // a modified row under its ID 239111, and no second amendment of a1 arises.
  EXPECT_EQ(data.GetUpdateStatus(), UpdateStatus::Modified);
  EXPECT_EQ(data.FieldByName("ID").AsInteger(), 239111);

  // Another operation deleting operation 17's deletion mark is cancelled.
  auto other = Expenses({{"$Layer.UpdateGroupIndex", Variant(17)}});
  ASSERT_TRUE(other->GetData()->Locate("A", Variant("a3")));
  other->GetData()->Delete();
  // The layer was read for operation 17 but is saved for operation 20, so the deleted mark belongs
  // to someone else and the deletion is taken back.
  Run("Платформа.Поправки.СохранитьИзмененияСлояВПоправку", other.Get(), Variant(20));
  EXPECT_FALSE(other->GetData()->UpdatesPending());
  // All three rows are there: a3 has returned, and a4 was withdrawn in the first layer without a
  // commit, so this freshly read one still has it.
  EXPECT_EQ(other->GetData()->RecordCount(), 3);
}

TEST_F(AmendmentRows, WhichFieldsOfAnAmendedRowMayBeEdited) {
  auto layer = Expenses({{"$Modification.ВыбратьПоправкиСОсновнымиДанными", Variant(1)}});
  TStaticSet& data = *layer->GetData();
  // A base or changed row lets S be edited but not its keys, since the keys tie an amendment to
  // its base row. An added row has no base row, so its key A is free, though LayerVersion is not.
  // The row marked as deleted refuses S, and an unknown field name gives false without raising.
  const struct {
    int64_t id;
    const char* field;
    bool expected;
  } cases[] = {
      {239101, "S", true},  {239101, "A", false},           {239112, "A", true},
      {239112, "S", true},  {239112, "LayerVersion", false}, {239113, "S", false},
      {239111, "B", false}, {239101, "НетТакого", false},
  };
  for (const auto& c : cases) {
    // The controller judges the current row of the layer, so the cursor must stand on the row of
    // the case first.
    ASSERT_TRUE(data.Locate("ID", Variant(c.id)));
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Слой", Variant(ComPtr<IUnknown>(layer)));
    params->Set_Value("ИмяПоля", Variant(c.field));
    CreateController("Платформа.Поправки.ЗапретРедактированияКлючевыхПолей")->Execute(params.Get());
    EXPECT_EQ(params->Get_AsBoolean("Результат"), c.expected) << c.id << " " << c.field;
  }
}

TEST_F(AmendmentRows, AnAddedRowMayNotRepeatKeysOfTheLayer) {
  auto layer = Expenses({{"$Layer.UpdateGroupIndex", Variant(17)}});
  TStaticSet& data = *layer->GetData();
  // The check looks at the current row as well and takes no operation, hence the empty Variant.
  auto check = [&] { Run("Платформа.Поправки.ПроверитьУникальностьКлючей", layer.Get(), Variant()); };
  // The added row of the operation is unique; a changed row is not checked.
  ASSERT_TRUE(data.Locate("A", Variant("a4")));
  EXPECT_EQ(FailureOf(check), "");
  ASSERT_TRUE(data.Locate("A", Variant("a1")));
  EXPECT_EQ(FailureOf(check), "");
  data.Append();
  data.FieldByName("A").SetAsString("a2");
  data.FieldByName("B").SetAsString("b2");
  {
    // UpdateStatus is written under a guard that ends with this block. The value 2 makes the
    // appended row an added one, the kind this check applies to; a changed row would pass
    // unchecked.
    TFieldWriteGuard writable(data.FieldByName("UpdateStatus"));
    data.FieldByName("UpdateStatus").SetAsInteger(2);
  }
  // The clash is with the base row a2/b2, which is not among the rows read for operation 17.
  // Looking through the loaded rows alone would not find it.
  EXPECT_EQ(FailureOf(check), "Запись с такими ключевыми полми уже существует.");
  // The row is still unposted, and changing one key is enough: a7/b2 shares B with the base row
  // but not the pair.
  data.FieldByName("A").SetAsString("a7");
  EXPECT_EQ(FailureOf(check), "");
  // Drops the appended row, which was never posted.
  data.Cancel();
}

TEST_F(AmendmentRows, APictureByTheKindOfChange) {
  auto layer = Expenses({{"$Modification.ВыбратьПоправкиСОсновнымиДанными", Variant(1)}});
  const struct {
    int64_t id;
    int32_t index;
    const char* hint;
  } cases[] = {{239111, 5, "Запись была изменена"}, {239112, 6, "Запись была добавлена"},
               {239113, 7, "Запись была удалена"}, {239101, -1, "прежний"}};
  for (const auto& c : cases) {
    ASSERT_TRUE(layer->GetData()->Locate("ID", Variant(c.id)));
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Слой", Variant(ComPtr<IUnknown>(layer)));
    // The index and the hint are given values beforehand so that the base row, the last case, can
    // show that both are left alone when there is no amendment.
    params->Set_AsInteger("Индекс", -1);
    params->Set_AsString("Хинт", "прежний");
    CreateController("Платформа.Поправки.ПолучениеИндексаКартинкиПоправки")->Execute(params.Get());
    EXPECT_EQ(params->Get_AsInteger("Индекс"), c.index);
    EXPECT_EQ(params->Get_AsString("Хинт"), c.hint);
  }
}

// Operation rows are read in parts of 512 operations; every row arrives.
TEST_F(AmendmentRows, LongOperationListsAreReadInParts) {
  // Clears base rows and amendments of the layer, so the counts below are those of the numbered
  // rows and nothing else.
  Execute("delete from LayerData where LayerRef = 2391");
  // Rows 1..1025 of operations 7001..8025 (the server recurses 1024 deep at most).
  InsertNumbered(1, 1025, kAmendedRows, "select 300000 + n, 2391, 'a' || n, 'b', n, 1, 7000 + n from r");
  // 512 operations fill one part exactly, while 1025 need three: 512, 512 and 1. The two sizes
  // cover both the full part and the short remainder.
  for (int n : {512, 1025}) {
    std::string ids;
    for (int i = 1; i <= n; ++i) ids += (i == 1 ? "" : ",") + std::to_string(7000 + i);
    auto data = OpenLayerDataOfOperations(kExpenses, ids, nullptr);
    EXPECT_EQ(data->GetData()->RecordCount(), n);
    // Rows read from the database must not look like edits, or a later commit would write them
    // again.
    EXPECT_FALSE(data->GetData()->UpdatesPending());
  }
  // An empty list gives an open set instead of raising, so callers may read it without asking
  // first.
  EXPECT_TRUE(OpenLayerDataOfOperations(kExpenses, "", nullptr)->GetData()->Active());

  // The chain behind 2,000 operations reads them all in one restriction.
  Execute("delete from AM_OPERATIONS");
  // Gives operations 7001 to 9000, all of request 51.
  InsertNumbered(1, 2000, "insert into AM_OPERATIONS", "select 100000 + n, 7000 + n, 'О', 51, 2262 from r");
  // Rows 1 to 1025 are there from the first half, so the numbering goes on at 1026; starting at 1
  // again would repeat their IDs.
  InsertNumbered(1026, 2000, kAmendedRows, "select 300000 + n, 2391, 'a' || n, 'b', n, 1, 7000 + n from r");
  auto all = Expenses({{"$Modification.ВыбратьПоправкиСОсновнымиДанными", Variant(1)}});
  // The chain leads from the operation numbers found in the rows to the operations and on to their
  // requests. As 2000 operations share request 51, the requests hold it once.
  auto chain = GetModificationChain(7, *all->GetData());
  EXPECT_EQ(chain.operations->GetData()->RecordCount(), 2000);
  EXPECT_EQ(Column(chain.requests.Get(), "ИД"), "51");
}

TEST_F(AmendmentRows, TheRegisterReadIntoALayer) {
  auto requests = CoVariables::Create();
  requests->Set("$Layer.ИД", Variant("51,71"));
  auto restrictions = MakeCom<TParamValues>();
  restrictions->Set_Value("ПараметрыОграниченийЗаявок", Variant(ComPtr<IUnknown>(requests)));

  auto found = MakeCom<TParamValues>();
  // A copy for each controller, because the result is written back into the parameters under
  // "Слой" and the shared restrictions must stay as they are.
  found->Assign(restrictions.Get());
  CreateController("Платформа.Поправки.ПолучитьЗаявки")->Execute(found.Get());
  EXPECT_EQ(Column(QueryAs<ILayer>(found->Get_AsItf("Слой").Get()).Get(), "ИД"), "51,71");

  auto operations = MakeCom<TParamValues>();
  operations->Assign(restrictions.Get());
  CreateController("Платформа.Поправки.ПолучитьОперации")->Execute(operations.Get());
  // The restriction names requests, yet operations come back: 501 belongs to request 51 and 711 to
  // request 71.
  EXPECT_EQ(Column(QueryAs<ILayer>(operations->Get_AsItf("Слой").Get()).Get(), "ИД"), "501,711");

  // Rows of operations 501 and 711 in the articles layer.
  auto articles = manager_->CreateLayer(Variant("Тест.СтатьиЗакона"));
  auto content = MakeCom<TParamValues>();
  content->Assign(restrictions.Get());
  // Here "Слой" is an input: the controller fills the layer it is given, where the two before
  // returned a layer of their own.
  content->Set_Value("Слой", Variant(ComPtr<IUnknown>(articles)));
  CreateController("Платформа.Поправки.ПолучитьДанные")->Execute(content.Get());
  EXPECT_EQ(Column(articles.Get(), "Код"), "0101,0102,0103");

  auto bare = MakeCom<TParamValues>();
  bare->Set_Value("Слой", Variant(ComPtr<IUnknown>(articles)));
  EXPECT_EQ(FailureOf([&] { CreateController("Платформа.Поправки.ПолучитьДанные")->Execute(bare.Get()); }),
            "TGetRequestsContent: нужно задать параметры ограничений для заявок или для операций");
  // Without a restriction the call raises before touching the layer, so the rows of the previous
  // call are still there.
  EXPECT_EQ(Column(articles.Get(), "Код"), "0101,0102,0103");
}

TEST(OperationMappings, ExtraItemsMergeIntoTheBaseMapping) {
  // An extra item "-A" takes A out of the base, "-*" empties it, and other items are appended:
  // A=X,B=Y with -A,C=Z leaves B=Y and adds C=Z. Empty items are skipped, the case of a name does
  // not matter, and removing an unknown name does nothing.
  const struct {
    const char* base;
    const char* extra;
    const char* merged;
  } cases[] = {
      {"A=X,B=Y", "-A,C=Z", "B=Y,C=Z"},
      {"A=X,B=Y", "-*,C=Z", "C=Z"},
      {"A=X,B=Y,C=W", "-A,-B", "C=W"},
      {"A=X", ",,C=Z", "A=X,C=Z"},
      {"A=X,B=Y", "-a", "B=Y"},
      {"A=X", "-Q", "A=X"},
      {"A=X", "", "A=X"},
  };
  for (const auto& c : cases) {
    std::string base = c.base;
    MergeMappingList(base, c.extra);
    EXPECT_EQ(base, c.merged) << c.base << " + " << c.extra;
  }
}

TEST(OperationMappings, AnUnclosedQuoteOrAnOverlongMappingRaises) {
  std::string base = "A=X";
  EXPECT_THAT(FailureOf([&] { MergeMappingList(base, "C=\"Z"); }), HasSubstr("не закрыта кавычка"));
  EXPECT_THAT(FailureOf([&] { MergeMappingList(base, std::string(kMaxMappingText, 'Q')); }), HasSubstr("длиннее"));
  // The merge works in place, so a failure must leave the base text whole; both attempts above
  // were made on the same string.
  EXPECT_EQ(base, "A=X");
}

class AmendmentOperations : public AmendmentRows {
 protected:
  static ComPtr<IOperationTypeRecord> OperationType(int32_t code) {
    ComPtr<IUnknown> found;
    auto types = CreateObjectAs<ILayersEntityManager>(kLayersEntityManagerCustomizedName)->GetEntityList(kOperationTypesLayer);
    // An EXPECT, since the ASSERT macros of googletest cannot be used in a function that returns a
    // value; the code is printed to tell which type was missing.
    EXPECT_TRUE(types->FindByKeyFields("Код", Variant(code), IOperationTypeRecord::IID, found)) << code;
    return QueryAs<IOperationTypeRecord>(found.Get());
  }
  // Runs the operation `controller` of type `type` over `layer`.
  static void RunOperation(const char* controller, int32_t type, ILayer* layer, const char* operations,
                           std::initializer_list<std::pair<const char*, Variant>> extra = {}) {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Операция.ИсходныеДанные", Variant(ComPtr<IUnknown>(layer)));
    params->Set_Value("Операция.ИД", Variant(operations));
    params->Set_Value("Операция.ТипОперации", Variant(ComPtr<IUnknown>(OperationType(type))));
    // Set last, so an extra value may replace one of the three above.
    for (const auto& [name, value] : extra) params->Set_Value(name, value);
    CreateController(controller)->Execute(params.Get());
  }
};

// The product's start-up registers every controller of amendment rows and operations, and the
// operation metadata lists.
TEST_F(AmendmentOperations, TheStartUpRegistersTheControllersAndLists) {
  for (const char* name :
       {"Платформа.Поправки.ПрименитьВставку", "Платформа.Поправки.ПрименитьИзменение", "Платформа.Поправки.ПрименитьУдаление",
        "Платформа.Поправки.СохранитьИзмененияСлояВПоправку", "РеестрПоправок.Документы.РедактироватьПоправкиВМодальномОкне",
        "РеестрПоправок.Документы.ПоказатьДанныеВМодальномОкне", "РеестрПоправок.Документы.СоздатьИнтерфейсКакДетализацию",
        "Платформа.Поправки.ЗапретРедактированияКлючевыхПолей", "Платформа.Поправки.ПроверитьУникальностьКлючей",
        "Платформа.Поправки.ПолучениеИндексаКартинкиПоправки", "Платформа.Поправки.Операции.Индексирование",
        "Платформа.Поправки.Операции.ОтносительныеИзменения", "Платформа.Поправки.Операции.СозданиеПроцентныхПолей",
        "Платформа.Поправки.Операции.Примечание", "Платформа.Поправки.ПолучитьДанные", "Платформа.Поправки.ПолучитьОперации",
        "Платформа.Поправки.ПолучитьЗаявки"})
    EXPECT_TRUE(FindController(name)) << name;
  auto entities = CreateObjectAs<ILayersEntityManager>(kLayersEntityManagerCustomizedName);
  EXPECT_EQ(entities->GetEntityList(kOperationTypesLayer)->Size(), 5);
  EXPECT_EQ(entities->GetEntityList(kOperationBindingsLayer)->Size(), 5);
  EXPECT_EQ(entities->GetEntityList(kOperationBindingParamsLayer)->Size(), 7);
}

TEST_F(AmendmentOperations, TheMetadataListsReadTypesBindingsAndParameters) {
  auto type = OperationType(2);
  ASSERT_TRUE(type);
  EXPECT_EQ(type->GetName(), "Относительные изменения");
  EXPECT_EQ(type->GetIncremental(), 1);
  ComPtr<IList> bindings = type->GetBindings();
  ASSERT_EQ(bindings->Size(), 1);
  auto binding = QueryAs<IOperationBindingRecord>(bindings->Get(0).Get());
  EXPECT_EQ(binding->GetDescriptionLayer(), "Тест.СтрокиОпераций");
  // In a mapping the field of the layer stands left and the field of the operation's rows right: S
  // takes its value from OS.
  EXPECT_EQ(OperationParam(binding->GetParams().Get(), "Маппинг.Параметры"), "S=OS");
  EXPECT_EQ(OperationParam(binding->GetParams().Get(), "Маппинг.Значения"), "");
}

TEST_F(AmendmentOperations, ARelativeChangeSumsByKeysAndAddsMissingRows) {
  auto layer = Expenses();
  TStaticSet& data = *layer->GetData();
  int earlierHook = 0;
  // The operation uses the set's pump hook for its own work. This counter stands for a hook a
  // caller had set before, which must neither be called meanwhile nor be lost.
  data.OnRecordPumped = [&](TStaticSet&, RecBuf, int, int) { ++earlierHook; };
  RunOperation("Платформа.Поправки.Операции.ОтносительныеИзменения", 2, layer.Get(), "30");
  // The rows of operation 30 for a1/b1 add up to 12, so 100 becomes 112. a6/b6 has no row in the
  // layer and is added with its sum of 60. Neither row gets a status or an operation number.
  EXPECT_EQ(Rows(layer.Get()), "a1/b1=112:: a2/b2=200:: a3/b3=300:: a6/b6=60::");
  ASSERT_TRUE(data.Locate("A", Variant("a6")));
  // An added row gets a negative temporary ID but the real LayerRef of the layer.
  EXPECT_EQ(data.FieldByName("ID").AsInteger(), -4);
  EXPECT_EQ(data.FieldByName("LayerRef").AsInteger(), 2391);
  // The set's own hook saw nothing and is back.
  EXPECT_EQ(earlierHook, 0);
  ASSERT_TRUE(data.OnRecordPumped);
  // Called by hand to show that the hook put back is the very one set above: the counter goes from
  // 0 to 1.
  data.OnRecordPumped(data, kNoBuffer, 0, 1);
  EXPECT_EQ(earlierHook, 1);
  // The hook refers to a local counter that is destroyed before the layer, so it is taken off
  // while both still exist.
  data.OnRecordPumped = {};

  // The operation's rows as they are, when not collapsed.
  auto plain = Expenses({{"Поправки.СвернутьПоправки", Variant(false)}});
  RunOperation("Платформа.Поправки.Операции.ОтносительныеИзменения", 2, plain.Get(), "30");
  // 6 is the 3 base rows and the 3 rows of operation 30, appended one by one without summing.
  EXPECT_EQ(plain->GetData()->RecordCount(), 6);
}

TEST_F(AmendmentOperations, ANoteCopiesIntoRowsThatExistOnly) {
  auto layer = Expenses();
  RunOperation("Платформа.Поправки.Операции.Примечание", 4, layer.Get(), "31");
  // A note replaces the value instead of summing, and the row stays without marks. Keys that the
  // layer lacks add nothing, because the note options carry insert=false.
  EXPECT_EQ(Rows(layer.Get()), "a1/b1=100:: a2/b2=222:: a3/b3=300::");
}

TEST_F(AmendmentOperations, AnOperationWithoutItsMappingsOrBindingRaisesAndChangesNothing) {
  // Type 5 has a binding to the layer but no key mapping, type 6 has no binding to it at all, and
  // the third case has a sound type with an unfit item in its list of operations.
  const struct {
    const char* controller;
    int32_t type;
    const char* operations;
    const char* message;
  } cases[] = {
      {"Платформа.Поправки.Операции.ОтносительныеИзменения", 5, "30",
       "Не определен параметр Маппинг.Параметры в настройках операции 5 для слоя Тест.Расходы"},
      {"Платформа.Поправки.Операции.Примечание", 6, "31", "у операции типа 6 нет привязки к слою Тест.Расходы"},
      {"Платформа.Поправки.Операции.ОтносительныеИзменения", 2, "30,1);drop", "\"1);drop\" не является целым числом"},
  };
  for (const auto& c : cases) {
    auto layer = Expenses();
    EXPECT_THAT(FailureOf([&] { RunOperation(c.controller, c.type, layer.Get(), c.operations); }), HasSubstr(c.message));
    EXPECT_EQ(Rows(layer.Get()), "a1/b1=100:: a2/b2=200:: a3/b3=300::");
    // Unchanged rows alone would not prove enough: nothing may be left pending either, or a later
    // commit would still write.
    EXPECT_FALSE(layer->GetData()->UpdatesPending());
  }
}

TEST_F(AmendmentOperations, IndexingMultipliesByThePercentagesOfMatchingKeys) {
  Execute("update LayerData set INTFIELD01 = 1000 where ID = 239101");
  auto layer = Expenses();
  RunOperation("Платформа.Поправки.Операции.Индексирование", 1, layer.Get(), "40");
  // 1000 × 105 % = 1050; no percentage keeps the value; 0 % gives 0; a7/b7 adds nothing.
  EXPECT_EQ(Rows(layer.Get()), "a1/b1=1050:: a2/b2=200:: a3/b3=0::");
  // The percentages are worked out without leaving a helper field S_S behind in the caller's
  // layer.
  EXPECT_FALSE(layer->GetData()->FindField("S_S"));

  auto marked = Expenses({{"Поправки.ОтметитьИзменения", Variant(true)}});
  RunOperation("Платформа.Поправки.Операции.Индексирование", 1, marked.Get(), "40");
  // With marking on, all rows get the operation number 40, also a2, whose value did not change.
  // The status stays empty, so they do not count as amendment rows of a kind.
  EXPECT_EQ(Rows(marked.Get()), "a1/b1=1050::40 a2/b2=200::40 a3/b3=0::40");
}

// The parts the indexing reads its operation IDs in: fewer than 255 at once and in order, else
// the last 255, last first, until none is left.
TEST(IndexingChunks, TheLast255FirstInReverseThenTheRest) {
  // Counts up or down depending on which end is larger; both ends are included, so numbers(300,
  // 46) has 255 entries.
  auto numbers = [](int from, int to) {
    std::vector<std::string> out;
    for (int i = from; from <= to ? i <= to : i >= to; i += from <= to ? 1 : -1) out.push_back(std::to_string(i));
    return out;
  };
  const struct {
    int count;
    std::vector<std::vector<std::string>> parts;
  } cases[] = {
      {300, {numbers(300, 46), numbers(1, 45)}},
      {254, {numbers(1, 254)}},
      {255, {numbers(255, 1)}},
      {256, {numbers(256, 2), {"1"}}},
      {510, {numbers(510, 256), numbers(255, 1)}},
      {0, {{}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    std::vector<std::string> ids = c.count ? numbers(1, c.count) : std::vector<std::string>();
    std::vector<std::vector<std::string>> parts;
    // The call removes from ids what it returns, which ends the loop. It runs at least once, so an
    // empty list gives one empty part, as the last case expects.
    do parts.push_back(TakeIndexingChunk(ids));
    while (!ids.empty());
    EXPECT_EQ(parts, c.parts);
  }
}

// 300 operations are read in two parts, the last 255 first, then 45: their rows arrive part by
// part, every one of them.
TEST_F(AmendmentOperations, IndexingReadsLongOperationListsInParts) {
  Execute("insert into LayerData (ID, LayerRef, STRFIELD12, STRFIELD13, INTFIELD03, UpdateGroupIndex) "
          "with recursive r (n) as (select 1 from rdb$database union all select n + 1 from r where n < 300) "
          "select 400000 + n, 2396, 'x' || n, 'y', n, 9000 + n from r");
  std::string ids;
  for (int i = 1; i <= 300; ++i) ids += (i == 1 ? "" : ",") + std::to_string(9000 + i);
  // Uncollapsed, the percentage rows are appended as they are read, so the order of the parts can
  // be seen in the layer: 3 base rows and 300 appended make 303.
  auto layer = Expenses({{"Поправки.СвернутьПоправки", Variant(false)}});
  RunOperation("Платформа.Поправки.Операции.Индексирование", 1, layer.Get(), ids.c_str());
  TStaticSet& data = *layer->GetData();
  ASSERT_EQ(data.RecordCount(), 303);
  // The appended rows in the order they came: the operations of each part, whatever order the
  // server gave them in within it.
  std::vector<int64_t> operations;
  TField& operation = data.FieldByName("UpdateGroupIndex");
  for (data.First(); !data.Eof(); data.Next())
    if (!operation.IsNull()) operations.push_back(operation.AsInteger());
  // Must stop the test on a wrong count, since the sorts below step 255 entries into the vector.
  ASSERT_EQ(operations.size(), 300u);
  // The parts are sorted separately, so the order within a part is ignored but a row in the wrong
  // part is still found.
  std::sort(operations.begin(), operations.begin() + 255);
  std::sort(operations.begin() + 255, operations.end());
  // The first part covers IDs 46 to 300 of the list, so entry 0 must be 9046 and entry 254 must be
  // 9300. The second starts over: entry 255 is 9001 and entry 299 is 9045.
  for (size_t i = 0; i < 300; ++i)
    ASSERT_EQ(operations[i], i < 255 ? 9046 + static_cast<int64_t>(i) : 9001 + static_cast<int64_t>(i - 255)) << i;
}

TEST_F(AmendmentOperations, PercentFieldsAreAddedOnce) {
  auto layer = Expenses();
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Операция.ИсходныеДанные", Variant(ComPtr<IUnknown>(layer)));
  // The second run finds S_S already there and must neither raise nor add it again.
  for (int run = 0; run < 2; ++run) CreateController("Платформа.Поправки.Операции.СозданиеПроцентныхПолей")->Execute(params.Get());
  ASSERT_TRUE(layer->GetData()->FindField("S_S"));
  EXPECT_EQ(layer->GetData()->FieldByName("S_S").DataType(), layer->GetData()->FieldByName("S").DataType());
}

// A declared interface that remembers how it was made and shown.
class TFakeWindow : public ComImplements<TBaseObject, IUserInterface> {
 public:
  explicit TFakeWindow(IParamValues* params) {
    alias = params->Get_AsString("АлиасСлоя");
    // Keeps a reference to the layer variables, so the test can look at them after the controller
    // has finished with the window.
    layerParams = QueryAs<IVariables>(params->Get_AsItf("ПараметрыСлоя").Get());
  }
  ComPtr<IUnknown> GetView() override { return {}; }
  Variant GetProperty(const std::string&) override { return {}; }
  void SetProperty(const std::string&, const Variant&) override {}
  void InstallInForm(int64_t, int32_t) override {}
  void Install(ILayoutContainer*, const std::string&) override {}
  void Uninstall(ILayoutContainer*) override {}
  int32_t ShowModal(const std::string& shownCaption) override {
    // The caption is stored before the failure is raised, so it is known even for a window that
    // could not be shown.
    caption = shownCaption;
    if (failShowing) throw EBaseException("TFakeWindow", "окно не показано", "ShowModal");
    return 1;
  }
  void NotifyContentChanged() override {}
  void AddParams(IParamValues*) override {}
  void Finalize() override {
    finalized = true;
    // The base class still has to do its own finalizing; the flag is just recorded on the way.
    TBaseObject::Finalize();
  }

  std::string alias, caption;
  ComPtr<IVariables> layerParams;
  bool finalized = false;
  // Static, because the window is made inside the controller and the test cannot reach the object
  // before it is shown. The setting outlives a window, so TearDown puts it back.
  static inline bool failShowing = false;
};

class AmendmentWindows : public AmendmentsDatabase {
 protected:
  void SetUp() override {
    AmendmentsDatabase::SetUp();
    // The factory function refers to this fixture and keeps the window it made last in last_. It
    // has to be unregistered before the fixture goes, which TearDown does first.
    ObjectFactory()->Registrator()->RegisterClass("Тест.ОкноПоправок", [this](IParamValues* params) {
      last_ = MakeCom<TFakeWindow>(params);
      return ComPtr<IUnknown>(static_cast<IUserInterface*>(last_.Get()));
    });
  }
  void TearDown() override {
    ObjectFactory()->UnregisterClass("Тест.ОкноПоправок");
    TFakeWindow::failShowing = false;
    last_.Reset();
    AmendmentsDatabase::TearDown();
  }
  static ComPtr<TParamValues> Params(std::initializer_list<std::pair<const char*, Variant>> values) {
    auto params = MakeCom<TParamValues>();
    for (const auto& [name, value] : values) params->Set_Value(name, value);
    return params;
  }
  ComPtr<TFakeWindow> last_;
};

TEST_F(AmendmentWindows, TheEditorShowsTheOperationsDataModally) {
  // For version 3 the layer variables hold the operation group and the version, for -1 the group
  // alone, which gives the counts 2 and 1 below.
  for (int32_t version : {-1, 3}) {
    auto params = Params({{"АлиасСлоя", Variant(kExpenses)}, {"ИДГруппыИзменений", Variant(17)},
                          {"НомерВерсии", Variant(version)}, {"Интерфейс", Variant("Тест.ОкноПоправок")}});
    CreateController("РеестрПоправок.Документы.РедактироватьПоправкиВМодальномОкне")->Execute(params.Get());
    ASSERT_TRUE(last_);
    EXPECT_EQ(last_->alias, kExpenses);
    EXPECT_EQ(last_->caption, "Исправления к данным");
    EXPECT_TRUE(last_->finalized);
    EXPECT_EQ(last_->layerParams->Get("ИДГруппыИзменений").AsInt32(), 17);
    // No version variable for -1.
    EXPECT_EQ(last_->layerParams->Count(), version == -1 ? 1 : 2) << version;
  }
  auto unknown = Params({{"АлиасСлоя", Variant(kExpenses)}, {"ИДГруппыИзменений", Variant(17)},
                         {"НомерВерсии", Variant(-1)}, {"Интерфейс", Variant("Тест.НетТакого")}});
  EXPECT_EQ(FailureOf([&] { CreateController("РеестрПоправок.Документы.РедактироватьПоправкиВМодальномОкне")->Execute(unknown.Get()); }),
            "Интерфейс с именем \"Тест.НетТакого\" не поддерживается");
}

TEST_F(AmendmentWindows, TheResultWindowReadsTheAssemblyAndIsFinalisedWhenShowingFails) {
  TFakeWindow::failShowing = true;
  auto params = Params({{"Сборка", Variant(12)}, {"ИмяИнтерфейса", Variant("Тест.ОкноПоправок")}, {"АлиасСлоя", Variant(kExpenses)}});
  // The message of the failed showing reaches the caller unchanged, though the window is finalized
  // in between.
  EXPECT_EQ(FailureOf([&] { CreateController("РеестрПоправок.Документы.ПоказатьДанныеВМодальномОкне")->Execute(params.Get()); }),
            "окно не показано");
  ASSERT_TRUE(last_);
  EXPECT_TRUE(last_->finalized);
  EXPECT_EQ(last_->layerParams->Get("$Version.Сборка").AsInt32(), 12);
}

TEST_F(AmendmentWindows, ADetailInterfaceOnlyForTheOpenDetailAskedFor) {
  // A window needs three things together: the detail is open, its ID equals the wanted 5, and the
  // layer alias is not empty. The last three cases each break one of them.
  const struct {
    bool open;
    int32_t detail;
    const char* alias;
    bool created;
  } cases[] = {{true, 5, kExpenses, true}, {false, 5, kExpenses, false}, {true, 6, kExpenses, false}, {true, 5, "", false}};
  for (const auto& c : cases) {
    // Forgets the window of the case before; otherwise a case that creates none would seem to have
    // made one.
    last_.Reset();
    auto params = Params({{"Сборка", Variant(12)}, {"ИмяИнтерфейса", Variant("Тест.ОкноПоправок")}, {"АлиасСлоя", Variant(c.alias)},
                          {"ИДДетализации", Variant(c.detail)}, {"ТребуемыйИД", Variant(5)},
                          {"ДетализацияОткрыта", Variant(c.open)}, {"Интерфейс", Variant("прежний")}});
    CreateController("РеестрПоправок.Документы.СоздатьИнтерфейсКакДетализацию")->Execute(params.Get());
    EXPECT_EQ(bool(last_), c.created);
    // The parameter starts as "прежний", so null shows that an earlier interface is cleared when
    // none is created, not left standing.
    EXPECT_EQ(params->Get_Value("Интерфейс").IsNull(), !c.created);
  }
}

TEST_F(AmendmentRows, RegisterFieldsOfTheExtraMappingJoinTheOperationRows) {
  TStaticSet rows;
  rows.AddField("UpdateGroupIndex", FieldType::Integer);
  rows.Open();
  for (int id : {501, 711}) {
    rows.Append();
    rows.FieldByName("UpdateGroupIndex").SetAsInteger(id);
    rows.Post();
  }
  auto layer = Expenses();
  auto operations = Opened(kOperationsRegisterLayer);
  auto requests = Opened(kRequestsRegisterLayer);
  // The first item has the prefix "Заявка." and is filled from the requests register. It is used
  // up, so the text comes back with the second item alone for the steps that follow.
  std::string mapping = "НомерЗаявки=Заявка.Номер,Сумма2=Сумма";
  AddRegistryFieldsToAmendmentData(rows, "Тест.СтрокиОпераций", *layer, operations.Get(), mapping, requests.Get());
  EXPECT_EQ(mapping, "Сумма2=Сумма");
  EXPECT_TRUE(layer->GetData()->FindField("Сумма2"));
  std::string filled;
  // The operation number of a row leads to its operation and from there to the request: 501 gives
  // request 51 with number З-51, 711 gives 71 with З-71. The request's ID is added as
  // Modif_ИДЗаявки.
  for (rows.First(); !rows.Eof(); rows.Next())
    filled += rows.FieldByName("Modif_ИДЗаявки").AsString() + ":" + rows.FieldByName("НомерЗаявки").AsString() + " ";
  EXPECT_EQ(filled, "51:З-51 71:З-71 ");
  EXPECT_EQ(rows.FieldByName("НомерЗаявки").DataType(), FieldType::String);

  // Without a prefix nothing changes; an unclosed quote raises before anything is added.
  std::string plain = "Сумма3=Сумма";
  AddRegistryFieldsToAmendmentData(rows, "Тест.СтрокиОпераций", *layer, operations.Get(), plain, requests.Get());
  EXPECT_EQ(plain, "Сумма3=Сумма");
  EXPECT_FALSE(layer->GetData()->FindField("Сумма3"));
  std::string broken = "Н=Заявка.\"Номер,Сумма4=Сумма";
  EXPECT_THAT(FailureOf([&] {
                AddRegistryFieldsToAmendmentData(rows, "Тест.СтрокиОпераций", *layer, operations.Get(), broken, requests.Get());
              }),
              HasSubstr("не закрыта кавычка"));
  EXPECT_FALSE(layer->GetData()->FindField("Сумма4"));
}

TEST(OperationMappings, IdentifierTokensTakeCyrillicLettersWithYo) {
  // The start counts bytes, not letters: "Заявка." is six letters of two bytes in UTF-8 and a dot,
  // so the next token starts at 13. Leading blanks are skipped, dots and backslashes belong to a
  // token, and a hyphen or an equals sign ends it. A start beyond the text gives an empty token.
  const struct {
    const char* text;
    size_t start;
    const char* token;
  } cases[] = {
      {"Заявка.Счёт,x", 13, "Счёт"},  {"  Abc_1.x\\y=z", 0, "Abc_1.x\\y"}, {"Ёлка-2", 0, "Ёлка"},
      {"=", 0, ""},                   {"A", 5, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadIdentifierToken(c.text, c.start), c.token) << c.text;
}

TEST(OperationOptions, RelativeChangesSumAndNotesCopy) {
  // The key pairs appear both in the list of keys and as assignments, while the value pairs are
  // wrapped in sum, so several operation rows with the same keys become one change.
  EXPECT_EQ(BuildRelativeChangeOptions("K1=OK1,K2=OK2", "S=OS", "", "", "", false, false),
            "default=false;keys=K1,K2;K1=OK1;K2=OK2;S=sum(OS)");
  // With both flags set, BudgetRef joins the keys and UpdateGroupIndex is carried over, so sums
  // are kept apart by budget.
  EXPECT_EQ(BuildRelativeChangeOptions("K1=OK1", "S=OS,T=OT", "", "", "", true, true),
            "default=false;keys=K1,BudgetRef;K1=OK1;BudgetRef=BudgetRef;S=sum(OS);T=sum(OT);UpdateGroupIndex=UpdateGroupIndex");
  // The extra key mapping "-K2" removes K2 from the keys and its assignment, so rows differing in
  // K2 alone are summed together.
  EXPECT_EQ(BuildRelativeChangeOptions("K1=OK1,K2=OK2", "S=OS", "", "-K2", "", false, false),
            "default=false;keys=K1;K1=OK1;S=sum(OS)");
  // The value mapping of a note goes in as it stands, commas included and without sum.
  EXPECT_EQ(BuildNoteOptions("K1=OK1", "N=ON,M=OM", "", "", "", false), "insert=false;default=false;keys=K1;K1=OK1;N=ON,M=OM");
}

}  // namespace
