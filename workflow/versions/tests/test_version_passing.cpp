// How a versioned layer hands its version on to the layers it opens, and the controllers that
// keep its records to its version.

#include <gmock/gmock.h>

#include <map>

#include "engine/components/uAssignParamsDelegate.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "platform/belmaro/uCollections.h"
#include "platform/orvanta/uOrvantaExceptions.h"
#include "platform/orvanta/uVersionsHelperItf.h"
#include "workflow/versions/tests/uVersionedLayersFixture.h"
#include "workflow/versions/uLayerDataVersion.h"
#include "workflow/versions/uVersionAssignParams.h"
#include "workflow/versions/uVersionControllers.h"

using namespace mv;
using ::testing::HasSubstr;

namespace {

// Checks which values a versioned layer puts into the variables of a layer it opens, and how small
// controllers derive a version's context or refuse changes. In the passing tests `Pass` wraps a
// source layer, its variables, a target and an assignment kind into an event, runs one listener on
// it and returns the target as text. The listener can also write into the source variables, so a
// test that reuses them sees the change. The controller tests hand over a layer and sometimes a
// context, and read the answer from the context, the layer's variables or the parameters.
constexpr const char* kControlAlias = "$System.ControlLayerAlias";

class VersionPassing : public mv::testing::VersionedLayersTest {
 protected:
  // What `listener` writes into a target that names the detail as its control layer, as sorted
  // "name=value" items (the control alias left out).
  std::string Pass(TAssignParamsController& listener, const char* alias, ComPtr<IVariables> source, int32_t kind) {
    // The detail is the control layer whose versions kinds 2 and 7 look up, so its alias must be
    // in the target before the listener runs.
    ComPtr<IVariables> target = Context({{kControlAlias, Variant("Бюджет.РасходыДеталь")}});
    auto event = MakeCom<TAssignParamsEvent>(QueryAs<IObject>(Layer(alias)), source, target, kind);
    auto params = MakeCom<TParamValues>();
    params->Set_Value("ОписаниеПередачи", Variant(ComPtr<IAssignParamsEvent>(event)));
    listener.Execute(params.Get());
    std::map<std::string, std::string> items;
    for (int32_t i = 0; i < target->Count(); ++i)
      if (target->NameAt(i) != kControlAlias) items[target->NameAt(i)] = target->ValueAt(i).AsString();
    std::string text;
    for (const auto& [name, value] : items) text += (text.empty() ? "" : ";") + name + "=" + value;
    return text;
  }
};

// The source says assembly 1002, but version 1 belongs to assembly 2003: kinds 1, 2, 3 and 5 pass
// 2003, while 4, 7 and 8 keep 1002. Kinds 0 and 9 pass nothing, and no kind passes
// `$Layer.TaskRef`. In kind 7, -1 takes the place of the control versions, as none comes from
// version 1.
TEST_F(VersionPassing, NewListenerActsByAssignmentKind) {
  auto listener = MakeCom<TLayerVersionAssignParamsListener>();
  const std::string own = "$Layer.LayerVersion=1;$Version.ВерсияДанных=1;$Version.ВыбратьБезОграничений=;$Version.Сборка=1002";
  const std::pair<int32_t, std::string> cases[] = {
      {0, ""},
      {1, "$Version.Сборка=2003;$Version.Сборка.ВклПодчиненные=1;$Version.Сборка.ТолькоИзСборки=1"},
      {2, "$Version.Сборка=2003"},  // no control version comes from version 1: its assembly
      {3, "$Version.Сборка=2003"},
      {4, own},
      {5, "$Version.Сборка=2003"},
      {6, "$Version.ВерсияДанных=1;$Version.ВыбратьБезОграничений="},
      {7, "$Layer.LayerVersion=-1;$Version.ВыбратьБезОграничений=1;$Version.Сборка=1002;"
          "$Version.Сборка.ВклПодчиненные=1;$Version.Сборка.ТолькоИзСборки=1"},
      {8, own},
      {9, ""},
  };
  for (const auto& [kind, expected] : cases) {
    // A new source for each kind, since the listener can write the version it settles into the
    // source.
    ComPtr<IVariables> source = Context({{kDataVersionParam, Variant(1)},
                                         {kAssemblyParam, Variant(1002)},
                                         {kOnlyFromAssemblyParam, Variant(1)},
                                         {kWithSubAssembliesParam, Variant(1)},
                                         {kSelectAllVersionsParam, Variant("")},
                                         {"$Layer.TaskRef", Variant(5)}});
    EXPECT_EQ(Pass(*listener, "Бюджет.Расходы", source, kind), expected) << "kind " << kind;
  }
}

TEST_F(VersionPassing, ControlLayersGetTheVersionsMadeFromTheSource) {
  auto listener = MakeCom<TLayerVersionAssignParamsListener>();
  EXPECT_EQ(Pass(*listener, "Бюджет.Расходы", Context({{kDataVersionParam, Variant(2)}}), 2),
            "$Version.ВерсияДанных=2")
      << "of two control versions, the current one";
  // Kind 7 takes all the control versions made from version 2, current or not, as a list with the
  // restriction `in`.
  EXPECT_EQ(Pass(*listener, "Бюджет.Расходы", Context({{kDataVersionParam, Variant(2)}}), 7),
            "$Layer.LayerVersion=1,2;$Layer.LayerVersion.Ограничение=in;$Version.ВыбратьБезОграничений=1");
  // With all versions shown, the source versions come from the layer's own filter; the blank and
  // the repeated 2 change nothing, so the result is again `1,2`.
  EXPECT_EQ(Pass(*listener, "Бюджет.Расходы",
                 Context({{kSelectAllVersionsParam, Variant(1)}, {"$Layer.LayerVersion", Variant("2, 2")}}), 7),
            "$Layer.LayerVersion=1,2;$Layer.LayerVersion.Ограничение=in;$Version.ВыбратьБезОграничений=1");
  // No control version is made from version 3, so its assembly, 1001, goes instead.
  EXPECT_EQ(Pass(*listener, "Бюджет.Расходы", Context({{kDataVersionParam, Variant(3)}}), 2), "$Version.Сборка=1001");
  EXPECT_THAT(ErrorOf([&] {
                Pass(*listener, "Бюджет.Расходы",
                     Context({{kSelectAllVersionsParam, Variant(1)}, {"$Layer.LayerVersion", Variant("2,x")}}), 7);
              }),
              HasSubstr("Параметр должен быть целым числом"));
}

TEST_F(VersionPassing, SourceVersionIsSettledFirstAndItsErrorsStopThePassing) {
  auto listener = MakeCom<TLayerVersionAssignParamsListener>();
  ComPtr<IVariables> source = Context({});
  // With nothing given, the current version 2 is settled first and its assembly 2003 is passed;
  // the settled version is also written back into the source.
  EXPECT_EQ(Pass(*listener, "Бюджет.Расходы", source, 5), "$Version.Сборка=2003");
  EXPECT_EQ(Text(*source, kDataVersionParam), "2");
  // Assembly 7 gives this layer no version to settle, which raises an error instead of passing the
  // assembly on.
  EXPECT_THROW(Pass(*listener, "Бюджет.Прочее", Context({{kAssemblyParam, Variant(7)}}), 5), ECurrentVersionNotFound);
  EXPECT_EQ(Pass(*listener, "Бюджет.Нет", Context({{kAssemblyParam, Variant(2003)}}), 5), "$Version.Сборка=2003")
      << "calculated data without a version passes its assembly on";
  EXPECT_THAT(ErrorOf([&] { Pass(*listener, "Бюджет.Расходы", Context({{kDataVersionParam, Variant("2a")}}), 5); }),
              HasSubstr("Параметр должен быть целым числом"));
}

TEST_F(VersionPassing, OldModeAndOwnValues) {
  SetNewMode(false);
  // The old task version 4 wins over the old data version 3, and the new-mode version 9 plays no
  // part. The no-restriction value goes along even at 0.
  ComPtr<IVariables> source = Context({{kOldTaskVersionParam, Variant(4)},
                                       {kOldDataVersionParam, Variant(3)},
                                       {kOldNoRestrictionParam, Variant(0)},
                                       {kDataVersionParam, Variant(9)}});
  EXPECT_EQ(Pass(*MakeCom<TLayerOldVersionAssignParamsListener>(), "Бюджет.Расходы", source, 0),
            "НеОграничиватьПоВерсии=0;СлоиВерсия=4");
  // A blank task version counts as not given, so the data version 3 takes its place.
  source->Set(kOldTaskVersionParam, Variant(" "));
  EXPECT_EQ(Pass(*MakeCom<TLayerOldVersionAssignParamsListener>(), "Бюджет.Расходы", source, 0),
            "НеОграничиватьПоВерсии=0;СлоиВерсия=3");
  // This listener passes the data version alone, though the source still holds the no-restriction
  // value.
  EXPECT_EQ(Pass(*MakeCom<TSelfLayerVersionAssignParamsListener>(), "Бюджет.Расходы", source, 0), "СлоиВерсия=3");
}

TEST_F(VersionPassing, DefaultStrategyPrefersTheCurrentVersionElseTheGreatest) {
  ComPtr<IVersionsHelper> helper = CreateVersionsHelper();
  auto strategy = MakeCom<TDefaultSelectVersionStrategy>();
  auto list = MakeCom<TArrayList>();
  // Neither 3 nor 1 is current, so the greatest wins; with 3 added first, a strategy that took the
  // last item would fail. Once the current version 2 joins the list, it wins over 3.
  list->Add(helper->GetVersion("Бюджет.Расходы", 3));
  list->Add(helper->GetVersion("Бюджет.Расходы", 1));
  EXPECT_EQ(strategy->SelectVersion(list.Get()), 3);
  list->Add(helper->GetVersion("Бюджет.Расходы", 2));
  EXPECT_EQ(strategy->SelectVersion(list.Get()), 2);
  // Two current versions leave no single answer, so the choice fails and does not fall back to the
  // greatest.
  EXPECT_THROW(strategy->SelectVersion(helper->GetVersions("Бюджет.Две").Get()), EDoubleCurrentVersion);
}

class VersionControllers : public mv::testing::VersionedLayersTest {
 protected:
  // A null layer or context leaves its parameter out altogether, which the check for the missing
  // `Слой` relies on.
  ComPtr<IParamValues> Params(ILayer* layer, ComPtr<IVariables> context = nullptr) {
    auto params = MakeCom<TParamValues>();
    if (layer) params->Set_Value("Слой", Variant(ComPtr<ILayer>(layer)));
    if (context) params->Set_Value("ПараметрыКонтекста", Variant(context));
    return params;
  }
};

TEST_F(VersionControllers, ExtendedContextComesFromTheVersionsAssembly) {
  ComPtr<ILayer> layer = Layer("Бюджет.Расходы");
  auto extend = MakeCom<TGetExtendedVersionContext>();
  // Version 2 leads to assembly 2003, which supplies its own code as well as `Год` and `Вид`.
  ComPtr<IVariables> byVersion = Context({{kDataVersionParam, Variant(2)}});
  extend->Execute(Params(layer.Get(), byVersion).Get());
  EXPECT_EQ(Text(*byVersion, "Год") + "|" + Text(*byVersion, "Вид") + "|" + Text(*byVersion, kAssemblyParam),
            "2024|1|2003");
  // An assembly already in the context is kept, even though version 2 belongs to 2003.
  ComPtr<IVariables> keepsAssembly = Context({{kDataVersionParam, Variant(2)}, {kAssemblyParam, Variant(5)}});
  extend->Execute(Params(layer.Get(), keepsAssembly).Get());
  EXPECT_EQ(Text(*keepsAssembly, kAssemblyParam), "5");
  ComPtr<IVariables> byAssembly = Context({{kAssemblyParam, Variant(1001)}});
  extend->Execute(Params(layer.Get(), byAssembly).Get());
  EXPECT_FALSE(byAssembly->Has("Год")) << "an assembly alone extends only calculated data";
  // The context can be used again because the call before added no `Год`; this layer has no
  // versions, so now the assembly is enough.
  extend->Execute(Params(Layer("Бюджет.Нет").Get(), byAssembly).Get());
  EXPECT_EQ(Text(*byAssembly, "Год"), "2024");
}

TEST_F(VersionControllers, VersionContextIsSetOnce) {
  ComPtr<ILayer> layer = Layer("Бюджет.Расходы");
  auto controller = MakeCom<TGetATContextForVersion>();
  controller->Execute(Params(layer.Get()).Get());
  EXPECT_EQ(Text(*layer->GetContextParams(), kVersionContextParam), "к2") << "the current version's context";
  // The context value was taken from version 2; once present it is kept, even when the version
  // parameter changes to 1.
  layer->GetContextParams()->Set(kDataVersionParam, Variant(1));
  controller->Execute(Params(layer.Get()).Get());
  EXPECT_EQ(Text(*layer->GetContextParams(), kVersionContextParam), "к2");
  ComPtr<ILayer> calculated = Layer("Бюджет.Нет");
  controller->Execute(Params(calculated.Get()).Get());
  EXPECT_FALSE(calculated->GetContextParams()->Has(kVersionContextParam));
}

TEST_F(VersionControllers, ShowingAllVersionsRefusesEditsAndInserts) {
  ComPtr<ILayer> layer = Layer("Бюджет.Расходы");
  auto modify = MakeCom<TCanModifyFldForSelectAllVerController>();
  auto insert = MakeCom<TCanInsertForSelectAllVerController>();
  // Both runs share one parameter set, so the second must overwrite the first `Результат`.
  ComPtr<IParamValues> params = Params(layer.Get());
  modify->Execute(params.Get());
  insert->Execute(params.Get());
  // The default is the opposite of the expected answer, here and in the checks below, so an absent
  // value fails the test.
  EXPECT_TRUE(params->Get_Value("Результат").AsBoolOr(false));
  // The insert controller writes its value only to refuse, while the modify controller answers
  // both ways.
  EXPECT_FALSE(params->HasValue("ВставкаРазрешена")) << "others decide";
  layer->GetContextParams()->Set(kSelectAllVersionsParam, Variant(0));
  modify->Execute(params.Get());
  insert->Execute(params.Get());
  EXPECT_FALSE(params->Get_Value("Результат").AsBoolOr(true)) << "present, even at 0";
  EXPECT_FALSE(params->Get_Value("ВставкаРазрешена").AsBoolOr(true));
  for (IController* controller : {static_cast<IController*>(modify.Get()), static_cast<IController*>(insert.Get())})
    EXPECT_THAT(ErrorOf([&] { controller->Execute(Params(nullptr).Get()); }), HasSubstr("Слой"));
}

}  // namespace
