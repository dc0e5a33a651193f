// The inspector's requests of one parameter: the line's text and check state with and without a
// handler answering, the stored check state passed on, and the layer chosen in the host's layers
// handbook form (scripted), its pick-list item added once.

#include "engine/fields/uHandbookFormItf.h"
#include "engine/layer/uLayerItf.h"
#include "params/newer/tests/uPanelsTestSupport.h"
#include "params/newer/uParamDescription.h"
#include "params/newer/uParamRequestControllers.h"
#include "platform/host/uModalForms.h"
#include "platform/zelmar5/uStaticSet.h"

using namespace mv;
using namespace mv::testing;

namespace {

// Call puts this prefix before the controller's short name, so the tests here name just the last
// segment.
constexpr const char* kParam = "Платформа.ПараметрыОграничений.Параметр.";

// The collection passed to the controller is also the one returned, so its answers are read from
// the result, and HasValue on it tells an unanswered request from an empty answer. The extra
// values are set after "Параметр" and before the controller runs.
ComPtr<IParamValues> Call(const std::string& controller, IParamDescription* param,
                         std::initializer_list<std::pair<const char*, Variant>> values = {}) {
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Параметр", Variant(ComPtr<IUnknown>(param)));
  for (const auto& [name, value] : values) params->Set_Value(name, value);
  CreateObjectAs<IController>(std::string(kParam) + controller)->Execute(params.Get());
  return params;
}

// A handbook form that stands on the record whose "Имя" is `choice` and confirms, or cancels
// without one; it notes how it was set up.
class TFakeHandbookForm : public ComImplements<TBaseObject, IHandbookForm> {
 public:
  // No value means that the user cancels. A name that is not in the layer's records ends as a
  // cancel too.
  std::optional<std::string> choice;
  // Notes are appended in the order of the calls and are not cleared between showings, so compare
  // them before the form is shown again.
  std::string setup;
  void SetOwner(ILayer*, const std::string&) override {}
  void SetMultiCheckVisible(bool visible) override { setup += visible ? "кнопка;" : "без кнопки;"; }
  void SetMultiCheck(bool on) override { setup += on ? "много;" : "одна;"; }
  bool GetMultiCheck() override { return false; }
  void SetRefresh(Refresh) override {}
  void SetState(IVariables*) override {}
  ComPtr<IVariables> GetState() override { return nullptr; }
  // The answer is 1 for a confirmed choice and 2 for a cancel. The chosen record itself is not
  // returned: it is the one on which the layer's data stands afterwards.
  int32_t ShowHandbook(ILayer* layer, IParamValues* options) override {
    setup += options->Get_AsString("Заголовок");
    if (!choice) return 2;
    // This is the layer's own record set and not a copy, so leaving the loop at a match leaves its
    // cursor on the chosen record, where the caller reads the field it wants.
    TStaticSet& data = *layer->GetData();
    for (data.First(); !data.Eof(); data.Next())
      if (data.FieldByName("Имя").AsString() == *choice) return 1;
    return 2;
  }
};

class ParamRequests : public PanelsTest {
 protected:
  void TearDown() override {
    // The form service is withdrawn before the base fixture tears down, while the project still
    // exists. Tests that did not call Forms() published nothing and skip this.
    if (forms_) project_->WithdrawInterface(IModalFormX::IID, static_cast<IModalFormX*>(forms_.Get()));
    PanelsTest::TearDown();
  }
  // The service is published on request and not in a SetUp, so that a test can also run without
  // it. The returned reference stays valid as long as forms_ holds the object.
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
  // Nothing is connected to the parameter yet, so the controller falls back to the stored value
  // and shows "=>" as it is.
  EXPECT_EQ(Call("ПолучитьЗначение", param.Get(), {{"Объект", Variant(0)}})->Get_AsString("Текст"), "=>");
  EXPECT_EQ(Call("ПолучитьСостояниеЧек", param.Get(), {{"Объект", Variant(0)}, {"Состояние", Variant(0)}})
                ->Get_AsInteger("Состояние"),
            3);

  // The item splits at its first equals sign: the caption is "Больше или равно" and the value is
  // "=>". With the pick-list handler connected, the same stored value is then shown by its
  // caption.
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
  // The recorder is connected to the setting event only, so this request has no handler and
  // returns the stored 4 instead of the 0 passed in.
  EXPECT_EQ(Call("ПолучитьСостояниеЧек", param.Get(), {{"Объект", Variant(0)}, {"Состояние", Variant(0)}})
                ->Get_AsInteger("Состояние"),
            4);
}

TEST_F(ParamRequests, AChosenLayerJoinsThePickListOnceAndACancelAnswersNothing) {
  auto param = MakeCom<TParamDescription>();
  THeadlessModalForms& forms = Forms();
  // The answers are used up in order, one for each form shown: two choices of layer 190 and then a
  // cancel, matching the three calls below.
  forms.ExpectChoice(190);
  forms.ExpectChoice(190);
  forms.ExpectCancel();
  EXPECT_EQ(Call("ВызватьСправочникДляСлоя", param.Get())->Get_AsString("Значение"), "Тестовый справочник");
  EXPECT_EQ(Call("ВызватьСправочникДляСлоя", param.Get())->Get_AsString("Значение"), "Тестовый справочник");
  // The layer was chosen twice but its item appears once. The answer to the request is the
  // caption, while the number 190 is kept as the item's value.
  EXPECT_EQ(param->GetValueList(), R"("Тестовый справочник=190")");
  // After a cancel the answer is left unset rather than empty, so the caller can keep the value it
  // had.
  EXPECT_FALSE(Call("ВызватьСправочникДляСлоя", param.Get())->HasValue("Значение"));
  // Three captions show that the second choice of the same layer and the cancelled one also opened
  // the form.
  EXPECT_EQ(forms.ShownCaptions(), std::vector<std::string>(3, "Справочник слоев"));
}

TEST_F(ParamRequests, WithoutTheModalFormServiceTheLayerChoiceFails) {
  auto param = MakeCom<TParamDescription>();
  try {
    // Forms() is not called in this test, so the project has no modal form service and the request
    // has to raise an error instead of returning no answer, which would look like a cancel.
    Call("ВызватьСправочникДляСлоя", param.Get());
    FAIL() << "no error";
  } catch (const EBaseException& e) {
    EXPECT_THAT(e.what(), ::testing::HasSubstr(kNoModalForms));
  }
}

TEST_F(ParamRequests, AHandbookShownForAParameterAnswersTheChosenRecordsField) {
  auto form = MakeCom<TFakeHandbookForm>();
  // The fake is registered under the name by which the controller asks for the handbook form, so
  // the scripted choice replaces a real window.
  ObjectFactory()->RegisterObject(kHandbookFormName, form.As<IUnknown>());
  auto param = MakeCom<TParamDescription>();
  // The array behind a named initializer_list lives as long as the variable, so the same list can
  // be passed to both calls below.
  const std::initializer_list<std::pair<const char*, Variant>> call = {{"Алиас", Variant("Тест.Справочник")},
                                                                      {"ИмяПоля", Variant("Код")}};
  form->choice = "20";
  // The form chooses the record by its "Имя", 20, while the request asks for the field "Код", so
  // the answer is that record's code, 1.
  EXPECT_EQ(Call("ПоказатьСправочникДляПараметра", param.Get(), call)->Get_AsString("Значение"), "1");
  EXPECT_EQ(form->setup, "без кнопки;одна;Выбор значения");
  form->choice.reset();
  EXPECT_FALSE(Call("ПоказатьСправочникДляПараметра", param.Get(), call)->HasValue("Значение"));
  try {
    // The form's choice is still empty here, so the missing field is refused even though no record
    // would be confirmed.
    Call("ПоказатьСправочникДляПараметра", param.Get(), {{"Алиас", Variant("Тест.Справочник")}, {"ИмяПоля", Variant("Нет")}});
    ADD_FAILURE() << "a missing field must be refused";
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "TEditButtonClickShowHandbookController: не найдено поле Нет в слое Тест.Справочник");
  }
}

}  // namespace

