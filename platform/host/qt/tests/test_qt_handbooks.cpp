// The host's classifier handbooks on screen: the window lists the codes with the marked ones
// checked (or current), and what is checked or current when OK is pressed is the choice; Cancel
// chooses nothing and leaves the caller's codes alone.

#include <gtest/gtest.h>

#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "platform/host/qt/uQtHandBooks.h"
#include "platform/zelmar5/db/uTestDatabase.h"

using namespace mv;

namespace {

class QtHandBooks : public ::testing::Test {
 protected:
  void TearDown() override { SetModalRunner(nullptr); }

  // Installs a runner that records the window's lines, applies `act` and presses `button`.
  void Drive(std::function<void(TClsCodesWindow&)> act, const char* button) {
    SetModalRunner([this, act, button](TForm& form) {
      auto& window = dynamic_cast<TClsCodesWindow&>(form);
      caption_ = window.Caption();
      shown_ = window.Widget();
      lines_ = window.Table()->rowCount();
      initial_ = window.Chosen();
      act(window);
      QTest::mouseClick(window.Widget()->findChild<QPushButton*>(button), Qt::LeftButton);
    });
  }

  TestDatabase db_{"create table FinType (ID integer not null primary key, Name varchar(100));"
                   "insert into FinType values (1, 'Бюджет');"
                   "insert into FinType values (2, 'Внебюджет');"
                   "insert into FinType values (3, 'Прочие');"};
  ComPtr<TQtHandBooks> handbooks_ = MakeCom<TQtHandBooks>(db_.Connection());
  QString caption_;
  QPointer<QWidget> shown_;
  int lines_ = 0;
  std::vector<int64_t> initial_;
};

TEST_F(QtHandBooks, CheckedLinesAreTheChoiceAndCancelKeepsTheCodes) {
  const struct {
    std::function<void(TClsCodesWindow&)> act;
    const char* button;
    std::string codes;
    bool confirmed;
  } cases[] = {
      {[](TClsCodesWindow& w) { w.Table()->item(2, 0)->setCheckState(Qt::Checked); }, "ok", "1,3", true},
      {[](TClsCodesWindow& w) { w.Table()->item(0, 0)->setCheckState(Qt::Unchecked); }, "ok", "", true},
      {[](TClsCodesWindow& w) { w.Table()->item(2, 0)->setCheckState(Qt::Checked); }, "cancel", "before", false},
  };
  for (const auto& c : cases) {
    Drive(c.act, c.button);
    std::string codes = "before";
    bool confirmed = !c.confirmed;
    handbooks_->SelectClsCodes("FinType", 0, "", codes, "1", confirmed);
    EXPECT_EQ(codes, c.codes) << c.button;
    EXPECT_EQ(confirmed, c.confirmed);
    EXPECT_EQ(lines_, 3);
    EXPECT_EQ(initial_, std::vector<int64_t>{1});
    EXPECT_EQ(caption_, QString("Справочник FinType"));
    EXPECT_FALSE(shown_) << "the window goes with its choice";
  }
}

TEST_F(QtHandBooks, TheSingleChoiceIsTheCurrentLine) {
  auto classifier = handbooks_->GetHandBook("FinType");
  int64_t chosen = -1;
  Drive([](TClsCodesWindow& w) { w.Table()->setCurrentCell(1, 1); }, "ok");
  EXPECT_TRUE(classifier->SelectDialog(3, "", chosen));
  EXPECT_EQ(chosen, 2);
  EXPECT_EQ(initial_, std::vector<int64_t>{3});
  Drive([](TClsCodesWindow& w) { w.Table()->setCurrentCell(-1, -1); }, "ok");
  EXPECT_FALSE(classifier->SelectDialog(3, "", chosen));  // no current line: OK cannot confirm
  EXPECT_EQ(chosen, 2);
}

}  // namespace
