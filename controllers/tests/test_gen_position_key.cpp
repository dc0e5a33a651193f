// Positional codes of a hierarchy kept by reference: widths, padding, the edit mask, and the
// records that break the hierarchy.

#include <gmock/gmock.h>

#include "controllers/tests/uHierarchyFixture.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/tests/uTestControllers.h"

using namespace mv;
using mv::testing::HierarchyFixture;
using mv::testing::MakeController;

namespace {

// Tests either generate codes on the fixture's layer, with LayerParams(), or on a separate set
// from Roots() passed by handle. Warnings are collected in warnings_ in the order they are raised.
class GenPositionKey : public HierarchyFixture {
 protected:
  void SetUp() override {
    HierarchyFixture::SetUp();
    // Takes the place of the controller that shows warnings, so their texts can be compared and no
    // window is needed.
    ControllersFactory()->Registrator()->RegisterInstance(
        kShowWarningController,
        MakeController([this](IParamValues* params) { warnings_.push_back(params->Get_AsString("Текст")); }));
  }
  ComPtr<IParamValues> LayerParams() {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Слой", Variant(layer_));
    // The layer keeps its parent code in "Родитель", so the field has to be named; the sets from
    // Roots() use the default "ParentRef" and need no such parameter.
    params->Set_AsString("ПолеСсылка", "Родитель");
    params->Set_AsString("ПолеКод", "");  // empty: the default
    return params;
  }
  void Generate(IParamValues* params) { CreateController("Платформа.ГенерироватьПозиционныйКод")->Execute(params); }
  // A set of the default field names with `count` roots "К01"... in reverse order of appending.
  std::unique_ptr<TStaticSet> Roots(int count) {
    auto set = std::make_unique<TStaticSet>();
    set->AddField("ID", FieldType::Integer);
    set->AddField("Код", FieldType::String, 20);
    set->AddField("ParentRef", FieldType::String, 20);
    set->AddField("__poskey__", FieldType::String, 60);
    set->Open();
    // Appending backwards makes the final order meaningful: rows come out as 10;20;... only if
    // they were really sorted. ParentRef is never filled, which makes each record a root.
    for (int i = count; i >= 1; --i) {
      set->Append();
      set->FieldByName("ID").SetAsInteger(i);
      // The zero keeps text order equal to number order: without it "К10" would sort before "К2".
      // Two digits suffice up to 99 roots.
      set->FieldByName("Код").SetAsString((i < 10 ? "К0" : "К") + std::to_string(i));
      set->Post();
    }
    return set;
  }
  // The codes in the set's order.
  static std::string Codes(TStaticSet& set, const char* field = "__poskey__") {
    // Rows are read in the set's current order, so this checks the sorting left behind as well as
    // the values. A null field adds just ";".
    std::string codes;
    for (set.First(); !set.Eof(); set.Next()) codes += set.FieldByName(field).AsString() + ";";
    return codes;
  }
  std::vector<std::string> warnings_;
};

}  // namespace

// Root A (ID 3) comes before root B (ID 1), giving 1 and 2, and A1 below A gets 11. Zeros fill up
// to the three segments of the mask: 100, 110, 200.
TEST_F(GenPositionKey, ATreeIsNumberedDepthFirstAndPaddedToItsLevelsWithItsEditMask) {
  Open({"1:B", "2:A1:A", "3:A"});
  Generate(LayerParams().Get());
  EXPECT_EQ(Rows("__poskey__"), "1:200;2:110;3:100;");
  EXPECT_EQ(Codes(Data()), "100;110;200;") << "ordered by the code";
  EXPECT_EQ(Data().FieldByName("__poskey__").EditMask(), "a.a.a");
  EXPECT_EQ(layer_->GetDescription()->Fields()->FindByName("__poskey__")->Get_Mask(), "a.a.a");
  EXPECT_TRUE(warnings_.empty());
}

// The solver hands its buffer over as a handle.
TEST_F(GenPositionKey, RootsGetSegmentsAsWideAsTheRecordCount) {
  Open({});
  // One digit is enough for 9 records, so the first root is "1" plus a zero segment: "10". Ten
  // records need two digits, and the same root becomes "01" plus "00": "0100". An empty set must
  // pass without an error.
  for (const auto& [count, codes] : std::vector<std::pair<int, std::string>>{
           {9, "10;20;30;40;50;60;70;80;90;"},
           {10, "0100;0200;0300;0400;0500;0600;0700;0800;0900;1000;"},
           {0, ""}}) {
    std::unique_ptr<TStaticSet> set = Roots(count);
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Слой", Variant(layer_));
    // The handle is a mere number and keeps nothing alive; `set` owns the records and has to
    // outlast Generate().
    params->Set_Value("Данные", Variant(int32_t{set->ObjectHandle()}));
    Generate(params.Get());
    EXPECT_EQ(Codes(*set), codes) << count;
  }
}

// X1 names a parent X that is not in the set, so no pass from the roots reaches it. It keeps a
// null code, while the healthy branch is still numbered.
TEST_F(GenPositionKey, ARecordReachingNoRootIsMarkedAndReported) {
  Open({"1:A", "2:A1:A", "3:X1:X"});
  Generate(LayerParams().Get());
  EXPECT_EQ(Rows("__poskey__"), "1:100;2:110;3:-;") << "the third pass looked for it: L is 3";
  EXPECT_EQ(Rows("ControlResult"), "1:-;2:-;3:3;");
  EXPECT_EQ(Rows("ControlMessage"), "1:-;2:-;3:Ошибка в настройке уровней классификатора;");
  EXPECT_THAT(warnings_, ::testing::ElementsAre(
                             "Ошибка в настройке уровней классификатора! Код изолирован от корневой(-ых) записей: X1"));
}

// R is the root; X below it; Y below X carries R's code again, so X comes round once more while
// a record (Z, isolated) still lacks a code.
TEST_F(GenPositionKey, ACycleBelowARootStopsTheDeeperLevelsWithAWarning) {
  Open({"1:1", "2:2:1", "3:1:2", "4:Z:W"});
  Generate(LayerParams().Get());
  // Codes grow by one digit per level: 1, 11, 111, padded to four. Below record 3, whose code is
  // again "1", record 2 would come next for the second time; there the descent stops and record 2
  // gets the message.
  EXPECT_EQ(Rows("__poskey__"), "1:1000;2:1100;3:1110;4:-;");
  EXPECT_EQ(Rows("ControlMessage"),
            "1:-;2:Рекурсия в настройке уровней классификатора!;3:-;4:Ошибка в настройке уровней классификатора;");
  EXPECT_EQ(warnings_.front(), "Рекурсия в настройке уровней классификатора! Код 2");
}

TEST_F(GenPositionKey, ASelfReferenceIsAskedAboutOnTheLayerAndSetAsideOnGivenData) {
  Open({"1:A:A", "2:B"});
  dialogs_->Expect(dbNo, "", "При генерации позиционного кода обнаружена ошибка.\n\rЗапись с кодом A ссылается сама "
                             "на себя [ID: 1]\n\rУдалить ссылку?");
  // Answering "no" ends the call with an error instead of numbering around the bad record.
  EXPECT_EQ(FailureOf([&] { Generate(LayerParams().Get()); }), "Запись с кодом A ссылается сама на себя [ID: 1]");

  dialogs_->Expect(dbYes, "", "Удалить ссылку?");
  Generate(LayerParams().Get());
  EXPECT_EQ(Rows("__poskey__"), "1:10;2:20;");
  // Reading the layer again from the database shows that the removed reference was stored, not
  // just cleared in memory.
  layer_->Open(nullptr, false);
  EXPECT_EQ(Rows("Родитель"), "1:-;2:-;") << "the fix was committed at once";

  std::unique_ptr<TStaticSet> set = Roots(2);
  // К02 was appended first, so this is the record made to point at itself.
  set->First();
  set->Edit();
  set->FieldByName("ParentRef").SetAsString(set->FieldByName("Код").AsString());
  set->Post();
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Слой", Variant(layer_));
  params->Set_Value("Данные", Variant(int32_t{set->ObjectHandle()}));
  Generate(params.Get());
  EXPECT_EQ(Codes(*set), "10;20;");
  // On given data no question is expected. The reference is set aside while К02 is numbered as a
  // root, then restored, so the caller's data keeps it.
  EXPECT_EQ(Codes(*set, "ParentRef"), ";К02;") << "put back";
  EXPECT_EQ(dialogs_->PendingQuestions(), 0u);
}
