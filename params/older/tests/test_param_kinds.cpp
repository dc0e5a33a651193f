// The kinds of older panel parameters by value type, and the calling protocol of the
// controllers that work on a parameter.

#include <gmock/gmock.h>

#include "params/older/uParamBase.h"
#include "params/older/uParamBaseDefImpl.h"
#include "params/older/uParamKinds.h"
#include "params/older/uParamsConstraintProtocol.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uParamValues.h"
#include "params/older/tests/uParamsConstraintTestSupport.h"

using namespace mv;
using namespace mv::testing;
using ::testing::ElementsAre;

namespace {

// What one value type is expected to give. The two event names answer the same call with its
// second argument false and true.
struct KindCase {
  int32_t valueType;
  const char* oneEvent;
  // Differs from oneEvent just for type 8, which falls back to the general "ДобавлениеПараметра"
  // when the whole model is added.
  const char* wholeModelEvent;
  const char* bind;  // after "Платформа.ПанельПараметров."
  // True in the table for the number and string types 1, 2, 3, 4 and 9, and false for the others.
  bool constraintRow;
};

TEST(ParamKinds, AValueTypeChoosesTheAddEventTheBindAndTheRestrictionRow) {
  // Several codes share one answer, such as 1 and 9 or 2 and 4. Type 0 has the classifier's event
  // but the general bind, unlike 6 and 22. Codes without a kind of their own, here 10 and -1, get
  // the general event and bind and no restriction row.
  const KindCase cases[] = {
      {0, "ДобавлениеПараметраКлассификатор", "ДобавлениеПараметраКлассификатор", "Параметр.СвязьСМоделью", false},
      {6, "ДобавлениеПараметраКлассификатор", "ДобавлениеПараметраКлассификатор",
       "Параметр.Классификатор.СвязьСМоделью", false},
      {22, "ДобавлениеПараметраКлассификатор", "ДобавлениеПараметраКлассификатор",
       "Параметр.Классификатор.СвязьСМоделью", false},
      {1, "ДобавлениеПараметраЦелое", "ДобавлениеПараметраЦелое", "Параметр.СвязьСМоделью", true},
      {9, "ДобавлениеПараметраЦелое", "ДобавлениеПараметраЦелое", "Параметр.СвязьСМоделью", true},
      {2, "ДобавлениеПараметраДробное", "ДобавлениеПараметраДробное", "Параметр.СвязьСМоделью", true},
      {4, "ДобавлениеПараметраДробное", "ДобавлениеПараметраДробное", "Параметр.СвязьСМоделью", true},
      {3, "ДобавлениеПараметраСтрока", "ДобавлениеПараметраСтрока", "Параметр.СвязьСМоделью", true},
      {5, "ДобавлениеПараметраДата", "ДобавлениеПараметраДата", "Параметр.СвязьСМоделью", false},
      {7, "ДобавлениеПараметраФлаг", "ДобавлениеПараметраФлаг", "Параметр.Флаг.СвязьСМоделью", false},
      {8, "ДобавлениеПараметраПеречисление", "ДобавлениеПараметра", "Параметр.Перечисление.СвязьСМоделью", false},
      {13, "ДобавлениеПараметраПикЛистРасш", "ДобавлениеПараметраПикЛистРасш", "Параметр.ПикЛистРасш.СвязьСМоделью",
       false},
      {14, "ДобавлениеПараметраФлагРасш", "ДобавлениеПараметраФлагРасш", "Параметр.ФлагРасш.СвязьСМоделью", false},
      {15, "ДобавлениеПараметраСлой", "ДобавлениеПараметраСлой", "Параметр.Слой.СвязьСМоделью", false},
      {10, "ДобавлениеПараметра", "ДобавлениеПараметра", "Параметр.СвязьСМоделью", false},
      {-1, "ДобавлениеПараметра", "ДобавлениеПараметра", "Параметр.СвязьСМоделью", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AddParamEventName(c.valueType, false), c.oneEvent) << c.valueType;
    EXPECT_EQ(AddParamEventName(c.valueType, true), c.wholeModelEvent) << c.valueType;
    EXPECT_EQ(ParamBindName(c.valueType), std::string("Платформа.ПанельПараметров.") + c.bind) << c.valueType;
    EXPECT_EQ(HasConstraintRow(c.valueType), c.constraintRow) << c.valueType;
  }
}

TEST(ParamKinds, ARestrictionRowIsBoundAsSuchWhateverItsParametersType) {
  EXPECT_EQ(ConstraintRowName("Сумма"), "Сумма.Ограничение");
  // The name's ending decides before the value type does: type 6 would give the classifier bind,
  // as the plain "Сумма" shows below, but a restriction row never gets that far.
  EXPECT_EQ(RowBindName("Сумма.Ограничение", 1), kConstraintRowBindName);
  EXPECT_EQ(RowBindName("$Layer.КБК.ограничение", 6), kConstraintRowBindName) << "any letter case";
  EXPECT_EQ(RowBindName("Сумма", 6), "Платформа.ПанельПараметров.Параметр.Классификатор.СвязьСМоделью");
  EXPECT_EQ(CachePath("ДобавлятьПараметрыПоСлою"), "Кэш[ДобавлятьПараметрыПоСлою]");
}

// --- the calling protocol ---

ComPtr<TParamBase> MemoryParam(const std::string& name) {
  // Makes a parameter without any database. No model removes it later, so each test that makes one
  // calls Finalize on it at its end.
  auto definition = MakeCom<TParamBaseDefImpl>();
  definition->SetName(name);
  return TParamBase::Create(definition.Get(), nullptr);
}

// Builds the request a controller gets. A test leaves a pair out to show what happens when that
// name is missing.
ComPtr<IParamValues> Call(std::initializer_list<std::pair<const char*, Variant>> values) {
  auto params = MakeCom<TParamValues>();
  for (const auto& [name, value] : values) params->Set_Value(name, value);
  return params;
}

Variant Itf(IParamBase* param) { return Variant(ComPtr<IUnknown>(param)); }

// Overrides just the operation at the end, so Execute of the base class still does the reading and
// converting that the test is about.
class TRecordingCheckState : public ComImplements<TSetCheckStateController> {
 public:
  std::vector<std::string> calls;

 protected:
  void SetParamCheckState(IParamBase& param, int32_t state) override {
    // Name and state in one text: state 4 for "Сумма" is kept as "Сумма:4".
    calls.push_back(param.GetName() + ":" + std::to_string(state));
  }
};

// The same arrangement for the button click, which takes the parameter and no further value.
class TRecordingButtonClick : public ComImplements<TEditButtonClickController> {
 public:
  std::vector<std::string> calls;

 protected:
  void ButtonClick(IParamBase& param) override { calls.push_back(param.GetName()); }
};

TEST(ParamControllerProtocol, TheFamiliesReadTheirParameterAndValueAndCallTheirOperation) {
  ComPtr<TParamBase> param = MemoryParam("Сумма");
  auto heard = MakeCom<TEventRecorder>();
  // Connected before the controller runs, so the record shows that the value went through the
  // parameter's setter and its event.
  param->ConnectController("УстановитьЗначениеПараметра", heard);

  // The number 42 goes in and the string "42" is stored: the controller turns the text into a
  // string before setting it.
  MakeCom<TSetValueController>()->Execute(Call({{"Модель", Itf(param.Get())}, {"Текст", Variant(42)}}).Get());
  EXPECT_EQ(param->GetValue(), Variant("42")) << "the text, as a string";
  EXPECT_THAT(heard->calls, ElementsAre("Текст=42"));

  auto checks = MakeCom<TRecordingCheckState>();
  // The opposite conversion: the state is given as the string "4" and reaches the operation as an
  // integer.
  checks->Execute(Call({{"Модель", Itf(param.Get())}, {"Состояние", Variant("4")}}).Get());
  EXPECT_THAT(checks->calls, ElementsAre("Сумма:4"));

  auto clicks = MakeCom<TRecordingButtonClick>();
  clicks->Execute(Call({{"Модель", Itf(param.Get())}}).Get());
  EXPECT_THAT(clicks->calls, ElementsAre("Сумма"));
  param->Finalize();
}

TEST(ParamControllerProtocol, AMissingNameOrAValueThatIsNoParameterIsRefusedUnderTheClassName) {
  ComPtr<TParamBase> param = MemoryParam("Сумма");
  auto setValue = MakeCom<TSetValueController>();
  try {
    // The parameter itself is valid here, so the missing "Текст" is the one reason for the
    // refusal.
    setValue->Execute(Call({{"Модель", Itf(param.Get())}}).Get());
    // Records the failure without throwing, so the catch below does not see it and the test goes
    // on to the second refusal.
    ADD_FAILURE() << "no text";
  } catch (const EIllegalArgumentException& e) {
    EXPECT_EQ(e.Sender(), "TSetValueController");
    EXPECT_THAT(e.Message(), ::testing::HasSubstr("Текст"));
  }
  try {
    // The text is present this time and "Модель" holds an object, but one that is no parameter.
    // The message names the entry, not the object found in it.
    setValue->Execute(Call({{"Модель", Variant(ComPtr<IUnknown>(MakeCom<TParamValues>()))}, {"Текст", Variant("1")}}).Get());
    ADD_FAILURE() << "not a parameter";
  } catch (const EIllegalArgumentException& e) {
    EXPECT_EQ(e.Message(), "Параметр \"Модель\" не является параметром панели");
  }
  // The first call did reach a real parameter, so this shows that the missing text is noticed
  // before anything is written.
  EXPECT_TRUE(param->GetValue().IsNullOrEmpty()) << "nothing was set";
  param->Finalize();
}

}  // namespace
