// The controllers that place, remove and dispose of views at run time, and what a composite view
// lets go of when it is finalized.

#include <gtest/gtest.h>

#include <QApplication>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uInterfaceCollections.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/tarvel5/uVariables.h"
#include "platform/controls/uControlView.h"
#include "platform/controls/uPanel.h"
#include "platform/controls/uStdControls.h"
#include "platform/controls/uFictiveForm.h"
#include "platform/controls/uToolBar.h"
#include "ui/framework/construction/uViewPlacementControllers.h"
#include "ui/framework/uBorderLayout.h"

using namespace mv;

namespace {

// Shares a backing, which is a composite view over a panel with a border layout, and a label view
// that starts outside it. Tests reach the controllers through parameter collections, as a pipeline
// would.
class ViewPlacement : public ::testing::Test {
 protected:
  void SetUp() override {
    // The controllers and finalization park controls on the fictive form, so it has to be
    // registered before a test runs any of them.
    RegisterFictiveForm();
    backing->Set_LayoutManager(layout);
  }
  void TearDown() override {
    // Some tests have already finalized one of these views, so this relies on a second Finalize
    // being harmless. The label goes first because a backing does not finalize a view that was
    // merely placed in it.
    label->Finalize();
    backing->Finalize();
    FreeGlobalVars();
  }
  // Sets every listed pair, Null values included. A test can therefore tell a parameter that is
  // present but Null from one that is left out; the controllers treat the two differently.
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

// Placement has to show in four places at once: the control's parent, its transliterated name, the
// backing's children and the layout slot. The child is found as "метка" although it was placed as
// "Метка", so the lookup ignores letter case.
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
  // Leaving the backing out altogether is an error, unlike passing it as Null.
  EXPECT_THROW(place->Execute(Params({{"Представление", Variant(label)}}).Get()), EIllegalArgumentException);
}

TEST_F(ViewPlacement, RemovingWorksWithAndWithoutAParentForTheBacking) {
  auto place = MakeCom<TPlaceViewToCompositeView>();
  auto remove = MakeCom<TRemoveViewFromCompositeView>();
  auto* window = new TPanel();
  // The first pass gives the backing a parent and the second takes it away, so both kinds of
  // backing go through the same placing and removing. The second pass also needs the slot that the
  // first one emptied.
  for (TWinControl* parent : {static_cast<TWinControl*>(window), static_cast<TWinControl*>(nullptr)}) {
    backing->GetControl()->SetParent(parent);
    place->Execute(Params({{"Представление", Variant(label)},
                           {"Подложка", Variant(backing)},
                           {"СвойстваРаскладки", Variant("NORTH")},
                           {"ИмяПредставления", Variant("Метка")}})
                       .Get());
    // Neither the slot nor the name is passed: the view alone is enough to find what has to be
    // removed.
    remove->Execute(Params({{"Представление", Variant(label)}, {"Подложка", Variant(backing)}}).Get());
    EXPECT_FALSE(LabelControl()->Parent());
    EXPECT_FALSE(layout->Slot(TBorderLayout::NORTH));
    EXPECT_EQ(backing->GetControl()->Parent(), parent) << "a backing parked meanwhile is let go again";
  }
  EXPECT_NO_THROW(remove->Execute(Params({{"Представление", Variant::Null()}}).Get()))
      << "without a view the backing is not asked for";
  // The last pass left the backing without a parent, so deleting the window's widget does not take
  // the backing's panel along, which TearDown still needs.
  delete window->Widget();
}

TEST_F(ViewPlacement, FinalizingIsGatedByTheObjectAndDropsTheViewFromTheCache) {
  ComPtr<IVariables> cache = CoVariables::Create();
  cache->Set("Экран", Variant(label));
  auto finalize = MakeCom<TFinalizeViewController>();
  // Everything needed to finalize the label is here except a non-Null object, which shows that the
  // object alone holds the controller back.
  finalize->Execute(Params({{"Представление", Variant(label)}, {"Объект", Variant::Null()}}).Get());
  EXPECT_FALSE(label->Finalized()) << "a Null object does nothing";
  // With an object present the label is finalized and the cache entry at the given path becomes
  // Null, so the cache keeps no reference to a finalized view.
  finalize->Execute(Params({{"Представление", Variant(label)},
                            {"Объект", Variant(1)},
                            {"Кэш", Variant(cache)},
                            {"ПутьВКэше", Variant("Экран")}})
                        .Get());
  EXPECT_TRUE(label->Finalized());
  EXPECT_TRUE(cache->Get("Экран").IsNull());
  EXPECT_FALSE(LabelControl()->Parent()) << "the control is parked only while it is finalized";
}

// Puts a map and a view side by side in one cache. Only the path that leads to a view is finalized
// and cleared.
TEST_F(ViewPlacement, DestroyingInTheCacheTouchesOnlyViews) {
  ComPtr<IVariables> cache = CoVariables::Create();
  auto other = MakeCom<TInterfaceMap>();
  cache->Set("Другое", Variant(other));
  cache->Set("Экран", Variant(label));
  auto destroy = MakeCom<TDestroyViewInCacheController>();
  destroy->Execute(Params({{"Кэш", Variant(cache)}, {"ПутьВКэше", Variant("Другое")}}).Get());
  // Both sides are compared as IUnknown, because pointers to different interfaces of one COM
  // object need not be equal.
  EXPECT_EQ(cache->Get("Другое").AsUnknown().Get(), ComPtr<IUnknown>(other).Get())
      << "a path without a view leaves the cache as it was";
  destroy->Execute(Params({{"Кэш", Variant(cache)}, {"ПутьВКэше", Variant("Экран")}}).Get());
  EXPECT_TRUE(label->Finalized());
  EXPECT_TRUE(cache->Get("Экран").IsNull());
  EXPECT_NO_THROW(destroy->Execute(Params({{"Кэш", Variant::Null()}, {"ПутьВКэше", Variant("Экран")}}).Get()));
}

// Counts its finalizations.
class TCountedView : public ComImplements<TControlCompositeView> {
 public:
  TCountedView() : ComImplements(new TPanel(), true) {}
  void Finalize() override {
    // Counts before the base class runs, so a call that comes back through a cycle of views during
    // finalization is counted as well.
    ++finalized;
    TControlCompositeView::Finalize();
  }
  int finalized = 0;
};

// Builds a reference cycle: the bar's view holds the button's view, that holds the click
// controller, and the controller holds the bar's view. Reference counting alone would never free
// them, so finalizing the backing has to break the cycle.
TEST_F(ViewPlacement, FinalizingACompositeFreesAToolBarWhoseButtonsClickIntoIt) {
  auto* bar = new TToolBar(static_cast<TWinControl*>(backing->GetControl()));
  auto barView = MakeCom<TControlCompositeView>(bar, false);
  auto buttonView = MakeCom<TControlView>(new TToolBarButton(bar), false);
  // The flag is shared with the sentinel, so it can still be read after the sentinel is gone.
  auto freed = std::make_shared<bool>(false);
  // Its destructor reports that the controller's closure was released. The closure holds it
  // through a shared pointer, so copying or moving the closure does not set the flag early.
  struct Sentinel {
    std::shared_ptr<bool> freed;
    ~Sentinel() { *freed = true; }
  };
  // The click controller holds the bar's view, as the operation buttons' controllers do.
  buttonView->ConnectController("Клик", mv::testing::MakeController([held = ComPtr<IView>(barView),
                                                                   sentinel = std::make_shared<Sentinel>(freed)](
                                                                      IParamValues*) {}));
  barView->AddView("Кнопка", buttonView);
  backing->AddView("ПанельИнструментов", barView);
  // The test gives up its own references here. From now on only the backing and the cycle itself
  // keep the views alive, so the flag depends on Finalize alone.
  buttonView.Reset();
  barView.Reset();

  backing->Finalize();
  EXPECT_TRUE(*freed) << "the bar's view, its button's view and the click controller went with the composite";
  EXPECT_FALSE(backing->GetView("ПанельИнструментов")) << "a finalized composite holds no children";
}

// Mixes owned and placed children in one composite to fix who finalizes what: AddView hands the
// view over to the composite, while PlaceView leaves it with its holder.
TEST_F(ViewPlacement, FinalizingACompositeLeavesPlacedViewsAndFinalizesEachOwnedViewOnce) {
  auto twice = MakeCom<TCountedView>();
  backing->AddView("Первый", twice);
  backing->AddView("Второй", twice);
  // A composite that owns the composite it is in: finalizing either ends.
  auto inner = MakeCom<TCountedView>();
  backing->AddView("Внутренний", inner);
  inner->AddView("Внешний", backing);
  auto readopted = MakeCom<TCountedView>();
  // The same view is first placed and then added under one name. The later AddView makes it owned,
  // so the expected count is 1 and not 0.
  backing->PlaceView("Принятый", readopted);
  backing->AddView("Принятый", readopted);
  MakeCom<TPlaceViewToCompositeView>()->Execute(
      Params({{"Представление", Variant(label)}, {"Подложка", Variant(backing)}, {"ИмяПредставления", Variant("Метка")}})
          .Get());

  // Finalization goes from the backing to the inner view and from there back to the backing. It
  // has to stop at that point, or the counts below would exceed 1 or the call would not return.
  backing->Finalize();
  EXPECT_EQ(twice->finalized, 1) << "a view held under two names";
  EXPECT_EQ(inner->finalized, 1);
  EXPECT_EQ(readopted->finalized, 1) << "the last addition of a view decides whether it is owned";
  EXPECT_FALSE(label->Finalized()) << "a placed view is its holder's to finalize";
  EXPECT_EQ(backing->GetView("Метка").Get(), nullptr);
}

}  // namespace
