// Copying versions and assemblies and replacing a version in an assembly, on the metadata of
// versions_fixture.sql: what each call writes to the database, and that a call the database
// refuses halfway writes nothing and leaves the helper reading the database's state.

#include "workflow/versions/tests/uVersionsTestSupport.h"

using namespace mv;

namespace {

class VersionsCopy : public mv::testing::VersionsTest {
 protected:
  std::string Assemblies(const std::string& where) {
    return Column("select CODE || ':' || NUM || ':' || coalesce(REMARK, '') || ':' || coalesce(CTX, '') from ASSEMBLIES where " +
                  where + " order by CODE");
  }
  std::string VersionsIn(int32_t code) {
    return Column("select ALIAS || ' ' || NUM || ':' || coalesce(cast(NO_COPY as varchar(10)), '-') from VERSIONS_IN_ASM where ASM_CODE = " +
                  std::to_string(code) + " order by ALIAS, NUM");
  }
  std::string SubAssemblies(int32_t code) {
    return Column("select CHILD from ASM_TREE where PARENT = " + std::to_string(code) + " order by CHILD");
  }
  std::string Versions(const std::string& alias) {
    return Column("select NUM || ':' || NAME || ':' || coalesce(cast(IS_CURRENT as varchar(10)), '-') || ':' || coalesce(cast(ASM_CODE as varchar(10)), '-') || ':' || "
                  "coalesce(CTX, '') from VERSIONS where ALIAS = '" + alias + "' order by NUM");
  }
};

}  // namespace

TEST_F(VersionsCopy, AVersionIsCopiedUnderTheNextNumberAndNeverCurrent) {
  ComPtr<IVersionsHelper> helper = CreateVersionsHelper();
  ComPtr<IVersionDef> copy = helper->CopyVersion("бюджет.расходы", 2, "");
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->Get_Number(), 4);
  EXPECT_EQ(Versions("Бюджет.Расходы"),
            "1:Проект:0:2003:,2:Утвержденная:1:2003:к2,3:Годовая:0:1001:,4:Утвержденная:-:2003:к2");
  EXPECT_EQ(helper->CopyVersion("Бюджет.Расходы", 1, "Копия")->Get_Number(), 5) << "the copy just made counts";
  EXPECT_FALSE(helper->CopyVersion("Бюджет.Расходы", 9, "")) << "no such version: nothing written";
  EXPECT_EQ(Column("select count(*) from VERSIONS where ALIAS = 'Бюджет.Расходы'"), "5");
  EXPECT_EQ(helper->GetCurrentVersion("Бюджет.Расходы"), 2);
}

// Assembly 2003 (type 2, numbers up to 5) copied with each set of options, each on a fresh database.
struct CopyCase {
  const char* name;
  int32_t options;
  const char* note;
  const char* assembly;     // the row of 2006
  const char* versionsIn;   // its versions
  const char* subs;         // its sub-assemblies
  const char* incomes;      // the versions of Бюджет.Доходы
  const char* subCopies;    // the rows of 3005 and 3006 and the versions in 3005
};

class AssemblyCopy : public VersionsCopy, public ::testing::WithParamInterface<CopyCase> {};

const CopyCase kCopyCases[] = {
    // Shared versions and sub-assemblies; an empty note takes the source's.
    {"Shared", 0, "", "2006:6:Квартал 3:Год=2024,Вид=1", "Бюджет.Доходы 1:0,Бюджет.Расходы 2:1", "3001,3004",
     "1:Первая:1:3001:,2:Вторая:0:4001:", ";"},
    // Each version copied: made for the copy when made for an assembly of its type, else keeping its source.
    {"Versions", kCopyVersions, "Новая", "2006:6:Новая:Год=2024,Вид=1", "Бюджет.Доходы 3:0,Бюджет.Расходы 4:1",
     "3001,3004", "1:Первая:1:3001:,2:Вторая:0:4001:,3:Новая:-:3001:", ";"},
    // Each sub-assembly copied under its own type's next number, the call's note passed down.
    {"SubAssemblies", kCopySubAssemblies, "", "2006:6:Квартал 3:Год=2024,Вид=1", "Бюджет.Доходы 1:0,Бюджет.Расходы 2:1",
     "3005,3006", "1:Первая:1:3001:,2:Вторая:0:4001:", "3005:5:Квартал 3:,3006:6:Квартал 3:;Бюджет.Доходы 1:0"},
    // Both: the version of the monthly copy is made for that copy.
    {"Both", kCopySubAssemblies | kCopyVersions, "Новая", "2006:6:Новая:Год=2024,Вид=1",
     "Бюджет.Доходы 3:0,Бюджет.Расходы 4:1", "3005,3006",
     "1:Первая:1:3001:,2:Вторая:0:4001:,3:Новая:-:3001:,4:Новая:-:3005:", "3005:5:Новая:,3006:6:Новая:;Бюджет.Доходы 4:0"},
};

TEST_P(AssemblyCopy, MakesTheNextAssemblyOfTheType) {
  const CopyCase& c = GetParam();
  ComPtr<IVersionsHelper> helper = CreateVersionsHelper();
  ComPtr<IAssemblyDef> copy = helper->CopyAssembly(2003, c.note, c.options);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->Get_Code(), 2006);
  EXPECT_EQ(Assemblies("CODE = 2006"), c.assembly);
  EXPECT_EQ(VersionsIn(2006), c.versionsIn) << "\"НеКопировать\" carried as an integer";
  EXPECT_EQ(SubAssemblies(2006), c.subs);
  EXPECT_EQ(Versions("Бюджет.Доходы"), c.incomes);
  EXPECT_EQ(Assemblies("CODE in (3005, 3006)") + ";" + VersionsIn(3005), c.subCopies);
  EXPECT_EQ(helper->FindSubordinateAssemblyByType(2006, 3, false)->Get_Code(), c.options & kCopySubAssemblies ? 3006 : 3004)
      << "the lists hold the new rows";
}

INSTANTIATE_TEST_SUITE_P(Options, AssemblyCopy, ::testing::ValuesIn(kCopyCases),
                         [](const ::testing::TestParamInfo<CopyCase>& info) { return info.param.name; });

TEST_F(VersionsCopy, NothingIsWrittenForAnUnknownAssembly) {
  EXPECT_FALSE(CreateVersionsHelper()->CopyAssembly(7777, "", kCopyVersions | kCopySubAssemblies));
  EXPECT_EQ(Column("select count(*) from ASSEMBLIES") + "/" + Column("select count(*) from VERSIONS"), "15/8");
}

TEST_F(VersionsCopy, ACopyTheDatabaseRefusesHalfwayWritesNothing) {
  Execute("alter table ASM_TREE add constraint NO_SHARED_3004 check (CHILD <> 3004)");
  ComPtr<IVersionsHelper> helper = CreateVersionsHelper();
  EXPECT_THROW(helper->CopyAssembly(2003, "", kCopyVersions), EBaseException) << "the tree row 2006 > 3004 is refused";
  EXPECT_EQ(Column("select count(*) from ASSEMBLIES where CODE = 2006"), "0");
  EXPECT_EQ(Column("select count(*) from VERSIONS"), "8") << "the version copies went with it";
  EXPECT_EQ(Column("select count(*) from VERSIONS_IN_ASM where ASM_CODE = 2006"), "0");
  EXPECT_EQ(Column("select count(*) from ASM_TREE where PARENT = 2006"), "0");
  EXPECT_FALSE(helper->FindAssembly(2006)) << "the lists show what the database holds";
  EXPECT_EQ(helper->GetVersions("Бюджет.Расходы")->Size(), 3);

  // A cycle of sub-assemblies copied with them is refused before anything is written.
  EXPECT_THROW(helper->CopyAssembly(9001, "", kCopySubAssemblies), EBaseException);
  EXPECT_EQ(Column("select count(*) from ASSEMBLIES where ASM_TYPE = 9"), "2");

  Execute("alter table ASM_TREE drop constraint NO_SHARED_3004");
  ASSERT_TRUE(helper->CopyAssembly(2003, "", kCopyVersions)) << "the call can be made again";
  EXPECT_EQ(SubAssemblies(2006), "3001,3004");
  EXPECT_EQ(VersionsIn(2006), "Бюджет.Доходы 3:0,Бюджет.Расходы 4:1");
}

// Number 1000 of type 2 would take code 3000, the code of type 3's assembly 0: a type whose
// numbers reach 999 takes no copy, and a copy refused for a sub-assembly's type writes nothing.
TEST_F(VersionsCopy, ATypeWithNoNumberLeftTakesNoCopy) {
  Execute("insert into ASSEMBLIES (ID, CODE, ASM_TYPE, NUM, REMARK) values (29, 2999, 2, 999, 'Последний квартал')");
  Execute("insert into ASSEMBLIES (ID, CODE, ASM_TYPE, NUM, REMARK) values (39, 3999, 3, 999, 'Последний месяц')");
  auto rows = [&] {
    return Column("select count(*) from ASSEMBLIES") + "/" + Column("select count(*) from VERSIONS") + "/" +
           Column("select count(*) from VERSIONS_IN_ASM") + "/" + Column("select count(*) from ASM_TREE");
  };
  const std::string before = rows();
  ComPtr<IVersionsHelper> helper = CreateVersionsHelper();
  const char* const kQuarterly = "Номера сборок типа \"Квартальная\" исчерпаны: номер сборки не может быть больше 999";
  EXPECT_EQ(ErrorOf([&] { helper->CopyAssembly(2003, "", kCopyVersions); }), kQuarterly);
  EXPECT_EQ(ErrorOf([&] { helper->CopyAssembly(3001, "", 0); }),
            "Номера сборок типа \"Месячная\" исчерпаны: номер сборки не может быть больше 999");
  EXPECT_EQ(ErrorOf([&] { helper->CopyAssembly(1001, "", kCopySubAssemblies | kCopyVersions); }), kQuarterly)
      << "1001 > 2003: the sub-assembly's copy is refused after 1004 and its rows were made";
  EXPECT_EQ(rows(), before);
  EXPECT_FALSE(helper->FindAssembly(1004)) << "the lists show what the database holds";
  EXPECT_EQ(helper->CopyAssembly(1001, "", 0)->Get_Code(), 1004) << "a type with numbers left still copies";
}

TEST_F(VersionsCopy, ReplacingAVersionInAnAssemblyReachesEveryRowOfItsTree) {
  ComPtr<IVersionsHelper> helper = CreateVersionsHelper();
  // An existing version: every row of the tree that holds the layer now holds it.
  helper->ReplaceVersionInAssembly(2003, "бюджет.доходы", 2);
  EXPECT_EQ(VersionsIn(2003), "Бюджет.Доходы 2:-,Бюджет.Расходы 2:1");
  EXPECT_EQ(VersionsIn(3001), "Бюджет.Доходы 2:-");
  EXPECT_EQ(Column("select count(*) from VERSIONS where ALIAS = 'Бюджет.Доходы'"), "2") << "none made";

  // A missing number: made from the first row's version, for that row's assembly, named by its note.
  helper->ReplaceVersionInAssembly(2003, "Бюджет.Доходы", 9);
  EXPECT_EQ(Versions("Бюджет.Доходы"), "1:Первая:1:3001:,2:Вторая:0:4001:,9:Квартал 3:-:2003:");
  EXPECT_EQ(VersionsIn(3001), "Бюджет.Доходы 9:-");

  // -1: a new copy under the next number. Copied from a version made for an assembly of another
  // type, it keeps that source until a later row's version was made for its row's assembly's type.
  helper->ReplaceVersionInAssembly(4003, "Бюджет.Доходы", -1);
  EXPECT_EQ(Versions("Бюджет.Доходы"), "1:Первая:1:3001:,2:Вторая:0:4001:,9:Квартал 3:-:2003:,10:Спорная:-:4004:");
  EXPECT_EQ(VersionsIn(4003) + ";" + VersionsIn(4004), "Бюджет.Доходы 10:-;Бюджет.Доходы 10:-");

  helper->ReplaceVersionInAssembly(2003, "Бюджет.Нигде", -1);
  EXPECT_EQ(VersionsIn(2003), "Бюджет.Доходы 9:-,Бюджет.Расходы 2:1") << "a layer no row holds: nothing changes";
  EXPECT_EQ(mv::testing::MetadataTest::ErrorOf([&] { helper->ReplaceVersionInAssembly(7777, "Бюджет.Доходы", 1); }),
            "Сборка с кодом 7777 не найдена");
}
