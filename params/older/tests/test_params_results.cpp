// The restrictions an older panel hands to the layer it opens: the restriction types by caption,
// the variables read from the model, and the expense layer of the demo opened with them.

#include <gmock/gmock.h>

#include "engine/layer/uLayer.h"
#include "params/older/tests/uParamsConstraintTestSupport.h"
#include "params/older/uConstraintTypes.h"
#include "params/older/uParamBaseDefImpl.h"
#include "params/older/uReadParamsFromModel.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/tarvel5/uVariables.h"

using namespace mv;
using namespace mv::testing;
using ::testing::ElementsAre;

namespace {

using ParamsResults = ParamsConstraintTest;

// "name=value" of every variable, in order, joined by ";".
std::string Text(IVariables& variables) {
  // The separator goes before every item but the first, so an empty collection gives an empty
  // text.
  std::string text;
  for (int32_t i = 0; i < variables.Count(); ++i)
    text += (i ? ";" : "") + variables.NameAt(i) + "=" + variables.ValueAt(i).AsString();
  return text;
}

// The parameter is made by the model from a definition, and the restriction code is then set on
// the made parameter, because the definition is given none here.
ComPtr<IParamBase> AddParam(IParamsConstraint& model, const std::string& name, int32_t valueType, const Variant& value,
                            const std::string& code, bool enabled = true, int32_t tag = 0) {
  auto definition = MakeCom<TParamBaseDefImpl>();
  definition->SetName(name);
  definition->SetValueType(valueType);
  definition->SetValue(value);
  definition->SetEnabled(enabled);
  definition->SetTag(tag);
  ComPtr<IParamBase> param = model.AddParam(definition.Get());
  param->SetConstraintType(code);
  return param;
}

// The answer comes back in the same call object, under "Параметры", so the call has to outlive
// Execute.
ComPtr<IVariables> ReadRestrictions(IParamsConstraint& model) {
  auto call = MakeCom<TParamValues>();
  call->Set_Value("Представление", Variant::Null());
  call->Set_AsItf("Модель", ComPtr<IUnknown>(&model));
  MakeCom<TReadParamsFromModelVules>()->Execute(call.Get());
  return QueryAs<IVariables>(call->Get_AsItf("Параметры"));
}

TEST(ConstraintTypes, CaptionsGiveTheirCodesExactlyAndTheRowsListTheirTypes) {
  const std::pair<const char*, const char*> known[] = {
      {"Равно", "="},          {"Больше", ">"},           {"Меньше", "<"},        {"Больше или равно", ">="},
      {"Меньше или равно", "<="}, {"Не равно", "<>"},     {"Содержит строку", "containing"},
      {"Начинается с", "starting"}};
  // The lookup answers an optional, which compares with the code by its content; a caption that is
  // not found is unequal and fails the check instead of throwing.
  for (const auto& [caption, code] : known) EXPECT_EQ(ConstraintTypeCode(caption), code) << caption;
  // The first three differ in letter case, in a trailing space and by being empty; the last two
  // are codes that a parameter may carry although no caption gives them.
  for (const char* other : {"содержит строку", "Равно ", "", "between", "in"})
    EXPECT_FALSE(ConstraintTypeCode(other)) << other;

  // In each item the first "=" separates caption from code, so "Равно==" is "Равно" with "=", and
  // "Больше или равно=>=" is "Больше или равно" with ">=".
  EXPECT_THAT(ConstraintTypePickList(2), ElementsAre("Равно==", "Больше=>", "Меньше=<", "Больше или равно=>=",
                                                     "Меньше или равно=<=", "Не равно=<>"));
  EXPECT_EQ(ConstraintTypePickList(1), ConstraintTypePickList(4));
  EXPECT_THAT(ConstraintTypePickList(9), ElementsAre("Содержит строку=containing", "Начинается с=starting", "Равно=="));
  EXPECT_EQ(ConstraintTypePickList(3), ConstraintTypePickList(9));
  for (int32_t type : {0, 5, 6, 7, 8, 15}) EXPECT_TRUE(ConstraintTypePickList(type).empty()) << type;
}

TEST_F(ParamsResults, ARestrictionTypeCaptionSetsTheCodeAndAnUnknownOneLeavesIt) {
  ComPtr<IParamBase> param = Model("Тест.Отбор")->FindParam("$Layer.КБК");
  auto heard = MakeCom<TEventRecorder>();
  QueryAs<IEventedObject>(param)->ConnectController("УстановитьТипОграниченияПараметра", heard);
  auto controller = MakeCom<TSetConditionTypeController>();
  auto call = MakeCom<TParamValues>();
  call->Set_AsItf("Модель", ComPtr<IUnknown>(param));
  call->Set_AsString("Текст", "Начинается с");
  controller->Execute(call.Get());
  EXPECT_EQ(param->GetConstraintType(), "starting");
  // The recorder looks for "Текст" first, so this line also shows that the event came with its own
  // values and not with the controller's call.
  EXPECT_THAT(heard->calls, ElementsAre("ТипОграничения=starting"));

  // The call is reused with "Модель" still in it; the lower-case first letter is the one thing
  // that makes the caption unknown.
  call->Set_AsString("Текст", "начинается с");
  try {
    controller->Execute(call.Get());
    // Reached when Execute returns normally; without it the checks in the handler would be skipped
    // unnoticed.
    ADD_FAILURE() << "captions are exact";
  } catch (const EIllegalArgumentException& e) {
    EXPECT_EQ(e.Message(), "операция не поддерживается:начинается с");
    EXPECT_EQ(e.MethodName(), "TSetConditionTypeController");
  }
  EXPECT_EQ(param->GetConstraintType(), "starting");
  // Still the one call from the accepted caption: the refused one fired no event.
  EXPECT_EQ(heard->calls.size(), 1u);

  auto missing = MakeCom<TParamValues>();
  missing->Set_AsItf("Модель", ComPtr<IUnknown>(param));
  EXPECT_THROW(controller->Execute(missing.Get()), EBaseException) << "the caption is required";
}

TEST_F(ParamsResults, FilledEnabledParametersGiveTheirValuesAndCodesAndValueReadsRepeat) {
  ComPtr<IParamsConstraint> model = Model("Тест.Отбор");
  model->FindParam("$Layer.Год")->SetConstraintType("=");
  // This parameter and the next two each lack one condition for being read: enabled, a non-empty
  // text, a value that is not null.
  AddParam(*model, "Выключен", 1, Variant("5"), "=", false);
  AddParam(*model, "Пустой", 3, Variant(""), "containing");
  AddParam(*model, "БезЗначения", 2, Variant::Null(), ">");
  // Types 6 and 1 both carry "between" here, and the expected text has the code for type 1 alone;
  // type 22 with "in" keeps its code.
  AddParam(*model, "Диапазон", 6, Variant("0100-0199"), "between");
  AddParam(*model, "Список", 22, Variant("0102,0104"), "in");
  AddParam(*model, "ДиапазонЧисел", 1, Variant("1,5"), "between");
  // The value and the tag differ on purpose, so the result shows which of them was taken.
  ComPtr<IParamBase> layer = AddParam(*model, "Слой", 15, Variant("Бюджет.Расходы"), "", true, 77);
  ComPtr<IParamBase> year = model->FindParam("$Layer.Год");

  // The counters are connected after the setup, so they count the reads made by the controller.
  int layerReads = 0, yearReads = 0;
  QueryAs<IEventedObject>(layer)->ConnectController("ПолучитьЗначениеПараметра",
                                                    MakeController([&](IParamValues*) { ++layerReads; }));
  QueryAs<IEventedObject>(year)->ConnectController("ПолучитьЗначениеПараметра",
                                                   MakeController([&](IParamValues*) { ++yearReads; }));
  ComPtr<IVariables> result = ReadRestrictions(*model);
  ASSERT_TRUE(result);
  // "$Layer.Год.Ограничение==" is the variable's name, the "=" that Text adds, and the code "=".
  EXPECT_EQ(Text(*result),
            "$Layer.Год=2026;$Layer.Год.Ограничение==;Диапазон=0100-0199;Список=0102,0104;Список.Ограничение=in;"
            "ДиапазонЧисел=1,5;ДиапазонЧисел.Ограничение=between;Слой=77")
      << "no code-less classifier range; the layer gives its tag; the disabled, empty and valueless give nothing";
  // Text turns every value into a string, so a textual "77" would pass above; the type needs a
  // check of its own.
  EXPECT_EQ(result->Get("Слой").Type(), VarType::Int32);
  EXPECT_EQ(layerReads, 2);
  EXPECT_EQ(yearReads, 3);
}

TEST_F(ParamsResults, AnEmptyModelGivesAnEmptyCollectionAndTheModelIsRequired) {
  // The loop below removes the first parameter until the size, read anew each round, is 0.
  ComPtr<IParamsConstraint> model = Model("Тест.Отбор");
  while (model->GetParams()->Size() > 0) model->RemoveParam(QueryAs<IParamBase>(model->GetParams()->Get(0)).Get());
  ComPtr<IVariables> result = ReadRestrictions(*model);
  // A model without parameters still answers a collection; the assertion stops the test before a
  // nil one is used.
  ASSERT_TRUE(result);
  EXPECT_EQ(result->Count(), 0);

  // "Модель" is present but holds a text, so this tests the check of its kind and not of its
  // presence.
  auto call = MakeCom<TParamValues>();
  call->Set_Value("Представление", Variant::Null());
  call->Set_Value("Модель", Variant("не модель"));
  EXPECT_THROW(MakeCom<TReadParamsFromModelVules>()->Execute(call.Get()), EIllegalArgumentException);
}

}  // namespace
