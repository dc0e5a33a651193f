// The controllers that place, remove and dispose of views at run time.

#include <gtest/gtest.h>

#include <QApplication>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uInterfaceCollections.h"
#include "platform/tarvel5/uVariables.h"
#include "platform/controls/uControlView.h"
#include "platform/controls/uPanel.h"
#include "platform/controls/uStdControls.h"
#include "platform/controls/uFictiveForm.h"
#include "ui/framework/construction/uViewPlacementControllers.h"
#include "ui/framework/uBorderLayout.h"

using namespace mv;

namespace {

class ViewPlacement : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterFictiveForm();
    backing->Set_LayoutManager(layout);
  }
  void TearDown() override {
    label->Finalize();
    backing->Finalize();
    FreeGlobalVars();
  }
  ComPtr<IParamValues> Params(std::initializer_list<std::pair<const char*, Variant>> values) {
    auto params = MakeCom<TParamValues>();
    for (const auto& [name, value] : values) params->Set_Value(name, value);
    return params;
  }
  TControl* LabelControl() { return label->GetControl(); }

  ComPtr<TControlCompositeView> backing = MakeCom<TControlCompositeView>(new TPanel(), true);
  ComPtr<TControlView> label = MakeCom<TControlView>(new TLabel(), true);
  ComPtr<TBorderLayout> layout = MakeCom<TBorderLayout>();
};

TEST_F(ViewPlacement, PlacingPutsTheControlIntoTheBackingItsManagerAndItsChildren) {
  auto place = MakeCom<TPlaceViewToCompositeView>();
  place->Execute(Params({{"Представление", Variant(label)},
                         {"Подложка", Variant(backing)},
                         {"СвойстваРаскладки", Variant("CENTER")},
                         {"ИмяПредставления", Variant("Метка")}})
                     .Get());
  EXPECT_EQ(LabelControl()->Parent(), backing->GetControl());
  EXPECT_EQ(LabelControl()->Name(), "myetka");
  EXPECT_EQ(backing->GetView("метка").Get(), static_cast<IView*>(label.Get()));
  EXPECT_EQ(ControlOf(layout->Slot(TBorderLayout::CENTER)), LabelControl());

  for (const auto& nulls : {Params({{"Представление", Variant::Null()}, {"Подложка", Variant(backing)}}),
                            Params({{"Представление", Variant(label)}, {"Подложка", Variant::Null()}})})
    EXPECT_NO_THROW(place->Execute(nulls.Get())) << "a Null view or backing places nothing";
  EXPECT_THROW(place->Execute(Params({{"Представление", Variant(label)}}).Get()), EIllegalArgumentException);
}

TEST_F(ViewPlacement, RemovingWorksWithAndWithoutAParentForTheBacking) {
  auto place = MakeCom<TPlaceViewToCompositeView>();
  auto remove = MakeCom<TRemoveViewFromCompositeView>();
  auto* window = new TPanel();
  for (TWinControl* parent : {static_cast<TWinControl*>(window), static_cast<TWinControl*>(nullptr)}) {
    backing->GetControl()->SetParent(parent);
    place->Execute(Params({{"Представление", Variant(label)},
                           {"Подложка", Variant(backing)},
                           {"СвойстваРаскладки", Variant("NORTH")},
                           {"ИмяПредставления", Variant("Метка")}})
                       .Get());
    remove->Execute(Params({{"Представление", Variant(label)}, {"Подложка", Variant(backing)}}).Get());
    EXPECT_FALSE(LabelControl()->Parent());
    EXPECT_FALSE(layout->Slot(TBorderLayout::NORTH));
    EXPECT_EQ(backing->GetControl()->Parent(), parent) << "a backing parked meanwhile is let go again";
  }
  EXPECT_NO_THROW(remove->Execute(Params({{"Представление", Variant::Null()}}).Get()))
      << "without a view the backing is not asked for";
  delete window->Widget();
}

TEST_F(ViewPlacement, FinalizingIsGatedByTheObjectAndDropsTheViewFromTheCache) {
  ComPtr<IVariables> cache = CoVariables::Create();
  cache->Set("Экран", Variant(label));
  auto finalize = MakeCom<TFinalizeViewController>();
  finalize->Execute(Params({{"Представление", Variant(label)}, {"Объект", Variant::Null()}}).Get());
  EXPECT_FALSE(label->Finalized()) << "a Null object does nothing";
  finalize->Execute(Params({{"Представление", Variant(label)},
                            {"Объект", Variant(1)},
                            {"Кэш", Variant(cache)},
                            {"ПутьВКэше", Variant("Экран")}})
                        .Get());
  EXPECT_TRUE(label->Finalized());
  EXPECT_TRUE(cache->Get("Экран").IsNull());
  EXPECT_FALSE(LabelControl()->Parent()) << "the control is parked only while it is finalized";
}

TEST_F(ViewPlacement, DestroyingInTheCacheTouchesOnlyViews) {
  ComPtr<IVariables> cache = CoVariables::Create();
  auto other = MakeCom<TInterfaceMap>();
  cache->Set("Другое", Variant(other));
  cache->Set("Экран", Variant(label));
  auto destroy = MakeCom<TDestroyViewInCacheController>();
  destroy->Execute(Params({{"Кэш", Variant(cache)}, {"ПутьВКэше", Variant("Другое")}}).Get());
  EXPECT_EQ(cache->Get("Другое").AsUnknown().Get(), ComPtr<IUnknown>(other).Get())
      << "a path without a view leaves the cache as it was";
  destroy->Execute(Params({{"Кэш", Variant(cache)}, {"ПутьВКэше", Variant("Экран")}}).Get());
  EXPECT_TRUE(label->Finalized());
  EXPECT_TRUE(cache->Get("Экран").IsNull());
  EXPECT_NO_THROW(destroy->Execute(Params({{"Кэш", Variant::Null()}, {"ПутьВКэше", Variant("Экран")}}).Get()));
}

}  // namespace
