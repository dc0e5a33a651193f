// Registering a layer in versioning by copying the version descriptions of another layer.

#include <gmock/gmock.h>

#include "platform/orvanta/uController.h"
#include "workflow/versions/tests/uVersionedLayersFixture.h"
#include "workflow/versions/uRegLayerInVersioning.h"

using namespace mv;
using ::testing::HasSubstr;

namespace {

constexpr const char* kRegister = "Платформа.Версионность.ЗарегистрироватьСлойВВерсионности";

class LayerRegistration : public mv::testing::VersionedLayersTest {
 protected:
  using Params = std::vector<std::pair<const char*, Variant>>;
  void Register(const Params& values) {
    auto params = MakeCom<TParamValues>();
    for (const auto& [name, value] : values) params->Set_Value(name, value);
    CreateController(kRegister)->Execute(params.Get());
  }
  // The version rows of `alias` as "number:name:current:assembly", and its rows in assemblies
  // as "number@assembly", read from the database.
  std::string Versions(const std::string& alias) {
    return Column("select NUM || ':' || NAME || ':' || IS_CURRENT || ':' || coalesce(cast(ASM_CODE as varchar(10)), '-') from VERSIONS "
                  "where ALIAS = '" + alias + "' order by NUM");
  }
  std::string InAssemblies(const std::string& alias) {
    return Column("select NUM || '@' || ASM_CODE from VERSIONS_IN_ASM where ALIAS = '" + alias + "' order by NUM, ASM_CODE");
  }
};

TEST_F(LayerRegistration, ANewLayerGetsTheSourcesVersionsAndAssembliesOnce) {
  Register({{"АлиасСлоя", Variant("Бюджет.Новый")}, {"АлиасИсточника", Variant("бюджет.расходы")}});
  EXPECT_EQ(Versions("Бюджет.Новый"), "1:Проект:0:2003,2:Утвержденная:1:2003,3:Годовая:0:1001");
  EXPECT_EQ(InAssemblies("Бюджет.Новый"), "2@2003,3@1001");
  EXPECT_EQ(Column("select count(*) from VERSIONS where ALIAS = 'Бюджет.Новый' and CTX is not null"), "0")
      << "the context is not copied";
  EXPECT_EQ(CreateVersionsHelper()->GetCurrentVersion("Бюджет.Новый"), 2) << "the helper sees the new rows at once";

  Register({{"АлиасСлоя", Variant("БЮДЖЕТ.НОВЫЙ")}, {"АлиасИсточника", Variant("Бюджет.Доходы")}});
  EXPECT_EQ(Column("select count(*) from VERSIONS where upper(ALIAS) = upper('Бюджет.Новый')"), "3")
      << "a registered layer, in any letter case, is left alone";
}

// Aliases compare as plain texts: a pattern character or a quote means itself.
TEST_F(LayerRegistration, AliasesAreTextsNotPatterns) {
  Register({{"АлиасСлоя", Variant("Бюджет_Расходы")}, {"АлиасИсточника", Variant("Бюджет.Доходы")}});
  EXPECT_EQ(Versions("Бюджет_Расходы"), "1:Первая:1:3001,2:Вторая:0:4001")
      << "\"Бюджет_Расходы\" is not the registered \"Бюджет.Расходы\"";
  Register({{"АлиасСлоя", Variant("Бюджет.О'Нил")}, {"АлиасИсточника", Variant("Бюджет.Две")}});
  EXPECT_EQ(Versions("Бюджет.О''Нил"), "1:Одна:1:-,2:Другая:1:-");
  EXPECT_THAT(ErrorOf([&] { RegisterLayerAlias("Бюджет.Ещё", "Бюджет.%"); }),
              HasSubstr("TRegLayerInVersioning: не найдено описание версий слоя Бюджет.%"));
}

TEST_F(LayerRegistration, ErrorsNameWhatIsMissing) {
  const struct {
    Params params;
    const char* error;
  } cases[] = {
      {{{"АлиасСлоя", Variant("Бюджет.Новый")}},
       "TRegLayerInVersioning: Не задан алиас слоя, который берётся за основу для регистрации в версионности"},
      {{{"АлиасСлоя", Variant("Бюджет.Новый")}, {"АлиасИсточника", Variant("")}}, "Не задан алиас слоя"},
      {{{"АлиасСлоя", Variant("Бюджет.Новый")}, {"АлиасИсточника", Variant("Бюджет.Пусто")}},
       "TRegLayerInVersioning: не найдено описание версий слоя Бюджет.Пусто"},
      {{{"АлиасИсточника", Variant("Бюджет.Расходы")}}, "Слой"},
      {{{"АлиасИсточника", Variant("Бюджет.Расходы")}, {"Слой", Variant(Layer("Бюджет.Прочее"))}},
       "TRegLayerInVersioning: передан неизвестный слой, ожидались описания слоёв."},
  };
  for (const auto& c : cases) EXPECT_THAT(ErrorOf([&] { Register(c.params); }), HasSubstr(c.error));
  EXPECT_EQ(Versions("Бюджет.Новый"), "");
}

}  // namespace
