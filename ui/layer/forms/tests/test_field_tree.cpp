// The field-tree dialog's controllers over layers with details on a throw-away database,
// offscreen: building the tree, the chosen path, cancel, the result, and details that refer to
// each other.

#include <gtest/gtest.h>

#include <functional>

#include "engine/components/tests/uControllerTestUtils.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/host/uDialogService.h"
#include "platform/orvanta/uController.h"
#include "platform/controls/uControlView.h"
#include "platform/controls/uTreeView.h"
#include "ui/framework/uUserInterface.h"
#include "com/uMarvestaStartup.h"
#include "ui/layer/forms/uFieldTreeControllers.h"

using namespace mv;
using mv::testing::FailureOf;
using mv::testing::Params;

namespace {

// "Тест.Документ": a number, a hidden field, a reference (type 13) and the detail "Строки"
// ("Тест.Строки": an amount and the detail "Вложенные" of its own layer). "Тест.А" and "Тест.Б"
// hold each other as details.
constexpr const char* kFixture = R"(
CREATE TABLE FT_DATA (ID INTEGER NOT NULL PRIMARY KEY, NUM VARCHAR(20), AMOUNT NUMERIC(18,2), HEADER_ID INTEGER);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (2050, 'Документ', 'FT_DATA', 'Тест.Документ');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (2051, 'Строки', 'FT_DATA', 'Тест.Строки');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (2052, 'А', 'FT_DATA', 'Тест.А');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (2053, 'Б', 'FT_DATA', 'Тест.Б');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (20501, 2050, 'ID', 'ID', 1, 0, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (20502, 2050, 'Номер', 'NUM', 3, 1, 20, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition, Hidden) VALUES (20503, 2050, 'Служебное', 'NUM', 3, 2, 20, 3, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition, Hidden) VALUES (20504, 2050, 'Пометка', 'NUM', 3, 2, 20, 4, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition, ClsName) VALUES (20505, 2050, 'Ссылка', 'HEADER_ID', 13, 2, 0, 5, 'Тест.Документ');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition, ClsName) VALUES (20506, 2050, 'Строки', 'ID', 14, 2, 0, 6, 'Тест.Строки');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (20511, 2051, 'ID', 'ID', 1, 0, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (20512, 2051, 'Сумма', 'AMOUNT', 4, 2, 0, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition, ClsName) VALUES (20513, 2051, 'Вложенные', 'ID', 14, 2, 0, 3, 'Тест.Строки');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (20521, 2052, 'ID', 'ID', 1, 0, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition, ClsName) VALUES (20522, 2052, 'Б', 'ID', 14, 2, 0, 2, 'Тест.Б');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (20531, 2053, 'ID', 'ID', 1, 0, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition, ClsName) VALUES (20532, 2053, 'А', 'ID', 14, 2, 0, 2, 'Тест.А');
)";

// Gives a test its own database, project, tree view and user interface. The helpers run the
// dialog's controllers by name, as metadata would: Build fills the tree, Click plays a button, and
// Result asks for the answer. Result passes the interface but no tree, so a test has to call Click
// before it.
class FieldTree : public ::testing::Test {
 protected:
  FieldTree() {
    // The project comes first because the layers manager is taken from its registry.
    project_ = mv::testing::TestHostProject(db_, "tester", MakeCom<THeadlessDialogService>());
    StartMarvesta();
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
    tree_ = CreateObjectAs<IView>("Платформа.Представления.Дерево");
    ui_ = TStdUserInterface::Create(nullptr, false, nullptr);
  }
  ~FieldTree() override {
    // The interface is finalized and the tree and manager are let go before the global variables
    // are freed. The project and the database are members, so they outlive this body.
    ui_->Finalize();
    tree_.Reset();
    manager_.Reset();
    FreeGlobalVars();
  }

  // The cast is to a reference, so a view with another kind of control throws std::bad_cast here
  // instead of handing a null to the tests.
  TTreeView& Tree() { return dynamic_cast<TTreeView&>(*QueryAs<IViewControl>(tree_.Get())->GetControl()); }
  Variant TreeParam() { return Variant(tree_); }
  Variant UiParam() { return Variant(ComPtr<IUnknown>(static_cast<IUserInterface*>(ui_.Get()))); }

  // `maxLevel` counts levels below the root: 1 shows the layer's own fields and leaves its details
  // empty. 0 sets no level, and the tree then ends at a layer that is already on the path. The
  // tests build several times into one tree and compare it whole, so a build must replace what was
  // there.
  void Build(const char* alias, bool showFields, int maxLevel) {
    CreateController("Платформа.Интерфейсы.ДеревоПолей.КонтроллерПостроенияДереваАтрибутов")
        ->Execute(Params({{"АлиасСлоя", Variant(alias)}, {"Дерево", TreeParam()}, {"ПоказыватьПоля", Variant(showFields)},
                          {"МаксУровень", Variant(maxLevel)}, {"Интерфейс", UiParam()}})
                      .Get());
  }
  // The tree as indented captions, one line per node.
  std::string Shape() {
    std::string out;
    // A std::function, since a lambda held in `auto` could not name itself to recurse. Nodes come
    // out parent first and children in order, with two spaces a level: the root has none, its
    // field "ID" has two.
    std::function<void(TTreeNode*, int)> walk = [&](TTreeNode* node, int level) {
      out += std::string(level * 2, ' ') + node->Text().toStdString() + "\n";
      for (int i = 0; i < node->childCount(); ++i) walk(node->Child(i), level + 1);
    };
    for (int i = 0; i < Tree().TopCount(); ++i) walk(Tree().Top(i), 0);
    return out;
  }
  // Counts the steps from the first top node down to its deepest descendant: a lone root gives 0,
  // "Тест.Документ" / "Строки" / "Вложенные" gives 2, and an empty tree gives -1, so that it
  // differs from a lone root.
  int Depth() {
    std::function<int(TTreeNode*)> depth = [&](TTreeNode* node) {
      int deepest = 0;
      for (int i = 0; i < node->childCount(); ++i) deepest = std::max(deepest, 1 + depth(node->Child(i)));
      return deepest;
    };
    return Tree().TopCount() ? depth(Tree().Top(0)) : -1;
  }
  ComPtr<IParamValues> Result() {
    // Kept in a variable because the controller writes its answer into the same parameters it was
    // given.
    auto params = Params({{"Интерфейс", UiParam()}});
    CreateController("Платформа.Интерфейсы.ДеревоПолей.ПолучитьРезультат")->Execute(params.Get());
    return params;
  }
  void Click(const char* controller) {
    CreateController(std::string("Платформа.Интерфейсы.ДеревоПолей.") + controller)
        ->Execute(Params({{"Дерево", TreeParam()}, {"Интерфейс", UiParam()}}).Get());
  }

  // Declared before the project and the manager, so it is built before them and destroyed after
  // them.
  TestDatabase db_{kFixture};
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
  ComPtr<IView> tree_;
  ComPtr<TStdUserInterface> ui_;
};

// The fixture's two fields with Hidden set and the reference "Ссылка" are absent from all the
// expected shapes. With an explicit level a layer may repeat on its path: at three levels
// "Вложенные" opens "Тест.Строки" once more, and the copy at level three stays empty.
TEST_F(FieldTree, ShowsFieldsAndDetailsByLevel) {
  struct Case {
    const char* name;
    bool showFields;
    int maxLevel;
    const char* shape;
  } cases[] = {
      {"one level: the details are empty nodes", true, 1,
       "Тест.Документ\n  ID\n  Номер\n  Строки\n"},
      {"three levels: a detail of its own layer is followed to the limit", true, 3,
       "Тест.Документ\n  ID\n  Номер\n  Строки\n    ID\n    Сумма\n    Вложенные\n      ID\n      Сумма\n      Вложенные\n"},
      {"details only", false, 2, "Тест.Документ\n  Строки\n    Вложенные\n"},
  };
  for (const Case& c : cases) {
    Build("Тест.Документ", c.showFields, c.maxLevel);
    EXPECT_EQ(Shape(), c.shape) << c.name;
  }
  EXPECT_EQ(Tree().Tree()->editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_FALSE(Tree().AutoExpand());
}

TEST_F(FieldTree, TheChosenNodeGivesItsPathBelowTheRoot) {
  Build("Тест.Документ", true, 2);
  // The visible children of the root are "ID", "Номер" and "Строки", hence index 2. The assert
  // guards that index, since the cases below take their nodes from it.
  TTreeNode* lines = Tree().Top(0)->Child(2);
  ASSERT_EQ(lines->Text().toStdString(), "Строки");
  struct Case {
    TTreeNode* chosen;
    // The path leaves out the root's caption, so the root and no choice at all both give an empty
    // text. OK still counts as done for them: "Выполнено", not the text, tells an empty choice
    // from a cancel.
    const char* path;
  } cases[] = {{lines->Child(1), "Строки.Сумма"}, {lines, "Строки"}, {Tree().Top(0), ""}, {nullptr, ""}};
  // The cases hold raw node pointers, so the tree must not be rebuilt inside this loop.
  for (const Case& c : cases) {
    Tree().Select(c.chosen);
    Click("КонтроллерКнопкаОк");
    ComPtr<IParamValues> result = Result();
    EXPECT_EQ(result->Get_AsString("Результат"), c.path);
    EXPECT_TRUE(result->Get_AsBoolean("Выполнено")) << c.path;
  }
}

TEST_F(FieldTree, CancelAfterBuildingAnswersNothingDone) {
  Build("Тест.Документ", true, 2);
  // "Номер" is chosen before the cancel, so the empty result shows that the choice was dropped and
  // not merely missing.
  Tree().Select(Tree().Top(0)->Child(1));
  Click("КонтроллерКнопкаОтмена");
  ComPtr<IParamValues> result = Result();
  EXPECT_EQ(result->Get_AsString("Результат"), "");
  EXPECT_FALSE(result->Get_AsBoolean("Выполнено"));
  EXPECT_EQ(FailureOf([&] {
              CreateController("Платформа.Интерфейсы.ДеревоПолей.КонтроллерКнопкаОтмена")
                  ->Execute(Params({{"Интерфейс", UiParam()}}).Get());
            }).find("Дерево") != std::string::npos,
            true)
      << "the missing parameter is named";
}

// "Тест.А" and "Тест.Б" lead back to each other, and "Тест.Строки" leads straight to itself. The
// node that would close the circle is still shown, but without children.
TEST_F(FieldTree, DetailsThatReferToEachOtherStopWithoutALimit) {
  Build("Тест.А", true, 0);
  EXPECT_EQ(Shape(), "Тест.А\n  ID\n  Б\n    ID\n    А\n") << "a layer already on the path is not followed again";
  Build("Тест.Строки", false, 0);
  EXPECT_EQ(Shape(), "Тест.Строки\n  Вложенные\n");
  // An explicit level lifts the rule about repeated layers, so the hard limit alone ends this
  // build. Without fields the tree is a single chain, one node a level, whose length Depth
  // measures.
  Build("Тест.А", false, 1000);
  EXPECT_EQ(Depth(), kFieldTreeDepthLimit) << "an explicit level is followed only to the hard limit";
}

// The names are looked up and nothing is executed. EXPECT lets the loop go on, so one run reports
// all the names that are absent.
TEST_F(FieldTree, TheLocksRegistrationRegistersTheControllers) {
  for (const char* name : {"КонтроллерПостроенияДереваАтрибутов", "КонтроллерКнопкаОк", "КонтроллерКнопкаОтмена",
                           "ПолучитьРезультат"})
    EXPECT_TRUE(FindController(std::string("Платформа.Интерфейсы.ДеревоПолей.") + name)) << name;
}

}  // namespace
