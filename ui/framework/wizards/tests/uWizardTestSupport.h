#pragma once
// A started engine over the screen, interface and wizard fixtures, with a stand-in for the wizard
// dialog "Платформа.Мастера.ИнтерфейсМастера": a form whose "Фрейм" places a step into its area
// "Подложка" (the frame's client area), with the control panel "ПанельУправления" (48 pixels along
// the bottom) and the help text "Справка".

#include <vector>

#include "engine/components/tests/uMetadataFixture.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/controls/uPanel.h"
#include "ui/framework/uAreaLayoutManager.h"
#include "ui/framework/uBorderLayout.h"
#include "ui/framework/uFormView.h"
#include "ui/framework/uUserInterface.h"
#include "com/uMarvestaStartup.h"
#include "ui/framework/wizards/uMasterDlg.h"

namespace mv::testing {

class TWizardDialogFactory : public ComImplements<TAbstractObjectFactory> {
 public:
  int made = 0;

 protected:
  ComPtr<IUnknown> DoCreateObject(const std::string&, IParamValues*) override {
    ++made;
    auto* form = new TForm();
    auto formView = MakeCom<TFormView>(form, true);
    auto* frame = new TPanel(form);
    frame->SetAlign(TAlign::alClient);
    auto frameView = MakeCom<TControlCompositeView>(frame, false);
    // The control panel along the bottom, the step's area over the rest.
    auto* panel = new TPanel(frame);
    panel->SetBounds(0, 0, 400, 48);
    panel->SetAlign(TAlign::alBottom);
    auto* area = new TPanel(frame);
    area->SetAlign(TAlign::alClient);
    auto areas = MakeCom<TAreaLayoutManager>();
    areas->Set_ParentManager(MakeCom<TBorderLayout>());
    // An area borrows its container: the factory keeps it for as long as the dialogs it made.
    areaContainers_.push_back(MakeCom<TLayoutContainer>(area, false));
    areas->AddArea("Подложка", false, "CENTER", areaContainers_.back().Get(), 0, 0);
    frameView->Set_LayoutManager(areas);
    frameView->AddView("ПанельУправления", MakeCom<TControlCompositeView>(panel, false));
    frameView->AddView("Справка", CreateObjectAs<IView>("Платформа.Представления.РедакторТекста"));
    ComPtr<TStdUserInterface> ui = TStdUserInterface::Create(ComPtr<IUnknown>(static_cast<IView*>(formView.Get())), true, nullptr);
    ui->SetProperty("Фрейм", Variant(ComPtr<IUnknown>(static_cast<ICompositeView*>(frameView.Get()))));
    return ComPtr<IUnknown>(static_cast<IUserInterface*>(ui.Get()));
  }

 private:
  std::vector<ComPtr<TLayoutContainer>> areaContainers_;
};

class WizardTest : public MetadataTest {
 protected:
  WizardTest()
      : MetadataTest({"construction/tests/screens_fixture.sql", "tests/userinterfaces_fixture.sql",
                      "wizards/tests/wizards_fixture.sql"}) {}
  void SetUp() override {
    StartMarvesta();
    StartAs("tester");
    dialogs_ = MakeCom<TWizardDialogFactory>();
    ObjectFactory()->RegisterFactory(kMasterDlgInterfaceName, dialogs_, "");
  }
  void TearDown() override {
    SetModalRunner(nullptr);
    MetadataTest::TearDown();
  }

  ComPtr<TWizardDialogFactory> dialogs_;
};

}  // namespace mv::testing
