// The lines of a fixed-line layer (a multi-line form whose formulas insert its lines from a
// source) on the solver's budget database: which prototypes the layers manager gives the
// fixed-line controllers, and what they do with a line edited before it was ever stored.

#include <gmock/gmock.h>

#include "controllers/uInitLayerRecordController.h"
#include "controllers/uLayerCascadeDeleteRecords.h"
#include "controllers/uLayerFixedLineControllers.h"
#include "engine/fields/tests/uSolverFixture.h"
#include "engine/fields/uLayerSolveInfo.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/zelmar5/uQueryManager.h"

using namespace mv;
using mv::testing::MakeController;

namespace {

// Tells whether a controller of class T, or of one derived from it, listens to the event. A
// missing delegate counts as "not connected" and is no error, so the helper also works for layers
// without any controllers.
template <class T>
bool Connected(ILayer& layer, const char* event) {
  ComPtr<IControllerDelegate> delegate = layer.Get_ConnectionPoints()->FindDelegate(event);
  if (!delegate) return false;
  for (const DelegateListener& listener : delegate->Listeners())
    if (dynamic_cast<T*>(listener.controller.Get())) return true;
  return false;
}

// True only when all four events have their controller; a layer with part of the set counts as not
// fixed.
bool HasFixedLineControllers(ILayer& layer) {
  return Connected<TLayerFixedLineLayerAfterPostController>(layer, "ПослеПринятияИзменений") &&
         Connected<TInitLayerRecordController>(layer, "НоваяЗапись") &&
         Connected<TLayerFixedLineCanInsertController>(layer, "МожноВставить") &&
         Connected<TLayerFixedLineCanDeleteController>(layer, "МожноУдалить");
}

// OpenForm() supplies a calculated form with unsaved lines, standing on the first one, and Field()
// reads from whichever record is current at the time.
class FixedLineTest : public mv::testing::SolverTest {
 protected:
  void SetUp() override {
    SolverTest::SetUp();
    // The form's fields are stored in the layer-data table, so that the form can be read.
    auto queries = MakeCom<TQueryManager>(db_.Settings());
    // Done by plain SQL in the set-up, before any test body asks the manager for the form's layer.
    queries->Execute("update LayerFields set DBName = 'INTFIELD00' where ID = 191", {});
    queries->Execute("update LayerFields set DBName = 'MONEYFIELD00' where ID = 192", {});
  }
  // The form's lines as the calculation shows them: one per year of the source, none stored.
  ComPtr<ILayer> OpenForm() {
    ComPtr<ILayer> form = manager_->CreateLayer(Variant("Бюджет.СтрокиФормы"));
    form->Open(nullptr, true);
    // Indexing by year fixes the order of the lines, so First() and a later Next() reach the same
    // lines in every run.
    form->GetData()->SetIndexFieldNames("Год");
    form->GetData()->First();
    return form;
  }
  static Variant Field(ILayer& layer, const char* name) { return layer.GetData()->FieldByName(name).Value(); }
};

// The aliases other than "Бюджет.СтрокиФормы" each miss one trait of a fixed-line layer, as noted
// beside them, so the manager has to look at the kind of layer and its formulas, not just at
// whether it is a form.
TEST_F(FixedLineTest, TheManagerGivesTheControllersToFixedLineLayersOnly) {
  struct TCase {
    const char* alias;
    bool fixed;
  };
  for (const TCase& c : std::vector<TCase>{{"Бюджет.СтрокиФормы", true},
                                           {"Бюджет.ОбобщённыеСтроки", false},  // generalized
                                           {"Бюджет.ПоляФормы", false},         // inserts no lines
                                           {"Бюджет.Итоги", false},             // calculated
                                           {"Бюджет.Расходы", false}}) {
    // The layer itself is not needed; creating it makes the manager build the prototype that the
    // next line looks up.
    manager_->CreateLayer(Variant(c.alias));
    EXPECT_EQ(HasFixedLineControllers(*manager_->FindPrototype(Variant(c.alias))), c.fixed) << c.alias;
  }
  EXPECT_TRUE(HasFixedLineControllers(*manager_->CreateLayer(Variant("Бюджет.СтрокиФормы"))))
      << "a layer made from the prototype shares its controllers";
}

// The delete guard of hierarchical layers comes from the same solve operations.
std::vector<std::string> Guards(ILayer& layer) {
  // Each guard is written as "key field|mode|reference field|code field", so that one string
  // comparison covers its whole set-up. Without a delegate the list is empty, the same as for a
  // delegate with no guard on it.
  std::vector<std::string> guards;
  ComPtr<IControllerDelegate> delegate = layer.Get_ConnectionPoints()->FindDelegate("ДоУдаленияЗаписи");
  if (!delegate) return guards;
  // Other controllers may listen to the same event; the cast passes over them.
  for (const DelegateListener& listener : delegate->Listeners())
    if (auto* guard = dynamic_cast<TLayerCascadeDeleteRecords*>(listener.controller.Get()))
      guards.push_back(guard->KeyField() + "|" + std::to_string(guard->Mode()) + "|" + guard->ReferenceField() + "|" +
                       guard->FieldName());
  return guards;
}

// The expected string reads: key "КлассификаторГодов", mode 0, reference "Год", code written to
// "Код".
TEST_F(FixedLineTest, TheManagerGuardsDeletesOfLayersWhoseCalculationMakesPositionalCodes) {
  manager_->CreateLayer(Variant("Бюджет.ИтогиИтогов"));
  EXPECT_EQ(Guards(*manager_->FindPrototype(Variant("Бюджет.ИтогиИтогов"))),
            std::vector<std::string>{"КлассификаторГодов|0|Год|Код"});
  for (const char* alias : {"Бюджет.Итоги", "Бюджет.Расходы"}) {  // formulas without codes; no formulas
    manager_->CreateLayer(Variant(alias));
    EXPECT_TRUE(Guards(*manager_->FindPrototype(Variant(alias))).empty()) << alias;
  }
}

// The mode comes from text: a missing one means 0, " 1 " is trimmed to 1, and "-1" or "x" yields
// no guard at all instead of falling back to 0.
TEST_F(FixedLineTest, APositionalCodeOperationGivesItsModeOrNoGuard) {
  struct TCase {
    const char* mode;
    std::vector<std::string> guards;
  };
  for (const TCase& c : std::vector<TCase>{{"", {"Ключ|0|Родитель|Код"}},
                                           {" 1 ", {"Ключ|1|Родитель|Код"}},
                                           {"-1", {}},
                                           {"x", {}}}) {
    // The operation is built by hand so that its mode can be varied freely. SourceFieldName ends
    // up as the guard's reference field, Operand2 as its key field and Operand1 as its mode.
    TLayerSolveOperations operations;
    operations.Append();
    operations.FieldByName("OperationType").SetAsInteger(SolveOperation::PositionalCode);
    operations.FieldByName("FieldName").SetAsString("Код");
    operations.FieldByName("SourceFieldName").SetAsString("Родитель");
    operations.FieldByName("Operand2").SetAsString("Ключ");
    // For the empty case the field stays unset, so the default is tested on a missing value and
    // not on an empty string.
    if (*c.mode) operations.FieldByName("Operand1").SetAsString(c.mode);
    operations.Post();
    // This layer has no formulas and gets no guard from the manager, as the test above checks, so
    // a guard found here was connected by the call below.
    ComPtr<ILayer> layer = manager_->CreateLayer(Variant("Бюджет.Расходы"));
    ConnectCascadeDeleteGuards(*layer, operations);
    EXPECT_EQ(Guards(*layer), c.guards) << "\"" << c.mode << "\"";
  }
}

// The first post of a bare line must turn an edit into an insert: the line gets a real ID, then
// "НоваяЗапись" fires, and the record counts as Inserted. Left as Modified, it would be saved as
// an update of a row that does not exist in the database.
TEST_F(FixedLineTest, AnEditedLineNeverStoredBecomesAnInsertedRecordWithAGeneratorID) {
  ComPtr<ILayer> form = OpenForm();
  TStaticSet& data = *form->GetData();
  // Fatal, because the end of the test steps to a second line.
  ASSERT_EQ(data.RecordCount(), 2);
  EXPECT_LE(data.FieldByName("ID").AsInteger(), 0) << "a bare fixed line has the calculation's temporary ID";
  EXPECT_FALSE(form->GetCustomizer()->CanInsert()) << "no line may be added";
  EXPECT_FALSE(form->GetCustomizer()->CanDelete()) << "nor a bare line removed";

  std::vector<int64_t> initialised;
  // The listener notes the ID at the moment of the event, so comparing it with the final one
  // proves the order: ID first, initialisation second.
  form->ConnectController("НоваяЗапись", MakeController([&](IParamValues* p) {
                            initialised.push_back(p->Get_Value("Слой").AsInterface<ILayer>()->GetData()->FieldByName("ID").AsInteger());
                          }));
  data.Edit();
  data.FieldByName("Итог").SetAsFloat(1);
  data.Post();
  EXPECT_EQ(data.GetUpdateStatus(), UpdateStatus::Inserted);
  const int64_t id = data.FieldByName("ID").AsInteger();
  EXPECT_GT(id, 0);
  EXPECT_EQ(Field(*form, "LayerRef").AsInt32(), form->GetLayerID()) << "the standard initialisation ran";
  EXPECT_THAT(initialised, ::testing::ElementsAre(id)) << "\"НоваяЗапись\" came with the new ID";
  EXPECT_TRUE(form->GetCustomizer()->CanDelete()) << "a line with an ID may be removed";

  // The line now has a positive ID, so the second post must neither draw another ID nor raise
  // "НоваяЗапись" again; the list of noted IDs keeps its single entry.
  data.Edit();
  data.FieldByName("Итог").SetAsFloat(2);
  data.Post();
  EXPECT_EQ(data.FieldByName("ID").AsInteger(), id) << "posting it again changes nothing more";
  EXPECT_EQ(initialised.size(), 1u);

  data.Next();
  EXPECT_EQ(data.GetUpdateStatus(), UpdateStatus::Unmodified) << "the other line was not touched";
  EXPECT_LE(data.FieldByName("ID").AsInteger(), 0);
}

// The manager does not connect the controller to "Бюджет.Итоги", so it is executed by hand here to
// check its own test of the layer. The ID is taken after the post and before the call, so a
// difference could come only from the controller.
TEST_F(FixedLineTest, AnEditedLineOfACalculatedLayerKeepsItsStatus) {
  ComPtr<ILayer> totals = Calculated("Бюджет.Итоги");
  TStaticSet& data = *totals->GetData();
  data.First();
  data.Edit();
  data.FieldByName("Итог").SetAsFloat(1);
  data.Post();
  const Variant id = data.FieldByName("ID").Value();
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Слой", Variant(totals));
  MakeCom<TLayerFixedLineLayerAfterPostController>()->Execute(params.Get());
  EXPECT_EQ(data.GetUpdateStatus(), UpdateStatus::Modified);
  EXPECT_EQ(data.FieldByName("ID").Value(), id);
}

}  // namespace
