// The data version of a versioned layer and the restriction of its rows to it, in both modes.

#include <gmock/gmock.h>

#include "platform/orvanta/uDocConditionsItf.h"
#include "platform/orvanta/uOrvantaExceptions.h"
#include "workflow/versions/tests/uVersionedLayersFixture.h"
#include "workflow/versions/uLayerDataVersion.h"
#include "workflow/versions/uVersionConditions.h"

using namespace mv;
using ::testing::HasSubstr;

namespace {

class LayerDataVersion : public mv::testing::VersionedLayersTest {
 protected:
  // The condition a listener answers for `alias` with `context`, as text ("-" for none).
  std::string Condition(TConditionController& listener, const char* alias, IVariables* context, uint8_t flag = 1) {
    ComPtr<ILayer> layer = Layer(alias);
    // With flag 1 the listener is asked for a query, with 0 for rows already loaded; the two
    // listeners differ on 0.
    auto event = MakeCom<TConditionEvent>(ComPtr<IUnknown>(layer), ComPtr<IUnknown>(context), flag);
    ComPtr<IDocCondition> condition = listener.GetCondition(event.Get());
    return condition ? condition->Text() : "-";
  }
};

// Each case starts from a new context and is checked on two parameters after the call: the version
// settled and the not-in-assembly flag, where "<нет>" means that the parameter is absent. Some
// cases also carry leftovers, such as a version beside the all-versions flag, to pin that the call
// removes or overwrites them.
TEST_F(LayerDataVersion, IsSettledFromTheContextTheAssemblyOrTheCurrentVersion) {
  struct Case {
    const char* what;
    std::initializer_list<std::pair<const char*, Variant>> context;
    const char* version;
    const char* notInAssembly;
  };
  // The cases fix an order of precedence: all versions beats a given version, a given version
  // beats the assembly (5 stays although assembly 1001 holds 3), and the current version comes
  // last. Blank text, as in "" and " ", counts as not given. When the only-from flag is set, a
  // miss gives -1 with the not-in-assembly flag at 1 instead of falling back to the current
  // version 2.
  const Case cases[] = {
      {"all versions asked for", {{kSelectAllVersionsParam, Variant(1)}, {kDataVersionParam, Variant(5)}}, "<нет>", "<нет>"},
      {"a version given", {{kDataVersionParam, Variant(5)}, {kAssemblyParam, Variant(1001)}}, "5", "<нет>"},
      {"the current version", {{kSelectAllVersionsParam, Variant("")}}, "2", "<нет>"},
      {"the assembly's version", {{kAssemblyParam, Variant("2003")}, {kDataVersionParam, Variant(" ")}}, "2", "<нет>"},
      {"only the assembly's own rows",
       {{kAssemblyParam, Variant(1001)}, {kOnlyFromAssemblyParam, Variant(1)}, {kWithSubAssembliesParam, Variant(0)}},
       "3", "<нет>"},
      {"an unknown assembly falls back", {{kAssemblyParam, Variant(7777)}}, "2", "<нет>"},
      {"only from an assembly without the layer",
       {{kAssemblyParam, Variant(1002)}, {kOnlyFromAssemblyParam, Variant(1)}, {kLayerNotInAssemblyParam, Variant(0)}},
       "-1", "1"},
      {"only from a sub-assembly that holds it",
       {{kAssemblyParam, Variant(1002)}, {kOnlyFromAssemblyParam, Variant(1)}, {kWithSubAssembliesParam, Variant(1)},
        {kLayerNotInAssemblyParam, Variant(1)}},
       "2", "<нет>"},
      {"only from an unknown assembly", {{kAssemblyParam, Variant(7777)}, {kOnlyFromAssemblyParam, Variant(1)}}, "-1",
       "1"},
      {"the only-from flag at 0", {{kAssemblyParam, Variant(1002)}, {kOnlyFromAssemblyParam, Variant(0)}}, "2", "<нет>"},
  };
  ComPtr<ILayer> layer = Layer("Бюджет.Расходы");
  for (const Case& c : cases) {
    ComPtr<IVariables> vars = Context(c.context);
    FillLayerDataVersion(layer.Get(), vars.Get());
    // The message names the failing case, and EXPECT lets the remaining ones run.
    EXPECT_EQ(Text(*vars, kDataVersionParam), c.version) << c.what;
    EXPECT_EQ(Text(*vars, kLayerNotInAssemblyParam), c.notInAssembly) << c.what;
  }
}

// Three outcomes: a text such as "20x3" raises instead of being taken as no assembly, a calculated
// layer without a current version is left without one, and another layer in that state raises
// ECurrentVersionNotFound.
TEST_F(LayerDataVersion, FailsOnBadTextsAndMissingCurrentVersionsExceptForCalculatedData) {
  ComPtr<ILayer> expenses = Layer("Бюджет.Расходы");
  EXPECT_THAT(ErrorOf([&] { FillLayerDataVersion(expenses.Get(), Context({{kAssemblyParam, Variant("20x3")}}).Get()); }),
              HasSubstr("Параметр должен быть целым числом"));
  ComPtr<ILayer> calculated = Layer("Бюджет.Нет");
  ComPtr<IVariables> vars = Context({});
  FillLayerDataVersion(calculated.Get(), vars.Get());
  EXPECT_FALSE(vars->Has(kDataVersionParam)) << "calculated data without a current version stays unversioned";
  ComPtr<ILayer> other = Layer("Бюджет.Прочее");
  EXPECT_THROW(FillLayerDataVersion(other.Get(), Context({}).Get()), ECurrentVersionNotFound);
}

TEST_F(LayerDataVersion, ModeFollowsEveryChangeAndNamesItsParameters) {
  ComPtr<IVariables> vars = Context({});
  SetLayerVersionVariable(vars.Get(), -1);
  EXPECT_EQ(vars->Count(), 0) << "-1 writes nothing";
  SetLayerVersionVariable(vars.Get(), 4);
  SetNewMode(false);
  EXPECT_FALSE(UseNewVersioning());
  EXPECT_EQ(NoVersionRestrictionParamName(), kOldNoRestrictionParam);
  // Both modes write to the same collection under different names: 4 went in under the new name, 3
  // now goes in under the old one, and 4 must still be there.
  SetLayerVersionVariable(vars.Get(), 3);
  EXPECT_EQ(Text(*vars, kDataVersionParam), "4");
  EXPECT_EQ(Text(*vars, kOldDataVersionParam), "3");
  SystemProperties().Set("Системные.Версии.ИспользоватьНовуюВерсионность", "ДА");
  EXPECT_TRUE(UseNewVersioning());
  EXPECT_EQ(DataVersionParamName(), kDataVersionParam);
  // The answer is kept between calls; every kind of change of the store is still seen at once.
  SystemProperties().Set("Системные.Версии.ИспользоватьНовуюВерсионность", "нет");
  EXPECT_FALSE(UseNewVersioning());
  SystemProperties().Set("Системные.Версии.ИспользоватьНовуюВерсионность", "да");
  EXPECT_TRUE(UseNewVersioning());
}

TEST_F(LayerDataVersion, NewListenerRestrictsTheQueryToTheSettledVersion) {
  auto held = MakeCom<TLayerVersionConditionListener>();
  TLayerVersionConditionListener& listener = *held;
  EXPECT_EQ(Condition(listener, "Бюджет.Расходы", Context({{kDataVersionParam, Variant(4)}}).Get()), "LayerVersion = 4");
  EXPECT_EQ(Condition(listener, "Бюджет.Расходы", Context({{kDataVersionParam, Variant(4)}}).Get(), 0), "-")
      << "rows already loaded are not filtered again";
  // An empty context makes the listener settle the version itself, so the result is checked twice:
  // in the condition and in the context.
  ComPtr<IVariables> settled = Context({});
  EXPECT_EQ(Condition(listener, "Бюджет.Расходы", settled.Get()), "LayerVersion = 2");
  EXPECT_EQ(Text(*settled, kDataVersionParam), "2") << "the version stays in the context";
  // Asking for all versions must leave no trace of a version, in the condition or in the context.
  ComPtr<IVariables> all = Context({{kSelectAllVersionsParam, Variant(1)}});
  EXPECT_EQ(Condition(listener, "Бюджет.Расходы", all.Get()), "-");
  EXPECT_FALSE(all->Has(kDataVersionParam));
  EXPECT_EQ(Condition(listener, "Бюджет.Нет", Context({}).Get()), "-") << "calculated data without a version";
}

TEST_F(LayerDataVersion, OldListenerTakesTheGivenOrGreatestLiveVersion) {
  auto held = MakeCom<TLayerOldVersionConditionListener>();
  TLayerOldVersionConditionListener& listener = *held;
  // Flag 0 still gives a condition here, unlike in the new listener, which answers none.
  EXPECT_EQ(Condition(listener, "Бюджет.Расходы", Context({{kOldDataVersionParam, Variant(3)}}).Get(), 0),
            "LayerVersion in (3)");
  EXPECT_EQ(Condition(listener, "Бюджет.Расходы", Context({}).Get()), "LayerVersion in (2)");
  // Changes the data for the rest of the test: the greatest live version falls from 2 to 1, so the
  // expectations below that name a version name 1.
  RejectTask();
  EXPECT_EQ(Condition(listener, "Бюджет.Расходы", Context({}).Get()), "LayerVersion in (1)")
      << "a rejected task's version is skipped, rows without a task count";
  // A task version or a set no-restriction flag lifts the condition; the flag at 0 counts as not
  // set, so the version comes back.
  EXPECT_EQ(Condition(listener, "Бюджет.Расходы", Context({{kOldTaskVersionParam, Variant(2)}}).Get()), "-");
  EXPECT_EQ(Condition(listener, "Бюджет.Расходы", Context({{kOldNoRestrictionParam, Variant(1)}}).Get()), "-");
  EXPECT_EQ(Condition(listener, "Бюджет.Расходы", Context({{kOldNoRestrictionParam, Variant(0)}}).Get()),
            "LayerVersion in (1)");
  EXPECT_EQ(Condition(listener, "Бюджет.Прочее", Context({}).Get()), "-") << "versioning off";
  EXPECT_EQ(Condition(listener, "Бюджет.Нет", Context({}).Get()), "-") << "not the shared layer data";
}

// Each request breaks one thing and keeps the rest valid, so the text shows which check refused
// it: no sender, a sender that is a context and not a layer, no parameters, then a version that is
// not a number. The first three texts are compared whole, so they must match the listener's letter
// by letter.
TEST_F(LayerDataVersion, OldListenerRefusesBadRequests) {
  auto held = MakeCom<TLayerOldVersionConditionListener>();
  TLayerOldVersionConditionListener& listener = *held;
  auto ask = [&](ComPtr<IUnknown> sender, ComPtr<IUnknown> params) {
    return ErrorOf([&] { listener.GetCondition(MakeCom<TConditionEvent>(sender, params, 1).Get()); });
  };
  EXPECT_EQ(ask({}, ComPtr<IUnknown>(Context({}))),
            "TLayerOldVersionConditionListener.GetCodition: не задан вызывающий объект (ConditionEvent.Sender)");
  EXPECT_EQ(ask(ComPtr<IUnknown>(Context({})), ComPtr<IUnknown>(Context({}))),
            "TLayerOldVersionConditionListener.GetCodition: Неправильно задан вызывающий объект "
            "(ConditionEvent.Sender <> ILayer)");
  EXPECT_EQ(ask(ComPtr<IUnknown>(Layer("Бюджет.Расходы")), {}),
            "TLayerOldVersionConditionListener.GetConditionConditionEvent.Params = nil");
  EXPECT_THAT(ask(ComPtr<IUnknown>(Layer("Бюджет.Расходы")), ComPtr<IUnknown>(Context({{kOldDataVersionParam, Variant("x")}}))),
              HasSubstr("Параметр должен быть целым числом"));
}

}  // namespace
