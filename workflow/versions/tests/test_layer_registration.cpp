// Registering a layer in versioning by copying the version descriptions of another layer.

#include <gmock/gmock.h>

#include "platform/orvanta/uController.h"
#include "workflow/versions/tests/uVersionedLayersFixture.h"
#include "workflow/versions/uRegLayerInVersioning.h"

using namespace mv;
using ::testing::HasSubstr;

namespace {

// Runs the controller that copies one layer's version rows to another alias, then reads VERSIONS
// and VERSIONS_IN_ASM back with SQL to see what was stored. The target alias is either a parameter
// or comes from the changed rows of a layer of layer descriptions; the source alias is a parameter
// in both cases. The source layers belong to the shared fixture, so the expected texts follow its
// rows.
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
    // The alias is pasted into the SQL as it is, so a caller must double a quote in it, as in
    // `Бюджет.О''Нил`. Concatenating a null would make the whole row null, hence '-' for a version
    // without an assembly.
    return Column("select NUM || ':' || NAME || ':' || IS_CURRENT || ':' || coalesce(cast(ASM_CODE as varchar(10)), '-') from VERSIONS "
                  "where ALIAS = '" + alias + "' order by NUM");
  }
  std::string InAssemblies(const std::string& alias) {
    return Column("select NUM || '@' || ASM_CODE from VERSIONS_IN_ASM where ALIAS = '" + alias + "' order by NUM, ASM_CODE");
  }
};

TEST_F(LayerRegistration, ANewLayerGetsTheSourcesVersionsAndAssembliesOnce) {
  // The source is named in lower case and is still found. Version 1 carries assembly code 2003 yet
  // has no row in VERSIONS_IN_ASM, so the rows of that table cannot be derived from VERSIONS.
  Register({{"АлиасСлоя", Variant("Бюджет.Новый")}, {"АлиасИсточника", Variant("бюджет.расходы")}});
  EXPECT_EQ(Versions("Бюджет.Новый"), "1:Проект:0:2003,2:Утвержденная:1:2003,3:Годовая:0:1001");
  EXPECT_EQ(InAssemblies("Бюджет.Новый"), "2@2003,3@1001");
  EXPECT_EQ(Column("select count(*) from VERSIONS where ALIAS = 'Бюджет.Новый' and CTX is not null"), "0")
      << "the context is not copied";
  EXPECT_EQ(CreateVersionsHelper()->GetCurrentVersion("Бюджет.Новый"), 2) << "the helper sees the new rows at once";

  // This source has two versions, so adding its rows would make five and replacing the old ones
  // would leave two; three means neither happened.
  Register({{"АлиасСлоя", Variant("БЮДЖЕТ.НОВЫЙ")}, {"АлиасИсточника", Variant("Бюджет.Доходы")}});
  EXPECT_EQ(Column("select count(*) from VERSIONS where upper(ALIAS) = upper('Бюджет.Новый')"), "3")
      << "a registered layer, in any letter case, is left alone";
}

// Aliases compare as plain texts: a pattern character or a quote means itself.
TEST_F(LayerRegistration, AliasesAreTextsNotPatterns) {
  // In LIKE an underscore stands for any one character, so a pattern match would take this alias
  // for `Бюджет.Расходы`, find it registered and copy nothing.
  Register({{"АлиасСлоя", Variant("Бюджет_Расходы")}, {"АлиасИсточника", Variant("Бюджет.Доходы")}});
  EXPECT_EQ(Versions("Бюджет_Расходы"), "1:Первая:1:3001,2:Вторая:0:4001")
      << "\"Бюджет_Расходы\" is not the registered \"Бюджет.Расходы\"";
  Register({{"АлиасСлоя", Variant("Бюджет.О'Нил")}, {"АлиасИсточника", Variant("Бюджет.Две")}});
  EXPECT_EQ(Versions("Бюджет.О''Нил"), "1:Одна:1:-,2:Другая:1:-");
  // As a pattern this would match aliases that begin with `Бюджет.`; as text it names no layer,
  // and the error repeats it.
  EXPECT_THAT(ErrorOf([&] { RegisterLayerAlias("Бюджет.Ещё", "Бюджет.%"); }),
              HasSubstr("TRegLayerInVersioning: не найдено описание версий слоя Бюджет.%"));
}

// The layer descriptions as an editor has them: the versioned rows added or changed since they
// were read are registered, the others are not.
class RegistrationFromDescriptions : public LayerRegistration {
 protected:
  // The inherited SetUp runs last, when the table, the layer and its fields are already in the
  // database.
  void SetUp() override {
    Execute("create table LAYER_DESCS (ID integer not null primary key, ALIAS varchar(100), MULTI integer)");
    Execute("insert into LAYER_DESCS values (1, 'Бюджет.Старый', 1)");
    Execute("insert into LAYER_DESCS values (2, 'Бюджет.Правленый', 0)");
    Execute("insert into Layers (ID, Name, TableName, Alias) values (760, 'Описания', 'LAYER_DESCS', "
            "'Платформа.Слои.ОписанияСлоев')");
    Execute("insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) "
            "values (7601, 760, 'ID', 'ID', 1, 0, 0)");
    Execute("insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, "
            "FieldSize) values (7602, 760, 'АлиасСлоя', 'ALIAS', 3, 2, 1, 100)");
    Execute("insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) "
            "values (7603, 760, 'Многоверсионный', 'MULTI', 1, 2, 2)");
    LayerRegistration::SetUp();
  }
  // Post leaves the row as a pending insert in the data set, which is what marks it as new;
  // nothing here writes it to LAYER_DESCS.
  static void AppendDescription(TStaticSet& data, const char* alias, int32_t versioned) {
    data.Append();
    data.FieldByName("АлиасСлоя").SetAsString(alias);
    data.FieldByName("Многоверсионный").SetAsInteger(versioned);
    data.Post();
  }
};

TEST_F(RegistrationFromDescriptions, NewAndChangedVersionedRowsAreRegistered) {
  ComPtr<ILayer> descriptions = Layer("Платформа.Слои.ОписанияСлоев");
  descriptions->Open(nullptr, false);
  TStaticSet& data = *descriptions->GetData();
  // Edit works on the current row, so a failed search must stop the test before another row is
  // changed.
  ASSERT_TRUE(data.Locate("АлиасСлоя", Variant("Бюджет.Правленый")));
  data.Edit();
  data.FieldByName("Многоверсионный").SetAsInteger(1);
  data.Post();
  AppendDescription(data, "Бюджет.Новый", 1);
  AppendDescription(data, "Бюджет.Простой", 0);
  // No target alias is given: the targets come from the rows of `Слой`. `Бюджет.Правленый` counts
  // because its flag went from 0 to 1, while `Бюджет.Старый` had 1 from the start.
  Register({{"АлиасИсточника", Variant("Бюджет.Две")}, {"Слой", Variant(descriptions)}});
  EXPECT_EQ(Versions("Бюджет.Новый"), "1:Одна:1:-,2:Другая:1:-");
  EXPECT_EQ(Versions("Бюджет.Правленый"), "1:Одна:1:-,2:Другая:1:-");
  EXPECT_EQ(Versions("Бюджет.Старый"), "") << "an unchanged row";
  EXPECT_EQ(Versions("Бюджет.Простой"), "") << "a row that is not versioned";
}

TEST_F(LayerRegistration, ErrorsNameWhatIsMissing) {
  // The cases are a source not given, an empty one, one without versions, a target not given in
  // either way, and a layer that does not hold layer descriptions.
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
  // The first three cases name this target, and a failed run must leave no rows for it.
  EXPECT_EQ(Versions("Бюджет.Новый"), "");
}

}  // namespace
