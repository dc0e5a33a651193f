// Joined layers, the description query and the report panel's context on a throw-away database
// (the budget lines of uBudgetLinesFixture.h).

#include "controllers/tests/uBudgetLinesFixture.h"
#include "controllers/uJoinedLayersControllers.h"
#include "controllers/uReportPanelContext.h"
#include "controllers/uspLayerConditionItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uLog.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/tarvel5/uDataSetAdapter.h"
#include "platform/tarvel5/uVariables.h"
#include "platform/zelmar5/db/uTestDatabase.h"

using namespace mv;
using mv::testing::BudgetLinesTest;
using mv::testing::kHandbookAlias;
using mv::testing::kLinesAlias;
using mv::testing::MakeController;

namespace {

// Exercises controllers that keep further layers in a header layer's "JoinedLayers" context
// collection, plus the description query and the report panel's context. Add puts a layer into the
// collection under an alias, and Commit then runs an operation over what was collected, depending
// on whether the header itself has changes. Results are checked on two sides: the joined layer in
// memory and the amount read straight from the database. The header must have its joined layers
// and their edits before Commit is called.
class JoinedLayers : public BudgetLinesTest {
 protected:
  // Runs "ДобавитьСлойВОбъединенные" and answers its parameters.
  ComPtr<IParamValues> Add(ILayer* header, ILayer* layer, const char* alias = nullptr, bool create = false) {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Заголовок", ComPtr<ILayer>(header));
    // An absent "Слой", alias or "СоздатьСлой" is left out of the parameters altogether, so the
    // controller meets a missing value and not a null or false one.
    if (layer) params->Set_Value("Слой", ComPtr<ILayer>(layer));
    if (alias) params->Set_AsString("АлиасСлоя", alias);
    if (create) params->Set_AsBoolean("СоздатьСлой", true);
    Run("Платформа.Слои.ДобавитьСлойВОбъединенные", params.Get());
    return params;
  }
  static ComPtr<ILayer> Joined(IParamValues& answer) { return answer.Get_Value("Слой").AsInterface<ILayer>(); }
  void Commit(ILayer* header, int operation, bool forced = false) {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Слой", ComPtr<ILayer>(header));
    params->Set_AsInteger("Операция", operation);
    if (forced) params->Set_AsBoolean("Принудительно", true);
    Run("Платформа.Слои.СохранениеОбъединенныхСлоев", params.Get());
  }
  static void SetAmount(ILayer& layer, int id, int amount) {
    TStaticSet& data = *layer.GetData();
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(data.Locate("ID", Variant(id)));
    data.Edit();
    // Post puts the change into the layer's own data; the database keeps the old amount until a
    // commit saves it, which is what makes the layer have pending updates.
    data.FieldByName("Сумма").SetAsInteger(amount);
    data.Post();
  }
  int64_t StoredAmount(int id) {
    // Goes past the layers to the table, so an amount held only in memory does not show here.
    return QueryValue(db_.Connection(), "select AMOUNT from BUDGET_LINES where ID = " + std::to_string(id)).AsInt64();
  }
  // How often the layer fires "ПослеОтменыИзменений" from now on.
  std::shared_ptr<int> CountCancelEvents(ILayer& layer) {
    // The count is shared with the connected controller, which belongs to the layer and may
    // outlive the caller's scope.
    auto count = std::make_shared<int>(0);
    layer.ConnectController("ПослеОтменыИзменений", MakeController([count](IParamValues*) { ++*count; }));
    return count;
  }
};

TEST_F(JoinedLayers, AnAliasJoinedTwiceKeepsTheLayerJoinedFirst) {
  ComPtr<ILayer> first = OpenLayer(kLinesAlias);
  ComPtr<ILayer> second = OpenLayer(kLinesAlias);
  // Puts a string where the collection belongs, so the first Add has to replace it before it can
  // store anything.
  lines_->GetContextParams()->Set("JoinedLayers", Variant("не коллекция"));
  EXPECT_EQ(Joined(*Add(lines_.Get(), first.Get())), first);
  EXPECT_EQ(Joined(*Add(lines_.Get(), second.Get())), first) << "joined by its own alias already";
  // The same layer object is accepted under another alias: uniqueness goes by alias, and without
  // "АлиасСлоя" the layer's own alias is used.
  EXPECT_EQ(Joined(*Add(lines_.Get(), second.Get(), "Второй")), second);
  ComPtr<IVariables> joined = JoinedLayersOf(*lines_, false);
  ASSERT_TRUE(joined) << "a value that is no collection was replaced";
  EXPECT_EQ(joined->Count(), 2);

  // Without a layer to join, the alias together with "СоздатьСлой" makes the controller create one
  // and report it in "СозданСлой".
  ComPtr<IParamValues> created = Add(lines_.Get(), nullptr, kHandbookAlias, true);
  ComPtr<ILayer> handbook = Joined(*created);
  ASSERT_TRUE(handbook);
  EXPECT_EQ(handbook->GetDescription()->Get_Alias(), kHandbookAlias);
  EXPECT_TRUE(created->Get_Value("СозданСлой").AsBoolOr(false));
  ComPtr<IParamValues> again = Add(lines_.Get(), nullptr, kHandbookAlias, true);
  EXPECT_EQ(Joined(*again), handbook);
  EXPECT_FALSE(again->HasValue("СозданСлой")) << "nothing is created for an alias joined already";

  auto remove = [&](const char* alias) {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Заголовок", lines_);
    params->Set_AsString("АлиасСлоя", alias);
    Run("Платформа.Слои.УдалитьСлойИзОбъединенных", params.Get());
  };
  remove("Второй");
  remove("Неизвестный");
  // Three were joined: the lines, "Второй" and the handbook. Removing "Второй" leaves two, and
  // removing an unknown alias changes nothing and does not fail.
  EXPECT_EQ(joined->Count(), 2);
  EXPECT_FALSE(joined->Has("Второй"));
}

TEST_F(JoinedLayers, AHeaderWithoutChangesSavesCancelsOrAcceptsItsJoinedLayers) {
  struct Case {
    int operation;
    int64_t stored;  // the amount in the database afterwards
    int64_t held;    // the amount in the joined layer afterwards
    // The flag tells whether the joined layer still has unsaved changes. Starting from 10 in the
    // database and 15 in the layer, 1 goes back to 10, 2 keeps 15 as if unchanged, 7 leaves the
    // change pending and 0 saves 15. The saving case stands last because the cases share one
    // database and the others expect 10 to be stored.
    bool pending;
  } cases[] = {{1, 10, 10, false}, {2, 10, 15, false}, {7, 10, 15, true}, {0, 15, 15, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation);
    // Opens the header anew for each case, so that it starts without the layers joined in the one
    // before.
    OpenLines();
    ComPtr<ILayer> joined = OpenLayer(kLinesAlias);
    Add(lines_.Get(), joined.Get(), "Строки");
    Add(lines_.Get(), OpenLayer(kHandbookAlias).Get(), "БезИзменений");
    // Together with the unchanged handbook, this covers entries the commit has to pass over: a
    // layer with nothing to save and a value that is no layer.
    lines_->GetContextParams()->Get("JoinedLayers").AsInterface<IVariables>()->Set("Текст", Variant("не слой"));
    SetAmount(*joined, 1, 15);
    auto cancels = CountCancelEvents(*lines_);

    Commit(lines_.Get(), c.operation);
    EXPECT_EQ(StoredAmount(1), c.stored);
    ASSERT_TRUE(joined->GetData()->Locate("ID", Variant(1)));
    EXPECT_EQ(joined->GetData()->FieldByName("Сумма").AsInteger(), c.held);
    EXPECT_EQ(joined->GetUpdatesPending(), c.pending);
    EXPECT_EQ(*cancels, 1) << "a header without changes reports its changes cancelled";
  }
}

TEST_F(JoinedLayers, AHeaderWithChangesLeavesItsJoinedLayersUnlessForced) {
  ComPtr<ILayer> joined = OpenLayer(kLinesAlias);
  Add(lines_.Get(), joined.Get(), "Строки");
  SetAmount(*joined, 1, 15);
  // A change in the header itself is what holds the joined layers back in the first Commit;
  // "Принудительно" overrides that in the second.
  SetAmount(*lines_, 2, 25);
  auto cancels = CountCancelEvents(*lines_);
  Commit(lines_.Get(), 0);
  EXPECT_TRUE(joined->GetUpdatesPending());
  EXPECT_EQ(StoredAmount(1), 10);
  Commit(lines_.Get(), 0, true);
  EXPECT_FALSE(joined->GetUpdatesPending());
  EXPECT_EQ(StoredAmount(1), 15);
  EXPECT_EQ(StoredAmount(2), 20) << "the header's own changes are not saved";
  EXPECT_EQ(*cancels, 0);
}

TEST_F(JoinedLayers, TheDescriptionQueryReadsOneLayerOrAll) {
  TStaticSet descriptions;
  descriptions.SetQueryManager(manager_->GetQueryManager());
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Данные", Variant(GetDataSetAdapter(nullptr, descriptions)));
  Run("Платформа.Слои.ПостроитьЗапросОписанияСлоев", params.Get());
  // The parameter is set after the controller has built the query and before Open, which reads
  // with it.
  descriptions.SetParam("pID", "710");
  descriptions.Open();
  EXPECT_EQ(descriptions.RecordCount(), 1);
  EXPECT_EQ(descriptions.FieldByName("Alias").AsString(), kLinesAlias);
  EXPECT_TRUE(descriptions.FindField("IsMultiBudget"));

  // Closed before the query is built again; the next Open then reads with the new one. More than
  // three rows show that the pID of 710 no longer limits it.
  descriptions.Close();
  params->Set_AsBoolean("AllDescr", true);
  Run("Платформа.Слои.ПостроитьЗапросОписанияСлоев", params.Get());
  descriptions.Open();
  EXPECT_GT(descriptions.RecordCount(), 3);

  params->Set_Value("Данные", Variant("не набор"));
  EXPECT_THAT(FailureOf([&] { Run("Платформа.Слои.ПостроитьЗапросОписанияСлоев", params.Get()); }),
              ::testing::HasSubstr("в Данные требуется TStaticSet"));
}

// A parameter panel that answers the variables it was given, or fails.
class TPanelDouble : public ComImplements<ComObjectRoot, IspLayerCondition> {
 public:
  explicit TPanelDouble(ComPtr<IVariables> values) : values_(std::move(values)) {}
  HRESULT ConditionByPrefix(const std::string& prefix, ComPtr<IVariables>& condition) override {
    // Noted before the possible failure, so a failing panel counts as asked too.
    asked.push_back(prefix);
    // The failure leaves through the HRESULT, not as an exception thrown at the caller.
    return ComBoundary([&] {
      if (!values_) throw std::runtime_error("панель закрыта");
      condition = values_;
    });
  }
  std::vector<std::string> asked;

 private:
  ComPtr<IVariables> values_;
};

// Writes the variables in collection order, so the comparisons below fix the order as well as the
// names and values.
std::string Names(IVariables& vars) {
  std::string names;
  for (int32_t i = 0; i < vars.Count(); ++i) names += (i ? "," : "") + vars.NameAt(i) + "=" + vars.ValueAt(i).AsString();
  return names;
}

TEST_F(JoinedLayers, TheReportPanelGivesItsContextRenamedForTheLayer) {
  auto values = CoVariables::Create();
  values->Set("P.Year", Variant(2026));
  values->Set("p.Lower", Variant(1));
  values->Set("Other", Variant(2));
  auto panel = MakeCom<TPanelDouble>(values);
  auto context = [&](const char* prefix, bool rename, ComPtr<IUnknown> spLayer) {
    auto params = MakeCom<TParamValues>();
    params->Set_AsString("Префикс", prefix);
    params->Set_Value("SPLayer", Variant(spLayer));
    if (rename) params->Set_AsBoolean("Переименовать", true);
    Run("Платформа.Отчеты.ПолучитьКонтекстИзПанелиОтчета", params.Get());
    return params->HasValue("Контекст") ? Names(*params->Get_Value("Контекст").AsInterface<IVariables>())
                                        : std::string("не задан");
  };
  // "P.Year" becomes "$Layer.Year" and moves to the end, with "Other" in its old place. "p.Lower"
  // stays as it is because the prefix is matched with its case.
  EXPECT_EQ(context("P", true, panel), "Other=2,p.Lower=1,$Layer.Year=2026");
  // The panel hands out the same collection object on every call, so finding "P.Year" here shows
  // that the renaming before worked on a copy.
  EXPECT_EQ(context("P", false, panel), "P.Year=2026,p.Lower=1,Other=2");
  EXPECT_EQ(context("  ", true, panel), "не задан");
  EXPECT_EQ(context("P", true, lines_), "не задан") << "no panel";
  // Two questions for three calls with this panel: the blank prefix was turned down before the
  // panel was asked.
  EXPECT_EQ(panel->asked, (std::vector<std::string>{"P", "P"}));

  std::vector<std::string> logged;
  Log::SetSink([&](LogLevel, std::string_view, std::string_view message) { logged.emplace_back(message); });
  EXPECT_EQ(context("P", true, MakeCom<TPanelDouble>(nullptr)), "") << "a failing panel gives an empty context";
  // The sink refers to the local vector, so it has to be taken off before the test ends. The check
  // in between is an EXPECT, which does not return early and skip this line.
  Log::SetSink(nullptr);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_THAT(logged[0], ::testing::HasSubstr("панель закрыта"));
}

}  // namespace
