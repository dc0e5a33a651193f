// The settings registry in the database: typed values, paths, the tree's shape, and macros as
// script texts.

#include <gmock/gmock.h>

#include <functional>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/host/tests/uHostTestSupport.h"
#include "platform/host/uClassRegistry.h"
#include "platform/host/uHostSchema.h"
#include "platform/host/uHostSql.h"
#include "platform/host/uRegistryEntryInfoItf.h"
#include "platform/host/uSettingsRegistry.h"
#include "platform/com/uDateTime.h"
#include "platform/zelmar5/db/uFbScript.h"

using namespace mv;
using namespace mv::hosttest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Checks the settings registry as a tree of typed nodes kept in the database, from value
// conversion and path lookup to removal, macros, class entries and time stamps. The tests reach
// nodes through the fixture project's root and mostly create a branch of their own, so that they
// do not meet each other's nodes. Where it matters that data is really stored, they read it
// through a second project or change the table by plain SQL behind the project's back. The last
// two tests build databases of their own with a registry table lacking columns, then open a
// project on them.
class HostRegistry : public HostDatabaseTest {
 protected:
  static ComPtr<IRegistryNode> Root() { return Project().Root(); }

  static std::vector<std::string> ChildNames(const ComPtr<IRegistryNode>& node) {
    std::vector<std::string> names;
    for (const auto& child : node->Children()) names.push_back(child->Name());
    return names;
  }
};

// Asks the node for its entry information at the time of the call. The tests compare results
// before and after changes made by SQL, so a result kept earlier does not follow the node.
TRegistryEntryInfo InfoOf(const ComPtr<IRegistryNode>& node) { return QueryAs<IRegistryEntryInfo>(node)->Info(); }

// The written and the expected value differ where the node's type converts: the text "17" in an
// integer node reads as 17, "0,125" with a decimal comma as 0.125, and the number 0 in a boolean
// node as false.
struct TypedValueCase {
  const char* name;
  int32_t type;
  Variant written;
  Variant expected;
};

TEST_P(HostRegistry, ValuesRoundTripByTypeThroughAnotherWorkplace) {
  // The length is given because the bytes begin with a zero, at which a string built from the
  // literal alone would end, leaving it empty.
  const std::string binary("\x00\x01\xFF\x00", 4);
  const TypedValueCase cases[] = {
      {"Целое", rvtInteger, Variant(int32_t{-42}), Variant(int32_t{-42})},
      {"ЦелоеИзТекста", rvtInteger, Variant("17"), Variant(int32_t{17})},
      {"Дробное", rvtFloat, Variant(2.5), Variant(2.5)},
      {"ДробноеСЗапятой", rvtFloat, Variant("0,125"), Variant(0.125)},
      {"Строка", rvtString, Variant("Бюджет на 2025 год"), Variant("Бюджет на 2025 год")},
      {"Логическое", rvtBoolean, Variant(true), Variant(true)},
      {"ЛожноеИзЧисла", rvtBoolean, Variant(int32_t{0}), Variant(false)},
      {"Макрос", rvtMacro, Variant("П(): целое;\nначало Результат := 1; конец."),
       Variant("П(): целое;\nначало Результат := 1; конец.")},
      {"Картинка", rvtBytes, Variant(binary), Variant(binary)},
      {"Текст", rvtText, Variant("строка восьмого вида"), Variant("строка восьмого вида")},
  };
  ComPtr<IRegistryNode> branch = Root()->CreateNode("Значения\\Типы");
  for (const auto& c : cases) {
    ComPtr<IRegistryNode> node = branch->CreateNode(c.name);
    // The type is set before the value, so the value is converted to it; an untyped node would
    // take its type from the value instead.
    node->SetValueType(c.type);
    node->SetValue(c.written);
  }
  // Reading through another project shows that type and value come from the database, not from
  // what the writing project remembers.
  ComPtr<THostProject> other = OpenProject("другой");
  for (const auto& c : cases) {
    ComPtr<IRegistryNode> node = other->Root()->FindNode(std::string("Значения\\Типы\\") + c.name);
    ASSERT_TRUE(node) << c.name;
    EXPECT_EQ(node->ValueType(), c.type) << c.name;
    const Variant read = node->Value();
    EXPECT_TRUE(read.Identical(c.expected)) << c.name << ": " << read.AsString();
  }
}

TEST_P(HostRegistry, AnUntypedNodeTakesTheTypeOfItsFirstValue) {
  ComPtr<IRegistryNode> branch = Root()->CreateNode("Значения\\БезТипа");
  const std::pair<Variant, int32_t> cases[] = {{Variant(true), rvtBoolean},
                                               {Variant(int32_t{7}), rvtInteger},
                                               {Variant(1.5), rvtFloat},
                                               {Variant("x"), rvtString}};
  int index = 0;
  for (const auto& [value, type] : cases) {
    ComPtr<IRegistryNode> node = branch->CreateNode("Узел" + std::to_string(index++));
    EXPECT_EQ(node->ValueType(), rvtNone);
    EXPECT_TRUE(node->Value().IsNull()) << "a node without a value reads as Null";
    node->SetValue(value);
    EXPECT_EQ(node->ValueType(), type);
    EXPECT_TRUE(node->Value().Identical(value));
  }
  // A date has no registry type to be derived from it, so an untyped node refuses it.
  EXPECT_THROW(branch->CreateNode("Дата")->SetValue(Variant::FromDate(45000)), EIllegalArgumentException);
}

TEST_P(HostRegistry, ATypeChangeReadsTheStoredValueInTheNewTypeAndNullClearsIt) {
  ComPtr<IRegistryNode> node = Root()->CreateNode("Значения\\СменаТипа");
  node->SetValueType(rvtInteger);
  node->SetValue(Variant(int32_t{5}));
  // Changing the type does not drop the value: the 5 written as an integer now reads as the text
  // "5".
  node->SetValueType(rvtString);
  EXPECT_TRUE(node->Value().Identical(Variant("5")));
  node->SetValue(Variant::Null());
  EXPECT_TRUE(node->Value().IsNull());
  EXPECT_EQ(node->ValueType(), rvtString) << "clearing the value keeps the type";
}

TEST_P(HostRegistry, PathsIgnoreLetterCaseAndSurplusSeparators) {
  ComPtr<IRegistryNode> created = Root()->CreateNode("Пути\\Пользователи\\Иванов");
  EXPECT_EQ(created->Path(), "Пути\\Пользователи\\Иванов");
  // One path differs in letter case, Cyrillic included; the other has a leading, a doubled and a
  // trailing separator. Both must lead to the node and answer its path as first written.
  for (const char* path : {"ПУТИ\\пользователи\\иВАНОВ", "\\Пути\\\\Пользователи\\Иванов\\"}) {
    ComPtr<IRegistryNode> found = Root()->FindNode(path);
    ASSERT_TRUE(found) << path;
    EXPECT_EQ(found->Path(), "Пути\\Пользователи\\Иванов") << "the stored spelling is kept";
  }
  Root()->CreateNode("пути\\ПОЛЬЗОВАТЕЛИ\\иванов");
  EXPECT_THAT(ChildNames(Root()->FindNode("Пути\\Пользователи")), ElementsAre("Иванов"))
      << "creating a node under another spelling finds the existing one";
}

TEST_P(HostRegistry, FindingCreatesNothingAndCreatingMakesTheWholePath) {
  // A lookup of three levels must not leave even the first of them behind, which the next line
  // checks.
  EXPECT_FALSE(Root()->FindNode("Поиск\\Нет\\Такого"));
  EXPECT_FALSE(Root()->FindNode("Поиск")) << "a failed search leaves no nodes behind";
  ComPtr<IRegistryNode> leaf = Root()->CreateNode("Поиск\\Есть\\Такой");
  EXPECT_EQ(leaf->Name(), "Такой");
  EXPECT_TRUE(Root()->FindNode("Поиск\\Есть"));
  EXPECT_EQ(Root()->FindNode("")->Path(), "") << "an empty path is the node itself";
}

TEST_P(HostRegistry, APathWithANameTooLongIsRefusedBeforeAnyNodeIsCreated) {
  const std::string longest(255, 'x');
  EXPECT_TRUE(Root()->CreateNode("Длина\\" + longest)) << "255 characters fit";
  // Both names have 256 characters, one over the limit. The second is 128 + 64 Latin letters and
  // 64 Cyrillic ones, which makes 320 bytes in UTF-8, so the limit is tried with mixed text too.
  for (const std::string& tooLong : {std::string(256, 'y'), std::string(128, 'y') + std::string(64, 'z') + [] {
         std::string cyrillic;
         for (int i = 0; i < 64; ++i) cyrillic += "Я";
         return cyrillic;
       }()}) {
    try {
      // The wrong name stands last in the path, so its parents would already exist if names were
      // checked one by one while creating. The whole path has to be checked first.
      Root()->CreateNode("Отказ\\Ветка\\" + tooLong);
      FAIL() << "a name of 256 characters is refused";
    } catch (const EIllegalArgumentException& e) {
      EXPECT_THAT(e.Message(), HasSubstr("длиннее 255 символов"));
    }
    EXPECT_FALSE(Root()->FindNode("Отказ")) << "the parents of a refused name are not left created";
  }
}

TEST_P(HostRegistry, ChildrenComeInNameOrderAndRemovalTakesTheSubtree) {
  ComPtr<IRegistryNode> branch = Root()->CreateNode("Дерево");
  // Created out of order, so the sorted listing cannot come from the order of creation. Each gets
  // a child, to show below that removal takes it along.
  for (const char* name : {"в", "А", "б"}) branch->CreateNode(name)->CreateNode("Лист");
  EXPECT_THAT(ChildNames(branch), ElementsAre("А", "б", "в"));

  // The reference is kept past the removal on purpose: a node object can outlive its record, and a
  // write through it must fail with the node's path in the message rather than bring the node
  // back.
  ComPtr<IRegistryNode> removed = branch->FindNode("б");
  removed->Remove();
  EXPECT_THAT(ChildNames(branch), ElementsAre("А", "в"));
  EXPECT_FALSE(branch->FindNode("б\\Лист"));
  try {
    removed->SetValue(Variant(int32_t{1}));
    FAIL() << "a removed node must not take values";
  } catch (const EBaseException& e) {
    EXPECT_THAT(e.Message(), HasSubstr("Узел реестра \"Дерево\\б\" удален"));
  }
  // The root has no name or parent to be removed from and refuses.
  EXPECT_THROW(Root()->Remove(), EIllegalArgumentException);
}

TEST_P(HostRegistry, ATreeDeeperThanTheServerCascadesIsRemovedWhole) {
  // Makes a chain of 2001 nodes, the top one included. Deleting the top record and relying on the
  // foreign key's cascade would not reach the bottom, so removal has to cope with the depth
  // itself.
  std::string path = "Глубокое";
  for (int level = 0; level < 2000; ++level) path += "\\д";
  Root()->CreateNode(path)->SetValue(Variant("лист"));
  ComPtr<IRegistryNode> top = Root()->FindNode("Глубокое");
  // A second, short branch under the same top, so that removal is tried on a fork and not just on
  // a single chain.
  top->CreateNode("Рядом\\Ещё");
  top->Remove();
  EXPECT_FALSE(Root()->FindNode("Глубокое"));
  EXPECT_THROW(top->Remove(), EBaseException) << "a node removed already";
}

TEST_P(HostRegistry, MacroNodesAreScriptTextsForTheExecutor) {
  ComPtr<IRegistryNode> macro = Root()->CreateNode("Сценарии\\Макросы\\Сложить");
  macro->SetValueType(rvtMacro);
  macro->SetValue(Variant("Сложить(А, Б: целое): целое;\nначало\n  Результат := А + Б;\nконец."));
  // Written without setting a type, so it becomes a string node. The resolver must go by the
  // node's type, not by its place among the macros.
  Root()->CreateNode("Сценарии\\Макросы\\Настройка")->SetValue(Variant("не макрос"));

  TAblModuleResolver resolve = RegistryMacroResolver(Root());
  // The resolver finds macros by path as the registry does, without regard to letter case.
  auto source = resolve("сценарии\\МАКРОСЫ\\сложить");
  ASSERT_TRUE(source);
  EXPECT_THAT(source->text, HasSubstr("Результат := А + Б"));
  EXPECT_FALSE(resolve("Сценарии\\Макросы\\Настройка")) << "a setting is no script";
  EXPECT_FALSE(resolve("Сценарии\\Макросы\\Нет"));

  ComPtr<IABLScriptExecutor2> executor = QueryAs<IABLScriptExecutor2>(static_cast<IRegistry*>(&Project()));
  ASSERT_TRUE(executor) << "the project runs the registry's macros by default";
  // The arguments proper begin at the second element: 2 and 3 go to the macro's two parameters and
  // give 5, while the leading 0 is not one of them.
  const Variant args = Variant::MakeArray({Variant(int32_t{0}), Variant(int32_t{2}), Variant(int32_t{3})});
  EXPECT_EQ(executor->RunMacro("Сценарии\\Макросы\\Сложить", args, kAblRunMacro).AsInt32(), 5);
}

TEST_P(HostRegistry, ClassEntriesKeepAProgrammaticNameThatAnotherClassTookOver) {
  ComPtr<IRegistryNode> classes = Root()->CreateNode("Классы\\Перехват");
  const GUID first = GuidLiteral("{0B4C3E8A-1D2F-4A5B-9C6D-7E8F90A1B2C3}");
  const GUID second = GuidLiteral("{1C5D4F9B-2E3A-4B6C-8D7E-8F90A1B2C3D4}");
  TClassEntry entry;
  entry.clsid = first;
  entry.name = "Первый";
  entry.progId = "Пример.Объект";
  entry.threadingModel = "Apartment";
  entry.serverPath = "/opt/first.so";
  WriteClassEntry(*classes, entry);
  // The same entry with another class identifier: name and programmatic name stay equal, so this
  // write takes the programmatic name over from the first class.
  entry.clsid = second;
  entry.serverPath = "/opt/second.so";
  WriteClassEntry(*classes, entry);
  EXPECT_EQ(FindClassByProgId(*classes, "Пример.Объект"), second);

  // Removing the first class must check whom the programmatic name points to now. Deleting it just
  // because this entry mentions it would break the second class.
  RemoveClassEntry(*classes, first);
  EXPECT_FALSE(ReadClassEntry(*classes, first));
  EXPECT_EQ(FindClassByProgId(*classes, "Пример.Объект"), second) << "the name now belongs to the second class";
  // This time the name does belong to the removed class, so it has to go as well.
  RemoveClassEntry(*classes, second);
  EXPECT_FALSE(FindClassByProgId(*classes, "Пример.Объект"));
  EXPECT_FALSE(FindClassByProgId(*classes, "")) << "an empty name finds nothing, not the branch itself";
}

// Creating a node and each write of its type or value stamp the server's time and login; a
// client cannot set them otherwise, and a write below a node leaves the node's times alone.
TEST_P(HostRegistry, NodesKeepWhenAndByWhomTheyWereCreatedAndLastWritten) {
  // The stamps hold the database login of the connection, so the expected value is asked from the
  // server.
  const std::string login = QueryValue(Db().Connection(), "select CURRENT_USER from RDB$DATABASE").AsString();
  // Dates are counted in days, so 1.0 / 24 is one hour of tolerance.
  const double before = Now() - 1.0 / 24;  // the server's clock and ours may differ a little
  ComPtr<IRegistryNode> node = Root()->CreateNode("Штампы\Узел");
  const TRegistryEntryInfo created = InfoOf(node);
  EXPECT_NE(created.id, 0);
  EXPECT_GE(created.created.AsDate(), before);
  EXPECT_EQ(created.changed.AsDate(), created.created.AsDate());
  EXPECT_EQ(created.creator, login);
  EXPECT_EQ(created.changer, login);

  // Tries to overwrite all four stamp columns by plain SQL. While the trigger is active it must
  // restore the creation stamps and set the change stamps itself; with the trigger off the forged
  // values stay.
  const auto forgeTimes = [&](const ComPtr<IRegistryNode>& forged) {
    ExecuteSql(Db().Connection(),
               "update HostRegistry set CreateDate = '2000-01-01', UpdateDate = '2000-01-01', CreaterUser = 'x', "
               "UpdaterUser = 'x' where ID = ?",
               {Variant(InfoOf(forged).id)});
  };
  forgeTimes(node);
  EXPECT_EQ(InfoOf(node).created.AsDate(), created.created.AsDate()) << "the creation stays as it was";
  EXPECT_GE(InfoOf(node).changed.AsDate(), before) << "a forged change time is the time of that write";
  EXPECT_EQ(InfoOf(node).creator, login);

  const struct {
    const char* what;
    std::function<void(IRegistryNode&)> write;
  } writes[] = {
      {"value", [](IRegistryNode& n) { n.SetValue(Variant("значение")); }},
      {"type", [](IRegistryNode& n) { n.SetValueType(rvtText); }},
      {"cleared value", [](IRegistryNode& n) { n.SetValue(Variant::Null()); }},
  };
  const double old = EncodeDate(2000, 1, 1);
  // Without an old change time the stamp of a new write could not be told from that of the
  // creation. So the trigger is switched off just for forging, and switched on again before the
  // write under test.
  for (const auto& write : writes) {
    ExecuteSql(Db().Connection(), "alter trigger HostRegistry_BIU_Times inactive");
    forgeTimes(node);
    ExecuteSql(Db().Connection(), "alter trigger HostRegistry_BIU_Times active");
    // Makes sure the forged time really is in place; otherwise the check after the write would
    // prove nothing.
    ASSERT_EQ(InfoOf(node).changed.AsDate(), old);
    write.write(*node);
    EXPECT_GE(InfoOf(node).changed.AsDate(), before) << write.what;
  }

  ExecuteSql(Db().Connection(), "alter trigger HostRegistry_BIU_Times inactive");
  forgeTimes(node);
  ExecuteSql(Db().Connection(), "alter trigger HostRegistry_BIU_Times active");
  node->CreateNode("Ниже")->SetValue(Variant(int32_t{1}));
  EXPECT_EQ(InfoOf(node).changed.AsDate(), old) << "a child's write is not its parent's";
}

// A database whose registry was made before it kept change times is brought up to date when a
// workplace opens it: its nodes read with unknown times until they are written again.
TEST_P(HostRegistry, ARegistryWithoutChangeTimesLoadsAndStampsItsNextWrites) {
  // Starts from the current structure and takes away what the older one lacked. The trigger goes
  // first, since the server refuses to drop columns that a trigger still uses.
  TestDatabase older({}, GetParam());
  EnsureHostSchema(older.Connection());
  RunSqlScript(older.Connection(),
               "drop trigger HostRegistry_BIU_Times;\n"
               "alter table HostRegistry drop CreateDate, drop CreaterUser, drop UpdateDate, drop UpdaterUser;\n"
               "insert into HostRegistry (ID, ParentRef, Name, NameKey, ValueType, ValueData) "
               "values (5, 0, 'Старый', 'старый', 3, 'прежнее');\n");

  THostProjectOptions options;
  options.connection = older.Settings();
  options.login = "tester";
  // Opening the project is what adds the missing columns and the trigger; no call for it is made
  // here.
  ComPtr<THostProject> project = MakeCom<THostProject>(std::move(options));
  // The record was inserted with parent 0, so it is found directly under the root.
  ComPtr<IRegistryNode> kept = project->Root()->FindNode("Старый");
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->Value().AsString(), "прежнее");
  // Unknown times read as Null and unknown logins as empty text, not as the time or login of the
  // update.
  const TRegistryEntryInfo unknown = InfoOf(kept);
  EXPECT_EQ(unknown.id, 5);
  EXPECT_TRUE(unknown.created.IsNull());
  EXPECT_TRUE(unknown.changed.IsNull());
  EXPECT_EQ(unknown.changer, "");

  // The write stamps the change alone. A creation time filled in here would be wrong, as the node
  // is older than its stamps.
  kept->SetValue(Variant("новое"));
  EXPECT_FALSE(InfoOf(kept).changed.IsNull());
  EXPECT_TRUE(InfoOf(kept).created.IsNull()) << "when it was created stays unknown";
  EXPECT_FALSE(InfoOf(project->Root()->CreateNode("Новый")).created.IsNull());

  // A second workplace opening it finds it up to date.
  EnsureHostSchema(older.Connection());
}

// When the registry cannot be brought up to date (here a column of the same name is in the way,
// as the structure is for a login that may not change it), the workplace still opens it and
// works with it; its nodes' times stay unknown.
TEST_P(HostRegistry, ARegistryThatCannotBeUpdatedStillOpensWithUnknownTimes) {
  // CreateDate is left in the table while the other three stamp columns are dropped, so the update
  // fails at adding what is already there.
  TestDatabase older({}, GetParam());
  EnsureHostSchema(older.Connection());
  RunSqlScript(older.Connection(),
               "drop trigger HostRegistry_BIU_Times;\n"
               "alter table HostRegistry drop CreaterUser, drop UpdateDate, drop UpdaterUser;\n");

  THostProjectOptions options;
  options.connection = older.Settings();
  options.login = "tester";
  ComPtr<THostProject> project = MakeCom<THostProject>(std::move(options));
  ComPtr<IRegistryNode> node = project->Root()->CreateNode("Настройки\\Узел");
  // Ordinary work must not depend on the stamp columns: creating, writing, reading and removing
  // all go on without them.
  node->SetValue(Variant(int32_t{7}));
  EXPECT_EQ(node->Value().AsInt32(), 7);
  const TRegistryEntryInfo info = InfoOf(node);
  EXPECT_NE(info.id, 0);
  EXPECT_TRUE(info.changed.IsNull());
  node->Remove();
  EXPECT_THROW(InfoOf(node), EBaseException) << "a removed node";
}

// Runs the whole suite once for each way of reaching the database.
INSTANTIATE_TEST_SUITE_P(Reach, HostRegistry, ::testing::ValuesIn(kEveryReach), ReachInstanceName());

}  // namespace
