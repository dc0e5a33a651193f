// The layer line's edit button: the layer chosen in the host's layers handbook becomes the line's
// text; a cancelled choice leaves the line as it was.

#include <gmock/gmock.h>

#include "params/newer/qt/uConstraintParamsScreen.h"
#include "params/newer/tests/uPanelsTestSupport.h"
#include "params/newer/uParamDescription.h"
#include "platform/host/uModalForms.h"
#include "ui/layer/adapters/uParamsObjectInspectorEx.h"

using namespace mv;
using namespace mv::testing;

namespace {

class LayerPickLine : public PanelsTest {
 protected:
  void SetUp() override {
    InstallConstraintParamsScreenControllers();
    PanelsTest::SetUp();
    forms_ = MakeCom<THeadlessModalForms>(db_.Connection());
    project_->PublishInterface(IModalFormX::IID, static_cast<IModalFormX*>(forms_.Get()));
  }
  void TearDown() override {
    project_->WithdrawInterface(IModalFormX::IID, static_cast<IModalFormX*>(forms_.Get()));
    delete inspector_;
    PanelsTest::TearDown();
  }
  // Presses the line's edit button for a layer parameter whose button shows the layers handbook.
  void PressEditButton(IParamDescription* param) {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Параметр", Variant(ComPtr<IUnknown>(param)));
    params->Set_Value("Объект", Variant(line_.ObjectHandle()));
    CreateObjectAs<IController>("Платформа.ПараметрыОграничений.Параметр.ВызватьСправочник")->Execute(params.Get());
  }

  ComPtr<THeadlessModalForms> forms_;
  TParamsObjectInspectorEx* inspector_ = new TParamsObjectInspectorEx();
  TParamsProperty& line_ = inspector_->AddRow();
};

TEST_F(LayerPickLine, AChosenLayerBecomesTheLinesTextAndACancelKeepsIt) {
  auto param = MakeCom<TParamDescription>();
  param->ConnectController("ВызватьСправочник",
                           CreateObjectAs<IController>("Платформа.ПараметрыОграничений.Параметр.ВызватьСправочникДляСлоя"));
  line_.SetValue("прежний слой");
  forms_->ExpectCancel();
  PressEditButton(param.Get());
  EXPECT_EQ(line_.Value(), "прежний слой");

  forms_->ExpectChoice(190);
  PressEditButton(param.Get());
  EXPECT_EQ(line_.Value(), "Тестовый справочник");
  forms_->ExpectCancel();
  PressEditButton(param.Get());
  EXPECT_EQ(line_.Value(), "Тестовый справочник");
  EXPECT_EQ(forms_->PendingChoices(), 0u);
}

}  // namespace
