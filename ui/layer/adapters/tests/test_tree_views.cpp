/*
 * Exercises the adapters of the node tree and the block tree, mostly by acting on the control and
 * recording what the listeners hear. Nodes and blocks travel to listeners as integer handles,
 * which stand for an object only while it lives. For expanding and selecting, an asking event runs
 * first and its answer decides whether the control changes; the matching report follows only when
 * the change was made. The clearing controllers take the view as a parameter and empty the control
 * behind it.
 */
#include <gtest/gtest.h>

#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "ui/layer/adapters/tests/uViewTestSupport.h"
#include "ui/layer/adapters/uTreeViews.h"
#include "ui/layer/adapters/uViewControllers.h"

namespace mv {
namespace {

using testing::ConnectionPoints;
using testing::Listed;
using testing::MakeController;
using testing::Params;
using testing::Viewed;

// A tree with the nodes root (data 7) > child and a second top node.
class StdTreeViewTest : public ::testing::Test {
 protected:
  // AddChild gives a reference to a node held by the tree, so these pointers must not be used once
  // the tree has been cleared.
  void SetUp() override {
    root = &tree.control->AddChild(nullptr, "корень");
    root->SetData(7);
    child = &tree.control->AddChild(root, "ветка");
    other = &tree.control->AddChild(nullptr, "другой");
  }
  // A listener of `event` that answers "РазрешитьДействие" = `answer` (none: answers nothing).
  void Answer(const char* event, std::optional<bool> answer) {
    // `event` and `answer` are copied because the listener runs after Answer has returned; `event`
    // is still just a pointer, so callers pass literals. The call is noted before the answer is
    // given, so refusing listeners appear in `heard` as well.
    tree.view->ConnectController(event, MakeController([this, event, answer](IParamValues* p) {
      heard.push_back(std::string(event) + ":" + std::to_string(p->Get_Value("Узел").AsInt64()));
      if (answer) p->Set_AsBoolean("РазрешитьДействие", *answer);
    }));
  }
  // Builds the same text as the listener in Answer, so the two formats must change together.
  std::string Heard(const char* event, TTreeNode* node) { return std::string(event) + ":" + std::to_string(node->ObjectHandle()); }

  Viewed<TStdTreeView, TTreeView> tree;
  TTreeNode *root, *child, *other;
  std::vector<std::string> heard;
};

TEST_F(StdTreeViewTest, OneRefusingListenerOfAnAskingEventKeepsTheTreeAsItWas) {
  Answer("ЗапросНаРаскрытиеУзла", false);
  // This listener allows, yet the refusal of the first one stands. Both are still called, which
  // gives two equal entries in `heard`.
  Answer("ЗапросНаРаскрытиеУзла", true);
  Answer("РаскрытиеУзла", std::nullopt);
  EXPECT_FALSE(tree.control->Expand(*root));
  EXPECT_FALSE(root->isExpanded());
  EXPECT_EQ(heard, (std::vector<std::string>{Heard("ЗапросНаРаскрытиеУзла", root), Heard("ЗапросНаРаскрытиеУзла", root)}))
      << "a refused expansion is not reported as done";

  Answer("ЗапросНаСменуУзла", std::nullopt);
  Answer("СменаУзла", std::nullopt);
  heard.clear();
  EXPECT_TRUE(tree.control->Select(other));
  EXPECT_EQ(heard, (std::vector<std::string>{Heard("ЗапросНаСменуУзла", other), Heard("СменаУзла", other)}))
      << "listeners that answer nothing allow the change";
  // The refusing listener joins the silent one from above: a single false is enough, and the
  // selection stays on `other`.
  Answer("ЗапросНаСменуУзла", false);
  EXPECT_FALSE(tree.control->Select(root));
  EXPECT_EQ(tree.control->Selected(), other);
}

TEST_F(StdTreeViewTest, TheLastListenerThatGivesATextDecidesTheEditedText) {
  tree.control->Widget()->show();
  // Plays one edit from start to end. It returns false when no editor opened, which is how a
  // refused edit shows up at the end of the test.
  auto edit = [&](const QString& typed) {
    tree.control->EditText(*root);
    auto* editor = tree.control->Tree()->viewport()->findChild<QLineEdit*>();
    if (!editor) return false;
    editor->setText(typed);
    QTest::keyClick(editor, Qt::Key_Return);
    // The view commits and drops the editor through posted events.
    QCoreApplication::processEvents();
    // processEvents leaves deferred deletions waiting, so they are sent by hand; otherwise
    // findChild in the next edit could pick up the old editor.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return true;
  };
  tree.view->ConnectController("ИменениеТекстаУзла", MakeController([](IParamValues*) {}));
  ASSERT_TRUE(edit("своё"));
  EXPECT_EQ(root->Text(), "своё") << "a listener that leaves the text keeps the edited one";

  // This listener stands between two that write nothing. It is given the typed "чужое", and its
  // "поправлено" has to outlast the silent listener after it.
  tree.view->ConnectController("ИменениеТекстаУзла", MakeController([](IParamValues* p) {
    EXPECT_EQ(p->Get_AsString("Текст"), "чужое");
    p->Set_AsString("Текст", "поправлено");
  }));
  tree.view->ConnectController("ИменениеТекстаУзла", MakeController([](IParamValues*) {}));
  ASSERT_TRUE(edit("чужое"));
  EXPECT_EQ(root->Text(), "поправлено");

  Answer("ЗапросНаРедактирование", false);
  EXPECT_FALSE(edit("не дали"));
  EXPECT_EQ(root->Text(), "поправлено");
}

TEST_F(StdTreeViewTest, DataOfTheSelectedNodeAndImageListsByHandle) {
  IObjectPropsAccessor& props = tree.Props();
  // With no selection the property reads 0, while the listed text says that nothing is given. The
  // 7 further down is the data SetUp put on the root.
  EXPECT_EQ(props.GetPropValue("Данные").AsInt64(), 0);
  EXPECT_EQ(Listed(props, "Данные"), "<не указано>");
  tree.control->Select(root);
  EXPECT_EQ(props.GetPropValue("Data").AsInt64(), 7);
  EXPECT_EQ(Listed(props, "Данные"), "7");

  auto pictures = MakeCom<TImageList>(16, 16);
  props.SetPropValue("КартинкиДляУзлов", Variant(pictures->ObjectHandle()));
  EXPECT_EQ(tree.control->Images(), pictures.Get());
  EXPECT_EQ(Listed(props, "КартинкиДляУзлов"), std::to_string(pictures->ObjectHandle()));
  props.SetPropValue("РежимБуксировки", Variant(1));
  EXPECT_EQ(tree.control->DragMode(), TDragMode::dmAutomatic);
  props.SetPropValue("РаскрытьВсеУзлы", Variant(true));
  EXPECT_TRUE(tree.control->AutoExpand());
  // Both the tree and the test have to let go of the list before it is freed. The handle kept in
  // `stale` then resolves to nothing and is refused with an exception.
  const int32_t stale = pictures->ObjectHandle();
  tree.control->SetImages({});
  pictures = nullptr;
  EXPECT_THROW(props.SetPropValue("КартинкиСостояний", Variant(stale)), EBaseException);
}

TEST_F(StdTreeViewTest, ImageEventsGiveTheNodeBeingPaintedSoAControllerSetsItsPicture) {
  tree.view->ConnectController("ИндексКартинки", MakeController([](IParamValues* p) {
    // The picture index is the length of the node's own text, so it depends on the right node
    // being passed. QString counts UTF-16 units, not bytes, so "корень" and "другой" give 6 each.
    if (auto* node = ResolveHandleAs<TTreeNode>(p->Get_Value("Узел").AsInt64())) node->SetImageIndex(node->Text().size());
  }));
  tree.control->Widget()->resize(200, 100);
  tree.control->Widget()->grab();
  EXPECT_EQ(root->ImageIndex(), 6);
  EXPECT_EQ(other->ImageIndex(), 6);
}

TEST_F(StdTreeViewTest, ClearingTellsOfEveryNodeChildrenFirstAndRefusesOtherControls) {
  tree.view->ConnectController("УдалениеУзла", MakeController([this](IParamValues* p) {
    // Reading the text through the handle also proves that each node still exists when its
    // deletion is told.
    heard.push_back(ResolveHandleAs<TTreeNode>(p->Get_Value("Узел").AsInt64())->Text().toStdString());
  }));
  TClearTreeView().Execute(Params({{"Дерево", tree.AsParam()}}).Get());
  EXPECT_EQ(heard, (std::vector<std::string>{"ветка", "корень", "другой"}));
  EXPECT_EQ(tree.control->Count(), 0);

  Viewed<TBlockTreeView, TBlockTree> blocks;
  // The controller works on a node tree alone: a view of another kind and a missing "Дерево" both
  // raise an exception.
  EXPECT_THROW(TClearTreeView().Execute(Params({{"Дерево", blocks.AsParam()}}).Get()), EBaseException);
  EXPECT_THROW(TClearTreeView().Execute(Params({}).Get()), EBaseException);
}

TEST_F(StdTreeViewTest, DragsOverTheTreeAreAcceptedUnlessAListenerRefusesAndDropsAreReported) {
  std::vector<std::string> drops;
  tree.view->ConnectController("БуксировкаУзла", MakeController([](IParamValues* p) {
    // The answer depends on the height: y = 10 is below 50 and accepted, y = 70 is refused.
    p->Set_AsBoolean("Принять", p->Get_AsInteger("Y") < 50);
  }));
  tree.view->ConnectController("ПарковкаУзла", MakeController([&](IParamValues* p) {
    drops.push_back(p->Get_AsString("X") + "," + p->Get_AsString("Y") + "," + p->Get_AsString("Источник"));
  }));
  QWidget* viewport = tree.control->Tree()->viewport();
  QMimeData data;
  for (const auto& [y, accepted] : {std::pair{10, true}, std::pair{70, false}}) {
    QDragEnterEvent enter(QPoint(5, y), Qt::MoveAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(viewport, &enter);
    EXPECT_EQ(enter.isAccepted(), accepted) << y;
  }
  // The event is built by hand with no drag in progress, so it has no source widget and "Источник"
  // arrives as 0.
  QDropEvent drop(QPointF(6, 12), Qt::MoveAction, &data, Qt::LeftButton, {});
  QCoreApplication::sendEvent(viewport, &drop);
  EXPECT_EQ(drops, (std::vector<std::string>{"6,12,0"})) << "a drag from outside the screens has no source";
}

TEST_F(StdTreeViewTest, EventsAreListedInTableOrderAfterTheBases) {
  const std::vector<std::string> names = ConnectionPoints(*tree.view);
  // Guards the subtraction below: with a shorter list the iterator would fall before the start.
  ASSERT_GE(names.size(), kStdTreeViewEvents.size());
  // The view's own events come last, so the tail is cut off and checked by position. The number of
  // inherited events can change without touching this test.
  const std::vector<std::string> own(names.end() - kStdTreeViewEvents.size(), names.end());
  EXPECT_EQ(own[12], "ИменениеТекстаУзла");
  EXPECT_EQ(own.front(), "Клик");
  EXPECT_EQ(own.back(), "ПарковкаУзла");
}

TEST(BlockTreeView, TheCurrentBlockTravelsAsAHandleAndAClickNamesTheBlock) {
  Viewed<TBlockTreeView, TBlockTree> blocks;
  blocks.control->SetBounds(0, 0, 200, 200);
  TBlockTree& tree = *blocks.control;
  // `header` and `totals` are used after further blocks or a collapse, so the tree must keep its
  // existing blocks where they are.
  TBlock& header = tree.AddBlock("Шапка", "Заголовок");
  tree.AddBlock("Строки", "Строки документа", 1);
  TBlock& totals = tree.AddBlock("Итоги", "Итоги");
  IObjectPropsAccessor& props = blocks.Props();

  EXPECT_EQ(props.GetPropValue("ТекущийБлок").AsInt64(), 0);
  props.SetPropValue("ТекущийБлок", Variant(totals.ObjectHandle()));
  EXPECT_EQ(tree.Selected(), &totals);
  EXPECT_EQ(props.GetPropValue("Selected").AsInt64(), totals.ObjectHandle());
  EXPECT_EQ(Listed(props, "ТекущийБлок"), std::to_string(totals.ObjectHandle()));
  Viewed<TBlockTreeView, TBlockTree> stranger;
  // This block is alive and its handle is valid, but it belongs to another tree. The write has to
  // raise an exception and leave the selection alone.
  TBlock& foreign = stranger.control->AddBlock("Чужой", "Чужой");
  EXPECT_THROW(props.SetPropValue("ТекущийБлок", Variant(foreign.ObjectHandle())), EBaseException);
  EXPECT_EQ(tree.Selected(), &totals);
  props.SetPropValue("ВысотаБлоков", Variant(25));
  EXPECT_EQ(tree.BlockHeight(), 25);

  std::vector<std::string> clicked;
  blocks.view->ConnectController("Клик", MakeController([&](IParamValues* p) {
    clicked.push_back(p->Get_AsString("ИмяБлока"));
    EXPECT_EQ(p->Get_Value("Блок").AsInt64(), tree.Selected()->ObjectHandle());
  }));
  // Collapsing the header hides its line: the third row is empty, the second shows the totals.
  tree.SetCollapsed(header, true);
  // Rows are 25 high, so y = 37 falls in the second row (25 to 49) and y = 62 in the third (50 to
  // 74). The click on the empty row must add nothing to `clicked`.
  QTest::mouseClick(tree.Widget(), Qt::LeftButton, {}, QPoint(100, 25 + 12));
  QTest::mouseClick(tree.Widget(), Qt::LeftButton, {}, QPoint(100, 50 + 12));
  EXPECT_EQ(clicked, (std::vector<std::string>{"Итоги"}));

  // Clearing drops the selection along with the blocks, so the property goes back to 0 and no
  // longer gives the handle of a removed block.
  TClearBlockTree().Execute(Params({{"Блоки", blocks.AsParam()}}).Get());
  EXPECT_EQ(tree.Count(), 0);
  EXPECT_EQ(props.GetPropValue("ТекущийБлок").AsInt64(), 0);
}

}  // namespace
}  // namespace mv
