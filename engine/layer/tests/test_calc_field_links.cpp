// Calculated and linked fields of a layer: formula lists and aggregates, the calculation order
// and its cycles, expression and solver-computed fields recomputed when their inputs change, and
// the fields that follow a handbook cleared when its filter field changes, and the handlers a
// field change reaches kept until the handlers change.

#include <gmock/gmock.h>

#include <functional>

#include "engine/layer/tests/uTestLayerDescription.h"
#include "engine/layer/tests/uTestProject.h"
#include "engine/fields/uLinkedFieldInfo.h"
#include "engine/layer/uCalcFieldLinks.h"
#include "engine/layer/uLayer.h"
#include "engine/layer/uLayerCustomizer.h"
#include "engine/layer/uLayerGrid.h"
#include "engine/layer/uReverseLinks.h"
#include "engine/fields/uGridColumns.h"
#include "engine/layer/tests/uTestHandbooks.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/host/uHostSql.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uParsers.h"
#include "platform/zelmar5/uQueryManager.h"

using namespace mv;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// One AddLink call as the handler received it, kept so that a test can check which field a link
// names and with which flags.
struct TestLink {
  std::string source;
  std::string field;
  int32_t flags;
};

// The links and main field every handler double keeps; the choices it was asked for.
class THandlerBase : public ComImplements<TBaseObject, ILinkedFieldHandler> {
 public:
  std::string GetMainFieldName() override { return main_; }
  void SetMainFieldName(const std::string& name) override { main_ = name; }
  // The arguments arrive as source, flags, field while TestLink holds source, field, flags, so the
  // braced list reorders them. Nothing is merged: the same link added twice is stored twice.
  void AddLink(const std::string& source, int32_t flags, const std::string& field) override {
    links.push_back({source, field, flags});
  }
  // The first link whose name matches without regard to case decides, and later links to the same
  // field are not looked at: after a link with flags 0, a second one with Reverse would still give
  // false.
  bool IsReverseLink(const std::string& field) override {
    for (const auto& link : links)
      if (SameText(link.field, field)) return link.flags & LinkFlags::Reverse;
    return false;
  }
  bool IsMainField(const std::string& name) override { return SameText(name, main_); }
  // One source per line, the last line ended as well; fields and flags are left out.
  std::string GetLinksText() override {
    std::string text;
    for (const auto& link : links) text += link.source + "\n";
    return text;
  }
  std::string GetPumpOptions(const std::string&) override { return {}; }
  void FillCurrentRecord(TStaticSet&) override {}
  void FillDataSet(TStaticSet&) override {}
  void FieldChanged(TStaticSet&, const std::string&) override {}
  // Accepts any value, so a double that does not override this leaves field writes alone.
  bool ValidateField(TStaticSet&, const std::string&, std::string&) override { return true; }
  bool IsFieldReadOnly(const std::string&) override { return false; }
  bool IsModalHandler() override { return false; }
  // Keeps the field name it was called with, which lets a test tell a request for the main field
  // from one for the dependent field that was clicked.
  void ShowHandbook(TStaticSet&, const std::string& field, IUnknown*) override { choices.push_back(field); }
  int32_t AfterValuesAppended(TStaticSet&) override { return 0; }
  void ApplyProperties(IObjectPropsAccessor*) override {}
  void SetParam(const std::string&, const Variant&) override {}
  std::vector<TestLink> links;
  std::vector<std::string> choices;

 protected:
  std::string main_;
};

// "Expression": every name of the formula is a reverse link; a change recomputes the main field.
class TExpressionHandler : public ComImplements<THandlerBase> {
 public:
  // Parsing the formula reports its identifiers through the callback, and each becomes a reverse
  // link with the name as both source and field. Links of an earlier formula are not dropped, so a
  // handler should get its formula once.
  void SetParam(const std::string& name, const Variant& value) override {
    if (!SameText(name, "Formula")) return;
    formula_ = value.AsString();
    list_ = CreateExpressionList(formula_, [this](ExprIdentifier& id) { AddLink(id.name, LinkFlags::Reverse, id.name); });
  }
  // The inputs are read from the dataset at the moment of the change, so the result reflects the
  // value just written. The guard also protects list_, which exists only after SetParam has seen
  // "Formula": a handler given links through AddLink alone must not be asked to recompute.
  void FieldChanged(TStaticSet& dataset, const std::string& field) override {
    if (!IsReverseLink(field)) return;
    ExprValue result = CalcExpressionList(*list_, [&](ExprIdentifier& id, ExprValue& v) {
      TField& source = dataset.FieldByName(id.name);
      // A null input enters the calculation as None with the number 0, so AsFloat is not called on
      // a null field.
      v.kind = source.IsNull() ? ExprValueKind::None : ExprValueKind::Number;
      v.number = source.IsNull() ? 0 : source.AsFloat();
    });
    // This is a field write of its own. If it is reported back here, the guard above stops it
    // unless the formula names its own main field.
    dataset.FieldByName(main_).SetAsFloat(result.number);
  }
  std::string formula_;

 private:
  std::unique_ptr<TExpressionList> list_;
};

// A handbook whose records the field "Вид" filters.
using THandbook = mv::testing::THandbookDouble<THandlerBase>;
// A new handbook is built at each call, so a test has to fetch the one in use from the
// customizer's LinkedFieldsList and cast it back to the double.
ComPtr<IUnknown> FilteredHandbook() {
  auto handbook = MakeCom<THandbook>();
  handbook->fields = [] {
    return std::vector<ComPtr<IHandbookField>>{MakeCom<mv::testing::THandbookFieldDouble>("Вид", "Вид", false, true)};
  };
  return handbook;
}

// Maps the handler names the layer asks for to doubles. The fixture registers it under
// kLinkedFieldHandlerFactoryName, which is how the layer under test gets these handlers in place
// of real ones.
class THandlerFactory : public ComImplements<TBaseObject, ILinkedFieldHandlerFactory> {
 public:
  void RegisterHandlers(const std::vector<LinkedFieldHandlerEntry>&) override {}
  ComPtr<IUnknown> CreateHandler(const std::string& name) override {
    if (name == "Expression") return MakeCom<TExpressionHandler>();
    if (name == "LayerData") return FilteredHandbook();
    // Any other name gives null, so a test sees only the two kinds of handler above.
    return nullptr;
  }
};

// A solver whose operations table the test fills; it records the operations recomputed.
class TSolver : public ComImplements<TBaseObject, ILayerFieldsSolver> {
 public:
  // The columns have to be in place before Open, and Open before the first Add, which appends to
  // the open table.
  TSolver() {
    for (const char* name : {"OperationID", "OperationType", "InsertFlag"}) operations.AddField(name, FieldType::Integer);
    for (const char* name : {"FieldName", "SourceLayerName", "Keys", "FieldsMapping"})
      operations.AddField(name, FieldType::String, 1024);
    operations.Open();
  }
  // Adds one operation row. It has to be called before the layer is made, because the customizer
  // builds its calculated fields from these rows at that time; the tests use insertFlag 1 for
  // operations that must not produce a field handler.
  void Add(int id, int type, const std::string& field, const std::string& source, const std::string& keys,
           const std::string& mapping, int insertFlag = 0) {
    operations.Append();
    operations.FieldByName("OperationID").SetAsInteger(id);
    operations.FieldByName("OperationType").SetAsInteger(type);
    operations.FieldByName("InsertFlag").SetAsInteger(insertFlag);
    operations.FieldByName("FieldName").SetAsString(field);
    operations.FieldByName("SourceLayerName").SetAsString(source);
    operations.FieldByName("Keys").SetAsString(keys);
    operations.FieldByName("FieldsMapping").SetAsString(mapping);
    operations.Post();
  }
  // Returns a pointer to the solver's own table, so the solver has to outlive whoever reads it;
  // the fixture holds it in solver_.
  TStaticSet* GetSolveOperations(ILayer*) override { return &operations; }
  // Writes -1 to "Итог" whatever the operation, a value that the test's positive inputs would not
  // leave there by themselves. The list of IDs shows which operations were asked for and how
  // often.
  void RecomputeOperation(ILayer*, int32_t operationID, TStaticSet& dataset) override {
    recomputed.push_back(operationID);
    dataset.FieldByName("Итог").SetAsFloat(-1);
  }
  TStaticSet operations;
  std::vector<int32_t> recomputed;
};

// Wires a layer to a test database and to the doubles above. The members depend on their order:
// queryManager_ is built from db_.Settings(), so db_ is declared first, and solver_ has its
// initializer run before the constructor body registers it.
class CalcFieldLinks : public ::testing::Test {
 protected:
  CalcFieldLinks() : db_(mv::testing::kTestLayerFixture), queryManager_(MakeCom<TQueryManager>(db_.Settings())) {
    ObjectFactory()->RegisterObject(kLinkedFieldHandlerFactoryName, MakeCom<THandlerFactory>());
    ObjectFactory()->RegisterObject(kLayerSolverName, solver_);
    ObjectFactory()->RegisterObject("TLayersManager",
                                    MakeCom<mv::testing::TManagerStub>(MakeCom<mv::testing::TGeneratorProject>()));
  }
  // The constructor registers its doubles in the shared object factory, so global state is freed
  // after each test and the next one starts with its own registrations.
  void TearDown() override { FreeGlobalVars(); }
  // The description is read from the database at each call, so a test that changes LayerFields by
  // SQL must do so before making the layer. A cycle among calculated fields is thrown from here.
  ComPtr<TLayer> MakeLayer() { return TLayer::Create(mv::testing::ReadTestLayerDescription(queryManager_), false, 0); }
  // A layer with one saved record.
  ComPtr<TLayer> LayerWithRecord() {
    // The field writes below already reach the handlers, so a test that counts recomputations has
    // to clear its record after this call. CommitUpdates turns the values 1, 1 and "Школа" into
    // the saved state that a later Cancel returns to.
    auto layer = MakeLayer();
    layer->OpenEmpty();
    TStaticSet& data = *layer->GetData();
    data.Append();
    data.FieldByName("Сумма").SetAsFloat(1);
    data.FieldByName("Вид").SetAsInteger(1);
    data.FieldByName("Наименование").SetAsString("Школа");
    data.Post();
    data.CommitUpdates();
    return layer;
  }
  // The key order of the list is the calculation order, so comparing keys checks both which fields
  // are calculated and in what sequence.
  static std::vector<std::string> Order(ILayer& layer) { return layer.GetCustomizer()->GetCalcFieldsList()->Keys(); }

  TestDatabase db_;
  ComPtr<IQueryManager> queryManager_;
  ComPtr<TSolver> solver_ = MakeCom<TSolver>();
};

}  // namespace

TEST(FormulaLists, SplitOnlyOutsideQuotes) {
  // The space after the separator is dropped, while the quotes stay in the part: the second part
  // is y="a;b" with its semicolon intact.
  EXPECT_THAT(SplitFormulaList("x=sum(a+b); y=\"a;b\""), ElementsAre("x=sum(a+b)", "y=\"a;b\""));
  EXPECT_THAT(SplitFormulaList("a='say \"x;y'; b=\"it's;\""), ElementsAre("a='say \"x;y'", "b=\"it's;\""))
      << "a quote of the other kind inside quotes is plain";
  EXPECT_THAT(SplitFormulaList(""), ElementsAre(""));
  // Empty parts are kept, including the one after a trailing separator: "a;;b;" has three
  // separators and gives four parts. An empty text likewise gives one empty part, not an empty
  // list.
  EXPECT_THAT(SplitFormulaList("a;;b;"), ElementsAre("a", "", "b", ""));
  // In the third text the apostrophe inside the double quotes is plain, the double quote then
  // closes, and the last apostrophe opens a string that has no end.
  for (const char* unfinished : {"a=\"x;y", "a='x", "a=\"x'\"'"}) {
    try {
      SplitFormulaList(unfinished);
      // A non-fatal failure, so the remaining texts are still tried.
      ADD_FAILURE() << unfinished;
    } catch (const EBaseException& e) {
      EXPECT_THAT(e.what(), HasSubstr("TLayerCustomizer.CreateCalcFields: Незаконченная строка в выражении: ")) << unfinished;
    }
  }
}

TEST(FormulaLists, HostileListsAreCutQuickly) {
  std::string many;
  for (int i = 0; i < 100000; ++i) many += "f" + std::to_string(i) + "=sum(a);";
  // Each of the 100000 items ends with a separator, so an empty part follows the last one.
  EXPECT_EQ(SplitFormulaList(many).size(), 100001u);
  std::string quotes(20000, '"');
  EXPECT_THAT(SplitFormulaList(quotes + ";x"), ElementsAre(quotes, "x")) << "pairs of quotes close themselves";
  // The 20000 quotes above form 10000 closed pairs, which leaves the semicolon outside. One quote
  // more makes the count odd: the last one opens a string that swallows all the semicolons and
  // does not end.
  EXPECT_THROW(SplitFormulaList(quotes + "\"" + std::string(10000, ';')), EBaseException);
  // There is no aggregate name before the first bracket, so the text comes back as it was.
  EXPECT_EQ(StripAggregate(std::string(100000, '(')), std::string(100000, '('));
}

TEST(FormulaLists, AggregatesAreStripped) {
  // The name is matched without regard to case and must start the value, with a closing bracket to
  // match. "a+sum(b)" stays whole because the aggregate is only a part of it, and count is not
  // among the names stripped.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"sum(a+b)", "a+b"}, {"MAX(x)", "x"}, {"Avg(x * 2)", "x * 2"}, {"min(y)", "y"},
      {"count(x)", "count(x)"}, {"sum(", "sum("}, {"a+sum(b)", "a+sum(b)"}, {"", ""},
  };
  for (const auto& [value, stripped] : cases) EXPECT_EQ(StripAggregate(value), stripped) << value;
}

TEST(CalcOrder, DependenciesFirstAndCyclesNamed) {
  // Builds a handler whose reverse links come from a real formula, so the ordering is tested on
  // parsed dependencies and not on links written by hand.
  auto expression = [](const std::string& main, const std::string& formula) {
    auto handler = MakeCom<TExpressionHandler>();
    handler->SetMainFieldName(main);
    handler->SetParam("Formula", Variant(formula));
    return handler;
  };
  auto map = MakeCom<TStringKeyMap>();
  // A is put in before the B it needs, so insertion order alone would be wrong. The walk starts at
  // A, places B first, then A, and leaves the independent S after them. C has no handler in the
  // map and so adds no dependency.
  map->Put("A", expression("A", "B + 1"));
  map->Put("S", MakeCom<TLinkedCalcFieldInfo>(nullptr));
  map->Put("B", expression("B", "C + 1"));
  OrderCalcHandlers(*map, "Слой");
  EXPECT_THAT(map->Keys(), ElementsAre("B", "A", "S")) << "C is a plain field";

  // An arrow points from a field to one its formula uses. The chain starts at the first dependency
  // of the field the walk began with: from A, using B, B using C and C using "a", it reads B -> C
  // -> A -> B. The lower-case "a" still finds the key "A" and is printed as the key.
  const std::vector<std::pair<std::vector<std::pair<std::string, std::string>>, std::string>> cycles = {
      {{{"A", "B + 1"}, {"B", "A + 1"}}, "B -> A -> B"},
      {{{"A", "A * 2"}}, "A -> A"},
      {{{"A", "B"}, {"B", "C"}, {"C", "a"}}, "B -> C -> A -> B"},
  };
  for (const auto& [formulas, names] : cycles) {
    auto cyclic = MakeCom<TStringKeyMap>();
    for (const auto& [main, formula] : formulas) cyclic->Put(main, expression(main, formula));
    try {
      OrderCalcHandlers(*cyclic, "Тест.Слой");
      ADD_FAILURE() << names;
    } catch (const EBaseException& e) {
      EXPECT_THAT(e.what(), HasSubstr("Обнаружена циклическая зависимость между вычислимыми полями в слое Тест.Слой: " + names));
    }
  }
}

// f0 needs f1, f1 needs f2, and so on, so a walk from f0 goes through the whole chain before it
// can place anything. One stack frame per link would mean 20000 nested calls.
TEST(CalcOrder, ALongChainIsOrderedWithoutRecursion) {
  constexpr int kCount = 20000;
  auto map = MakeCom<TStringKeyMap>();
  for (int i = 0; i < kCount; ++i) {
    auto handler = MakeCom<TExpressionHandler>();
    handler->SetMainFieldName("f" + std::to_string(i));
    // The links are added directly because only the ordering is tested; no formula has to be
    // parsed. The last handler, f19999, points to f20000, which is not in the map and counts as a
    // plain field, so f19999 comes first.
    handler->AddLink("f" + std::to_string(i + 1), LinkFlags::Reverse, "f" + std::to_string(i + 1));
    map->Put("f" + std::to_string(i), handler);
  }
  OrderCalcHandlers(*map, "Слой");
  const auto keys = map->Keys();
  ASSERT_EQ(keys.size(), size_t(kCount));
  EXPECT_EQ(keys.front(), "f" + std::to_string(kCount - 1));
  EXPECT_EQ(keys.back(), "f0");
}

TEST_F(CalcFieldLinks, ExpressionFieldsOfTheSolverRecomputeWhenTheirInputsChange) {
  // One operation can feed several fields: the mapping splits into two formulas, and the quoted
  // semicolon does not cut the second. The aggregate around the first is stripped before the
  // handler gets it.
  solver_->Add(1, 1, "Итог", "", "*", "Итог=sum(Сумма * 2); Наименование=\"x;y\"");
  solver_->Add(2, 1, "Вид", "Другой.Слой", "Вид", "Вид=Вид", 1);  // adds records: no field handler
  auto layer = LayerWithRecord();
  EXPECT_THAT(Order(*layer), ElementsAre("Итог", "Наименование"));
  // The list hands out a plain interface pointer, so the cast back to the double both gives access
  // to formula_ and shows that the handler came from the registered factory.
  auto* total = dynamic_cast<TExpressionHandler*>(layer->GetCustomizer()->GetCalcFieldsList()->Get("Итог").Get());
  ASSERT_TRUE(total);
  EXPECT_EQ(total->formula_, "Сумма * 2");

  TStaticSet& data = *layer->GetData();
  data.Edit();
  // The recalculation happens at the field write, before any Post: 10 * 2 puts 20 into "Итог" at
  // once.
  data.FieldByName("Сумма").SetAsFloat(10);
  EXPECT_DOUBLE_EQ(data.FieldByName("Итог").AsFloat(), 20);
}

TEST_F(CalcFieldLinks, ACycleStopsTheLayerNamingItsFields) {
  solver_->Add(1, 1, "Итог", "", "*", "Итог=Сумма + 1; Сумма=Итог - 1");
  try {
    // The calculation order is worked out while the layer is created, so the error comes before
    // any data is opened.
    MakeLayer();
    FAIL();
  } catch (const EBaseException& e) {
    EXPECT_THAT(e.what(), HasSubstr("Обнаружена циклическая зависимость между вычислимыми полями в слое Тест.Слой: Сумма -> Итог -> Сумма"));
  }
}

TEST_F(CalcFieldLinks, SolverFieldsAskTheSolverWhenAKeyChanges) {
  // Changes to the fields in Keys trigger the operation. In "Код=Вид" the name on the left is the
  // one kept, which gives ",Сумма,Код,"; with commas at both ends a whole name can be looked up as
  // ",Сумма,".
  solver_->Add(7, 3, "Итог", "", "Сумма, Код=Вид", "Итог=x");
  // It shares the key "Сумма" with operation 7, so the checks below would show an extra field or
  // an extra ID if its insert flag were ignored.
  solver_->Add(8, 3, "Наименование", "", "Сумма", "Наименование=y", 1);
  auto layer = LayerWithRecord();
  EXPECT_THAT(Order(*layer), ElementsAre("Итог"));
  auto info = QueryAs<ILinkedCalcFieldInfo>(layer->GetCustomizer()->GetCalcFieldsList()->Get("Итог").Get());
  EXPECT_EQ(info->GetSourceList(), ",Сумма,Код,");
  EXPECT_THAT(info->GetTargetNames(), ElementsAre("Итог"));

  // Filling the saved record has already written "Сумма", so earlier recomputations are dropped
  // before counting.
  solver_->recomputed.clear();
  TStaticSet& data = *layer->GetData();
  data.Edit();
  // "Наименование" is not among the keys of operation 7, so this write must not reach the solver.
  data.FieldByName("Наименование").SetAsString("Больница");
  EXPECT_TRUE(solver_->recomputed.empty());
  data.FieldByName("Сумма").SetAsFloat(3);
  EXPECT_THAT(solver_->recomputed, ElementsAre(7));
  EXPECT_DOUBLE_EQ(data.FieldByName("Итог").AsFloat(), -1);
}

TEST_F(CalcFieldLinks, FieldsThatFollowAHandbookAreClearedWhenItsFilterChangesUnlessTheContextKeepsThem) {
  // "Наименование" shows a column of the record "Ссылка" points to; "Вид" filters that handbook.
  ExecuteSql(db_.Connection(), "update LayerFields set LinkedField = 3, LinkedName = 'Name' where ID = 2");
  // Row 3 is the reference field itself; the class name stored here is what the handbook reports
  // in boundTo once the layer is built.
  ExecuteSql(db_.Connection(), "update LayerFields set ClsName = 'Справочник.Организации' where ID = 3");
  auto layer = LayerWithRecord();
  auto* handbook = dynamic_cast<THandbook*>(layer->GetCustomizer()->LinkedFieldsList()->Get("Ссылка").Get());
  ASSERT_TRUE(handbook);
  EXPECT_EQ(handbook->boundTo, "Справочник.Организации");
  EXPECT_EQ(handbook->GetMainFieldName(), "Ссылка");
  ASSERT_EQ(handbook->links.size(), 1u);
  EXPECT_EQ(handbook->links[0].field, "Наименование");
  EXPECT_EQ(handbook->links[0].flags, 0) << "the display part of a reference is read-only and recomputes nothing";

  TStaticSet& data = *layer->GetData();
  data.Edit();
  // The saved record already holds 1. Clearing depends on the value being different, not on the
  // write itself.
  data.FieldByName("Вид").SetAsInteger(1);
  EXPECT_EQ(data.FieldByName("Наименование").AsString(), "Школа") << "the same value clears nothing";
  data.FieldByName("Вид").SetAsInteger(2);
  EXPECT_TRUE(data.FieldByName("Наименование").IsNull());
  // Brings back the saved "Школа" and 1, so the second half starts from the same record.
  data.Cancel();

  // With this parameter set, the write of 3 below is a real change from 1, yet the dependent field
  // keeps its value.
  layer->GetContextParams()->Set("$System.НеСбрасыватьСсылки", Variant(1));
  data.Edit();
  data.FieldByName("Вид").SetAsInteger(3);
  EXPECT_EQ(data.FieldByName("Наименование").AsString(), "Школа");
}

TEST_F(CalcFieldLinks, TheEditButtonOfADependentFieldOpensTheChoiceOfItsMainField) {
  ExecuteSql(db_.Connection(), "update LayerFields set LinkedField = 3, LinkedName = 'Name' where ID = 2");
  auto layer = LayerWithRecord();
  auto* handbook = dynamic_cast<THandbook*>(layer->GetCustomizer()->LinkedFieldsList()->Get("Ссылка").Get());
  ASSERT_TRUE(handbook);
  auto* customizer = dynamic_cast<TLayerCustomizer*>(layer->GetCustomizer().Get());
  TLayerGrid grid(*customizer, layer.Get());
  TGridColumn name, amount;
  name.fieldName = "Наименование";
  amount.fieldName = "Сумма";
  TStaticSet& data = *layer->GetData();
  // The click names the dependent column, but the choice is requested for the main field, since
  // the handbook record belongs to "Ссылка" and "Наименование" only displays part of it. The
  // dataset is put into edit state to receive the choice.
  EXPECT_TRUE(grid.EditButtonClick(name, data, nullptr));
  EXPECT_THAT(handbook->choices, ElementsAre("Ссылка"));
  EXPECT_EQ(data.State(), DataSetState::Edit);
  data.Cancel();
  EXPECT_FALSE(grid.EditButtonClick(amount, data, nullptr)) << "no handler, nothing to choose";

  // The controller claims the click only if the event carries the name of the clicked column, so
  // this also checks which name the grid passes. A true "ОбработчикСработал" keeps the handbook
  // from being opened.
  layer->ConnectController("НажатиеКнопкиРедактирования", MakeCom<mv::testing::TLambdaController>([](IParamValues* p) {
                             p->Set_Value("ОбработчикСработал", Variant(p->Get_AsString("ИмяПоля") == "Наименование"));
                           }));
  EXPECT_TRUE(grid.EditButtonClick(name, data, nullptr));
  // The single entry is the one from the first click; a second request would have added another.
  EXPECT_THAT(handbook->choices, ElementsAre("Ссылка")) << "the event's handler acted instead";
}

// Reads the names by index, so a comparison also covers their order.
std::vector<std::string> NamesOf(IVariables& variables) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < variables.Count(); ++i) names.push_back(variables.NameAt(i));
  return names;
}

TEST_F(CalcFieldLinks, TheHandbookCacheHoldsEveryHandbookByItsStateAndFoundRecordsAreAskedOnlyWithData) {
  auto layer = LayerWithRecord();
  auto* handbook = dynamic_cast<THandbook*>(layer->GetCustomizer()->LinkedFieldsList()->Get("Ссылка").Get());
  ASSERT_TRUE(handbook);
  auto* customizer = dynamic_cast<TLayerCustomizer*>(layer->GetCustomizer().Get());
  auto source = MakeLayer();
  source->OpenEmpty();
  // The handbook asks this function for its layer, so replacing it later changes what the same
  // handbook gives without rebuilding the customizer.
  handbook->layer = [&] { return ComPtr<ILayer>(source.Get()); };
  handbook->located = true;
  bool found = false;
  EXPECT_EQ(customizer->GetLinkedFieldHandbook("Ссылка", found).Get(), static_cast<ILayer*>(source.Get()));
  EXPECT_TRUE(found);
  // A field without a handbook gives null, and found is set back to false although the previous
  // call left it true.
  EXPECT_FALSE(customizer->GetLinkedFieldHandbook("Сумма", found));
  EXPECT_FALSE(found);
  EXPECT_THAT(NamesOf(*customizer->HandbookCache()), ElementsAre("{Нет данных} Ссылка"));

  // One posted record is enough to remove the no-data prefix. The name follows the state of the
  // layer at the time HandbookCache is called.
  source->GetData()->Append();
  source->GetData()->Post();
  EXPECT_THAT(NamesOf(*customizer->HandbookCache()), ElementsAre("Ссылка"));

  // A handbook that fails to load must not break the whole cache: it keeps its place under an
  // error prefix, with a null value, and the exception does not reach the caller.
  handbook->layer = []() -> ComPtr<ILayer> { throw EBaseException("test", "нет справочника"); };
  auto cache = customizer->HandbookCache();
  EXPECT_THAT(NamesOf(*cache), ElementsAre("{Ошибка!}Ссылка"));
  EXPECT_TRUE(cache->Get("{Ошибка!}Ссылка").IsNull());
}

TEST_F(CalcFieldLinks, ANewRecordFromAGridIsCheckedAgainstItsHandbooksAndLosesARefusedValue) {
  // "Наименование" is a key part of the reference "Ссылка": a value must be in the handbook.
  ExecuteSql(db_.Connection(), "update LayerFields set LinkedField = 3, LinkedName = 'Name', FieldRole = 1 where ID = 2");
  auto layer = LayerWithRecord();
  auto* handbook = dynamic_cast<THandbook*>(layer->GetCustomizer()->LinkedFieldsList()->Get("Ссылка").Get());
  ASSERT_TRUE(handbook);
  // With FieldRole 1 the link is a reverse one, unlike the display-only link with flags 0 in the
  // clearing test, so a write to "Наименование" reaches this handbook.
  ASSERT_TRUE(handbook->IsReverseLink("Наименование"));
  // The refusal is lifted for the write and set again afterwards. The value therefore gets into
  // the new record unopposed, and only a check made after the controller has run can refuse it.
  layer->ConnectController("НоваяЗапись", MakeCom<mv::testing::TLambdaController>([&](IParamValues*) {
                             handbook->refusal.clear();
                             layer->GetData()->FieldByName("Наименование").SetAsString("копия");
                             handbook->refusal = "Нет такого наименования";
                           }));
  TStaticSet& data = *layer->GetData();
  data.Append();
  EXPECT_EQ(data.FieldByName("Наименование").AsString(), "копия") << "no grid, no second check";
  data.Cancel();

  auto columns = MakeCom<TGridColumns>();
  // Attaching grid columns is what turns on the second check; the same Append without them kept
  // "копия" above.
  layer->GetCustomizer()->CustomizeGrid(static_cast<IGridColumns*>(columns.Get()));
  try {
    data.Append();
    FAIL();
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "Нет такого наименования");
  }
  // The refused value is removed from the record as well as reported, so the caller gets the error
  // and an empty field.
  EXPECT_TRUE(data.FieldByName("Наименование").IsNull());
}

namespace {

// A handler without a link count: the customizer must ask it at every change.
class TRecordingHandler : public ComImplements<THandlerBase> {
 public:
  void FieldChanged(TStaticSet&, const std::string& field) override { changed.push_back(field); }
  // Refuses whatever it is given, so a write that succeeds proves that this handler was not asked
  // to validate.
  bool ValidateField(TStaticSet&, const std::string&, std::string& message) override {
    message = "Значение не принято";
    return false;
  }
  std::vector<std::string> changed;
};

// Uses the real TLinkedFieldInfo, which counts its link changes, where the doubles above do not.
// Kept answers can be reused only as long as such counts stay the same.
ComPtr<TLinkedFieldInfo> CountedHandler(const std::string& main, const std::string& reverseField) {
  auto handler = MakeCom<TLinkedFieldInfo>();
  handler->SetMainFieldName(main);
  handler->AddLink("Источник", LinkFlags::Reverse, reverseField);
  return handler;
}

// Handlers are named by their main field and not by their key in the map, so a replacement under
// the key "A" can be recognised as "A2".
std::vector<std::string> Reached(TReverseLinks& links, const std::string& fieldName) {
  std::vector<std::string> names;
  links.ForEach(fieldName, [&](ILinkedFieldHandler& handler) { names.push_back(handler.GetMainFieldName()); });
  return names;
}

}  // namespace

// Each change comes after the answers for every name were kept once.
TEST(ReverseLinks, KeptAnswersFollowEveryChangeOfTheMapAndOfTheHandlersLinks) {
  struct Case {
    const char* change;
    std::function<void(TCountedKeyMap&, TLinkedFieldInfo& first)> apply;
    std::string asked;
    std::vector<std::string> reached;
  };
  // The replaced handler keeps its place, so "A2" comes before "B". The added link changes only
  // the handler and not the map, so a check of the map alone would miss it. The first case also
  // asks in lower case, since field names match without regard to case.
  const std::vector<Case> cases = {
      {"nothing changed", [](TCountedKeyMap&, TLinkedFieldInfo&) {}, "сумма", {"A"}},
      {"a handler added", [](TCountedKeyMap& map, TLinkedFieldInfo&) { map.Put("C", CountedHandler("C", "Сумма")); },
       "Сумма", {"A", "C"}},
      {"a handler removed", [](TCountedKeyMap& map, TLinkedFieldInfo&) { map.Remove("A"); }, "Сумма", {}},
      {"a handler replaced", [](TCountedKeyMap& map, TLinkedFieldInfo&) { map.Put("A", CountedHandler("A2", "Вид")); },
       "Вид", {"A2", "B"}},
      {"a link added to a handler in the map",
       [](TCountedKeyMap&, TLinkedFieldInfo& first) { first.AddLink("Имя", LinkFlags::Reverse, "Наименование"); },
       "Наименование", {"A"}},
      {"the map cleared", [](TCountedKeyMap& map, TLinkedFieldInfo&) { map.Clear(); }, "Сумма", {}},
  };
  for (const auto& c : cases) {
    auto map = MakeCom<TCountedKeyMap>();
    auto first = CountedHandler("A", "Сумма");
    map->Put("A", first);
    auto calc = MakeCom<TLinkedCalcFieldInfo>(nullptr);
    calc->SetMainFieldName("B");
    calc->AddLink("LayerCalc", LinkFlags::Reverse, "Вид");
    map->Put("B", calc);
    TReverseLinks links(map);
    // Every name is asked once so that there are old answers to go wrong. "Наименование" reaches
    // nobody at this point, so an empty answer must be renewed too once a link is added.
    for (const char* name : {"Сумма", "сумма", "Вид", "Наименование"}) Reached(links, name);
    c.apply(*map, *first);
    EXPECT_EQ(Reached(links, c.asked), c.reached) << c.change;
  }
}

TEST(ReverseLinks, AHandlerWithoutALinkCountIsAskedAtEveryChange) {
  auto map = MakeCom<TCountedKeyMap>();
  map->Put("A", CountedHandler("A", "Сумма"));
  auto uncounted = MakeCom<TRecordingHandler>();
  uncounted->SetMainFieldName("D");
  map->Put("D", uncounted);
  TReverseLinks links(map);
  EXPECT_THAT(Reached(links, "Сумма"), ElementsAre("A"));
  // Neither the map nor any count shows this change, so it can be noticed only by asking the
  // handler again. The result follows the order of the map.
  uncounted->AddLink("Источник", LinkFlags::Reverse, "Сумма");
  EXPECT_THAT(Reached(links, "Сумма"), ElementsAre("A", "D"));
}

// Kept answers, and answers asked anew while a handler keeps no link count.
TEST(ReverseLinks, AWalkVisitsTheHandlersReachedWhenItBeganWhileAVisitChangesTheMap) {
  for (const bool everyCounted : {true, false}) {
    auto map = MakeCom<TCountedKeyMap>();
    map->Put("A", CountedHandler("A", "Сумма"));
    map->Put("B", CountedHandler("B", "Сумма"));
    // D has no link to "Сумма" and is not visited; its presence alone makes the walk ask the
    // handlers anew in place of using kept answers.
    if (!everyCounted) map->Put("D", MakeCom<TRecordingHandler>());
    TReverseLinks links(map);
    Reached(links, "Сумма");
    std::vector<std::string> visited;
    // The first visit removes A while the outer walk is under way. The nested walk sees the new
    // map and reaches only B, but the outer one keeps to the handlers it began with and still goes
    // on to B. The second removal finds nothing to remove.
    links.ForEach("Сумма", [&](ILinkedFieldHandler& handler) {
      visited.push_back(handler.GetMainFieldName());
      map->Remove("A");
      EXPECT_THAT(Reached(links, "Сумма"), ElementsAre("B")) << "a nested write asks anew";
    });
    EXPECT_THAT(visited, ElementsAre("A", "B")) << everyCounted;
  }
}

// The layer's own customizer: handlers and descriptions changed while the layer is open take
// effect at the next field write, after earlier writes were answered.
TEST_F(CalcFieldLinks, FieldWritesFollowHandlersAndDescriptionsChangedWhileTheLayerIsOpen) {
  auto layer = LayerWithRecord();
  TStaticSet& data = *layer->GetData();
  ComPtr<IStringKeyMap> handlers = layer->GetCustomizer()->LinkedFieldsList();
  auto recording = MakeCom<TRecordingHandler>();
  recording->AddLink("Источник", LinkFlags::Reverse, "Сумма");
  data.Edit();
  // These writes make the customizer answer for both fields before anything changes, so stale
  // answers would show up below.
  data.FieldByName("Сумма").SetAsFloat(2);
  data.FieldByName("Наименование").SetAsString("Школа 1");

  // The key and the link serve different purposes: the link to "Сумма" decides which changes the
  // handler hears of, while the key "Наименование" makes it the handler asked to validate that
  // field later on.
  handlers->Put("Наименование", recording);
  data.FieldByName("Сумма").SetAsFloat(3);
  EXPECT_THAT(recording->changed, ElementsAre("Сумма", "Сумма")) << "a handler added: told at the check and the change";
  handlers->Remove("Наименование");
  data.FieldByName("Сумма").SetAsFloat(4);
  EXPECT_EQ(recording->changed.size(), 2u) << "a handler removed";

  handlers->Put("Наименование", recording);
  // Passes although the handler refuses every value, because the description does not yet ask for
  // validation.
  data.FieldByName("Наименование").SetAsString("Школа 2");
  ComPtr<ILayerFieldsDescription> fields = layer->GetDescription()->Fields();
  fields->FindByName("Наименование")->Edit();
  fields->Set_ValidateValues(true);
  fields->Post();
  try {
    // Nothing is reopened between the Post above and this write, so the customizer has to notice
    // the changed description by itself.
    data.FieldByName("Наименование").SetAsString("Школа 3");
    ADD_FAILURE() << "the description now asks the field's handler to check values";
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "Значение не принято");
  }

  fields->FindByName("Наименование")->Edit();
  // Only the description is renamed; the dataset field keeps its old name. The handler is still in
  // the map, but no description with ValidateValues matches the field any more, so the next write
  // goes through.
  fields->Set_FieldName("Название");
  fields->Post();
  data.FieldByName("Наименование").SetAsString("Школа 4");
  EXPECT_EQ(data.FieldByName("Наименование").AsString(), "Школа 4") << "a renamed description no longer names the field";
}
