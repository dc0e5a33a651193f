// The layer parameter of the older panel without a screen: the layer chosen in the host's layers
// handbook (scripted), picks from its history, the version parameters following the layer, the
// parameters built from the chosen layer's fields from the system templates, and parameters that
// scripts add by type, which leave the shared templates as they were.

#include <gmock/gmock.h>

#include "engine/components/tests/uControllerTestUtils.h"
#include "params/older/tests/uParamsConstraintTestSupport.h"
#include "params/older/uCustomParamControllers.h"
#include "params/older/uLayerFieldParamsBuilder.h"
#include "params/older/uLayerParamControllers.h"
#include "params/older/uParamBaseDefImpl.h"
#include "params/older/uParamsConstraintFactory.h"
#include "platform/host/uModalForms.h"

using namespace mv;
using namespace mv::testing;

namespace {

// The layer that layer_params_fixture.sql has to supply; the tests expect it under the name "Поля,
// для панели".
constexpr int32_t kFieldsLayer = 2220;

// Gives each test the model "Тест.Дубли" and helpers that fill it. Add creates a parameter through
// a definition, ChosenLayer builds on it to imitate a finished choice, and Placed and
// TemplateTexts turn the model and the shared templates into strings that can be compared before
// and after a controller runs.
class LayerParams : public ParamsConstraintTest {
 protected:
  void SetUp() override {
    // The base goes first, because the script below needs its open db_ connection.
    ParamsConstraintTest::SetUp();
    RunSqlScript(db_.Connection(), ReadTextFile(std::string(MV_TEST_FIXTURE_DIR) + "/layer_params_fixture.sql"));
    model_ = Model("Тест.Дубли");
  }
  void TearDown() override {
    // Withdraws the very interface that Forms published, and does nothing for tests that never
    // called it. This must come before the base's TearDown, while project_ can still be used.
    if (forms_) project_->WithdrawInterface(IModalFormX::IID, static_cast<IModalFormX*>(forms_.Get()));
    forms_.Reset();
    model_.Reset();
    ParamsConstraintTest::TearDown();
  }
  THeadlessModalForms& Forms() {
    forms_ = MakeCom<THeadlessModalForms>(db_.Connection());
    project_->PublishInterface(IModalFormX::IID, static_cast<IModalFormX*>(forms_.Get()));
    return *forms_;
  }

  // Answers the parameter the model made, not the definition passed in, so later changes act on
  // the model's own object.
  ComPtr<IParamBase> Add(const std::string& name, int32_t valueType, int32_t position = 0) {
    auto definition = MakeCom<TParamBaseDefImpl>();
    definition->SetName(name);
    definition->SetValueType(valueType);
    definition->SetPosition(position);
    definition->SetEnabled(true);
    return model_->AddParam(definition.Get());
  }
  // A layer parameter at `position` that has chosen the layer (flag set as a choice sets it).
  ComPtr<IParamBase> ChosenLayer(int32_t id, const std::string& name, int32_t position) {
    auto param = Add("Слой", 15, position);
    param->SetTag(id);
    param->SetValue(Variant(name));
    // With the flag off, TInitVersionParamController and TAddLayerParamsToModelEx leave the model
    // as it is, as the tests below check.
    SetLayerFieldsRebuild(*param, true);
    return param;
  }
  static Variant Itf(IUnknown* object) { return Variant(ComPtr<IUnknown>(object)); }
  // "name@position" of the model's parameters from `from` on.
  std::vector<std::string> Placed(int32_t from) {
    std::vector<std::string> placed;
    ComPtr<IList> params = model_->GetParams();
    // Goes by index and not by name, so two parameters of the same name both show up; the older
    // build's test relies on that.
    for (int32_t i = from; i < params->Size(); ++i) {
      auto param = QueryAs<IParamBase>(params->Get(i));
      placed.push_back(param->GetName() + "@" + std::to_string(param->GetPosition()));
    }
    return placed;
  }
  // The templates' definitions, each "name|caption|position|level|mask|value list|style".
  static std::vector<std::string> TemplateTexts() {
    // Copies the settings into strings instead of keeping the definitions, since a kept pointer
    // would show a later change on both sides of the comparison. A definition without a style
    // gives "-", which sets it apart from one whose edit style is empty.
    std::vector<std::string> texts;
    ComPtr<IList> definitions = FindParamsConstraint(kParamTemplatesAssembly)->GetParamDefs();
    for (int32_t i = 0; i < definitions->Size(); ++i) {
      auto d = QueryAs<IParamBaseDef>(definitions->Get(i));
      ComPtr<IParamBaseStyleDef> style = d->GetStyle();
      texts.push_back(d->GetName() + "|" + d->GetCaption() + "|" + std::to_string(d->GetPosition()) + "|" +
                      std::to_string(d->GetLevel()) + "|" + d->GetMask() + "|" + d->GetValueList() + "|" +
                      (style ? style->GetEditStyle() : "-"));
    }
    return texts;
  }

  ComPtr<IParamsConstraint> model_;
  // Null until a test calls Forms.
  ComPtr<THeadlessModalForms> forms_;
};

TEST_F(LayerParams, AChoiceInTheHandbookSetsNameAndIDAndDropsTheFormerChildren) {
  auto param = Add("Слой", 15);
  param->SetTag(7);
  param->SetValue(Variant("Прежний"));
  auto child = Add("$Layer.Старое", 1);
  // The child is both in the model and in the layer parameter's own collection, so the test can
  // see it leave both places.
  param->GetChildParams()->Put("$Layer.Старое", ComPtr<IUnknown>(child));
  THeadlessModalForms& forms = Forms();
  // The answers are used up in order: the first Execute below gets the cancel, the second gets the
  // choice.
  forms.ExpectCancel();
  forms.ExpectChoice(kFieldsLayer);
  auto controller = MakeCom<TEditButtonClickLayerController>();

  controller->Execute(Params({{"Модель", Itf(param.Get())}}).Get());
  EXPECT_EQ(param->GetValue().AsString(), "Прежний") << "a cancel keeps the choice";
  EXPECT_EQ(param->GetTag(), 7);
  EXPECT_FALSE(LayerFieldsRebuildWanted(*param));
  EXPECT_TRUE(model_->FindParam("$Layer.Старое"));

  controller->Execute(Params({{"Модель", Itf(param.Get())}}).Get());
  EXPECT_EQ(param->GetValue().AsString(), "Поля, для панели");
  EXPECT_EQ(param->GetTag(), kFieldsLayer);
  EXPECT_TRUE(LayerFieldsRebuildWanted(*param));
  EXPECT_FALSE(model_->FindParam("$Layer.Старое"));
  EXPECT_EQ(param->GetChildParams()->Size(), 0);
  // Two equal captions, one for each Execute: the cancelled call showed the handbook as well.
  EXPECT_EQ(forms.ShownCaptions(), std::vector<std::string>(2, "Справочник слоев"));
}

// Forms is deliberately not called, so the project has no IModalFormX to offer.
TEST_F(LayerParams, WithoutTheModalFormsTheChoiceFails) {
  auto param = Add("Слой", 15);
  EXPECT_THAT([&] { MakeCom<TEditButtonClickLayerController>()->Execute(Params({{"Модель", Itf(param.Get())}}).Get()); },
              ::testing::ThrowsMessage<EBaseException>(
                  ::testing::HasSubstr("Не удается получить интерфейс модальной формы IModalFormX")));
}

TEST_F(LayerParams, APickFromTheHistoryTakesTheTagOfItsName) {
  auto param = Add("Слой", 15);
  // The items have the form "name=tag". Among them are an empty tag, a tag that is no number, and
  // one name given twice in different letter case with the tags 2 and 3.
  param->GetValueItems() = {"Очистить=", "Поля, для панели=2220", "Расходы бюджета=2", "Битый=x", "расходы БЮДЖЕТА=3"};
  auto controller = MakeCom<TSetValueLayersController>();
  struct Case {
    const char* text;
    std::string value;
    int32_t tag;
  };
  // The order of the rows matters, because one parameter goes through them all and keeps its tag.
  // "Битый" leaves -1, which the unknown name then has to preserve; the repeated 2220 row makes
  // the change to -1 by "Очистить" visible.
  const Case cases[] = {
      {"Поля, для панели", "Поля, для панели", 2220},
      {"Расходы бюджета", "Расходы бюджета", 3},  // the last of that name, any letter case
      {"Битый", "Битый", -1},
      {"Нет в истории", "Нет в истории", -1},      // the tag stays
      {"Поля, для панели", "Поля, для панели", 2220},
      {"Очистить", "", -1},
  };
  for (const Case& c : cases) {
    // Cleared before each pick, so that the check below proves this call set the flag and not the
    // one before it.
    SetLayerFieldsRebuild(*param, false);
    controller->Execute(Params({{"Модель", Itf(param.Get())}, {"Текст", Variant(c.text)}}).Get());
    EXPECT_EQ(param->GetValue().AsString(), c.value) << c.text;
    EXPECT_EQ(param->GetTag(), c.tag) << c.text;
    EXPECT_TRUE(LayerFieldsRebuildWanted(*param)) << c.text;
  }
}

TEST_F(LayerParams, ALayerObjectGivesItsIDAndName) {
  auto param = Add("Слой", 15);
  // A real layer object from the manager: neither the handbook nor a history entry takes part in
  // this path.
  ComPtr<ILayer> layer = manager_->CreateLayer(Variant(kFieldsLayer));
  MakeCom<TInitLayerParamByLayer>()->Execute(
      Params({{"Слой", Itf(QueryAs<IUnknown>(layer).Get())}, {"ПараметрСлой", Itf(param.Get())}}).Get());
  EXPECT_EQ(param->GetTag(), kFieldsLayer);
  EXPECT_EQ(param->GetValue().AsString(), "Поля, для панели");
}

TEST_F(LayerParams, VersionParametersFollowTheChosenLayer) {
  auto versions = Add("$Version.ВерсияДанных", 13);
  auto unrestricted = Add("$Version.ВыбратьБезОграничений", 7);
  auto controller = MakeCom<TInitVersionParamController>();
  // Passes nothing but the layer parameter; the controller has to find the "$Version." parameters
  // by itself.
  auto run = [&](IParamBase& layerParam) {
    controller->Execute(Params({{"ПараметрСлой", Itf(&layerParam)}}).Get());
  };

  auto limits = ChosenLayer(5, "Лимиты расходов", 0);
  run(*limits);
  // Version 2 is listed twice, once as the current version and once under its own name, so both
  // entries carry the value 2.
  EXPECT_EQ(versions->GetValueList(), R"("Проект - 1=1","Текущая версия=2","Утверждённые лимиты - 2=2")");
  EXPECT_EQ(versions->GetValue().AsString(), "Текущая версия");
  EXPECT_TRUE(versions->GetEnabled());
  EXPECT_TRUE(unrestricted->GetEnabled());

  auto expenses = ChosenLayer(2, "Расходы бюджета", 0);
  // Both version parameters are still enabled from the run before, so the checks below show this
  // run switching them off.
  run(*expenses);
  EXPECT_EQ(versions->GetValueList(), "") << "a layer without versions lists none";
  EXPECT_FALSE(versions->GetEnabled());
  EXPECT_FALSE(unrestricted->GetEnabled());

  limits->SetTag(-1);
  // A marker text that no run would produce, to show whether the list was written.
  versions->SetValueList("как было");
  run(*limits);
  EXPECT_EQ(versions->GetValueList(), "как было") << "no layer: the list stays";
  EXPECT_FALSE(versions->GetEnabled());

  // The tag is valid again, so the cleared flag alone holds the controller back; if it ran, the
  // version list would come back and the parameter would be enabled, as in the first run.
  limits->SetTag(5);
  SetLayerFieldsRebuild(*limits, false);
  run(*limits);
  EXPECT_FALSE(versions->GetEnabled()) << "nothing while the choice has not changed";
  // Without a layer parameter the call must return quietly; an exception here would fail the test.
  controller->Execute(Params({}).Get());
}

TEST_F(LayerParams, TheChosenLayersFieldsBecomeParametersFromCopiesOfTheTemplates) {
  // Taken before the build, for the comparison after it.
  const std::vector<std::string> templates = TemplateTexts();
  auto layerParam = ChosenLayer(kFieldsLayer, "Поля, для панели", 5);
  layerParam->SetLevel(1);
  const int32_t before = model_->GetParams()->Size();
  auto controller = MakeCom<TAddLayerParamsToModelEx>();
  controller->Execute(Params({{"ПараметрСлой", Itf(layerParam.Get())}}).Get());

  // The positions start right after the layer's own 5. They are not consecutive, and the gaps at 7
  // and 9 are part of what is expected.
  EXPECT_THAT(Placed(before), ::testing::ElementsAre("$Layer.Год@6", "$Layer.Название@8", "$Layer.КБК@10",
                                                     "$Layer.Признак@11"));
  EXPECT_EQ(layerParam->GetChildParams()->Keys(),
            (std::vector<std::string>{"$Layer.Год", "$Layer.Название", "$Layer.КБК", "$Layer.Признак"}));
  auto code = model_->FindParam("$Layer.КБК");
  EXPECT_EQ(code->GetCaption(), "Код");
  // One below the layer parameter, whose level was set to 1 above.
  EXPECT_EQ(code->GetLevel(), 2);
  EXPECT_EQ(code->GetMask(), "99.9a");
  EXPECT_EQ(code->GetValueType(), 6);
  EXPECT_EQ(code->GetStyle()->GetEditStyle(), "ebsEllipsis,ebsCheck");
  auto flag = model_->FindParam("$Layer.Признак");
  EXPECT_EQ(flag->GetValueType(), 14);
  EXPECT_EQ(flag->GetValueList(), R"("Не ограничивать=","Да=1","Нет=0")");
  EXPECT_EQ(TemplateTexts(), templates) << "the shared templates keep their settings";
  // An unknown assembly gives a null answer and not an exception.
  EXPECT_FALSE(FindParamsConstraint("Нет такой сборки"));

  // Nothing without a new choice, or with an empty one.
  SetLayerFieldsRebuild(*layerParam, false);
  // Here the value is good and the flag is off; the next call has the flag on and an empty value.
  // Each call thus tests one condition alone.
  controller->Execute(Params({{"ПараметрСлой", Itf(layerParam.Get())}}).Get());
  SetLayerFieldsRebuild(*layerParam, true);
  layerParam->SetValue(Variant(""));
  controller->Execute(Params({{"ПараметрСлой", Itf(layerParam.Get())}}).Get());
  // Still the four parameters of the first build: neither call added or removed any.
  EXPECT_EQ(Placed(before).size(), 4u);
}

TEST_F(LayerParams, TheOlderBuildGivesIntegerFieldsNamedWithoutADot) {
  auto layerParam = ChosenLayer(kFieldsLayer, "Поля, для панели", 5);
  const int32_t before = model_->GetParams()->Size();
  std::vector<std::string> shown;
  // Called directly, without its controller, so that the callback can record which parameters it
  // is asked to show.
  AddLayerIntFieldParams(*layerParam, "TAddLayerParamsToModel",
                         [&](IParamBase& param) { shown.push_back(param.GetName()); });
  // The integer field is the first counted; the string and integer templates each give one.
  EXPECT_THAT(Placed(before), ::testing::ElementsAre("$LayerГод@6", "$LayerГод@6"));
  EXPECT_EQ(shown, std::vector<std::string>{"$LayerГод"}) << "only the integer one is shown";
}

TEST_F(LayerParams, ParametersAddedByTypeComeFromCopiesOfTheTemplates) {
  const std::vector<std::string> templates = TemplateTexts();
  auto controller = MakeCom<TAdditionCustomParamController>();
  // The controller answers in the collection it was called with, so "Результат" is read back from
  // the same object.
  auto add = [&](std::initializer_list<std::pair<const char*, Variant>> values) {
    ComPtr<IParamValues> call = Params(values);
    call->Set_AsItf("КоллекцияПараметров", ComPtr<IUnknown>(model_));
    controller->Execute(call.Get());
    return QueryAs<IParamBase>(call->Get_AsItf("Результат"));
  };
  auto year = add({{"ТипПараметра", Variant(1)}, {"Имя", Variant("Год")}, {"Подпись", Variant("Год отбора")},
                   {"Уровень", Variant(2)}, {"Позиция", Variant(9)}, {"ПикЛист", Variant("a=1")},
                   {"Значение", Variant(2026)}});
  // Stops the test on a null answer, as the next lines dereference it.
  ASSERT_TRUE(year);
  EXPECT_EQ(year->GetCaption(), "Год отбора");
  EXPECT_EQ(year->GetLevel(), 2);
  EXPECT_EQ(year->GetPosition(), 9);
  EXPECT_EQ(year->GetValueList(), "a=1");
  EXPECT_EQ(year->GetStyle()->GetEditStyle(), "ebsPickList");
  EXPECT_EQ(year->GetValue().AsInt32(), 2026);
  auto code = add({{"ТипПараметра", Variant(3)}, {"Имя", Variant("Код")}, {"Подпись", Variant("Код")},
                   {"ЭтоСправочник", Variant(1)}});
  EXPECT_EQ(code->GetValueType(), 0) << "a handbook takes the template of type 0";
  EXPECT_EQ(code->GetStyle()->GetEditStyle(), "ebsEllipsis,ebsEllipsis");
  EXPECT_EQ(TemplateTexts(), templates) << "the shared templates keep their settings";

  // Without a template of the type, a definition of its own; an existing name answers itself.
  auto date = add({{"ТипПараметра", Variant(21)}, {"Имя", Variant("Своё")}, {"Подпись", Variant("Своё")}});
  // No position was passed and no template supplied one, which leaves -1.
  EXPECT_EQ(date->GetPosition(), -1);
  EXPECT_EQ(date->GetStyle()->GetEditStyle(), "");
  auto again = add({{"ТипПараметра", Variant(1)}, {"Имя", Variant("год")}, {"Подпись", Variant("-")},
                    {"Значение", Variant(2027)}});
  // "год" finds "Год" in spite of the letter case and gives back the same object; just its value
  // moves from 2026 to 2027.
  EXPECT_EQ(again.Get(), year.Get());
  EXPECT_EQ(year->GetValue().AsInt32(), 2027);
  auto replaced = add({{"ТипПараметра", Variant(1)}, {"Имя", Variant("Год")}, {"Подпись", Variant("Новый")},
                       {"Перезаписать", Variant(true)}});
  // The address comparison is reliable because year still holds the former object, so its memory
  // cannot have been reused for the new one.
  EXPECT_NE(replaced.Get(), year.Get());
  EXPECT_EQ(model_->FindParam("Год").Get(), replaced.Get());

  // A second build of a layer's fields after them shows the templates' own settings.
  auto layerParam = ChosenLayer(kFieldsLayer, "Поля, для панели", 20);
  MakeCom<TAddLayerParamsToModelEx>()->Execute(Params({{"ПараметрСлой", Itf(layerParam.Get())}}).Get());
  auto built = model_->FindParam("$Layer.Год");
  // The "a=1" list and position 9 given to the earlier type 1 parameter must not turn up here: the
  // list is empty and the position is the layer's 20 plus 1.
  EXPECT_EQ(built->GetValueList(), "");
  EXPECT_EQ(built->GetPosition(), 21);
  EXPECT_FALSE(built->GetStyle());

  auto find = Params({{"Имя", Variant("$Layer.Год")}});
  find->Set_AsItf("Параметры", ComPtr<IUnknown>(model_));
  MakeCom<TFindParamInParamsConstraintController>()->Execute(find.Get());
  // Compares the objects themselves, so a copy with the same name would not pass.
  EXPECT_EQ(QueryAs<IParamBase>(find->Get_AsItf("Параметр")).Get(), built.Get());
}

}  // namespace
