// Connecting a controller to a layer by its alias or by its depth under its headers, as metadata
// does for the details of versioned documents.

#include "workflow/states/tests/uStateControllersFixture.h"

#include "platform/orvanta/uControllerItf.h"

using namespace mv;
using namespace mv::testing;

namespace {

class DetailConnections : public StateControllers {
 protected:
  // How often the controller connected by `controller` with `settings` ran when the layer's
  // event "СмещениеКурсора" fired once.
  int Runs(ILayer& layer, const char* controller, std::initializer_list<std::pair<const char*, Variant>> settings) {
    int runs = 0;
    RegisterHandler("Тест.Счётчик", [&](IParamValues*) { ++runs; });
    auto params = MakeCom<TParamValues>();
    params->Set_AsString("МаппингПараметров", "");
    params->Set_AsString("ТипКонтроллера", "Тест.Счётчик");
    params->Set_AsString("ИмяТочкиПодключения", "СмещениеКурсора");
    for (const auto& [name, value] : settings) params->Set_Value(name, value);
    CreateController(controller)->Execute(params.Get());
    QueryAs<IConnectionPoints>(&layer)->FireEvent("СмещениеКурсора", MakeCom<TParamValues>().Get());
    return runs;
  }
};

TEST_F(DetailConnections, ALayerGetsTheControllerOnlyWhenItsAliasOrDepthMatches) {
  constexpr const char* kByAlias = "Платформа.Слои.ПодключитьКонтроллерКДетализацииПоАлиасуСлоя";
  constexpr const char* kByLevel = "Платформа.Слои.ПодключитьКонтроллерКДетализацииУровняХ";
  struct Case {
    const char* name;
    bool detail;  // the lines "Док.Строки" opened as the detail of "Док" (locks_fixture.sql), else "Док"
    const char* controller;
    const char* setting;
    Variant value;
    int runs;
  };
  const Case cases[] = {
      {"same alias", true, kByAlias, "Алиас", Variant("Док.Строки"), 1},
      {"alias in another case", true, kByAlias, "Алиас", Variant("док.строки"), 0},
      {"another layer's alias", false, kByAlias, "Алиас", Variant("Док.Строки"), 0},
      {"a layer without a header is level 1", false, kByLevel, "Уровень", Variant(1), 1},
      {"its detail is level 2", true, kByLevel, "Уровень", Variant(2), 1},
      {"not level 1", true, kByLevel, "Уровень", Variant(1), 0},
  };
  for (const Case& c : cases) {
    // Fresh layers for every case: a connection lives as long as its layer.
    ComPtr<ILayer> header = Open("Док");
    header->GetData()->First();
    ComPtr<ILayer> layer = c.detail ? header->GetDetail("Строки", false, false) : header;
    const char* layerParam = c.controller == kByAlias ? "Слой" : "Объект";
    EXPECT_EQ(Runs(*layer, c.controller, {{layerParam, Variant(layer)}, {c.setting, c.value}}), c.runs)
        << c.name;
  }
}

}  // namespace
