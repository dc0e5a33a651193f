// A host that knows the library only by its file and entry points gets the whole product: the
// entry points run the one start-up, so with no registration called by hand a process with a
// QApplication has the screens (a table editor declared in metadata, the wizards, the handbook
// form a layer's automation face shows, every name of the newer panel's table), and a headless
// process has everything else and answers a screen with an error that says what is missing.
// The same source builds two programs: with MV_WITH_SCREENS under a QApplication, and without.

#include <gmock/gmock.h>

#include "com/tests/uHostedLibraryTest.h"
#include "params/newer/uConstraintParamsControllers.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/com/uDispatchById.h"
#include "platform/controls/uForm.h"
#include "platform/host/uServerLoader.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uViewItf.h"
#include "ui/framework/wizards/uMasterDlgFactory.h"

using namespace mv;

namespace {

constexpr int32_t kCreateLayerByAlias = 9;  // ILayersMan


class ProductStartup : public mv::testing::HostedLibraryTest {
 protected:
  void SetUp() override {
    HostedLibraryTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(registerServer_(), S_OK) << TakeErrorInfo().description;
    // The host's own steps: the registered class, bound to the project, initialised.
    layersMan_ = CreateRegisteredObject(*registry_, std::string("Layers.LayersMan"));
    auto item = layersMan_.As<IHostItem>();
    ASSERT_TRUE(item);
    ASSERT_EQ(item->Set_Project(static_cast<IRegistry*>(project_.Get())), S_OK) << TakeErrorInfo().description;
    Variant initialised;
    ASSERT_EQ(item->ExecAction(haInit, Variant(0), initialised), S_OK) << TakeErrorInfo().description;
  }
  void TearDown() override {
    layersMan_.Reset();
    HostedLibraryTest::TearDown();
  }

  // The handbook layer's automation face, shown modally; what ShowModal answers.
  int32_t ShowHandbookModally() {
    auto man = layersMan_.As<IDispatchById>();
    auto handbook = InvokeDispatchId(*man, kCreateLayerByAlias, DispatchKind::Method, {Variant("Справочник.КБК")})
                        .AsInterface<IDispatch>();
    std::vector<Variant> args{Variant("Выбор кода"), Variant::Null()};
    return handbook->Invoke("ShowModal", DispatchKind::Method, args).AsInt32();
  }

  // The names of the newer panel's table that no controller answers.
  static std::vector<std::string> UnansweredPanelNames() {
    std::vector<std::string> missing;
    for (const std::string& name : ConstraintParamsControllerNames())
      if (!FindController(name)) missing.push_back(name);
    return missing;
  }

  ComPtr<IUnknown> layersMan_;
};

}  // namespace

#ifdef MV_WITH_SCREENS

TEST_F(ProductStartup, AHostWithScreensGetsTheScreensWithoutRegisteringAnything) {
  auto views = ObjectFactory()->GetFactory("System.Views");
  ASSERT_TRUE(views);
  auto editor = CreateObjectAs<IView>("Платформа.Представления.РедакторТаблицы", nullptr, views.Get());
  EXPECT_TRUE(editor) << "the table editor declared in metadata is built";
  EXPECT_TRUE(ObjectFactory()->GetFactory(kMasterDlgFactoryName)) << "the wizards";
  EXPECT_TRUE(UnansweredPanelNames().empty()) << ::testing::PrintToString(UnansweredPanelNames());

  std::string shownCaption;
  const TModalRunner previous = SetModalRunner([&](TForm& shown) {
    shownCaption = shown.Caption().toStdString();
    shown.SetModalResult(mrOk);
  });
  EXPECT_EQ(ShowHandbookModally(), mrOk) << "the handbook form answers the scripted choice";
  SetModalRunner(previous);
  EXPECT_EQ(shownCaption, "Выбор кода");
}

#else

TEST_F(ProductStartup, AHeadlessHostGetsAllButTheScreensAndIsToldWhyAScreenIsMissing) {
  EXPECT_TRUE(FindController("Платформа.Слои.СброситьКэш")) << "the layer controllers";
  EXPECT_TRUE(ObjectFactory()->GetFactory("System.Workflows")) << "workflow";
  EXPECT_FALSE(ObjectFactory()->GetFactory(kMasterDlgFactoryName)) << "no wizards without screens";
  EXPECT_EQ(UnansweredPanelNames().size(), 15u) << "only the lines on the inspector are missing";

  try {
    ShowHandbookModally();
    ADD_FAILURE() << "a handbook form was shown without screens";
  } catch (const std::exception& e) {
    EXPECT_THAT(e.what(), ::testing::HasSubstr("TfLayerHandbookForm"));
    EXPECT_THAT(e.what(), ::testing::HasSubstr("QApplication"));
  }
}

#endif
