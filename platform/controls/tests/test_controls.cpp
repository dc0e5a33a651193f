// Controls over Qt widgets, offscreen: the class library's alignment of children (the table of
// placements), its triggers and nesting, bevels that narrow a panel's client rectangle, and the
// modal result of a form.

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <memory>

#include <QTest>

#include "platform/controls/uCoolBar.h"
#include "platform/controls/uEditControls.h"
#include "platform/controls/uForm.h"
#include "platform/controls/uPanel.h"
#include "platform/controls/uStdControls.h"
#include "platform/controls/uToolBar.h"
#include "platform/controls/uTreeView.h"

using namespace mv;

namespace {

// One child of a table case. The bounds it starts with matter beyond its size: their edges decide
// the order in which children aligned to the same side are stacked.
struct Child {
  TAlign align;
  QRect bounds;  // before aligning
  bool visible = true;
};

// One row of the placement table. The expected rectangles are matched to the children by index, so
// both lists need the same length, and a hidden child needs an entry too: the bounds it keeps.
struct AlignCase {
  const char* rule;
  std::vector<Child> children;
  std::vector<QRect> expected;  // per child, after aligning in a 400x300 parent
  Qt::LayoutDirection direction = Qt::LeftToRight;
};

// A 400x300 parent without bevels, holding one plain widget per child.
struct Parent {
  // Only the widget is deleted, because a control goes with its widget.
  ~Parent() { delete panel->Widget(); }
  Parent() : panel(new TPanel()) {
    panel->SetBevelOuter(TBevelCut::bvNone);
    panel->SetBounds(0, 0, 400, 300);
  }
  // Builds the child completely before giving it its parent. SetParent comes last so that the
  // first aligning already sees the wanted bounds, visibility and edge; unless aligning is
  // disabled, the returned control has been placed by then.
  TControl* Add(const Child& wanted) {
    auto* control = new TWinControl(new QWidget());
    control->SetBounds(wanted.bounds.left(), wanted.bounds.top(), wanted.bounds.width(), wanted.bounds.height());
    control->SetVisible(wanted.visible);
    control->SetAlign(wanted.align);
    control->SetParent(panel);
    return control;
  }
  TPanel* panel;
};

}  // namespace

TEST(Align, TheTableOfPlacements) {
  using enum TAlign;
  // In the case with all five alignments, a top of 30 and a bottom of 20 leave 300 - 50 = 250
  // pixels of height from y = 30. The left takes 50 and the right 40, so the client gets 400 - 90
  // = 310 pixels from x = 50. In the case of two bottoms, the lower edges are 130 and 270: the
  // second child lies lower, takes y = 280 to the parent's edge, and the first sits above it at
  // 250.
  const AlignCase cases[] = {
      {"tops stack from the top in child order; width is the parent's",
       {{alTop, {0, 0, 10, 30}}, {alTop, {0, 0, 10, 20}}},
       {{0, 0, 400, 30}, {0, 30, 400, 20}}},
      {"a top control moved above another goes first",
       {{alTop, {0, 50, 10, 30}}, {alTop, {0, 10, 10, 20}}},
       {{0, 20, 400, 30}, {0, 0, 400, 20}}},
      {"bottoms stack from the bottom, the lowest first",
       {{alBottom, {0, 100, 10, 30}}, {alBottom, {0, 250, 10, 20}}},
       {{0, 250, 400, 30}, {0, 280, 400, 20}}},
      {"left and right take the height between tops and bottoms; client takes the rest",
       {{alTop, {0, 0, 0, 30}}, {alBottom, {0, 0, 0, 20}}, {alLeft, {0, 0, 50, 0}}, {alRight, {0, 0, 40, 0}},
        {alClient, {0, 0, 0, 0}}},
       {{0, 0, 400, 30}, {0, 280, 400, 20}, {0, 30, 50, 250}, {360, 30, 40, 250}, {50, 30, 310, 250}}},
      {"a hidden control takes no room",
       {{alTop, {0, 0, 10, 30}, false}, {alTop, {0, 40, 10, 20}}, {alClient, {}}},
       {{0, 0, 10, 30}, {0, 0, 400, 20}, {0, 20, 400, 280}}},
      {"lefts in order of their left edge, equal edges in child order",
       {{alLeft, {5, 0, 30, 10}}, {alLeft, {5, 0, 20, 10}}, {alLeft, {0, 0, 10, 10}}},
       {{10, 0, 30, 300}, {40, 0, 20, 300}, {0, 0, 10, 300}}},
      {"right to left does not swap left and right",
       {{alLeft, {0, 0, 50, 0}}, {alRight, {0, 0, 40, 0}}},
       {{0, 0, 50, 300}, {360, 0, 40, 300}},
       Qt::RightToLeft},
  };
  for (const auto& c : cases) {
    Parent parent;
    // The direction is set on the parent's widget before any child exists, so the aligning below
    // runs under it. The right-to-left case expects the rectangles that left-to-right would give.
    parent.panel->Widget()->setLayoutDirection(c.direction);
    std::vector<TControl*> children;
    // All children arrive before the first aligning, so their given positions decide the order.
    parent.panel->DisableAlign();
    for (const auto& wanted : c.children) children.push_back(parent.Add(wanted));
    // The one aligning of the case runs here, with every child present. Had each Add aligned at
    // once, earlier children would have been moved before the later ones came, and their starting
    // edges would no longer decide the order.
    parent.panel->EnableAlign();
    for (size_t i = 0; i < children.size(); ++i) EXPECT_EQ(children[i]->BoundsRect(), c.expected[i]) << c.rule << ", child " << i;
  }
}

// Changes one trigger at a time and calls no aligning itself. The client child shows the effect of
// each step, since it takes whatever the other child leaves.
TEST(Align, RunsOnResizeVisibilityAndAlignChanges) {
  Parent parent;
  TControl* top = parent.Add({TAlign::alTop, {0, 0, 10, 30}});
  TControl* client = parent.Add({TAlign::alClient, {}});
  parent.panel->SetBounds(0, 0, 500, 200);
  EXPECT_EQ(top->BoundsRect(), QRect(0, 0, 500, 30));
  EXPECT_EQ(client->BoundsRect(), QRect(0, 30, 500, 170));
  top->SetVisible(false);
  EXPECT_EQ(client->BoundsRect(), QRect(0, 0, 500, 200)) << "hiding a control gives its room back";
  top->SetVisible(true);
  // The parent is now 200 high, so the 30 pixel control lands at 200 - 30 = 170 and the client
  // starts at 0 again.
  top->SetAlign(TAlign::alBottom);
  EXPECT_EQ(top->BoundsRect(), QRect(0, 170, 500, 30));
  EXPECT_EQ(client->BoundsRect(), QRect(0, 0, 500, 170));
}

// DisableAlign calls are counted, and aligning comes back with the last matching EnableAlign,
// which also makes up for what was held back.
TEST(Align, DisabledAligningWaitsForTheOutermostEnable) {
  Parent parent;
  parent.panel->DisableAlign();
  parent.panel->DisableAlign();
  // The top of 50 and the width of 10 are chosen to differ from the aligned result (0 and 400), so
  // an aligning that runs too early is noticed.
  TControl* top = parent.Add({TAlign::alTop, {0, 50, 10, 30}});
  parent.panel->EnableAlign();
  EXPECT_EQ(top->BoundsRect(), QRect(0, 50, 10, 30)) << "still one DisableAlign open";
  parent.panel->EnableAlign();
  EXPECT_EQ(top->BoundsRect(), QRect(0, 0, 400, 30));
}

TEST(Align, ConstraintsBoundTheSizeAlignGives) {
  Parent parent;
  TControl* left = parent.Add({TAlign::alLeft, {0, 0, 10, 10}});
  // Without constraints the child would be 10 wide and 300 high. The two zeros bound nothing, as a
  // zero taken for a maximum would leave no size at all. No other call follows, so setting the
  // constraints has to align again by itself.
  left->SetConstraints({20, 0, 0, 100});
  EXPECT_EQ(left->BoundsRect(), QRect(0, 0, 20, 100)) << "minimum width and maximum height hold";
}

TEST(Align, BarsAlignedToAnEdgeTakeTheirNaturalHeightAndTheClientTheRest) {
  Parent parent;
  parent.panel->SetBounds(0, 0, 600, 480);
  auto* tools = new TToolBar(parent.panel);
  tools->SetAlign(TAlign::alTop);
  new TToolBarButton(tools);
  auto* cool = new TCoolBar(parent.panel);
  cool->SetAlign(TAlign::alTop);
  auto* banded = new TPanel();
  banded->SetBounds(0, 0, 100, 26);
  // The band gets its height from the control in it, so the 26 pixels given to the panel are what
  // the row is expected to measure.
  cool->AddBand().SetControl(banded);
  auto* plain = new TPanel(parent.panel);  // a control never given a size
  plain->SetAlign(TAlign::alTop);
  auto* status = new TStatusBar(parent.panel);
  status->SetAlign(TAlign::alBottom);
  status->AddPanel();
  auto* client = new TPanel(parent.panel);
  client->SetAlign(TAlign::alClient);
  // The status bar's height depends on the font in use, so it is checked against a range: at least
  // one line of text and at most 8 pixels more.
  const int line = status->Widget()->fontMetrics().height();
  EXPECT_EQ(tools->Height(), 22 + 2) << "a row of buttons and the top edge";
  // The frame's thickness is not written down but taken as the height less the client height. The
  // check therefore comes down to the client rectangle being 26 high.
  EXPECT_EQ(cool->Height(), 26 + cool->Height() - cool->ClientRect().height()) << "its row and its frame";
  EXPECT_LE(plain->Height(), 30) << "not the size of a new window";
  EXPECT_GE(status->Height(), line);
  EXPECT_LE(status->Height(), line + 8);
  EXPECT_EQ(status->Top() + status->Height(), 480);
  EXPECT_EQ(client->Height(), 480 - tools->Height() - cool->Height() - plain->Height() - status->Height());
  // Captions under pictures make the buttons higher: the bar grows with them and keeps a larger
  // height it is given.
  auto images = MakeCom<TImageList>(16, 16);
  images->Add(QImage(16, 16, QImage::Format_ARGB32));
  tools->SetImages(ComPtr<IImageList>(images.Get()));
  auto* pictured = new TToolBarButton(tools);
  pictured->SetImageIndex(0);
  pictured->SetCaption("Найти");
  tools->SetShowCaptions(true);
  EXPECT_EQ(tools->Height(), pictured->Height() + 2);
  // 80 is more than the captioned buttons need, so it is kept. The bar's own height acts as a
  // lower bound here and does not cut down what it is given.
  tools->SetBounds(0, 0, 600, 80);
  EXPECT_EQ(tools->Height(), 80);
}

TEST(Form, EnterClicksTheDefaultButtonAndEscTheCancelButtonOrEndsTheModalShow) {
  TForm& form = *new TForm();
  // Owns the form through its window: when the window is deleted the form goes too, and the form's
  // children with it, so nothing else here is deleted.
  std::unique_ptr<QWidget> window(form.Widget());
  auto* edit = new TEdit(&form);
  auto* ok = new TButton(&form);
  ok->SetDefault(true);
  auto* cancel = new TButton(&form);
  cancel->SetCancel(true);
  std::vector<std::string> clicked;
  ok->OnClick = [&](TControl&) { clicked.push_back("ok"); };
  cancel->OnClick = [&](TControl&) { clicked.push_back("cancel"); };
  std::vector<int> results;
  // The runner plays the user while the form is shown modally. The keys go to the edit, not to the
  // form, so they must find their way from the input control to the default and cancel buttons.
  SetModalRunner([&](TForm& shown) {
    QTest::keyClick(edit->Edit(), Qt::Key_Return);
    // The Enter of the number pad is a separate key in Qt, so it is tried beside Return; together
    // they give the two "ok" entries expected below.
    QTest::keyClick(edit->Edit(), Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(edit->Edit(), Qt::Key_Escape);
    ok->SetEnabled(false);
    QTest::keyClick(edit->Edit(), Qt::Key_Return);  // a disabled default button is not clicked
    cancel->SetVisible(false);
    // Still mrNone: neither button was given a modal result, so clicking them runs their handlers
    // but does not end the show.
    results.push_back(shown.ModalResult());
    QTest::keyClick(edit->Edit(), Qt::Key_Escape);  // no cancel button: the modal show ends
    results.push_back(shown.ModalResult());
  });
  EXPECT_EQ(form.ShowModal(), mrCancel);
  EXPECT_EQ(clicked, (std::vector<std::string>{"ok", "ok", "cancel"}));
  EXPECT_EQ(results, (std::vector<int>{mrNone, mrCancel}));
  // The runner outlives the call that installed it and holds references to this test's locals, so
  // it has to be removed before they go.
  SetModalRunner(nullptr);
  // Clears whatever the modal show left, so that mrNone below proves that Escape did nothing. The
  // cancel button is still hidden and cannot take the key.
  form.SetModalResult(mrNone);
  form.Show();
  QTest::keyClick(edit->Edit(), Qt::Key_Escape);
  EXPECT_EQ(form.ModalResult(), mrNone) << "a form not shown modally stays";
  EXPECT_TRUE(form.Widget()->isVisible());
}

TEST(Control, AControlCannotHoldItselfOrItsParent) {
  Parent parent;
  auto* inner = new TPanel(parent.panel);
  // Inner already lies in the panel, so this would close a loop of parents. The checks after the
  // two throws show that a refused call leaves both parents unchanged.
  EXPECT_THROW(parent.panel->SetParent(inner), std::runtime_error);
  EXPECT_THROW(inner->SetParent(inner), std::runtime_error);
  EXPECT_EQ(inner->Parent(), parent.panel);
  EXPECT_EQ(parent.panel->Parent(), nullptr);
}

TEST(Panel, BevelsNarrowTheClientRectangle) {
  Parent parent;
  TPanel& panel = *parent.panel;
  panel.SetBounds(0, 0, 200, 100);
  panel.SetBevelOuter(TBevelCut::bvRaised);
  panel.SetBevelInner(TBevelCut::bvLowered);
  panel.SetBevelWidth(2);
  // Two bevels of width 2 take 4 pixels from each side: 200 - 8 = 192 wide and 100 - 8 = 92 high.
  EXPECT_EQ(panel.ClientRect(), QRect(4, 4, 192, 92));
  auto* child = new TControl(new QLabel("x"));
  child->SetAlign(TAlign::alClient);
  child->SetParent(&panel);
  EXPECT_EQ(child->BoundsRect(), QRect(4, 4, 192, 92));
  EXPECT_FALSE(child->IsWindowed());
  EXPECT_TRUE(panel.IsWindowed());
}

TEST(Control, TagHintNameAndTheControlOfAWidget) {
  auto* widget = new QLabel();
  TControl& control = *new TControl(widget);  // goes with its widget
  control.SetTag(42);
  control.SetHint("подсказка");
  control.SetName("Метка");
  EXPECT_EQ(control.Tag(), 42);
  EXPECT_EQ(widget->toolTip(), QString("подсказка"));
  EXPECT_EQ(control.Name(), "Метка");
  EXPECT_EQ(TControl::Of(widget), &control);
  delete widget;
}

TEST(Form, AClickOnAButtonWithAModalResultEndsTheModalShowWithIt) {
  TForm& form = *new TForm();
  std::unique_ptr<QWidget> window(form.Widget());
  auto* panel = new TPanel(&form);
  auto* plain = new TButton(&form);
  // The button's parent is the panel, not the form, so its result has to reach the form through
  // the levels between them.
  auto* ok = new TButton(panel);  // inside a panel of the form
  ok->SetModalResult(mrOk);
  std::vector<int> results;
  SetModalRunner([&](TForm& shown) {
    QTest::mouseClick(plain->Button(), Qt::LeftButton);
    results.push_back(shown.ModalResult());
    QTest::mouseClick(ok->Button(), Qt::LeftButton);
  });
  EXPECT_EQ(form.ShowModal(), mrOk);
  SetModalRunner(nullptr);
  EXPECT_EQ(results, std::vector<int>{mrNone}) << "a button without a result leaves the show running";
}

TEST(Form, ModalShowEndsWithTheModalResultOrWithClosing) {
  TForm& form = *new TForm();
  std::unique_ptr<QWidget> window(form.Widget());
  form.SetCaption("Окно");
  form.SetPosition(TPosition::poScreenCenter);
  form.SetBounds(0, 0, 300, 200);
  // The timer is queued before ShowModal blocks and fires inside the modal loop. Queued after the
  // call, it would never get the chance to end it.
  QTimer::singleShot(0, [&] { form.SetModalResult(mrOk); });
  EXPECT_EQ(form.ShowModal(), mrOk);
  EXPECT_FALSE(form.Widget()->isVisible());
  QTimer::singleShot(0, [&] { form.Widget()->close(); });
  // The previous show ended with mrOk; closing the window must still answer mrCancel, so an old
  // result does not carry over into a new show.
  EXPECT_EQ(form.ShowModal(), mrCancel);
  EXPECT_EQ(form.Caption(), QString("Окно"));
}

TEST(Form, InstalledModalRunnerActsOnTheShownFormInsteadOfTheUser) {
  TForm& form = *new TForm();
  std::unique_ptr<QWidget> window(form.Widget());
  bool wasVisible = false;
  SetModalRunner([&](TForm& shown) {
    wasVisible = shown.Widget()->isVisible();
    if (&shown == &form) shown.SetModalResult(mrYes);
  });
  EXPECT_EQ(form.ShowModal(), mrYes);
  EXPECT_TRUE(wasVisible);
  EXPECT_FALSE(form.Widget()->isVisible());
  // Again the earlier result, mrYes, must not be returned when the runner sets none.
  SetModalRunner([](TForm&) {});
  EXPECT_EQ(form.ShowModal(), mrCancel);  // a runner that leaves no result cancels
  SetModalRunner(nullptr);
  QTimer::singleShot(0, [&] { form.SetModalResult(mrOk); });
  EXPECT_EQ(form.ShowModal(), mrOk);
}

namespace mv {
namespace {

// A context-menu request as the right button makes it, on the control's input widget.
void RequestContextMenu(QWidget* input) {
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), input->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(input, &event);
}

TEST(PopupMenu, ARightClickPopsUpTheMenuTheHandleNamesWhileItLives) {
  auto* menuControl = new TControl(new QMenu());
  auto* menu = static_cast<QMenu*>(menuControl->Widget());
  menu->addAction("Вставить строку");
  auto* memoControl = new TMemo();
  auto* treeControl = new TTreeView();
  std::unique_ptr<QWidget> memoWindow(memoControl->Widget()), treeWindow(treeControl->Widget());  // the controls go with them
  TMemo& memo = *memoControl;
  TTreeView& tree = *treeControl;
  tree.AddChild(nullptr, "Узел");
  for (TControl* control : std::initializer_list<TControl*>{&memo, &tree}) {
    // The menu is named by its object handle, a number, rather than by a pointer. That lets the
    // last part of the test delete the menu while both controls still hold its handle.
    if (auto* editor = dynamic_cast<TMemo*>(control)) editor->SetPopupMenu(static_cast<int32_t>(menuControl->ObjectHandle()));
    if (auto* view = dynamic_cast<TTreeView*>(control)) view->SetPopupMenu(static_cast<int32_t>(menuControl->ObjectHandle()));
    control->Widget()->show();
    // The request goes to the input widget, which need not be the control's outer widget, since
    // that is where the user's right click arrives.
    RequestContextMenu(control->InputWidget());
    EXPECT_TRUE(menu->isVisible()) << control->ClassName();
    // Hidden again so that the next control's check cannot pass on a menu left open by this one.
    menu->hide();
  }
  delete menu;  // the menu goes, and its control with it
  RequestContextMenu(tree.InputWidget());
  EXPECT_FALSE(QApplication::activePopupWidget()) << "a tree without a menu shows none";
  RequestContextMenu(memo.InputWidget());
  auto* standard = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_TRUE(standard) << "the editor's own menu";
  EXPECT_FALSE(standard->actions().isEmpty());
  // Closes the editor's menu so that no popup stays active for the tests that follow.
  standard->close();
}

}  // namespace
}  // namespace mv
