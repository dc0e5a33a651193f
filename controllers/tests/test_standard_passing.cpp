// The standard parameter passing the layers manager connects to every layer: what a header's
// context gives its details and the handbooks of its fields.

#include <gmock/gmock.h>

#include <algorithm>

#include "controllers/uBudgetInitController.h"
#include "engine/components/uVariablesUtils.h"
#include "engine/layer/uLayerRecordFrame.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uParamValues.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/zelmar5/db/uTestDatabase.h"

using namespace mv;

namespace {

// Opens a header layer with a known set of context variables and checks which of them reach a
// detail and which a handbook, then how a new record gets its budget. The detail is obtained from
// the header through its field "Строки", which links "ДокСсылка" to the header's ID. The handbook
// has no layer here: PassLayerParams is called directly with an empty set of variables as the
// target. Layers 30 and 31 share one table and differ in the multi-budget flag, which the budget
// test turns on.
constexpr const char* kFixture = R"(
CREATE TABLE DOCS (ID INTEGER NOT NULL PRIMARY KEY, ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
CREATE TABLE LINES (ID INTEGER NOT NULL PRIMARY KEY, DOC_REF INTEGER, ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO DOCS (ID) VALUES (1);
INSERT INTO LINES (ID, DOC_REF) VALUES (11, 1);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (20, 'Документы', 'DOCS', 'Док');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (21, 'Строки', 'LINES', 'Док.Строки');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (201, 20, 'ID', 'ID', 1, 0, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, ClsName, LinkedName, AggregationType, FieldPosition) VALUES (202, 20, 'Строки', 14, 4, 'Док.Строки', 'ДокСсылка=ID', 2, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (211, 21, 'ID', 'ID', 1, 0, 0, 1);
INSERT INTO Layers (ID, Name, TableName, Alias, IsMultiBudget) VALUES (30, 'Бюджетный', 'LayerData', 'Бюджетный', 1);
INSERT INTO Layers (ID, Name, TableName, Alias, IsMultiBudget) VALUES (31, 'Общий', 'LayerData', 'Общий', 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (212, 21, 'ДокСсылка', 'DOC_REF', 1, 1, 0, 2);
)";

class StandardPassing : public ::testing::Test {
 protected:
  void SetUp() override {
    project_ = mv::testing::TestHostProject(db_);
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
    header_ = manager_->CreateLayer(Variant("Док"));
    ComPtr<IVariables> context = CoVariables::Create();
    // The names cover every outcome: "$System.ВсегдаОбновлятьДеталь" goes to the detail only,
    // "$BudgetRef" and "$Layer.FacialAccCls" to the handbook only, "$Version.Контекст" and
    // "ОбщийКонтекст" to both, and "Чужое" to neither. The value is the same throughout, since
    // only names are compared.
    for (const char* name : {"$System.ВсегдаОбновлятьДеталь", "$Version.Контекст", "$BudgetRef", "$Layer.FacialAccCls",
                             "ОбщийКонтекст", "Чужое"})
      context->Set(name, Variant("1"));
    // The context has to be given on opening, because what is passed on later is taken from the
    // header's own context parameters.
    header_->Open(context.Get(), false);
  }
  void TearDown() override {
    header_.Reset();
    manager_.Reset();
    FreeGlobalVars();
  }

  // The names of a context but those the layer sets itself (its link to the header, its own rows).
  static std::vector<std::string> Names(IVariables& context) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < context.Count(); ++i)
      if (!context.NameAt(i).starts_with("$Layer.ДокСсылка") && context.NameAt(i) != "$Layer.LayerRef")
        names.push_back(context.NameAt(i));
    // Sorting frees the expectations from the order in which variables are stored. It goes by
    // bytes, so names starting with "$" come before the Cyrillic ones.
    std::sort(names.begin(), names.end());
    return names;
  }

  TestDatabase db_{kFixture};
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
  ComPtr<ILayer> header_;
};

TEST_F(StandardPassing, ADetailGetsTheHeadersDetailSwitchesButNotItsBudget) {
  // "Строки" is the name of the header's field, not the alias of the detail layer, which is
  // "Док.Строки".
  ComPtr<ILayer> detail = header_->GetDetail("Строки", false, false);
  EXPECT_THAT(Names(*detail->GetContextParams()),
              ::testing::ElementsAre("$System.ВсегдаОбновлятьДеталь", "$Version.Контекст", "ОбщийКонтекст"));
}

TEST_F(StandardPassing, AHandbookGetsTheBudgetTheAccountAndTheVersion) {
  // The target starts empty, so every name found in it afterwards was put there by the call.
  ComPtr<IVariables> handbook = CoVariables::Create();
  PassLayerParams(QueryAs<IObject>(header_.Get()).Get(), header_->GetContextParams().Get(), handbook.Get(), 3,
                  header_->Get_ConnectionPoints().Get());
  EXPECT_THAT(Names(*handbook),
              ::testing::ElementsAre("$BudgetRef", "$Layer.FacialAccCls", "$Version.Контекст", "ОбщийКонтекст"));
}

// A new record of a multi-budget layer takes the layer's budget; with no budget chosen it is refused.
TEST_F(StandardPassing, ANewRecordTakesTheBudgetOfItsLayer) {
  mv::testing::RegisterTestUser(db_);  // new records take their owner from the login
  // Opens a layer under the given budget, appends a record, runs the controller on it and returns
  // the budget the record ends up with. The record is cancelled and not posted, so one call leaves
  // nothing behind for the next.
  auto budgetOfNewRecord = [&](const char* alias, int32_t budget) {
    ComPtr<ILayer> layer = manager_->CreateLayer(Variant(alias));
    ComPtr<IVariables> context = CoVariables::Create();
    context->Set("$BudgetRef", Variant(budget));
    layer->Open(context.Get(), false);
    TStaticSet& data = *layer->GetData();
    data.Append();
    // Writing 3 first makes the two outcomes distinguishable: 7 means the controller took the
    // budget from the context, 3 means it left the field alone.
    WriteFieldValue(data.FieldByName("BudgetRef"), Variant(int32_t{3}));
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Слой", layer);
    MakeCom<TBudgetInitController>()->Execute(params.Get());
    const Variant value = data.FieldByName("BudgetRef").Value();
    data.Cancel();
    return value.AsInt32();
  };
  EXPECT_EQ(budgetOfNewRecord("Бюджетный", 7), 7);
  EXPECT_EQ(budgetOfNewRecord("Общий", 7), 3) << "a layer that is not multi-budget is left alone";
  try {
    // The largest 32-bit integer in "$BudgetRef" counts as no budget chosen, so the controller
    // must raise the error instead of writing that number into the record.
    budgetOfNewRecord("Бюджетный", 2147483647);
    FAIL() << "no error";
  } catch (const EBaseException& e) {
    EXPECT_EQ(e.Message(), "Не выбран текущий бюджет!");
  }
}

}  // namespace
