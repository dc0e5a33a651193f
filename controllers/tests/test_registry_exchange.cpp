// Registry export and import on a throw-away database: the host project's settings registry and
// its XML exchange, the layers manager with block descriptors, a headless user, a scratch folder.

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "controllers/uRegistryExchangeControllers.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uProperties.h"
#include "platform/host/uDialogService.h"
#include "platform/host/uRegistryXmlExchange.h"
#include "platform/orvanta/uController.h"

using namespace mv;
using ::testing::HasSubstr;

namespace {

// Registers the BLOCKS table as the layer of block descriptors; ИД reads ITEM_ID and not the key
// ID. Учет and Сбор differ in AREA, on which export folders depend. No block is called Свой, which
// gives the tests a controller outside any block.
constexpr const char* kBlocksFixture = R"sql(
create table BLOCKS (ID integer not null primary key, ITEM_ID integer, NAME varchar(100), VER varchar(20),
  SETTINGS varchar(100), AREA integer);
insert into BLOCKS values (1, 1, 'Учет', '1.0', null, 2);
insert into BLOCKS values (2, 2, 'Сбор', '1.0', null, 1);
insert into Layers (ID, Name, TableName, Alias) values (6100, 'Дескрипторы', 'BLOCKS', 'Платформа.ДескрипторыБлоков');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (61001, 6100, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (61002, 6100, 'Имя', 'NAME', 3, 2, 2, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (61003, 6100, 'Версия', 'VER', 3, 2, 3, 20);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (61004, 6100, 'СлойНастроек', 'SETTINGS', 3, 2, 4, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (61005, 6100, 'ОбластьПрименения', 'AREA', 1, 2, 5, 0);
)sql";

// Every node below `node` as "path type=value" lines, values written in their type.
void Dump(IRegistryNode& node, std::ostringstream& out) {
  // Children are written in the order the node returns them, each followed at once by its own
  // descendants. The starting node itself is left out. Two trees give the same text only if paths,
  // types, values and order agree.
  for (const ComPtr<IRegistryNode>& child : node.Children()) {
    out << child->Path() << " " << child->ValueType();
    if (child->ValueType() != rvtNone) out << "=" << child->Value().AsString();
    out << "\n";
    Dump(*child, out);
  }
}

// Carries a text as an XML document object, so an import can be fed through the XMLDOM parameter
// instead of a file name.
class XmlDocument : public ComImplements<TBaseObject, IXMLDOMDocument> {
 public:
  explicit XmlDocument(std::string text) : text_(std::move(text)) {}
  std::string Get_xml() override { return text_; }

 private:
  std::string text_;
};

// Builds a small settings registry in a fresh database and a scratch folder for each test.
// Controllers are started by name with Run; no registry is passed to them, they work on the one
// opened in SetUp. Tree gives a text snapshot for comparing the registry before and after.
class RegistryExchangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    project_ = mv::testing::TestHostProject(db_, "tester", dialogs_);
    mv::testing::RegisterTestUser(db_);
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
    folder_ = std::filesystem::temp_directory_path() /
              ("mv_registry_exchange_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    // The export folder is one level below folder_ and is not created here. A name that climbs out
    // of it by one level thus lands in folder_, where a test can look and which TearDown removes.
    SystemProperties().Set("Платформа.Разработка.ПутьЭкспортаОписанийКомпонентов", (folder_ / "база").string());
    ComPtr<IRegistryNode> controllers = Root()->CreateNode("Бюджет\\Объекты\\Контроллеры");
    // The quotes, angle brackets, ampersand and line breaks all need care in XML, so an export
    // that wrote them unescaped would not come back as the same text.
    StoreMacro(*controllers->CreateNode("Учет\\Отчеты\\Печать"), "Печать(Отчет);\nначало\n  Вывести(\"<&>\");\nконец;");
    // The length is given because the text begins with a zero byte, at which a constructor taking
    // a plain pointer would stop. Together with 0xFF, which does not occur in UTF-8, it makes the
    // macro bytes rather than text.
    StoreMacro(*controllers->CreateNode("Свой"), std::string("\0\xFF\x01 не текст", 14));
    ComPtr<IRegistryNode> settings = Root()->CreateNode("Бюджет\\Настройки");
    settings->CreateNode("Год")->SetValue(Variant(int32_t(2027)));
    // 0.1 + 0.2 is 0.30000000000000004 in a double, so it needs 17 digits to be written without
    // loss; fewer would read back as 0.3.
    settings->CreateNode("Доля")->SetValue(Variant(0.1 + 0.2));
    settings->CreateNode("Включено")->SetValue(Variant(true));
    // A tab written as it is into an XML attribute is read back as a space, so it has to be
    // escaped along with the quotes and brackets.
    settings->CreateNode("Организация")->SetValue(Variant("Минфин \"А\"\tи <Б>"));
  }
  void TearDown() override {
    manager_.Reset();
    FreeGlobalVars();
    std::filesystem::remove_all(folder_);
  }
  ComPtr<IRegistryNode> Root() { return project_->Root(); }
  static void StoreMacro(IRegistryNode& node, const std::string& text) {
    node.SetValueType(rvtMacro);
    node.SetValue(Variant(text));
  }
  std::string Tree() {
    std::ostringstream out;
    Dump(*Root(), out);
    return out.str();
  }
  // Two rows are needed: right 501 ties the modify right to the settings registry, and the second
  // row gives 501 to user 1. Until a test calls this, importing through the controller is refused.
  void GrantRegistryChange() {
    auto db = MakeCom<TQueryManager>(db_.Settings());
    db->Execute("insert into DBRights (ID, RightKindRef, ObjectKindRef) values (501, ?, ?)",
                {Variant(kRightModify), Variant(kObjectKindSettingsRegistry)});
    db->Execute("insert into UsersRights (ID, UserRef, RightRef, ObjectKindRef, ObjRef, IsReject) values (1, 1, 501, ?, 0, 0)",
                {Variant(kObjectKindSettingsRegistry)});
  }
  static void Run(const char* controller, std::initializer_list<std::pair<const char*, Variant>> values) {
    auto params = MakeCom<TParamValues>();
    for (const auto& [name, value] : values) params->Set_Value(name, value);
    CreateController(controller)->Execute(params.Get());
  }
  void Import(const std::filesystem::path& file) {
    Run("Платформа.ЗагрузитьФайлРеестра", {{"ИмяФайла", Variant(file.string())}});
  }
  static std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void Write(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
  }

  TestDatabase db_{kBlocksFixture};
  ComPtr<THeadlessDialogService> dialogs_ = MakeCom<THeadlessDialogService>();
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
  std::filesystem::path folder_;
};

TEST_F(RegistryExchangeTest, BranchesExportedIntoOneFileImportIntoAnEmptyRegistryAsTheSameTree) {
  const std::filesystem::path file = folder_ / "ветви.xml";
  Run("Платформа.ВыгрузитьУзелРеестра", {{"Узел", Variant("Бюджет\\Объекты, Бюджет\\Настройки")}, {"Файл", Variant(file.string())}});

  TestDatabase emptyDb;
  ComPtr<THostProject> empty = mv::testing::TestHostProject(emptyDb);
  ASSERT_TRUE(empty->Root()->Children().empty());
  // No right is granted in this test: the file is read by the exchange object itself and not by
  // the loading controller.
  CheckHResult(MakeCom<TRegistryXmlExchange>(ComPtr<IRegistry>(empty))->ImportFile(file.string(), "12", 0, 1));
  const auto branches = [](IRegistryNode& root) {
    std::ostringstream out;
    for (const char* path : {"Бюджет\\Объекты", "Бюджет\\Настройки"}) Dump(*root.FindNode(path), out);
    return out.str();
  };
  EXPECT_EQ(branches(*empty->Root()), branches(*Root())) << "the second node was added to the file, not written over the first";
  EXPECT_THAT(branches(*Root()), HasSubstr("Печать 7=Печать(Отчет);"));
  ASSERT_EQ(empty->Root()->Children().size(), 1u);
  EXPECT_EQ(empty->Root()->FindNode("Бюджет")->Children().size(), 2u);
}

TEST_F(RegistryExchangeTest, WithoutAFileTheSaveBoxAsksAndACancelWritesNothing) {
  const std::filesystem::path file = folder_ / "выбранный.xml";
  dialogs_->ExpectSaveFile(file.string());
  dialogs_->ExpectSaveFileCancelled();
  Run("Платформа.ВыгрузитьУзелРеестра", {{"Узел", Variant("Бюджет\\Настройки")}});
  Run("Платформа.ВыгрузитьУзелРеестра", {{"Узел", Variant("Бюджет\\Объекты")}});
  ASSERT_EQ(dialogs_->SaveFileRequests().size(), 2u);
  const TSaveFileRequest& asked = dialogs_->SaveFileRequests()[0];
  EXPECT_EQ(asked.title, "Export registry node to...");
  EXPECT_EQ(asked.filterName + " " + asked.filterPattern + " " + asked.defaultExtension, "XML-files *.xml xml");
  EXPECT_THAT(Read(file), HasSubstr("Организация"));
  EXPECT_THAT(Read(file), ::testing::Not(HasSubstr("Контроллеры")));
}

TEST_F(RegistryExchangeTest, ScriptControllersGoIntoTheFoldersOfTheirBlocks) {
  // Without file names the folder comes from the controller's name. Учет is a block, so its
  // controller goes below Учет/АБЛ; Свой belongs to none and goes straight into АБЛ.
  Run("Платформа.Контроллеры.ВыгрузитьАБЛКонтроллеры", {{"ИмяКонтроллера", Variant("Учет.Отчеты.Печать, Свой")}});
  const std::filesystem::path base = folder_ / "база";
  const std::filesystem::path printed = base / "Учет/АБЛ/Контроллеры/Учет/Отчеты/Печать.xml";
  ASSERT_TRUE(std::filesystem::exists(printed));
  EXPECT_TRUE(std::filesystem::exists(base / "АБЛ/Свой.xml"));

  // The file holds the value alone and brings it back to its node.
  const std::string before = Tree();
  Root()->FindNode("Бюджет\\Объекты\\Контроллеры\\Учет")->Remove();
  MakeCom<TRegistryXmlExchange>(ComPtr<IRegistry>(project_))->ImportStream(Read(printed), 0, 0);
  EXPECT_EQ(Tree(), before);
}

TEST_F(RegistryExchangeTest, NamedFilesAndRegistryPathsAreTakenAsGivenAndMissingMacrosWarn) {
  // With ПереданПуть set the name is read as a registry path, where %root% leads to Бюджет here,
  // and not as a dotted controller name.
  Run("Платформа.Контроллеры.ВыгрузитьАБЛКонтроллеры",
      {{"ИмяКонтроллера", Variant("%root%\\Объекты\\Контроллеры\\Свой")},
       {"ИмяФайла", Variant("свои\\Свой.xml")},
       {"ПереданПуть", Variant(true)}});
  EXPECT_TRUE(std::filesystem::exists(folder_ / "база/свои/Свой.xml"));

  // The two names fail at different points. Учет exists and lacks only the macro, so the message
  // gives the full path; Нет.Такого is no path at all, so the message leaves out the last part.
  // Neither stops the run, hence two messages.
  Run("Платформа.Контроллеры.ВыгрузитьАБЛКонтроллеры", {{"ИмяКонтроллера", Variant("Учет.Нет,Нет.Такого.Узла")}});
  ASSERT_EQ(dialogs_->ShownMessages().size(), 2u);
  EXPECT_EQ(dialogs_->ShownMessages()[0].caption, "Ошибка экспорта реестра");
  EXPECT_EQ(dialogs_->ShownMessages()[0].text, "Макрос не найден в реестре: Бюджет\\Объекты\\Контроллеры\\Учет\\Нет");
  EXPECT_EQ(dialogs_->ShownMessages()[1].text, "Не найден путь в реестре: Бюджет\\Объекты\\Контроллеры\\Нет\\Такого");

  try {
    // A count of files that differs from the count of names, here 1 against 2, is thrown as an
    // error and not shown as a message.
    Run("Платформа.Контроллеры.ВыгрузитьАБЛКонтроллеры",
        {{"ИмяКонтроллера", Variant("Свой,Учет.Отчеты.Печать")}, {"ИмяФайла", Variant("один.xml")}});
    ADD_FAILURE() << "two names and one file were accepted";
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(),
                 "TABLContrExportController: количество переданных имён файлов не совпадает с количеством имён контроллеров");
  }
}

TEST_F(RegistryExchangeTest, AFileNameThatLeavesTheBaseFolderIsRefused) {
  // Parent steps are tried with both kinds of slash, then an absolute path and a drive letter.
  // свои/../../x.xml goes down one level and up two, so it would end at x.xml beside the base
  // folder, which is looked for below.
  for (const char* name : {"..\\x", "свои/../../x.xml", "/tmp/x.xml", "C:\\x.xml"}) {
    try {
      Run("Платформа.Контроллеры.ВыгрузитьАБЛКонтроллеры", {{"ИмяКонтроллера", Variant("Свой")}, {"ИмяФайла", Variant(name)}});
      ADD_FAILURE() << name << " was accepted";
    } catch (const EIllegalArgumentException& e) {
      EXPECT_THAT(e.what(), HasSubstr("выходит за пределы папки экспорта")) << name;
    }
  }
  EXPECT_FALSE(std::filesystem::exists(folder_ / "x"));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "x.xml"));

  // Symbolic links inside the base folder that lead out of it: a folder and a file.
  const std::filesystem::path base = folder_ / "база", outside = folder_ / "вне";
  std::filesystem::create_directories(base);
  std::filesystem::create_directories(outside);
  std::filesystem::create_directory_symlink(outside, base / "ссылка");
  // The target of the file link does not exist. Opening the link for writing would create it in
  // outside, so a check that only asks whether the target exists would not notice the way out.
  std::filesystem::create_symlink(outside / "файл.xml", base / "файл.xml");
  // In the second name глубже does not exist yet, so the link has to be noticed further up the
  // path than the folder that would be created.
  for (const char* name : {"ссылка\\x.xml", "ссылка\\глубже\\x.xml", "файл.xml"}) {
    try {
      Run("Платформа.Контроллеры.ВыгрузитьАБЛКонтроллеры", {{"ИмяКонтроллера", Variant("Свой")}, {"ИмяФайла", Variant(name)}});
      ADD_FAILURE() << name << " was accepted";
    } catch (const EIllegalArgumentException& e) {
      EXPECT_THAT(e.what(), HasSubstr("выходит за пределы папки экспорта")) << name;
    }
  }
  EXPECT_TRUE(std::filesystem::is_empty(outside)) << "nothing was written through the links";
  Run("Платформа.Контроллеры.ВыгрузитьАБЛКонтроллеры", {{"ИмяКонтроллера", Variant("Свой")}, {"ИмяФайла", Variant("свои\\x.xml")}});
  EXPECT_TRUE(std::filesystem::exists(base / "свои/x.xml")) << "a real folder below the base is fine";
}

TEST_F(RegistryExchangeTest, ImportNeedsTheRightToChangeTheRegistry) {
  const std::filesystem::path file = folder_ / "настройки.xml";
  Run("Платформа.ВыгрузитьУзелРеестра", {{"Узел", Variant("Бюджет\\Настройки")}, {"Файл", Variant(file.string())}});
  // With the node gone, an import that went through would change the tree, so the comparison with
  // before has something to detect.
  Root()->FindNode("Бюджет\\Настройки")->Remove();
  const std::string before = Tree();
  try {
    Import(file);
    ADD_FAILURE() << "imported without the right";
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "Нет права на изменение реестра: загрузка файла реестра запрещена");
  }
  EXPECT_THROW(Run("Платформа.ЗагрузитьФайлРеестра", {{"XMLDOM", Variant(ComPtr<IUnknown>(MakeCom<XmlDocument>(Read(file))))}}),
               EBaseException);
  EXPECT_EQ(Tree(), before);

  GrantRegistryChange();
  // The same content is accepted once the right is there, so the earlier refusals were due to the
  // right and not to the file.
  Run("Платформа.ЗагрузитьФайлРеестра", {{"XMLDOM", Variant(ComPtr<IUnknown>(MakeCom<XmlDocument>(Read(file))))}});
  EXPECT_EQ(Root()->FindNode("Бюджет\\Настройки\\Год")->Value().AsInt32(), 2027);
}

TEST_F(RegistryExchangeTest, ABrokenFileIsRefusedBeforeTheRegistryChanges) {
  GrantRegistryChange();
  const std::filesystem::path good = folder_ / "настройки.xml";
  Run("Платформа.ВыгрузитьУзелРеестра", {{"Узел", Variant("Бюджет\\Настройки")}, {"Файл", Variant(good.string())}});
  const std::string text = Read(good);
  std::string deep = "<registry><branch path=\"Бюджет\">";
  for (int i = 0; i < 10000; ++i) deep += "<node name=\"n\" type=\"0\">";
  std::string wide = "<registry><branch path=\"Бюджет\">";
  for (int i = 0; i < 100001; ++i) wide += "<node name=\"n\"/>";
  // The nodes a branch path creates count: with the good branch below (2 nodes) and "Бюджет",
  // 99,998 nodes make 100,001.
  std::string wideUnderPath = "<registry><branch path=\"Бюджет\">";
  for (int i = 0; i < 99998; ++i) wideUnderPath += "<node name=\"n\"/>";
  std::string deepPath;
  for (int i = 0; i < 65; ++i) deepPath += "d\\";
  struct Case {
    const char* what;
    std::string content;
  };
  const Case cases[] = {
      {"truncated", text.substr(0, text.size() / 2)},
      {"10,000 deep", deep},
      {"too many nodes", wide + "</branch></registry>"},
      {"too many nodes with those of branch paths", wideUnderPath + "</branch></registry>"},
      {"a branch path of 65 nodes", "<registry><branch path=\"" + deepPath + "\"/></registry>"},
      {"entities", "<!DOCTYPE registry [<!ENTITY a \"aaaaaaaaaa\">]><registry><branch path=\"Бюджет\"><node name=\"&a;\"/></branch></registry>"},
      {"a name with a separator", "<registry><branch path=\"Бюджет\"><node name=\"a\\b\"/></branch></registry>"},
      {"a bad path", "<registry><branch path=\"Бюджет\\\x01\"><node name=\"a\"/></branch></registry>"},
      {"a value not of its type", "<registry><branch path=\"Бюджет\"><node name=\"Год\" type=\"1\" value=\"две тысячи\"/></branch></registry>"},
      {"an unknown type", "<registry><branch path=\"Бюджет\"><node name=\"Год\" type=\"6\" value=\"1\"/></branch></registry>"},
      {"not a registry file", "<other/>"},
  };
  const std::string before = Tree();
  for (const Case& c : cases) {
    const std::filesystem::path file = folder_ / "испорченный.xml";
    // A good branch first: nothing of it may land when the file is refused.
    std::string content = c.content;
    // 10 is the length of the opening registry tag, so the good branch lands right after it.
    // Contents that start otherwise, such as the one with a DOCTYPE, are used as they are.
    if (content.starts_with("<registry>"))
      content.insert(10, "<branch path=\"Новое\"><node name=\"Узел\" type=\"3\" value=\"x\"/></branch>");
    Write(file, content);
    try {
      Import(file);
      ADD_FAILURE() << c.what << " was imported";
    } catch (const EComError& e) {
      EXPECT_THAT(e.what(), HasSubstr("отклонён")) << c.what;
    }
    EXPECT_EQ(Tree(), before) << c.what;
  }
}

TEST_F(RegistryExchangeTest, BranchesSharingAPathCountItsNodesOnce) {
  GrantRegistryChange();
  const std::filesystem::path file = folder_ / "ветви.xml";
  std::string content = "<registry>";
  // Counted for each branch the two path nodes would come to 200,000, beyond the number refused in
  // the broken-file test; counted once they are 2.
  for (int i = 0; i < 100000; ++i) content += "<branch path=\"Бюджет\\Настройки\"/>";
  // The path differs in letter case only and has to meet the existing nodes, so 2028 replaces the
  // 2027 from SetUp.
  content += "<branch path=\"бюджет\\НАСТРОЙКИ\"><node name=\"Год\" type=\"1\" value=\"2028\"/></branch></registry>";
  Write(file, content);
  Import(file);
  EXPECT_EQ(Root()->FindNode("Бюджет\\Настройки\\Год")->Value().AsInt32(), 2028);
}

TEST_F(RegistryExchangeTest, ANodeTypedAgainInTheFileKeepsAValueItsTypeReads) {
  GrantRegistryChange();
  const std::filesystem::path file = folder_ / "дважды.xml";
  // The second element changes the type from 5 to 2 and brings no value. Keeping the three bytes
  // 00FF01 under the new type would leave a node whose value does not fit it.
  Write(file, "<registry><branch path=\"Бюджет\"><node name=\"Поток\" type=\"5\" value=\"00FF01\"/>"
              "<node name=\"Поток\" type=\"2\"/></branch></registry>");
  Import(file);
  ComPtr<IRegistryNode> node = Root()->FindNode("Бюджет\\Поток");
  EXPECT_EQ(node->ValueType(), rvtFloat);
  EXPECT_TRUE(node->Value().IsNull()) << "the bytes of the first type are not read as a float";
  Run("Платформа.ВыгрузитьУзелРеестра", {{"Узел", Variant("Бюджет")}, {"Файл", Variant((folder_ / "снова.xml").string())}});
}

TEST(ABLControllerExportFolder, FollowsTheBlockOfTheNameAndItsArea) {
  // The number beside each block is its area. Area 1 puts the block below _Клиенты and turns the
  // dots of its name into folders; 2 and 0 give a folder with the name as it stands.
  const std::vector<std::pair<std::string, int32_t>> blocks{
      {"Учет", 2}, {"Учет.Сводный", 2}, {"Сбор", 1}, {"Сбор.Регионы", 1}, {"Пусто", 0}};
  struct Case {
    const char* name;
    const char* folder;
  };
  // The last part of the name is left out of the folder in each case; it names the controller
  // itself.
  for (const Case& c : {
           Case{"Учет.Отчеты.Печать", "Учет\\АБЛ\\Контроллеры\\Учет\\Отчеты"},
           Case{"учет.Печать", "Учет\\АБЛ\\Контроллеры\\Учет\\"},
           Case{"Учет.Сводный.Итоги.Расчет.Запуск", "Учет.Сводный\\АБЛ\\Контроллеры\\Учет.Сводный\\Итоги\\Расчет"},
           Case{"Сбор.Формы.Открыть", "_Клиенты\\Сбор\\АБЛ\\Контроллеры\\Формы"},
           Case{"Сбор.Регионы.Формы.Открыть", "_Клиенты\\Сбор\\Регионы\\АБЛ\\Контроллеры\\Сбор\\Регионы\\Формы"},
           Case{"Пусто.Х", "Пусто\\АБЛ\\Контроллеры\\Пусто\\"},
           Case{"Учетный.Х.Y", "АБЛ\\Учетный\\Х"},
           Case{"Учет", "АБЛ\\"},
           Case{"Одиночный", "АБЛ\\"},
       })
    EXPECT_EQ(ABLControllerExportFolder(c.name, blocks), c.folder) << c.name;
}

}  // namespace
