// An older parameter seen by the newer panel's controllers: the edit-button adapter (its events,
// its end with the parameter), and "ДобавитьПараметр" of the newer panel handing a kind over to
// an older panel as its value-type code.

#include <gmock/gmock.h>

#include "engine/components/tests/uControllerTestUtils.h"
#include "params/newer/uAddParamControllers.h"
#include "params/newer/uParamBaseAdapter.h"
#include "params/older/tests/uParamsConstraintTestSupport.h"
#include "params/older/uParamBaseDefImpl.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/orvanta/uControllerCaller.h"

using namespace mv;
using namespace mv::testing;

namespace {

Variant Itf(IUnknown* object) { return Variant(ComPtr<IUnknown>(object)); }

class OlderParamAdapter : public ParamsConstraintTest {
 protected:
  // The extra script has to be on the list before the base SetUp runs, and the model can be asked
  // for only once that has returned.
  void SetUp() override {
    StartMarvesta();
    extraFixtures_.push_back(std::string(MV_TEST_FIXTURE_DIR) + "/older_kinds_fixture.sql");
    ParamsConstraintTest::SetUp();
    model_ = Model("Тест.Сборка");
  }
  // Lets the model go before the base class takes its fixture down, the reverse of the order in
  // SetUp.
  void TearDown() override {
    model_.Reset();
    ParamsConstraintTest::TearDown();
  }
  // Value type 3 is the code that the string kind has in the table of the last test. The parameter
  // belongs to the model as well as to the caller, so dropping the returned pointer does not end
  // it.
  ComPtr<IParamBase> NewParam(const std::string& name) {
    auto definition = MakeCom<TParamBaseDefImpl>();
    definition->SetName(name);
    definition->SetValueType(3);
    return model_->AddParam(definition.Get());
  }
  // The parameter passes itself as "Модель", the entry in which the parameter controllers look for
  // the parameter they work on.
  static void Click(IParamBase& param) {
    param.EditButtonClick(Params({{"Модель", Itf(&param)}}).Get());
  }

  ComPtr<IParamsConstraint> model_;
};

TEST_F(OlderParamAdapter, TheClickReachesTheHandbookAndItsAnswerTheParameter) {
  auto param = NewParam("П");
  param->SetValue(Variant("до"));
  auto adapter = TParamBaseAdapter::Create(param.Get());
  Click(*param);
  // The adapter exists by now but has no listener. A click without an answer must leave the old
  // value alone rather than clear it.
  EXPECT_EQ(param->GetValue().AsString(), "до") << "nobody answers the handbook call";

  auto property = MakeCom<TBaseObject>();
  // Ties an inspector property to the parameter before the next click, so that the handbook call
  // has an object to name. The call carries its handle as a number, not the object itself.
  QueryAs<IParamPropertyLink>(param)->SetProperty(property.Get());
  std::vector<Variant> objects;
  // Captured by reference below, so assigning to it later changes what the same connected
  // controller answers on the next click.
  Variant answer("выбрано");
  adapter->ConnectController("ВызватьСправочник", MakeController([&](IParamValues* call) {
                               objects.push_back(call->Get_Value("Объект"));
                               call->Set_Value("Значение", answer);
                             }));
  Click(*param);
  EXPECT_EQ(param->GetValue().AsString(), "выбрано");
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(objects[0].AsInt32(), property->ObjectHandle()) << "the inspector property as an integer";
  // Null is an answer, unlike the missing one above: it overwrites "выбрано", where no listener at
  // all left "до" in place.
  answer = Variant::Null();
  Click(*param);
  EXPECT_TRUE(param->GetValue().IsNull()) << "a Null answer is written too";

  // The adapter picks the event by "ИмяСобытия" and hands the answer back in the same request. The
  // first run must leave no "Результат" behind, or the check after the second run would prove
  // nothing.
  auto request = Params({{"ИмяСобытия", Variant("ПолучитьРезультат")}});
  adapter->Execute(request.Get());
  EXPECT_FALSE(request->HasValue("Результат")) << "nobody answers the result";
  adapter->ConnectController("ПолучитьРезультат",
                             MakeController([](IParamValues* call) { call->Set_Value("Результат", Variant(42)); }));
  adapter->Execute(request.Get());
  EXPECT_EQ(request->Get_Value("Результат").AsInt32(), 42);

  std::vector<std::string> listed;
  ComPtr<IList> points = adapter->EnumConnectionPoints();
  for (int32_t i = 0; i < points->Size(); ++i) listed.push_back(QueryAs<IParamValues>(points->Get(i))->Get_AsString("Name"));
  EXPECT_THAT(listed, ::testing::Contains("ВызватьСправочник"));
  // The result event could be connected and answered above, yet it is not among the listed points.
  // Code that goes by the list alone will not find it.
  EXPECT_THAT(listed, ::testing::Not(::testing::Contains("ПолучитьРезультат")));
  EXPECT_THAT(FailureOf([&] { adapter->Execute(Params({}).Get()); }), ::testing::HasSubstr("ИмяСобытия"));
}

TEST_F(OlderParamAdapter, AdapterAndParameterEndWithTheParametersFinalization) {
  auto param = NewParam("П");
  auto adapter = TParamBaseAdapter::Create(param.Get());
  // A listener of the adapter's own event holds the adapter as its container.
  auto root = QueryAs<IObject>(adapter);
  adapter->ConnectController("ВызватьСправочник", ComPtr<IController>(MakeControllerCaller(
                                                      root.Get(), MakeController([](IParamValues*) {}))));
  // The handles are taken as plain numbers while both objects live. They hold no reference, so
  // asking for them later does not itself keep anything alive.
  const int32_t adapterHandle = adapter->ObjectHandle();
  const int32_t paramHandle = dynamic_cast<HandleOwner&>(*param).ObjectHandle();
  root.Reset();
  adapter.Reset();
  // The test's own pointers to the adapter are gone at this point, so a handle that still resolves
  // shows that something else holds it.
  EXPECT_TRUE(ResolveHandle(adapterHandle)) << "the parameter keeps its adapter";
  // Removal from the model finalizes the parameter, and that has to end the adapter too, although
  // its own listener refers back to it. The test's last pointer to the parameter is dropped before
  // the handles are checked.
  model_->RemoveParam(param.Get());
  param.Reset();
  EXPECT_FALSE(ResolveHandle(adapterHandle));
  EXPECT_FALSE(ResolveHandle(paramHandle));
}

TEST_F(OlderParamAdapter, AKindReachesAnOlderPanelAsItsValueTypeCode) {
  std::vector<std::string> seen;
  // Stands in for the older panel's own controller: it notes what it was handed, adds a parameter
  // to the model from the call and returns it as "Результат".
  ControllersFactory()->Registrator()->RegisterInstance(
      kOlderAddParamControllerName, MakeController([&](IParamValues* call) {
        // Three entries joined by bars, with an absent one read as empty text. "5|1|"а=1"" means
        // type code 5, the handbook flag set and a pick list, while "1||" is a bare type code.
        seen.push_back(call->Get_AsString("ТипПараметра") + "|" + call->Get_AsString("ЭтоСправочник") + "|" +
                       call->Get_AsString("ПикЛист"));
        auto model = QueryAs<IParamsConstraint>(call->Get_AsItf("КоллекцияПараметров"));
        auto definition = MakeCom<TParamBaseDefImpl>();
        definition->SetName(call->Get_AsString("Имя"));
        call->Set_AsItf("Результат", ComPtr<IUnknown>(QueryAs<IUnknown>(model->AddParam(definition.Get()))));
      }));
  ControllersFactory()->Registrator()->RegisterInstance(
      "Тест.Старый.Выбор", MakeController([](IParamValues* call) { call->Set_Value("Значение", Variant("из справочника")); }));
  const struct {
    const char* kind;
    const char* pickList;  // nullptr: none given
    const char* seen;
  } cases[] = {
      {"Платформа.ПараметрыОграничений.Параметр.Целое", nullptr, "1||"},
      {"Платформа.ПараметрыОграничений.Параметр.Флаг", nullptr, "7||"},
      {"Платформа.ПараметрыОграничений.Параметр.ПикЛист", "\"б=2\"", "12||\"б=2\""},
      {"Платформа.ПараметрыОграничений.Параметр.Слой", nullptr, "15||"},
      {"Платформа.ПараметрыОграничений.Параметр.Перечисление", nullptr, "8||"},
      {"Платформа.ПараметрыОграничений.Параметр.Дата", nullptr, "5||"},
      {"Платформа.ПараметрыОграничений.Параметр.Строка", nullptr, "3||"},  // no row in this database
      {"Тест.Старый.Справочник", nullptr, "5|1|\"а=1\""},
      {"Тест.Старый.Справочник", "\"б=2\"", "5|1|\"б=2\""},
  };
  for (const auto& c : cases) {
    auto call = Params({{"ТипПараметра", Variant(c.kind)},
                        {"КоллекцияПараметров", Itf(model_.Get())},
                        {"Имя", Variant("Новый")},
                        {"Подпись", Variant("Новый")}});
    // The entry is left out altogether when the case gives no list. The handbook kind then arrives
    // with "а=1"; when "б=2" is given, that one wins.
    if (c.pickList) call->Set_AsString("ПикЛист", c.pickList);
    CreateController(kAddParamControllerName)->Execute(call.Get());
    ASSERT_FALSE(seen.empty());
    // The record grows over the cases, so the last entry belongs to this one.
    EXPECT_EQ(seen.back(), c.seen) << c.kind;
  }
  // The row's handler connections answer the edit button of the older parameter it made.
  auto made = model_->FindParam("Новый");
  // Each case added a parameter with this same name, and FindParam gives the latest of equal
  // names. That is the one made for the handbook kind, so a handbook case has to stay last in the
  // table.
  ASSERT_TRUE(made);
  Click(*made);
  EXPECT_EQ(made->GetValue().AsString(), "из справочника");
}

}  // namespace
