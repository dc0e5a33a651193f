// A parameter's value spread to its siblings through the handbook of the scratch layer in its
// context: "Слой.Имя" stands for the handbook field "Имя" of the test records, "Слой.Код" for
// the handbook field "Код" the handbook fills (names 10, 20 and 30 have the codes 11, 1 and 11).

#include <gmock/gmock.h>

#include "params/newer/tests/uPanelsTestSupport.h"
#include "params/newer/uParamDescription.h"
#include "params/newer/uParamValuePropagation.h"

using namespace mv;
using namespace mv::testing;

namespace {

// Sets a value without spreading it (the sibling's value before the test).
void Store(IParamDescription& param, const Variant& value) { dynamic_cast<TParamDescription&>(param).StoreValue(value); }

// Both children share one owner and the name prefix "Слой.", which makes them siblings for the
// propagation. They differ in the field after the dot, and each test sets "Слой.Имя" and watches
// "Слой.Код".
class Propagation : public PanelsTest {
 protected:
  void SetUp() override {
    PanelsTest::SetUp();
    layer_ = manager_->CreateLayer(Variant("Тест.Записи"));
    // The layer has to be open: with its data closed a value is stored and nothing is spread, as a
    // later test checks.
    layer_->Open(nullptr, false);
    owner_ = MakeCom<TParamDescription>();
    owner_->SetName("Слой");
    // The layer is set on the owner alone. The children find it because reading a child's context
    // copies the owner's variables into it.
    owner_->GetContext()->Set("Layer", ComPtr<IUnknown>(layer_));
    name_ = owner_->AddChild("Слой.Имя");
    code_ = owner_->AddChild("Слой.Код");
  }
  void TearDown() override {
    // The owner's context holds a reference to the layer, so the owner is finalized first, then
    // the fixture's reference is dropped, and only after that does the base fixture tear down.
    owner_->Finalize();
    layer_.Reset();
    PanelsTest::TearDown();
  }

  ComPtr<ILayer> layer_;
  ComPtr<TParamDescription> owner_;
  ComPtr<IParamDescription> name_, code_;
};

TEST(ParamNames, SplitIntoThePrefixOfSiblingsAndTheField) {
  struct Case {
    const char* name;
    const char* prefix;
    const char* field;
  };
  // The prefix is just the one segment before the field, with its dot: "Параметры.Слой.Код" gives
  // "Слой." and not "Параметры.Слой.". A name without a dot has an empty prefix, and one ending in
  // a dot has an empty field.
  for (const Case& c : {Case{"Параметры.Слой.Код", "Слой.", "Код"}, Case{"Слой.Код", "Слой.", "Код"},
                        Case{"Код", "", "Код"}, Case{".Код", ".", "Код"}, Case{"Слой.", "Слой.", ""}}) {
    const ParamNameParts parts = SplitParamName(c.name);
    EXPECT_EQ(parts.prefix, c.prefix) << c.name;
    EXPECT_EQ(parts.field, c.field) << c.name;
  }
}

TEST_F(Propagation, PickedValuesGiveTheSiblingTheDistinctHandbookValuesAndTheCheckState) {
  // The parameter stands for a handbook field itself, so it receives the distinct picked names.
  struct Case {
    Variant value;
    const char* codes;
    const char* names;
  };
  // Names 10, 20 and 30 have the codes 11, 1 and 11, so the repeated 11 is dropped and "11,1"
  // remains. For "30 20" a space separates the names too, the order picked is kept, and the stored
  // value is rewritten with a comma as "30,20". Null clears both parameters.
  for (const Case& c : {Case{Variant("10,20"), "11,1", "10,20"}, Case{Variant("10,20,30"), "11,1", "10,20,30"},
                        Case{Variant("30 20"), "11,1", "30,20"}, Case{Variant::Null(), "", ""}}) {
    // The two check states and the sibling's old value are set apart before each case, so a result
    // left over from the previous case cannot pass for a new one.
    name_->SetCheckState(4);
    code_->SetCheckState(0);
    Store(*code_, Variant("прежнее"));
    name_->SetValue(c.value);
    EXPECT_EQ(code_->GetValue().AsString(), c.codes) << c.value.AsString();
    EXPECT_EQ(code_->GetCheckState(), 4);
    EXPECT_EQ(name_->GetValue().AsString(), c.names);
    EXPECT_FALSE(owner_->GetBusy());
    EXPECT_EQ(layer_->GetData()->RecordCount(), 0) << "the scratch layer is reopened empty";
  }
}

TEST_F(Propagation, UnderABusyOwnerOrWithoutOneTheValueIsOnlyStored) {
  Store(*code_, Variant("прежнее"));
  // The busy mark on the owner stops a value from being spread while another change is under way.
  // SetValue must neither spread under it nor clear a mark that it did not set.
  owner_->SetBusy(true);
  name_->SetValue(Variant("10"));
  EXPECT_EQ(name_->GetValue().AsString(), "10");
  EXPECT_EQ(code_->GetValue().AsString(), "прежнее");
  EXPECT_TRUE(owner_->GetBusy()) << "a busy mark set by someone else stays";

  auto alone = MakeCom<TParamDescription>();
  alone->SetName("Слой.Имя");
  // This parameter has the layer in its own context, so the missing owner is the one reason why
  // nothing is spread.
  alone->GetContext()->Set("Layer", ComPtr<IUnknown>(layer_));
  alone->SetValue(Variant("10"));
  EXPECT_EQ(alone->GetValue().AsString(), "10");
  EXPECT_EQ(code_->GetValue().AsString(), "прежнее");
}

TEST_F(Propagation, AFailingLayerLeavesTheOwnerIdleAndItsEventsEnabled) {
  class TNothing : public ComImplements<TBaseObject, IController> {
   public:
    void Execute(IParamValues*) override {}
  };
  // The handler does nothing; connecting it makes sure there is a delegate for this event whose
  // Disabled flag can be read after the failure.
  layer_->ConnectController("ПослеПринятияИзменений", MakeCom<TNothing>());
  EXPECT_THROW(name_->SetValue(Variant("99")), EBaseException) << "a name the handbook does not have is refused";
  // The order matters to callers: an exception from SetValue does not mean that the old value is
  // still there.
  EXPECT_EQ(name_->GetValue().AsString(), "99") << "the value is stored before the failure";
  EXPECT_FALSE(owner_->GetBusy());
  EXPECT_FALSE(layer_->Get_ConnectionPoints()->FindDelegate("ПослеПринятияИзменений")->Get_Disabled());
}

TEST_F(Propagation, AClosedLayerOrNoneInTheContextOnlyStoresTheValue) {
  Store(*code_, Variant("прежнее"));
  // Closing the data leaves the layer itself in the context, so this checks the closed state; the
  // Null set below checks a context without a layer.
  layer_->GetData()->Close();
  name_->SetValue(Variant("10"));
  EXPECT_EQ(code_->GetValue().AsString(), "прежнее");
  owner_->GetContext()->Set("Layer", Variant::Null());
  name_->SetValue(Variant("20"));
  EXPECT_EQ(code_->GetValue().AsString(), "прежнее");
  EXPECT_FALSE(owner_->GetBusy());
}

}  // namespace
