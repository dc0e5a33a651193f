// The control form over a real control run: the failing record first, every result on demand,
// a re-check after an edit of the controlled data, and both layers unbound after the show.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include "engine/layer/uLayerCustomizerItf.h"
#include "ui/layer/forms/uControlForm.h"
#include "ui/layer/forms/tests/uFormGeometry.h"
#include "ui/layer/forms/tests/uLayerFormsFixture.h"

namespace mv {
namespace {

using ControlFormTest = testing::LayerFormsTest;

// The modal runner stands in for the user: its lambda runs while the form is up and notes what it
// saw in `seen`, which is compared once RunControl has returned. `results` is declared outside the
// lambda so that the results' layer can still be asked for its filter after the show.
TEST_F(ControlFormTest, FailingRuleShowsItsRecordAndShowAllListsEveryResult) {
  ComPtr<ILayer> target = Open("Бюджет.Доходы");
  target->GetCustomizer()->SetEditMode(1);
  std::vector<std::string> seen;
  ComPtr<ILayer> results;
  SetModalRunner([&](TForm& shown) {
    seen.push_back(shown.Caption().toStdString());
    // RunControl makes the form itself, so its parts are reached by object name. The search for
    // "fLayerView" starts at "pControlView", which keeps a view of the same name elsewhere in the
    // form from being picked.
    auto* resultsView = dynamic_cast<TfLayerView*>(TControl::Of(shown.Widget()->findChild<QWidget*>("pControlView")->findChild<QWidget*>("fLayerView")));
    // A failed ASSERT leaves the lambda, not the test. `seen` then holds one entry instead of
    // four, so the comparison after the run fails as well.
    ASSERT_TRUE(resultsView);
    results = resultsView->Layer();
    // The results are filtered by the layer's own record filter while "Показать все" is up.
    seen.push_back(results->GetControlFilter() ? "отбор" : "все");
    auto* showAll = dynamic_cast<TToolBarButton*>(TControl::Of(shown.Widget()->findChild<QWidget*>("btnShowAll")));
    ASSERT_TRUE(showAll);
    showAll->Click();
    seen.push_back(results->GetControlFilter() ? "отбор" : "все");
    seen.push_back(resultsView->sbLayer->PanelText(1).toStdString());
    shown.SetModalResult(mrCancel);
  });
  EXPECT_FALSE(target->RunControl("Бюджет.КонтрольДоходов", nullptr, nullptr, true));
  EXPECT_EQ(seen, (std::vector<std::string>{"Контроль доходов", "отбор", "все", "5"}));
  // `results` is set inside the runner alone, so this also tells that the form was shown, and it
  // keeps the next line from going through an empty pointer.
  ASSERT_TRUE(results);
  EXPECT_FALSE(results->GetControlFilter()) << "no record filter after the show";
}

TEST_F(ControlFormTest, RecheckAfterAnEditPostsItAndRunsTheControlAgain) {
  auto form = MakeCom<TfControlForm>();
  ComPtr<ILayer> control = Open("Бюджет.КонтрольДоходов");
  ComPtr<ILayer> target = Open("Бюджет.Доходы");
  int rechecks = 0;
  // Runs inside the click on tbRefresh. The runner left the record in the edit state, so finding
  // Browse here means the post came before the recalculation.
  form->SetRecalculation([&](IControlForm& shown) {
    ++rechecks;
    EXPECT_EQ(shown.GetTargetLayer()->GetData()->State(), DataSetState::Browse) << "the edit is posted first";
  });
  SetModalRunner([&](TForm&) {
    EXPECT_FALSE(form->pSourceView->Visible());
    form->btnEdit->Click();
    EXPECT_TRUE(form->pSourceView->Visible());
    TStaticSet& data = *target->GetData();
    // Edit without Post on purpose: the refresh has to find an unfinished edit.
    data.Edit();
    data.FieldByName("Сумма").SetAsFloat(700);
    // This call answers false and starts no recheck. The count of 0 after it shows that the single
    // recheck found at the end comes from the clicks that follow.
    EXPECT_FALSE(form->ApplySourceEdits(true));
    EXPECT_EQ(rechecks, 0);
    form->tbRefresh->Click();
    form->tbOK->Click();
  });
  form->ShowControl(control.Get(), target.Get());
  EXPECT_EQ(rechecks, 1);
  // Posting puts the change into the layer's data set; it is still pending there, so neither the
  // recheck nor OK saved it.
  EXPECT_TRUE(target->GetData()->UpdatesPending());
  EXPECT_FALSE(form->GetControlLayer());
  EXPECT_FALSE(form->GetTargetLayer());
}

// Drags the bar by `dy` pixels with the left button, as the user does.
void Drag(TSplitter& bar, int dy) {
  QWidget* widget = bar.Widget();
  // The points are in the bar's own coordinates. With `dy` = -50 the target is (10, -48), above
  // the bar, which works because the events are sent straight to the widget whatever lies under
  // the point.
  const QPoint from(10, 2), to(10, 2 + dy);
  auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
  };
  send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  // A move is caused by no button, so the left one appears just among those held; in the release
  // it is the cause and no longer held.
  send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

TEST_F(ControlFormTest, TheBarAboveTheEditedLayerSharesTheHeightWithinItsLimits) {
  auto form = MakeCom<TfControlForm>();
  ComPtr<ILayer> control = Open("Бюджет.КонтрольДоходов");
  ComPtr<ILayer> target = Open("Бюджет.Доходы");
  std::vector<int> heights;
  SetModalRunner([&](TForm&) {
    TSplitter& bar = *form->spltSourceSplitter;
    EXPECT_FALSE(bar.Visible());
    form->btnEdit->Click();
    ASSERT_TRUE(bar.Visible());
    EXPECT_LT(form->tlbStandart->Height(), 60) << "the tool bar is as high as its buttons";
    EXPECT_THAT(testing::GeometryFaults(*form->form), ::testing::IsEmpty());
    EXPECT_GT(form->resultsView->cgLayerView->Height(), 100) << "the results' grid has the results' room";
    EXPECT_GT(form->pControlView->Height(), 100) << "the results have the room above the edited layer";
    EXPECT_EQ(bar.Widget()->cursor().shape(), Qt::SizeVerCursor);
    EXPECT_EQ(bar.Top() + bar.Height(), form->pSourceView->Top()) << "the bar stands right above the edited layer";
    EXPECT_EQ(bar.ResizedControl(), form->pSourceView);
    heights.push_back(form->pSourceView->Height());
    // The edited layer lies below the bar, so dragging up enlarges it: 200 becomes 250. The drag
    // down by 1000 stops at 80, and the drag up by 1000 ends where the results are down to
    // MinSize.
    Drag(bar, -50);
    heights.push_back(form->pSourceView->Height());
    Drag(bar, 1000);
    heights.push_back(form->pSourceView->Height());
    Drag(bar, -1000);
    EXPECT_EQ(form->pControlView->Height(), bar.MinSize()) << "the results keep room";
    EXPECT_EQ(bar.Top() + bar.Height(), form->pSourceView->Top());
    form->btnEdit->Click();
    EXPECT_FALSE(bar.Visible());
    form->tbOK->Click();
  });
  form->ShowControl(control.Get(), target.Get());
  EXPECT_EQ(heights, (std::vector<int>{200, 250, 80}));
}

}  // namespace
}  // namespace mv
