// The inspector's requests of one parameter: the line's text and check state with and without a
// handler answering, the stored check state passed on, and the layer chosen in the host's layers
// handbook form (scripted), its pick-list item added once.

#include "params/newer/tests/uPanelsTestSupport.h"
#include "params/newer/uParamDescription.h"
#include "params/newer/uParamRequestControllers.h"
#include "platform/host/uModalForms.h"

using namespace mv;
using namespace mv::testing;

namespace {

constexpr const char* kParam = "Платформа.ПараметрыОграничений.Параметр.";

ComPtr<IParamValues> Call(const std::string& controller, IParamDescription* param,
                         std::initializer_list<std::pair<const char*, Variant>> values = {}) {
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Параметр", Variant(ComPtr<IUnknown>(param)));
  for (const auto& [name, value] : values) params->Set_Value(name, value);
  CreateObjectAs<IController>(std::string(kParam) + controller)->Execute(params.Get());
  return params;
}

class ParamRequests : public PanelsTest {
 protected:
  void TearDown() override {
    if (forms_) project_->WithdrawInterface(IModalFormX::IID, static_cast<IModalFormX*>(forms_.Get()));
    PanelsTest::TearDown();
  }
  THeadlessModalForms& Forms() {
    forms_ = MakeCom<THeadlessModalForms>(db_.Connection());
    project_->PublishInterface(IModalFormX::IID, static_cast<IModalFormX*>(forms_.Get()));
    return *forms_;
  }
  ComPtr<THeadlessModalForms> forms_;
};

TEST_F(ParamRequests, TextAndCheckStateFallBackToTheParameterWithoutAnAnswer) {
  auto param = MakeCom<TParamDescription>();
  param->SetValue(Variant("=>"));
  param->SetCheckState(3);
  EXPECT_EQ(Call("ПолучитьЗначение", param.Get(), {{"Объект", Variant(0)}})->Get_AsString("Текст"), "=>");
  EXPECT_EQ(Call("ПолучитьСостояниеЧек", param.Get(), {{"Объект", Variant(0)}, {"Состояние", Variant(0)}})
                ->Get_AsInteger("Состояние"),
            3);

  param->AddValueListItem(R"("Больше или равно==>")");
  param->ConnectController("ПолучитьЗначение", MakeCom<TGetValueParamPickListController>());
  EXPECT_EQ(Call("ПолучитьЗначение", param.Get(), {{"Объект", Variant(0)}})->Get_AsString("Текст"), "Больше или равно");
}

TEST_F(ParamRequests, ASetCheckStateIsStoredAndPassedToTheHandlers) {
  auto param = MakeCom<TParamDescription>();
  param->ConnectController("УстановитьСостояниеЧек", recorder_);
  Call("УстановитьСостояниеЧек", param.Get(), {{"Состояние", Variant(4)}});
  EXPECT_EQ(param->GetCheckState(), 4);
  EXPECT_EQ(recorder_->calls, std::vector<std::string>{"Параметр:"});
  EXPECT_EQ(Call("ПолучитьСостояниеЧек", param.Get(), {{"Объект", Variant(0)}, {"Состояние", Variant(0)}})
                ->Get_AsInteger("Состояние"),
            4);
}

TEST_F(ParamRequests, AChosenLayerJoinsThePickListOnceAndACancelAnswersNothing) {
  auto param = MakeCom<TParamDescription>();
  THeadlessModalForms& forms = Forms();
  forms.ExpectChoice(190);
  forms.ExpectChoice(190);
  forms.ExpectCancel();
  EXPECT_EQ(Call("ВызватьСправочникДляСлоя", param.Get())->Get_AsString("Значение"), "Тестовый справочник");
  EXPECT_EQ(Call("ВызватьСправочникДляСлоя", param.Get())->Get_AsString("Значение"), "Тестовый справочник");
  EXPECT_EQ(param->GetValueList(), R"("Тестовый справочник=190")");
  auto cancelled = Call("ВызватьСправочникДляСлоя", param.Get());
  EXPECT_TRUE(cancelled->HasValue("Значение"));
  EXPECT_EQ(cancelled->Get_AsString("Значение"), "");
  EXPECT_EQ(forms.ShownCaptions(), std::vector<std::string>(3, "Справочник слоев"));
}

TEST_F(ParamRequests, WithoutTheModalFormServiceTheLayerChoiceFails) {
  auto param = MakeCom<TParamDescription>();
  try {
    Call("ВызватьСправочникДляСлоя", param.Get());
    FAIL() << "no error";
  } catch (const EBaseException& e) {
    EXPECT_THAT(e.what(), ::testing::HasSubstr(kNoModalForms));
  }
}

}  // namespace
