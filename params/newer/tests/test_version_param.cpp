// The data-version parameter of a chosen layer: the versions listed with the current one
// preselected, the flag child, the link into the layer parameter's context, and the old version
// parameter replaced or only removed.

#include "params/newer/tests/uPanelsTestSupport.h"
#include "params/newer/uParamDescription.h"
#include "params/newer/uVersionParamController.h"

using namespace mv;
using namespace mv::testing;

namespace {

// Runs the controller that keeps a panel's version parameter in step with the layer chosen in
// another parameter. Add passes both objects, and VersionOf looks in the panel for what the call
// left there. The layer's ID is the value of the layer parameter, so each test changes that value
// and calls Add again.
class VersionParam : public PanelsTest {
 protected:
  void Add(IParamDescription* layerParam, IConstraintParams* panel) {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("ПараметрСлой", Variant(ComPtr<IUnknown>(layerParam)));
    params->Set_Value("КоллекцияПараметров", Variant(ComPtr<IUnknown>(panel)));
    CreateObjectAs<IController>("Платформа.ПараметрыОграничений.ДобавитьПараметрВерсия")->Execute(params.Get());
  }
  // Gives null when the panel holds no version parameter, which the tests use as proof of removal.
  static ComPtr<IParamDescription> VersionOf(IConstraintParams* panel) {
    return QueryAs<IParamDescription>(panel->GetPropValue(kVersionParamName).IfUnknown());
  }
};

TEST_F(VersionParam, TheChosenLayersVersionsAreListedWithTheCurrentOnePreselected) {
  auto panel = Panel("Тест.ПустаяПанель");
  auto layerParam = MakeCom<TParamDescription>();
  layerParam->SetValue(Variant("5"));  // «Бюджет.Лимиты» of the demo: versions 1 and 2 (current)
  Add(layerParam.Get(), panel.Get());
  // The second call finds the parameter of the first and must replace it without failing.
  Add(layerParam.Get(), panel.Get());
  auto version = VersionOf(panel.Get());
  ASSERT_TRUE(version);
  EXPECT_EQ(version->GetValueList(), R"("Проект - 1=1","Текущая версия: Утверждённые лимиты=2")");
  EXPECT_EQ(version->GetValue().AsInt32(), 2);
  EXPECT_EQ(version->GetCaption(), "Версия данных");
  auto flag = QueryAs<IParamDescription>(version->GetChildrenMap()->Get(kNoVersionFlagName));
  ASSERT_TRUE(flag);
  EXPECT_EQ(flag->GetCaption(), "Не ограничивать по версии");
  // The layer parameter's context must lead to the very object in the panel, not to a copy or to
  // the replaced one.
  EXPECT_EQ(QueryAs<IParamDescription>(layerParam->GetContext()->Get("ПараметрВерсия").IfUnknown()).Get(),
            version.Get());
  // The preselected version reaches the panel's result without any further choice by the user.
  auto result = panel->GetResult();
  EXPECT_EQ(result->Get(kVersionParamName).AsInt32(), 2);
}

TEST_F(VersionParam, AnEmptyLayerOrOneWithoutVersionsOnlyRemovesTheOldParameter) {
  auto panel = Panel("Тест.ПустаяПанель");
  auto layerParam = MakeCom<TParamDescription>();
  layerParam->SetValue(Variant("5"));
  Add(layerParam.Get(), panel.Get());
  ASSERT_TRUE(VersionOf(panel.Get()));
  // An empty value means no layer; layer 190 exists but has no versions.
  for (const char* value : {"", "190"}) {
    layerParam->SetValue(Variant(value));
    Add(layerParam.Get(), panel.Get());
    EXPECT_FALSE(VersionOf(panel.Get())) << value;
    // Repeating the call with nothing left to remove must not fail.
    Add(layerParam.Get(), panel.Get());
  }
  // Text that is not a number raises an error, unlike the empty value, which is accepted.
  layerParam->SetValue(Variant("пять"));
  EXPECT_ANY_THROW(Add(layerParam.Get(), panel.Get()));
}

}  // namespace
