// The automation adapters driven late-bound by name, as scripts and the host drive them, over
// layers of a throw-away database: a layer opened, edited, committed and rolled back; its
// description and fields; control runs; the enumeration store, the customizer and the
// calculator; and the failures the callers see.

#include <gmock/gmock.h>

#include <map>

#include "com/uAutomationAdapters.h"
#include "com/tests/uTestAdapterOwner.h"
#include "com/uAdapterConversions.h"
#include "com/automation/uLayersTypeLibrary.h"
#include "engine/layer/uLayerBufferItf.h"
#include "engine/layer/uLayerRegisterItf.h"
#include "engine/manager/uLayerRegisterDefs.h"
#include "platform/com/uDispatchById.h"
#include "engine/fields/uLayerCheckerItf.h"
#include "engine/layer/uLayerImplementatorItf.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uDispatchTable.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/tarvel5/uDataSetAdapter.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"

using namespace mv;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using mv::testing::MakeController;
using mv::testing::TTestOwner;

namespace {

constexpr const char* kFixture = R"(
CREATE TABLE EXPENSES (ID INTEGER NOT NULL PRIMARY KEY, CODE VARCHAR(40), AMOUNT NUMERIC(18,2), NOTE VARCHAR(40),
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO EXPENSES (ID, CODE, AMOUNT, NOTE) VALUES (1, '0701', 5000, 'план');
INSERT INTO EXPENSES (ID, CODE, AMOUNT, NOTE) VALUES (2, '0702', 200, NULL);
INSERT INTO EXPENSES (ID, CODE, AMOUNT, NOTE) VALUES (3, '0703', -10, 'возврат');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (7, 'Расходы', 'EXPENSES', 'Бюджет.Расходы');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (8, 'Контроль знака', 'EXPENSES', 'Бюджет.КонтрольЗнака');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (9, 'Контроль размера', 'EXPENSES', 'Бюджет.КонтрольРазмера');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (71, 7, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (72, 7, 'КБК', 'CODE', 3, 1, 40);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (73, 7, 'Сумма', 'AMOUNT', 23, 2, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, LinkedField) VALUES (74, 7, 'Примечание', 'NOTE', 3, 2, 40, 72);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (75, 7, 'ControlResult', 'ControlResult', 1, 4, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (76, 7, 'ControlMessage', 'ControlMessage', 3, 4, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (81, 8, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (83, 8, 'Сумма', 'AMOUNT', 23, 2, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (85, 8, 'ControlResult', 'ControlResult', 1, 4, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (86, 8, 'ControlMessage', 'ControlMessage', 3, 4, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (91, 9, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (93, 9, 'Сумма', 'AMOUNT', 23, 2, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (95, 9, 'ControlResult', 'ControlResult', 1, 4, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (96, 9, 'ControlMessage', 'ControlMessage', 3, 4, 255);
INSERT INTO Enums (ID, Name) VALUES (5, 'Виды расходов');
INSERT INTO EnumValues (EnumRef, Val, Name) VALUES (5, 1, 'Текущие');
INSERT INTO EnumValues (EnumRef, Val, Name) VALUES (5, 2, 'Капитальные');
)";

// A checker whose controls give fixed results: per control layer ID, "record ID -> result and
// message" written into the target's rows; it notes the sources of every run.
class TFixedResultsChecker : public ComImplements<TBaseObject, ILayerChecker> {
 public:
  // One prepared outcome: the row with this ID gets the result and message in place of the neutral
  // pair.
  struct TResult {
    int32_t recordID;
    int32_t result;
    std::string message;
  };
  // Keyed by the ID of the control layer. A control without an entry gets an empty list, so it
  // writes only the neutral result into the rows.
  std::map<int32_t, std::vector<TResult>> results;
  // One entry per control run: the number of sources handed in, or -1 when the run got no map at
  // all. That keeps "no sources" apart from an empty collection.
  std::vector<int32_t> sourceCounts;

  // This and the other short overrides only satisfy the interface; the tests work through
  // ControlLayer.
  bool HasRules(int32_t) override { return false; }
  bool CheckRecordRules(ILayer*, int32_t) override { return true; }
  bool CheckControl(ILayer*) override { return true; }
  void Reset() override {}
  bool CalculateControl(bool, ILayer*, ILayer*, IInterfaceMap*) override { return true; }
  // Answers true whatever it writes. When ControlLayerData answers false in a test, that verdict
  // was therefore drawn from the results in the rows and not from this return value.
  bool ControlLayer(ILayer* target, int32_t controlID, IControlForm*, bool, IInterfaceMap* sources, uint8_t,
                    ComPtr<ILayer>*) override {
    sourceCounts.push_back(sources ? sources->Count() : -1);
    TStaticSet& data = *target->GetData();
    for (data.First(); !data.Eof(); data.Next()) {
      data.Edit();
      // Every row is first set to result 1 with an empty message, so nothing is left from an
      // earlier control; a prepared result for the row's ID then overwrites the pair before Post.
      data.FieldByName("ControlResult").SetValue(Variant(1));
      data.FieldByName("ControlMessage").SetValue(Variant(""));
      for (const TResult& result : results[controlID])
        if (data.FieldByName("ID").AsInteger() == result.recordID) {
          data.FieldByName("ControlResult").SetValue(Variant(result.result));
          data.FieldByName("ControlMessage").SetValue(Variant(result.message));
        }
      data.Post();
    }
    return true;
  }
};

class AutomationAdapters : public ::testing::Test {
 protected:
  // The order follows the dependencies: the manager is found through the project, and the owner
  // that the adapters are made with wraps the manager.
  void SetUp() override {
    project_ = mv::testing::TestHostProject(db_);
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
    owner_ = MakeCom<TTestOwner>(manager_);
  }
  // The owner and the fixture's reference to the manager are dropped before the globals are freed.
  void TearDown() override {
    owner_.Reset();
    manager_.Reset();
    FreeGlobalVars();
  }

  // Each call creates a new engine layer, not yet opened. Two calls with one alias give two layers
  // that share only the database table, which is how the tests read back what was committed.
  ComPtr<IDispatch> Layer(const char* alias = "Бюджет.Расходы") {
    return MakeLayerAdapter(owner_.Get(), manager_->CreateLayer(Variant(alias)));
  }
  // By default a call may resolve to a method or to a property read, as a script's would. Writing
  // a property needs Put or an explicit PropertyPut kind.
  static Variant Call(IDispatch& object, std::string_view name, std::vector<Variant> args = {},
                      DispatchKind kind = DispatchKind::MethodOrPropertyGet) {
    return object.Invoke(name, kind, args);
  }
  static ComPtr<IDispatch> Object(const Variant& value) { return value.AsInterface<IDispatch>(); }
  // The value to set is the last argument and any index comes before it: {"Сумма", 250} sets the
  // field "Сумма" to 250.
  static void Put(IDispatch& object, std::string_view name, std::vector<Variant> args) {
    object.Invoke(name, DispatchKind::PropertyPut, args);
  }
  // "ID:value" of a column over every row of a dataset adapter.
  static std::vector<std::string> Column(IDispatch& data, const char* field) {
    // Walks the set with its own cursor and leaves it past the last row, so a test that needs a
    // certain row must position the set again afterwards.
    std::vector<std::string> out;
    for (Call(data, "First"); !Call(data, "Eof").AsBool(); Call(data, "Next"))
      out.push_back(Call(data, "FieldValue", {Variant("ID")}).AsString() + ":" +
                    Call(data, "FieldValue", {Variant(field)}).AsString());
    return out;
  }
  void Execute(const std::string& sql) { MakeCom<TQueryManager>(db_.Settings())->Execute(sql, {}); }
  // The message of what `call` raised.
  template <class Call>
  static std::string Failure(Call call) {
    // The template parameter hides the fixture's Call helper inside this function, so `call()` is
    // the lambda passed in. If nothing is raised, the fixed text returned below fails the
    // comparison with a readable message.
    try {
      call();
    } catch (const std::exception& error) {
      return error.what();
    }
    return "(no failure)";
  }

  // Declared first and so destroyed last: the project, manager and owner below are released while
  // the database still exists.
  TestDatabase db_{kFixture};
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
  ComPtr<TTestOwner> owner_;
};

}  // namespace

TEST_F(AutomationAdapters, ALayerOpensEditsCommitsAndRollsBackByName) {
  auto layer = Layer();
  EXPECT_EQ(Call(*layer, "LayerId").AsInt32(), 7);
  // The adapter answers "Manager" with the owner it was made with, not with the engine's manager.
  EXPECT_TRUE(SameObject(Object(Call(*layer, "Manager")).Get(), owner_.Get()));
  Call(*layer, "Open");
  auto data = Object(Call(*layer, "LayerData"));
  EXPECT_THAT(Column(*data, "Сумма"), ElementsAre("1:5000", "2:200", "3:-10"));
  EXPECT_FALSE(Call(*layer, "UpdatesPending").AsBool());

  ASSERT_TRUE(Call(*data, "Locate", {Variant("ID"), Variant(2)}).AsBool());
  // Posting ends the edit of the row but only makes it pending in the layer; the database gets it
  // with Commit, which also clears the pending state.
  Call(*data, "Edit");
  Put(*data, "FieldValue", {Variant("Сумма"), Variant(250)});
  Call(*data, "Post");
  EXPECT_TRUE(Call(*layer, "UpdatesPending").AsBool());
  Call(*layer, "Commit");
  EXPECT_FALSE(Call(*layer, "UpdatesPending").AsBool());

  // A second layer reads the table itself, so 250 here proves that the commit reached the database
  // and not just the first layer's memory.
  auto reread = Layer();
  Call(*reread, "Open");
  auto rereadData = Object(Call(*reread, "LayerData"));
  EXPECT_THAT(Column(*rereadData, "Сумма"), ElementsAre("1:5000", "2:250", "3:-10"));

  Call(*rereadData, "First");
  Call(*rereadData, "Delete");
  EXPECT_TRUE(Call(*reread, "UpdatesPending").AsBool());
  // Rollback undoes only what is pending: row 1 returns, while row 2 keeps the committed 250. The
  // data adapter taken before it goes on working.
  Call(*reread, "Rollback");
  EXPECT_THAT(Column(*rereadData, "Сумма"), ElementsAre("1:5000", "2:250", "3:-10"));

  // The same data adapter now sees no rows, although the table still holds three.
  Call(*reread, "OpenEmpty");
  EXPECT_EQ(Call(*rereadData, "RecordCount").AsInt32(), 0);
}

TEST_F(AutomationAdapters, LayerDataOutlivesTheAdapterItCameFrom) {
  ComPtr<IDispatch> data;
  {
    // The layer adapter is released at the end of this scope, so the data object alone has to keep
    // alive what it reads from. Scripts may hold the data and let the layer go.
    auto layer = Layer();
    Call(*layer, "Open");
    data = Object(Call(*layer, "LayerData"));
  }
  EXPECT_EQ(Call(*data, "RecordCount").AsInt32(), 3);
}

TEST_F(AutomationAdapters, EveryCallMakesANewAdapterOverTheSameEngineObject) {
  auto layer = Layer();
  auto first = Object(Call(*layer, "Description"));
  auto second = Object(Call(*layer, "Description"));
  // Adapters cannot be compared by identity, as each read of "Description" makes one; sameness has
  // to be checked on the engine object behind them.
  EXPECT_FALSE(SameObject(first.Get(), second.Get()));
  EXPECT_EQ(EngineDescriptionOf(first.Get()).Get(), EngineDescriptionOf(second.Get()).Get());

  // The adapter answers the engine layer with the wrapped layer, and hands it out as a handle.
  ComPtr<ILayer> engine = QueryAs<ILayer>(layer.Get());
  ASSERT_TRUE(engine);
  EXPECT_EQ(EngineLayerOf(layer.Get()).Get(), engine.Get());
  // "InnerObject" is a number that resolves to the engine layer's own pointer; it identifies the
  // wrapped object, not the adapter.
  EXPECT_EQ(ResolveHandleAs<ILayer>(Call(*layer, "InnerObject").AsInt64()), engine.Get());
  // The way back from the engine's side: the implementator reached through the adapter names the
  // adapter itself.
  auto implementator = QueryAs<ILayerImplementator>(layer.Get());
  EXPECT_TRUE(SameObject(implementator->GetImplementator().IfUnknown(), layer.Get()));

  // Two adapters over one layer are equal; a clone is another layer.
  auto again = MakeLayerAdapter(owner_.Get(), engine);
  // Equals looks at the wrapped engine layer, so two separately made adapters over one layer count
  // as equal.
  EXPECT_TRUE(QueryAs<IObject>(layer.Get())->Equals(QueryAs<IObject>(again.Get()).Get()));
  auto clone = Object(Call(*layer, "Clone"));
  EXPECT_FALSE(QueryAs<IObject>(layer.Get())->Equals(QueryAs<IObject>(clone.Get()).Get()));
  EXPECT_EQ(QueryAs<IObject>(layer.Get())->ToString(), "TLayerAdapter");
}

TEST_F(AutomationAdapters, DescriptionParamsAndFieldCursor) {
  auto layer = Layer();
  auto description = Object(Call(*layer, "Description"));
  EXPECT_EQ(Call(*description, "Params", {Variant("TableName_")}).AsString(), "EXPENSES");
  // "DBName" is a column of the field descriptions, and here the layer's description answers it
  // with an empty text instead of raising.
  EXPECT_EQ(Call(*description, "Params", {Variant("DBName")}).AsString(), "");
  EXPECT_EQ(Call(*description, "Params", {Variant("Alias")}).AsString(), "Бюджет.Расходы");
  Put(*description, "Params", {Variant("Name"), Variant("Расходы бюджета")});
  EXPECT_EQ(Call(*description, "Params", {Variant("Name")}).AsString(), "Расходы бюджета");

  auto fields = Object(Call(*description, "Fields"));
  std::vector<std::string> names;
  for (Call(*fields, "First"); !Call(*fields, "Eof").AsBool(); Call(*fields, "Next"))
    names.push_back(Call(*fields, "Params", {Variant("FieldName")}).AsString());
  EXPECT_EQ(static_cast<int32_t>(names.size()), Call(*fields, "RecordCount").AsInt32());
  // Only the first three names are pinned, in the order of their IDs 71, 72 and 73; the number of
  // names is checked against RecordCount instead of a fixed figure.
  EXPECT_THAT(std::vector<std::string>(names.begin(), names.begin() + 3), ElementsAre("ID", "КБК", "Сумма"));

  ASSERT_TRUE(Call(*fields, "Find", {Variant("КБК")}).AsBool());
  // The linked list belongs to the field the cursor stands on, so Find has to come first. Field 74
  // "Примечание" has LinkedField 72, the ID of "КБК", which gives one row.
  auto linked = Object(Call(*fields, "GetLinkedFieldList"));
  EXPECT_EQ(Call(*linked, "RecordCount").AsInt32(), 1);
  EXPECT_EQ(Call(*linked, "Params", {Variant("FieldName")}).AsString(), "Примечание");
  EXPECT_FALSE(Call(*fields, "Find", {Variant("Нет")}).AsBool());
  // Clone takes a filter and gives a cursor of its own. Of the fixture's fields only 73 and 74
  // have role 2, hence two rows.
  auto filtered = Object(Call(*fields, "Clone", {Variant("FieldRole = 2")}));
  EXPECT_EQ(Call(*filtered, "RecordCount").AsInt32(), 2);
}

TEST_F(AutomationAdapters, AFormulaOfSixHundredCharactersIsSplitAt512AndReadWhole) {
  auto fields = Object(Call(*Object(Call(*Layer(), "Description")), "Fields"));
  ASSERT_TRUE(Call(*fields, "Find", {Variant("Сумма")}).AsBool());
  // 600 characters: the first 512 go to Formula1 and the remaining 88 to Formula2. Different
  // letters on each side show a cut that is off by one.
  const std::string formula = std::string(512, 'a') + std::string(88, 'b');
  Put(*fields, "Params", {Variant("formula"), Variant(formula)});
  EXPECT_EQ(Call(*fields, "Params", {Variant("Formula1")}).AsString(), std::string(512, 'a'));
  EXPECT_EQ(Call(*fields, "Params", {Variant("Formula2")}).AsString(), std::string(88, 'b'));
  // Reading the whole formula joins both parts, and the parameter's name is matched whatever its
  // case.
  EXPECT_EQ(Call(*fields, "Params", {Variant("FORMULA")}).AsString(), formula);

  // A short formula has to empty Formula2 as well; otherwise the 88 old characters would be
  // appended when the formula is read whole.
  Put(*fields, "Params", {Variant("Formula"), Variant("Сумма * 2")});
  EXPECT_EQ(Call(*fields, "Params", {Variant("Formula1")}).AsString(), "Сумма * 2");
  EXPECT_EQ(Call(*fields, "Params", {Variant("Formula2")}).AsString(), "");
}

TEST_F(AutomationAdapters, AppliedTypeContextNameOnlyForFieldsOfAnAppliedType) {
  auto fields = Object(Call(*Object(Call(*Layer(), "Description")), "Fields"));
  ASSERT_TRUE(Call(*fields, "Find", {Variant("КБК")}).AsBool());
  EXPECT_EQ(Call(*fields, "Params", {Variant("AppliedTypeContextName")}).AsString(), "");
  // The type reference alone is not enough: the name is still empty until the flag is set too.
  // Neither of the first two reads may ask the owner.
  Put(*fields, "Params", {Variant("FieldTypeRef"), Variant(12)});
  EXPECT_EQ(Call(*fields, "Params", {Variant("AppliedTypeContextName")}).AsString(), "") << "flag not set";
  Put(*fields, "Params", {Variant("FieldFlags"), Variant(1)});
  EXPECT_EQ(Call(*fields, "Params", {Variant("appliedtypecontextname")}).AsString(), "Контекст12");
  // One entry in all, so of the three reads only the last, with both reference and flag set, went
  // to the owner.
  EXPECT_THAT(owner_->askedTypes, ElementsAre("12:ContextAlias"));
}

TEST_F(AutomationAdapters, AttributesAreKeptByTheLayerNotByItsAdapter) {
  ComPtr<ILayer> engine = manager_->CreateLayer(Variant("Бюджет.Расходы"));
  // The adapter is a temporary that dies with this statement. The value found through the next
  // adapter must therefore be stored with the engine layer, and an attribute that was not set
  // reads as null.
  Call(*MakeLayerAdapter(owner_.Get(), engine), "Attribute", {Variant("Отметка"), Variant(42)}, DispatchKind::PropertyPut);
  EXPECT_EQ(Call(*MakeLayerAdapter(owner_.Get(), engine), "Attribute", {Variant("Отметка")}).AsInt32(), 42);
  EXPECT_TRUE(Call(*MakeLayerAdapter(owner_.Get(), engine), "Attribute", {Variant("Нет")}).IsNull());
}

TEST_F(AutomationAdapters, SetOptionsAnswersTheOptionsInForceBefore) {
  auto layer = Layer();
  const int32_t before = Call(*layer, "GetOptions").AsInt32();
  EXPECT_EQ(Call(*layer, "SetOptions", {Variant(before | 2)}).AsInt32(), before);
  EXPECT_EQ(Call(*layer, "GetOptions").AsInt32(), before | 2);
  // If `before` were 1, the first call would answer 1 and store 3, and this one would pass 0x101,
  // answer 3 and store 1 again, as the bit above the low byte is dropped.
  EXPECT_EQ(Call(*layer, "SetOptions", {Variant(0x100 | before)}).AsInt32(), before | 2) << "low byte only";
  EXPECT_EQ(Call(*layer, "GetOptions").AsInt32(), before);
}

TEST_F(AutomationAdapters, ControlWithoutControlDescriptionsPassesAndChangesNothing) {
  auto layer = Layer();
  Call(*layer, "Open");
  // No checker is registered in this test, and "*" finds no control to run for the layer, so the
  // call has to succeed and leave the rows unmarked.
  EXPECT_TRUE(Call(*layer, "ControlLayerData", {Variant("*")}).AsBool());
  EXPECT_FALSE(Call(*layer, "UpdatesPending").AsBool());
}

TEST_F(AutomationAdapters, TwoControlsOfOneRecordKeepTheWorstResultAndBothMessages) {
  auto checker = MakeCom<TFixedResultsChecker>();
  // Control 8 fails record 3 with result 3, while control 9 gives that record a 1 and record 1 a
  // 2. The overlap on record 3 tests the merging, and the milder result comes second, so a plain
  // overwrite would be noticed.
  checker->results[8] = {{3, 3, "знак"}};
  checker->results[9] = {{3, 1, "ноль"}, {1, 2, "много"}};
  ObjectFactory()->RegisterObject(kLayerCheckerName, ComPtr<ILayerChecker>(checker));
  auto layer = Layer();
  Call(*layer, "Open");
  // The aliases are separated by a comma, and the space after it does not belong to the alias.
  EXPECT_FALSE(Call(*layer, "ControlLayerData", {Variant("Бюджет.КонтрольЗнака, Бюджет.КонтрольРазмера")}).AsBool());
  auto data = Object(Call(*layer, "LayerData"));
  // The higher result wins: record 1 gets 2, record 2 stays at the neutral 1 and record 3 keeps 3.
  // Messages are joined in the order of the controls with a comma after each, and empty ones add
  // nothing.
  EXPECT_THAT(Column(*data, "ControlResult"), ElementsAre("1:2", "2:1", "3:3"));
  EXPECT_THAT(Column(*data, "ControlMessage"), ElementsAre("1:много,", "2:", "3:знак,ноль,"));

  // Without the failing control the run passes.
  EXPECT_TRUE(Call(*layer, "ControlLayerData", {Variant("Бюджет.КонтрольРазмера")}).AsBool());
  EXPECT_THAT(Column(*data, "ControlResult"), ElementsAre("1:2", "2:1", "3:1"));

  // An unknown alias stops the run before any control, however long the list.
  std::string aliases = "Бюджет.КонтрольРазмера";
  // The first alias is valid and the next 100000 are not. The error must name "Нет0", the first
  // unknown one, and the rows must keep the results of the previous run.
  for (int i = 0; i < 100000; ++i) aliases += ",Нет" + std::to_string(i);
  EXPECT_EQ(Failure([&] { Call(*layer, "ControlLayerData", {Variant(aliases)}); }),
            "ControlLayerData: не найден контрольный слой \"Нет0\"");
  EXPECT_THAT(Column(*data, "ControlResult"), ElementsAre("1:2", "2:1", "3:1"));
}

TEST_F(AutomationAdapters, ControlSourcesServeOneControlRunOnly) {
  auto checker = MakeCom<TFixedResultsChecker>();
  ObjectFactory()->RegisterObject(kLayerCheckerName, ComPtr<ILayerChecker>(checker));
  auto layer = Layer();
  Call(*layer, "Open");
  auto sources = CoVariables::Create();
  sources->Set("Источник", Variant(Layer()));
  // A value that is not a layer is left out of the sources without an error, so the checker is
  // handed one source out of two.
  sources->Set("НеСлой", Variant(5));
  Call(*layer, "SetControlSources", {Variant(sources)});
  EXPECT_TRUE(Call(*layer, "ControlLayerData", {Variant("Бюджет.КонтрольЗнака")}).AsBool());
  EXPECT_TRUE(Call(*layer, "ControlLayerData", {Variant("Бюджет.КонтрольЗнака")}).AsBool());
  // The first run gets the one source and uses it up; the second gets no map at all, which is
  // noted as -1.
  EXPECT_THAT(checker->sourceCounts, ElementsAre(1, -1));
}

TEST_F(AutomationAdapters, DeleteAllDataEndsWhenDeletedRowsStayInView) {
  ComPtr<ILayer> engine = manager_->CreateLayer(Variant("Бюджет.Расходы"));
  // The engine layer is opened directly because the test needs the set itself, to change which
  // rows it shows; the adapter made next works on the same set.
  engine->Open(nullptr, false);
  auto layer = MakeLayerAdapter(owner_.Get(), engine);
  TStaticSet& data = *engine->GetData();
  // A set that shows its deleted rows keeps its count when a row is deleted.
  data.SetUpdateRecordTypes(UpdateKinds::All);
  Call(*layer, "DeleteAllData");
  EXPECT_EQ(data.RecordCount(), 3);
  data.SetUpdateRecordTypes(UpdateKinds::Live);
  EXPECT_EQ(data.RecordCount(), 0) << "every row was deleted once";

  // Brings all three rows back, so the second pass repeats the deletion in the ordinary view,
  // where a deleted row disappears and the count falls to 0.
  Call(*layer, "Rollback");
  EXPECT_EQ(data.RecordCount(), 3);
  Call(*layer, "DeleteAllData");
  EXPECT_EQ(data.RecordCount(), 0);
}

TEST_F(AutomationAdapters, MembersThatNeedALayerRefuseOtherObjects) {
  auto layer = Layer();
  Call(*layer, "Open");
  // A collection of variables stands for any object that is not a layer; the members that need a
  // layer have to recognise it and raise their own message.
  auto notALayer = CoVariables::Create();
  EXPECT_EQ(Failure([&] { Call(*layer, "FilterDetailForCaption", {Variant("Деталь"), Variant(notALayer)}); }),
            "FilterDetailForCaption: Не могу привести переданный слой к ILayer!");
  EXPECT_EQ(Failure([&] { Call(*layer, "GroupDataAuto", {Variant(notALayer), Variant("keys=*")}); }),
            "ILayer::GroupDataAuto: В Source передан неподходящий объект");
  // A detail path of any length ends at its first unknown detail.
  std::string path;
  // The path has 100000 parts, and the first of them already names no detail, so the error has to
  // come there whatever the length. The call below with 10000 dots does the same for a path of
  // empty parts.
  for (int i = 0; i < 100000; ++i) path += "Деталь.";
  EXPECT_THAT(Failure([&] { Call(*layer, "FilterDetailForCaption", {Variant(path), Variant(layer)}); }),
              HasSubstr("Деталь"));
  EXPECT_THAT(Failure([&] { Call(*layer, "FilterDetailForCaption", {Variant(std::string(10000, '.')), Variant(layer)}); }),
              HasSubstr("не имеет детализации"));
  // A missing object is an answer of false and not an error, unlike an object of the wrong kind.
  EXPECT_FALSE(Call(*layer, "LocateForDetail", {Variant(ComPtr<IUnknown>())}).AsBool());
  EXPECT_THAT(Failure([&] { Call(*layer, "DoControl", {Variant(notALayer), Variant(), Variant(false)}); }),
              HasSubstr("не является слоем"));
  // The layer buffer comes with the exchange subsystem, which the library registers.
  EXPECT_TRUE(Call(*layer, "CreateBuffer").IfUnknown());
  // The cause of a failed search is put behind a fixed heading and a line break, so the test looks
  // for the heading only.
  EXPECT_THAT(Failure([&] { Call(*layer, "LocateForBuffer", {Variant(notALayer)}); }),
              HasSubstr("Ошибка при поиске записи по ключам буфера: \r\n"));
  // Called outside Failure on purpose of the check: with an unsuitable buffer this member simply
  // returns, and an exception would end the test.
  Call(*layer, "GroupDataFromBuffer", {Variant(notALayer), Variant(0)});
  // An adapter cannot be made without an owner or without a layer; both arguments are refused at
  // creation, not at the first call.
  EXPECT_THROW(MakeLayerAdapter(nullptr, QueryAs<ILayer>(layer.Get())), EIllegalArgumentException);
  EXPECT_THROW(MakeLayerAdapter(owner_.Get(), nullptr), EIllegalArgumentException);
}

TEST_F(AutomationAdapters, EventsFiredByNameHandTheirParametersBack) {
  ComPtr<ILayer> engine = manager_->CreateLayer(Variant("Бюджет.Расходы"));
  auto layer = MakeLayerAdapter(owner_.Get(), engine);
  std::string seen;
  // The controller is connected to the engine layer while the event is fired through the adapter,
  // so the test covers the whole way there and back. The answer is written into the caller's own
  // collection.
  engine->ConnectController("НачалоИзменений", MakeController([&](IParamValues* params) {
                              seen = params->Get_Value("Вход").AsString();
                              params->Set_Value("Выход", Variant("ответ"));
                            }));
  auto params = CoVariables::Create();
  params->Set("Вход", Variant("запрос"));
  Call(*layer, "FireEvent", {Variant("НачалоИзменений"), Variant(params)});
  EXPECT_EQ(seen, "запрос");
  EXPECT_EQ(params->Get("Выход").AsString(), "ответ");
  // An empty value in place of the parameters is accepted, whereas the object of another kind
  // below is refused.
  Call(*layer, "FireEvent", {Variant("НачалоИзменений"), Variant()});

  EXPECT_THAT(Failure([&] { Call(*layer, "FireEvent", {Variant("НачалоИзменений"), Variant(layer)}); }),
              HasSubstr("не является коллекцией переменных"));

  Call(*layer, "DisableEvents", {Variant("НачалоИзменений")});
  // Emptied so that a controller still running after DisableEvents would be noticed by the
  // "запрос" it writes.
  seen.clear();
  Call(*layer, "FireEvent", {Variant("НачалоИзменений"), Variant(params)});
  EXPECT_EQ(seen, "");
}

TEST_F(AutomationAdapters, CustomizerEditModeAndActions) {
  auto layer = Layer();
  // 0x81 is 129; keeping the low seven bits leaves 1, so the top bit of the byte is dropped.
  Put(*layer, "EditMode", {Variant(0x81)});
  EXPECT_EQ(Call(*layer, "EditMode").AsInt32(), 1) << "low seven bits";
  EXPECT_TRUE(Call(*layer, "CanAction", {Variant(1)}).AsBool());
  EXPECT_TRUE(Call(*layer, "CanAction", {Variant(3)}).AsBool());
  EXPECT_FALSE(Call(*layer, "CanAction", {Variant(7)}).AsBool());
  // The controller's refusal comes on top of the edit mode: action 1, allowed a moment ago, is now
  // denied, and action 3 is not affected.
  QueryAs<ILayer>(layer.Get())->ConnectController("МожноВставить", MakeController([](IParamValues* params) {
    params->Set_Value("ВставкаРазрешена", Variant(false));
  }));
  EXPECT_FALSE(Call(*layer, "CanAction", {Variant(1)}).AsBool());
  EXPECT_TRUE(Call(*layer, "CanAction", {Variant(3)}).AsBool());

  auto customizer = Object(Call(*layer, "Customizer"));
  TStaticSet rows;
  // The set starts without fields and the customizer adds the layer's fields to it. The set is a
  // local object behind the adapter, so it must live until the calls are done.
  Call(*customizer, "CustomizeData", {Variant(GetDataSetAdapter(nullptr, rows)), Variant(0)});
  EXPECT_NE(rows.FindField("Сумма"), nullptr);
  EXPECT_THAT(Failure([&] { Call(*customizer, "CustomizeData", {Variant(5), Variant(0)}); }),
              HasSubstr("набор данных"));
  EXPECT_NE(Call(*customizer, "LinkedFieldsList").AsInt32(), 0);
  EXPECT_FALSE(Object(Call(*customizer, "HandbookCache"))) << "no handbooks, no cache";
}

TEST_F(AutomationAdapters, EnumStoreByNameAndByID) {
  auto store = MakeEnumStoreAdapter(owner_.Get(), manager_->GetEnumStore());
  // The enumeration may be given by name or by ID; the type of the first argument decides which.
  EXPECT_EQ(Call(*store, "GetName", {Variant("Виды расходов"), Variant(2)}).AsString(), "Капитальные");
  EXPECT_EQ(Call(*store, "GetName", {Variant(5), Variant(1)}).AsString(), "Текущие");
  // Names of values are matched whatever their case: "капитальные" finds "Капитальные" with value
  // 2. An unknown name of a value or an enumeration gives -1 and no error.
  EXPECT_EQ(Call(*store, "GetValue", {Variant(5), Variant("капитальные")}).AsInt32(), 2);
  EXPECT_EQ(Call(*store, "GetValue", {Variant("Виды расходов"), Variant("Нет")}).AsInt32(), -1);
  EXPECT_EQ(Call(*store, "GetNames", {Variant(5)}).AsString(), "1=Текущие,2=Капитальные");
  EXPECT_EQ(Call(*store, "GetEnumIDByName", {Variant("виды расходов")}).AsInt32(), 5);
  EXPECT_EQ(Call(*store, "GetEnumIDByName", {Variant("Нет")}).AsInt32(), -1);
}

TEST_F(AutomationAdapters, CalculatorTotalsTheLayer) {
  auto layer = Layer();
  Call(*layer, "Open");
  auto calculator = Object(Call(*layer, "CreateLayerCalculator"));
  // An empty argument and a comma-separated one are both accepted; the calls pass when neither
  // raises.
  Call(*calculator, "CalcSumLayer", {Variant("")});
  Call(*calculator, "CalcSumLayer", {Variant("1,3")});
}

TEST_F(AutomationAdapters, CallersResolveNamesOnceAndCallByDispatchID) {
  auto layer = Layer().As<IDispatchById>();
  ASSERT_TRUE(layer);
  struct Case {
    const char* name;
    int32_t dispid;
  };
  // The numbers are part of the contract: a caller resolves a name once and keeps the ID, so
  // renumbering a member would send such callers to another one. The last case shows that names
  // are matched whatever their case.
  for (const Case& c : {Case{"LayerId", 2}, Case{"Open", 8}, Case{"LayerData", 6}, Case{"Commit", 5},
                        Case{"OpenWithCalculate", 9}, Case{"Calculate", 11}, Case{"controllayerdata", 20}})
    EXPECT_EQ(DispatchIdOf(*layer, c.name), c.dispid) << c.name;

  // Uses the IDs from the table without resolving them again: 2 reads LayerId, 8 opens the layer
  // and 6 gives its data.
  EXPECT_EQ(InvokeDispatchId(*layer, 2, DispatchKind::PropertyGet).AsInt32(), 7);
  InvokeDispatchId(*layer, 8, DispatchKind::Method);
  auto data = InvokeDispatchId(*layer, 6, DispatchKind::PropertyGet).AsInterface<IDispatch>();
  EXPECT_EQ(Call(*data, "RecordCount").AsInt32(), 3);

  // A failure reaches the caller as a failed result with the engine's message.
  std::vector<Variant> args{Variant("Деталь"), Variant(5)};
  Variant result;
  // By dispatch ID a failure comes back as a result code, not as an exception, and its text has to
  // be fetched from the error info. The text is the same one that the late-bound call raises.
  EXPECT_TRUE(Failed(layer->InvokeById(46, DispatchKind::Method, args, result)));
  EXPECT_EQ(TakeErrorInfo().description, "FilterDetailForCaption: Не могу привести переданный слой к ILayer!");
  int32_t dispid = 0;
  EXPECT_EQ(layer->GetIDsOfNames("НетТакого", dispid), DISP_E_UNKNOWNNAME);

  // Every adapter answers its library interface.
  EXPECT_TRUE(Supports(layer.Get(), layers_tlb::FindInterface("ILayer")->iid));
  auto description = Call(*layer, "Description").AsUnknown();
  EXPECT_TRUE(Supports(description.Get(), layers_tlb::FindInterface("ILayerDescription")->iid));
  auto store = MakeEnumStoreAdapter(owner_.Get(), manager_->GetEnumStore());
  EXPECT_TRUE(Supports(store.Get(), layers_tlb::FindInterface("IEnumStore")->iid));
}

namespace {

// An accounting register for the tests: a layer of the fixture that notes what it is asked.
class TTestRegister : public ComImplements<TBaseObject, ILayerRegister> {
 public:
  explicit TTestRegister(ComPtr<ILayer> layer) : layer_(std::move(layer)) {}
  // Asked for ILayer, the register answers with the wrapped layer's own interface; other requests
  // go to the base. The layer so obtained is a separate object, and a null `out` is left for the
  // base to handle.
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    if (out && iid == ILayer::IID) return layer_->QueryInterface(iid, out);
    return ComImplements::QueryInterface(iid, out);
  }
  bool ImportData(ILayer* source, int32_t importType) override {
    // The alias in the note shows which layer reached the engine, so a test can tell that the
    // adapter was unwrapped on the way.
    calls.push_back("import " + source->GetDescription()->Get_Alias() + " " + std::to_string(importType));
    return true;
  }
  int32_t RecalcIndexes() override { return 0; }
  int32_t Collapse(int32_t, int32_t) override { return 0; }
  ComPtr<ILayerRegisterDef> GetDefinition() override { return {}; }
  void GetCurrentData(IVariables* context, int32_t importType) override {
    // A missing context is noted as "-", which keeps it apart from a context that was passed on.
    calls.push_back("current " + (context ? context->Get("Год").AsString() : std::string("-")) + " " +
                    std::to_string(importType));
  }
  std::vector<std::string> calls;
  ComPtr<ILayer> layer_;
};

}  // namespace

TEST_F(AutomationAdapters, ARegisterIsALayerLateBoundAndARegisterThroughItsInterface) {
  ComPtr<ILayer> layer = manager_->CreateLayer(Variant("Бюджет.Расходы"));
  auto engineRegister = MakeCom<TTestRegister>(layer);
  auto adapter = MakeLayerRegisterAdapter(owner_.Get(), ComPtr<IUnknown>(static_cast<ILayerRegister*>(engineRegister.Get())));
  EXPECT_EQ(Call(*adapter, "LayerId").AsInt32(), 7) << "late bound: the layer's members";
  // Asked for the engine's interface, the adapter hands out the register itself and not a wrapper,
  // so engine code works on the original.
  EXPECT_EQ(QueryAs<ILayerRegister>(adapter.Get()).Get(), static_cast<ILayerRegister*>(engineRegister.Get()));
  void* byPublishedID = nullptr;
  ASSERT_EQ(adapter->QueryInterface(ParseGuid("{AEADE699-62BD-4B14-9B00-D2B7BC635ABB}"), &byPublishedID), S_OK)
      << "the register interface as other components ask for it";
  // QueryInterface has already counted this reference, so Attach takes it over. The written-out
  // GUID has to lead to the same pointer as the C++ interface did.
  auto published = ComPtr<ILayerRegister>::Attach(static_cast<ILayerRegister*>(byPublishedID));
  EXPECT_EQ(published.Get(), static_cast<ILayerRegister*>(engineRegister.Get()));
  EXPECT_EQ(QueryAs<ILayer>(adapter.Get()).Get(), layer.Get());
  EXPECT_EQ(QueryAs<IObject>(adapter.Get())->ToString(), "TLayerRegisterAdapter");
  // Unlike a layer's adapter, a register's adapter names no implementator.
  EXPECT_TRUE(QueryAs<ILayerImplementator>(adapter.Get())->GetImplementator().IsEmpty());

  ComPtr<IUnknown> face;
  ASSERT_EQ(adapter->QueryInterface(layers_tlb::FindInterface("ILayerRegister")->iid, reinterpret_cast<void**>(&face)), S_OK);
  // The call wrote an IDispatchById pointer into an IUnknown variable, so it is cast back to what
  // it is. Detach and Attach pass the one counted reference along; without Detach it would be
  // released twice.
  auto registerFace = ComPtr<IDispatchById>::Attach(reinterpret_cast<IDispatchById*>(face.Detach()));
  EXPECT_TRUE(SameObject(registerFace.Get(), adapter.Get())) << "one object";
  // The ID is looked up by name on the register's face, and the handle read through either face
  // must be the same.
  EXPECT_EQ(InvokeDispatchId(*registerFace, DispatchIdOf(*registerFace, "InnerObject"), DispatchKind::PropertyGet).AsInt64(),
            Call(*adapter, "InnerObject").AsInt64());
  InvokeDispatchId(*registerFace, 108, DispatchKind::Method, {Variant()});  // SelectData
  // The data has to be selected before it is read: the layer was not opened by the test, and
  // member 101 gives the three rows only after the call above.
  auto data = Object(InvokeDispatchId(*registerFace, 101, DispatchKind::PropertyGet));
  EXPECT_EQ(Call(*data, "RecordCount").AsInt32(), 3);

  Call(*registerFace, "ImportData", {Variant(Layer()), Variant(2)});
  auto context = CoVariables::Create();
  context->Set("Год", Variant(2025));
  // The import type is left out and reaches the register as 0, hence "current 2025 0".
  Call(*registerFace, "GetCurrentData", {Variant(context)});
  EXPECT_THAT(engineRegister->calls, ElementsAre("import Бюджет.Расходы 2", "current 2025 0"));

  // The filter keeps 5000 and 200 and drops -10, so two of the three rows remain in the layer's
  // own set.
  Call(*registerFace, "Filter", {Variant("Сумма > 0")}, DispatchKind::PropertyPut);
  EXPECT_EQ(layer->GetData()->RecordCount(), 2);
  Call(*registerFace, "PushFilter");
  Call(*registerFace, "Filter", {Variant("")}, DispatchKind::PropertyPut);
  EXPECT_EQ(layer->GetData()->RecordCount(), 3);
  // Restores the pushed filter as a whole: both its text and its effect on the rows, which go from
  // three back to two.
  Call(*registerFace, "PopFilter");
  EXPECT_EQ(Call(*registerFace, "Filter").AsString(), "Сумма > 0");
  EXPECT_EQ(layer->GetData()->RecordCount(), 2);
  EXPECT_FALSE(Call(*registerFace, "InternalLayer").IfUnknown());

  // A plain layer is refused when the adapter is made, because it does not answer the register's
  // interface.
  EXPECT_THAT(Failure([&] { MakeLayerRegisterAdapter(owner_.Get(), ComPtr<IUnknown>(layer)); }),
              HasSubstr("не является регистром"));
}

TEST_F(AutomationAdapters, CacheViewsNameLayersByCommasAndMarkTheRest) {
  auto cache = CoVariables::Create();
  ComPtr<ILayer> layer = manager_->CreateLayer(Variant("Бюджет.Расходы"));
  // The dots in a name become commas in the view, so "Бюджет.Расходы" is found there as
  // "Бюджет,Расходы". An entry without a layer, null or a number, keeps its place with a fixed
  // text, so the count stays 3.
  cache->Set("Бюджет.Расходы", Variant(layer));
  cache->Set("Бюджет.Пусто", Variant::Null());
  cache->Set("Число", Variant(5));
  ComPtr<IVariables> view = CacheView(owner_.Get(), cache.Get());
  ASSERT_EQ(view->Count(), 3);
  EXPECT_EQ(EngineLayerOf(view->Get("Бюджет,Расходы").IfUnknown()).Get(), layer.Get());
  EXPECT_TRUE(Supports(view->Get("Бюджет,Расходы").IfUnknown(), layers_tlb::FindInterface("ILayer")->iid));
  EXPECT_EQ(view->Get("Бюджет,Пусто").AsString(), "Нет данных");
  EXPECT_EQ(view->Get("Число").AsString(), "Нет данных");
  // Without a cache there is no view either: the answer is an empty pointer and not an empty
  // collection.
  EXPECT_FALSE(CacheView(owner_.Get(), nullptr));
}

TEST_F(AutomationAdapters, PumpTakesAnotherDescriptionsRowsAndFields) {
  auto target = Object(Call(*Layer(), "Description"));
  auto source = Object(Call(*Layer("Бюджет.КонтрольЗнака"), "Description"));
  // The target is overwritten, not merged: it takes the source's alias and its fields, and "КБК",
  // which only the target had, is gone.
  Call(*target, "Pump", {Variant(source)});
  EXPECT_EQ(Call(*target, "Params", {Variant("Alias")}).AsString(), "Бюджет.КонтрольЗнака");
  EXPECT_EQ(Call(*Object(Call(*target, "Fields")), "RecordCount").AsInt32(),
            Call(*Object(Call(*source, "Fields")), "RecordCount").AsInt32());
  // The field list is fetched anew after the pump, so the test sees the fields that the
  // description has now.
  auto fields = Object(Call(*target, "Fields"));
  EXPECT_FALSE(Call(*fields, "Find", {Variant("КБК")}).AsBool()) << "the target's own fields are gone";
  EXPECT_THAT(Failure([&] { Call(*target, "Pump", {Variant(CoVariables::Create())}); }),
              HasSubstr("не является описанием слоя"));
}

namespace {

// A layer buffer of the exchange subsystem, as the layer adapter uses it: rows keyed by "КБК",
// grouped into from a source and merged back into a layer by mode (noted).
class TTestBuffer : public ComImplements<TDispatchable<TTestBuffer>, ILayerBufferInternal> {
 public:
  // The notes go into the factory's list by reference, so the factory has to outlive its buffers.
  // The key is copied, so changing it in the factory affects only buffers made afterwards.
  TTestBuffer(std::vector<std::string>& calls, std::string keyValue) : calls_(calls), keyValue_(std::move(keyValue)) {
    rows.AddField("КБК", FieldType::String, 40);
    rows.AddField("Сумма", FieldType::Float);
    rows.Open();
  }
  // The table is built once and shared by all buffers; its functions get the buffer they work on
  // as an argument.
  static const TDispatchTable<TTestBuffer>& DispatchMembers() {
    static const auto table =
        TDispatchTable<TTestBuffer>()
            .Property("Data", 0, [](TTestBuffer& b, std::span<Variant>) { return Variant(GetDataSetAdapter(nullptr, b.rows)); })
            .Method("GetKeys", 0, 0, [](TTestBuffer&, std::span<Variant>) { return Variant("КБК,Сумма"); })
            .Method("GetKeyValues", 0, 1, [](TTestBuffer& b, std::span<Variant>) {
              // An empty key stands for a buffer whose keys cannot be read. Otherwise the values
              // follow the order of GetKeys: "КБК" gets the key and "Сумма" gets 200.
              if (b.keyValue_.empty()) throw EBaseException("TTestBuffer", "ключи не заданы");
              return Variant::MakeArray({Variant(b.keyValue_), Variant(200)});
            });
    return table;
  }
  // Nothing is merged; the row count in the note tells whether the source's rows arrived in the
  // buffer before the merge.
  void GroupFromBuffer(ILayer* target, int32_t mode) override {
    calls_.push_back("merge into " + target->GetDescription()->Get_Alias() + " by " + std::to_string(mode) + " of " +
                     std::to_string(rows.RecordCount()) + " rows");
  }
  TStaticSet& GetDataSet() override { return rows; }
  TStaticSet rows;

 private:
  std::vector<std::string>& calls_;
  std::string keyValue_;
};

class TTestBufferFactory : public ComImplements<TBaseObject, ILayerBufferFactory> {
 public:
  ComPtr<IDispatch> CreateBuffer(ILayer* layer, int32_t copyData) override {
    calls.push_back("buffer over " + layer->GetDescription()->Get_Alias() + " copying " + std::to_string(copyData));
    return MakeCom<TTestBuffer>(calls, keyValue);
  }
  void GroupDataInternal(IDispatch* layer, const std::string& mapping) override {
    // The flag is 1 when the object passed in answers the library's ILayer interface, so the note
    // tells an adapter from a bare engine layer.
    calls.push_back("group " + std::to_string(Supports(layer, layers_tlb::FindInterface("ILayer")->iid)) + " " + mapping);
  }
  std::vector<std::string> calls;
  std::string keyValue = "0702";
};

}  // namespace

TEST_F(AutomationAdapters, LayerBuffersGroupLocateAndMergeThroughTheExchangeSubsystem) {
  auto factory = MakeCom<TTestBufferFactory>();
  ObjectFactory()->RegisterObject(kLayerBufferFactoryName, ComPtr<ILayerBufferFactory>(factory));
  auto layer = Layer();
  Call(*layer, "Open");

  // This source was not opened, so its buffer stays empty, and the mode 5 is passed on. The second
  // call gives a dataset instead of a layer and leaves the mode out, which arrives as 0.
  Call(*layer, "GroupDataAuto", {Variant(Layer()), Variant("keys=КБК;Сумма=Sum(Сумма)"), Variant(5)});
  auto source = Layer();
  Call(*source, "Open");
  Call(*layer, "GroupDataAuto", {Variant(Call(*source, "LayerData")), Variant("keys=КБК;Сумма=Sum(Сумма)")});
  EXPECT_THAT(factory->calls, ElementsAre("buffer over Бюджет.Расходы copying 3", "merge into Бюджет.Расходы by 5 of 0 rows",
                                          "buffer over Бюджет.Расходы copying 3", "merge into Бюджет.Расходы by 0 of 3 rows"))
      << "an unopened source gives no rows";

  auto buffer = Object(Call(*layer, "CreateBuffer"));
  // The buffer's keys are "0702" and 200, which fit only the record with ID 2; the layer's cursor
  // has to stand on it afterwards.
  EXPECT_TRUE(Call(*layer, "LocateForBuffer", {Variant(buffer)}).AsBool());
  EXPECT_EQ(Call(*Object(Call(*layer, "LayerData")), "FieldValue", {Variant("ID")}).AsInt32(), 2);
  factory->keyValue = "0799";
  // A new buffer is made because the earlier one keeps its copy of the old key. No record has the
  // code "0799", so the search answers false without raising.
  EXPECT_FALSE(Call(*layer, "LocateForBuffer", {Variant(Object(Call(*layer, "CreateBuffer"))), Variant(0)}).AsBool());
  factory->keyValue.clear();
  // Here the buffer itself raises while its keys are read; the caller gets that text behind the
  // search's own heading.
  EXPECT_EQ(Failure([&] { Call(*layer, "LocateForBuffer", {Variant(Object(Call(*layer, "CreateBuffer")))}); }),
            "Ошибка при поиске записи по ключам буфера: \r\nключи не заданы");

  factory->calls.clear();
  // The buffer is the first one made by CreateBuffer, which nothing has filled, hence 0 rows; the
  // mode 7 goes through unchanged.
  Call(*layer, "GroupDataFromBuffer", {Variant(buffer), Variant(7)});
  // The adapter passes itself on and not the engine layer, which the flag 1 in the note confirms.
  Call(*layer, "GroupDataInternal", {Variant("keys=*")});
  EXPECT_THAT(factory->calls, ElementsAre("merge into Бюджет.Расходы by 7 of 0 rows", "group 1 keys=*"));
}
