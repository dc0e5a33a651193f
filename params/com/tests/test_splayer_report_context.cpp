// The report's context taken from the panel object itself: "spLayer" bound to a project, its
// parameters typed into by the user, and the controller that asks it for the restriction of a
// prefix, renamed for the report's layer or as it is.

#include <gmock/gmock.h>

#include "com/uLayersMan.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "params/com/uspLayer.h"
#include "platform/belmaro/uLog.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/host/uHostParamsCollection.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uVariables.h"
#include "platform/zelmar5/db/uTestDatabase.h"

using namespace mv;

namespace {

// Must equal the Layers row's ID and the RecordIndex of every LayerFields row in kFixture, because
// AddParams finds the layer by this number.
constexpr int32_t kLinesLayer = 2250;

// One layer over SPC_LINES with three fields. ID has FieldRole 0 and the other two have 1; the
// contexts expected below hold entries for those two only. FieldName, not DBName, is what appears
// in parameter names, so "Год" is used there and YEAR_NO is not.
constexpr const char* kFixture = R"(
CREATE TABLE SPC_LINES (ID INTEGER NOT NULL PRIMARY KEY, YEAR_NO INTEGER, NAME VARCHAR(40),
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (2250, 'Строки отчета', 5, 'SPC_LINES', 'Тест.СтрокиОтчета');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (22501, 2250, 'ID', 'ИД', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (22502, 2250, 'Год', 'Год', 'YEAR_NO', 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (22503, 2250, 'Имя', 'Имя', 'NAME', 3, 1, 40, 2);
)";

class SpLayerReportContext : public ::testing::Test {
 protected:
  // The parameter collection is published before either item is bound, so it is already available
  // from the project when haInit runs. The layers manager is bound before the panel.
  void SetUp() override {
    project_ = mv::testing::TestHostProject(db_);
    params_->Insert(0)->SetName("СлоиТип");
    project_->PublishInterface(IParamsCollection::IID, static_cast<IParamsCollection*>(params_.Get()));
    Bind(*man_);
    Bind(*panel_);
  }
  // Undoes SetUp in reverse: the panel finishes before the manager, and both finish while the
  // collection is still published.
  void TearDown() override {
    Exec(*panel_, haDone);
    Exec(*man_, haDone);
    project_->WithdrawInterface(IParamsCollection::IID, static_cast<IParamsCollection*>(params_.Get()));
    params_->Clear();
    panel_.Reset();
    man_.Reset();
    FreeGlobalVars();
  }
  // A failed assertion leaves only this helper, so an item that refused the project is not sent
  // haInit.
  void Bind(IHostItem& item) {
    ASSERT_EQ(item.Set_Project(static_cast<IRegistry*>(project_.Get())), S_OK) << TakeErrorInfo().description;
    Exec(item, haInit);
  }
  static void Exec(IHostItem& item, int32_t action) {
    Variant result;
    ASSERT_EQ(item.ExecAction(action, Variant(0), result), S_OK) << TakeErrorInfo().description;
  }
  // The controller's "Контекст" for the panel object, as "name=value" entries; "не задан" when
  // it wrote none.
  std::vector<std::string> Context(const char* prefix, bool rename) {
    auto params = MakeCom<TParamValues>();
    params->Set_AsString("Префикс", prefix);
    // The panel travels as a plain interface pointer in a Variant, so the controller has to ask
    // the object itself for whatever it needs.
    params->Set_Value("SPLayer", Variant(ComPtr<IUnknown>(static_cast<IDispatch*>(panel_.Get()))));
    params->Set_AsBoolean("Переименовать", rename);
    CreateController("Платформа.Отчеты.ПолучитьКонтекстИзПанелиОтчета")->Execute(params.Get());
    // The marker keeps a context that was never written apart from one written with no entries,
    // which comes back as an empty vector.
    if (!params->HasValue("Контекст")) return {"не задан"};
    ComPtr<IVariables> context = params->Get_Value("Контекст").AsInterface<IVariables>();
    std::vector<std::string> entries;
    for (int32_t i = 0; i < context->Count(); ++i) {
      const Variant value = context->ValueAt(i);
      // Variables holding Null are dropped, so the expected lists name only those with a value.
      if (!value.IsNull()) entries.push_back(context->NameAt(i) + "=" + value.AsString());
    }
    return entries;
  }

  // Declared first and so destroyed last: the project made from it in SetUp is released before the
  // database goes.
  TestDatabase db_{kFixture};
  ComPtr<THostProject> project_;
  ComPtr<THostParamsCollection> params_ = MakeCom<THostParamsCollection>();
  ComPtr<TLayersMan> man_ = MakeCom<TLayersMan>();
  ComPtr<TspLayer> panel_ = MakeCom<TspLayer>();
};

TEST_F(SpLayerReportContext, TheReportTakesTheRestrictionThePanelObjectGivesForItsPrefix) {
  // Layer, empty text, prefix, then two numbers. The layer parameter's own handler passes its
  // index + 1 as the fourth argument; here 1 follows the single parameter inserted at 0 in SetUp.
  std::vector<Variant> args{Variant(kLinesLayer), Variant(""), Variant("Отчет"), Variant(int32_t{1}),
                            Variant(int32_t{0})};
  static_cast<IDispatch*>(panel_.Get())->Invoke("AddParams", DispatchKind::Method, args);
  // Added parameters are named prefix + "." + field name.
  params_->Find("Отчет.Год")->Enter("2026");
  params_->Find("Отчет.Имя")->Enter("труд");

  // Each filled field gives two entries, its value and its comparison. In
  // "$Layer.Год.Ограничение==" the first "=" is the separator added by Context and the second is
  // the comparison itself; the text field gets "containing".
  EXPECT_THAT(Context("Отчет", true), ::testing::UnorderedElementsAre("$Layer.Год=2026", "$Layer.Год.Ограничение==",
                                                                      "$Layer.Имя=труд",
                                                                      "$Layer.Имя.Ограничение=containing"));
  // The same panel asked again without renaming: only the prefix of the names differs.
  EXPECT_THAT(Context("Отчет", false), ::testing::UnorderedElementsAre("Отчет.Год=2026", "Отчет.Год.Ограничение==",
                                                                       "Отчет.Имя=труд",
                                                                       "Отчет.Имя.Ограничение=containing"));
  EXPECT_THAT(Context(" ", true), ::testing::ElementsAre("не задан"));

  // A prefix no layer was added under: the panel's failure is logged and the report gets an
  // empty context.
  std::vector<std::string> logged;
  // The sink holds a reference to the local vector, so it has to be removed before the test ends.
  // The check in between is an EXPECT, which lets a failure still reach that reset.
  Log::SetSink([&](LogLevel, std::string_view, std::string_view message) { logged.emplace_back(message); });
  EXPECT_TRUE(Context("Другой", true).empty());
  Log::SetSink(nullptr);
  // Stops the test here on a wrong count, since logged[0] is read next.
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_THAT(logged[0], ::testing::HasSubstr("слой с префиксом \"Другой\" не добавлен"));
}

}  // namespace
