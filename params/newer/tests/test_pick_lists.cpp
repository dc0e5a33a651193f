// Initialisation of parameters by kind and their pick lists, through the registered controllers:
// the exact comparison lists, captions and values translated both ways, the interval's end that
// follows the comparison, flag children of enumerations, and no duplicates on a second run.

#include "params/newer/tests/uPanelsTestSupport.h"
#include "params/newer/uParamDescription.h"
#include "params/newer/uPickListControllers.h"
#include "platform/zelmar5/uInspectorLineItf.h"

using namespace mv;
using namespace mv::testing;

namespace {

// Most names below start with this prefix, but Call adds nothing itself, because the controller
// for the acceptance date is registered without the last segment "Параметр.".
constexpr const char* kParam = "Платформа.ПараметрыОграничений.Параметр.";

// The controller is given by its full registered name. The collection passed in is returned, so a
// test can read what the controller wrote into it.
ComPtr<IParamValues> Call(const std::string& controller, IParamDescription* param,
                         std::initializer_list<std::pair<const char*, Variant>> values = {}) {
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Параметр", Variant(ComPtr<IUnknown>(param)));
  for (const auto& [name, value] : values) params->Set_Value(name, value);
  CreateObjectAs<IController>(controller)->Execute(params.Get());
  return params;
}

// A name that is not among the children gives a null pointer, which the tests use to check that a
// child was removed.
ComPtr<IParamDescription> ChildOf(IParamDescription* param, const std::string& name) {
  return QueryAs<IParamDescription>(param->GetChildrenMap()->Get(name));
}

// The caption a line of the parameter shows, asked through its "ПолучитьЗначение".
std::string Shown(IParamDescription* param) {
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Параметр", Variant(ComPtr<IUnknown>(param)));
  // The event is fired on the parameter itself instead of creating a controller, so the text comes
  // from the handlers that initialisation connected.
  QueryAs<IEventedObject>(param)->Get_ConnectionPoints()->FireEvent("ПолучитьЗначение", params.Get());
  return params->Get_AsString("Текст");
}

// An inspector line standing at a fixed index.
class TLineAt : public HandleOwner, public IInspectorLine {
 public:
  // Handlers receive a line as an integer handle and not as a pointer. HandleOwner supplies that
  // handle, so the line object has to stay alive while an event that carries it is running.
  explicit TLineAt(int index) : index_(index) {}
  int Index() const override { return index_; }

 private:
  int index_;
};

// Picks a caption on the parameter's line (a line's handle, 0: none) through its "УстановитьЗначение".
void Pick(IParamDescription* param, const std::string& caption, int32_t line = 0) {
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Параметр", Variant(ComPtr<IUnknown>(param)));
  params->Set_AsString("Текст", caption);
  // The default 0 means that no line is given. It is enough for storing a value; a real handle
  // matters where the line's index is used, as for the end of an interval.
  params->Set_AsInteger("Объект", line);
  QueryAs<IEventedObject>(param)->Get_ConnectionPoints()->FireEvent("УстановитьЗначение", params.Get());
}

class PickLists : public PanelsTest {
 protected:
  ComPtr<TParamDescription> Param(const std::string& name, int32_t level = 0) {
    auto param = Held(MakeCom<TParamDescription>());
    param->SetName(name);
    param->SetLevel(level);
    return param;
  }
};

TEST_F(PickLists, EachKindGetsItsExactComparisonListAndInitialValue) {
  const struct {
    const char* init;
    const char* list;
    // Each item is a caption and a value split at the first equals sign, so "Равно==" has the
    // value "=" and "Меньше или равно=<=" has "<=". The texts are compared exactly, so the order
    // of the items counts too.
    const char* initial;
  } cases[] = {
      {"ИнициализироватьПараметрСтрока", R"("Содержит строку=containing","Начинается с=starting","Равно==")",
       "containing"},
      {"ИнициализироватьПараметрДробное",
       R"("Равно==","Больше=>","Меньше=<","Больше или равно=>=","Меньше или равно=<=","Не равно=<>")", "="},
      {"ИнициализироватьПараметрДатаИнтервал",
       R"("Равна==","Не позднее=<=","Ранее=<","Не ранее=>=","Позднее=>","Интервал=between")", "="},
  };
  for (const auto& c : cases) {
    auto param = Param("$Layer.Поле", 1);
    Call(std::string(kParam) + c.init, param.Get());
    Call(std::string(kParam) + c.init, param.Get());  // a second run adds nothing
    ASSERT_EQ(param->GetChildren()->Size(), 1) << c.init;
    auto comparison = ChildOf(param.Get(), "$Layer.Поле.Ограничение");
    ASSERT_TRUE(comparison) << c.init;
    EXPECT_EQ(comparison->GetValueList(), c.list);
    EXPECT_EQ(comparison->GetValue().AsString(), c.initial);
    EXPECT_EQ(comparison->GetCaption(), "Тип ограничения");
    // The child stands one level below its parameter, which was created with level 1.
    EXPECT_EQ(comparison->GetLevel(), 2);
    EXPECT_TRUE(comparison->GetReadOnly());
    EXPECT_TRUE(comparison->GetIsList());
  }
}

TEST_F(PickLists, CaptionsPickedOnALineStoreTheirValuesAndShowBack) {
  auto param = Param("Сумма");
  Call(std::string(kParam) + "ИнициализироватьПараметрДробное", param.Get());
  auto comparison = ChildOf(param.Get(), "Сумма.Ограничение");
  const struct {
    const char* caption;
    const char* value;
  } cases[] = {{"Меньше или равно", "<="}, {"Больше", ">"}, {"Не равно", "<>"}, {"Равно", "="},
               {"нет такого", "нет такого"}};
  for (const auto& c : cases) {
    Pick(comparison.Get(), c.caption);
    EXPECT_EQ(comparison->GetValue().AsString(), c.value) << c.caption;
    EXPECT_EQ(Shown(comparison.Get()), c.caption);
  }
}

TEST_F(PickLists, ItemsWithCommasAndQuotesStayOneItem) {
  // The first caption holds both a comma and quotes, the characters that separate and enclose
  // items. PickListItem has to escape them, or the list would be split inside the caption.
  const std::string list = PickListItem("Слой \"А, Б\"", "2061") + "," + PickListItem("Равно", "=");
  EXPECT_EQ(CaptionOfValue(list, "2061"), "Слой \"А, Б\"");
  EXPECT_EQ(ValueOfCaption(list, "Слой \"А, Б\""), "2061");
  EXPECT_EQ(CaptionOfValue(list, "="), "Равно");
  // A value without an item is returned as it is, so the caller gets a text to show and never has
  // to handle a failed lookup.
  EXPECT_EQ(CaptionOfValue(list, "2062"), "2062");
}

TEST_F(PickLists, TheIntervalAddsItsEndOnceAndDropsItForAnotherComparison) {
  auto date = Param("$Layer.Дата");
  Call(std::string(kParam) + "ИнициализироватьПараметрДатаИнтервал", date.Get());
  auto comparison = ChildOf(date.Get(), "$Layer.Дата.Ограничение");
  const TLineAt line(4);
  Pick(comparison.Get(), "Интервал", line.ObjectHandle());
  // The interval is picked twice on purpose: the end date must be added once, so the parameter has
  // two children, the comparison and the end.
  Pick(comparison.Get(), "Интервал", line.ObjectHandle());
  EXPECT_EQ(comparison->GetValue().AsString(), "between");
  ASSERT_EQ(date->GetChildren()->Size(), 2);
  auto end = ChildOf(date.Get(), "$Layer.Дата.dateTo");
  ASSERT_TRUE(end);
  EXPECT_EQ(end->GetCaption(), "и не позднее");
  EXPECT_EQ(end->GetLevel(), comparison->GetLevel());
  // The line stands at index 4, so the end gets position 3. The index comes from the line whose
  // handle was passed to Pick.
  EXPECT_EQ(end->GetPosition(), 3) << "the comparison's line index less one";
  // Leaving the interval removes the end date again, and this works without a line because no
  // position has to be worked out.
  Pick(comparison.Get(), "Равна");
  EXPECT_FALSE(ChildOf(date.Get(), "$Layer.Дата.dateTo"));
  EXPECT_EQ(date->GetChildren()->Size(), 1);
}

TEST_F(PickLists, AcceptDateChildrenKeepTheParametersOwnList) {
  // The parameter is tried without a list and with one of its own. The child "Даты" takes over the
  // own list if there is one and gets the standard kinds otherwise.
  for (const std::string& own : {std::string(), std::string(R"("Дата подписи=7")")}) {
    auto param = Param("Принятие");
    if (!own.empty()) param->AddValueListItem(own);
    Call("Платформа.ПараметрыОграничений.ИнициализироватьПараметрДатаПринятия", param.Get());
    auto kinds = ChildOf(param.Get(), "Даты");
    ASSERT_TRUE(kinds);
    EXPECT_EQ(kinds->GetValueList(), own.empty() ? kAcceptDateKinds : own);
    // The initial value is 0 in both cases. The standard list has a caption for it, "Не
    // ограничивать", but the own list knows only 7, so the bare value "0" is shown.
    EXPECT_EQ(Shown(kinds.Get()), own.empty() ? "Не ограничивать" : "0");
    for (const char* name : {"КонечнаяДата", "НачальнаяДата"}) {
      auto date = ChildOf(param.Get(), name);
      ASSERT_TRUE(date) << name;
      EXPECT_EQ(date->GetValueType(), 4);
      EXPECT_EQ(date->GetMask(), "99/99/9999");
    }
  }
}

TEST_F(PickLists, EnumerationsGetOneFlagPerItemAndRefuseAValueThatIsNoInteger) {
  auto param = Param("Вид", 1);
  param->AddValueListItem(R"("Текущие=1","Капитальные=2")");
  Call(std::string(kParam) + "ИнициализироватьПараметрПеречисление", param.Get());
  // The second run must find the flags by name and add none, so two items still give two children.
  Call(std::string(kParam) + "ИнициализироватьПараметрПеречисление", param.Get());
  ASSERT_EQ(param->GetChildren()->Size(), 2);
  // A flag's name is the parameter's name, a dot and the item's caption; its value is the item's
  // number, here 2.
  auto flag = ChildOf(param.Get(), "Вид.Капитальные");
  ASSERT_TRUE(flag);
  EXPECT_EQ(flag->GetValue().AsInt32(), 2);
  EXPECT_EQ(flag->GetValueType(), 5);
  EXPECT_EQ(flag->GetLevel(), 2);
  EXPECT_EQ(Shown(flag.Get()), "");

  auto broken = Param("Сломанный");
  broken->AddValueListItem(R"("Первый=1","Второй=два")");
  // "Первый=1" is converted, while "два" is no integer and raises. The children added up to that
  // point are not rolled back, so the caller is left with a partly filled parameter.
  EXPECT_ANY_THROW(Call(std::string(kParam) + "ИнициализироватьПараметрПеречисление", broken.Get()));
  EXPECT_EQ(broken->GetChildren()->Size(), 2);  // the item that failed was added before its value
}

TEST_F(PickLists, ARequiredNameMissingFailsBeforeAnythingChanges) {
  auto params = MakeCom<TParamValues>();
  // The controller is created directly because Call would fill in "Параметр", and this test needs
  // the collection without it.
  EXPECT_THROW(CreateObjectAs<IController>(std::string(kParam) + "ИнициализироватьПараметрСтрока")->Execute(params.Get()),
               EIllegalArgumentException);
}

}  // namespace
