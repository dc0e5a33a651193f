// The numeric values dialog: loading one value, a range or a list, the result OK gives, the
// list's moves, the editors' steps, the allowed characters and the bounds on outside text.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "ui/layer/adapters/tests/uViewTestSupport.h"
#include "ui/layer/forms/uMultiNumericForm.h"

namespace mv {
namespace {

using testing::MessageOf;

// Walks the list from the first row to the end and leaves the cursor there, so a test that depends
// on the current row has to place it again. The field is looked up once and reads whichever row is
// current.
std::vector<std::string> ListValues(TfMultiNumericForm& form) {
  std::vector<std::string> values;
  TField& field = form.ssMulti.FieldByName("Value");
  for (form.ssMulti.First(); !form.ssMulti.Eof(); form.ssMulti.Next()) values.push_back(field.AsString());
  return values;
}

// One value fills the editors of the other modes too: " 1-10 " is trimmed and split into 1 and 10,
// and its lower bound also goes to the single editor and the only list row. A list keeps its given
// order, so "3,1,2" is not sorted. "-5" is a range with an empty first bound, not a negative
// number.
TEST(MultiNumericForm, AValueOpensInItsModeAndOkGivesItBack) {
  struct Case {
    const char* value;
    TNumericMode mode;
    const char *single, *first, *last;
    std::vector<std::string> rows;
    const char* result;
  };
  const Case cases[] = {
      {"5", TNumericMode::Single, "5", "5", "5", {}, "5"},
      {" 1-10 ", TNumericMode::Range, "1", "1", "10", {"1"}, "1-10"},
      {"3,1,2", TNumericMode::List, "3", "3", "3", {"3", "1", "2"}, "3,1,2"},
      {"-5", TNumericMode::Range, "", "", "5", {""}, "-5"},
      {"", TNumericMode::Single, "", "", "", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // A new form for each case, so no mode or row is carried over from the previous one.
    TfMultiNumericForm form;
    form.Load(c.value, U"");
    EXPECT_EQ(form.Mode(), c.mode);
    EXPECT_EQ(form.edSingle->Text().toStdString(), c.single);
    EXPECT_EQ(form.edRangeFirst->Text().toStdString(), c.first);
    EXPECT_EQ(form.edRangeLast->Text().toStdString(), c.last);
    EXPECT_EQ(ListValues(form), c.rows);
    EXPECT_EQ(form.Result(), c.result);
    EXPECT_EQ(form.edSingle->Enabled(), c.mode == TNumericMode::Single);
    EXPECT_EQ(form.edRangeLast->Enabled(), c.mode == TNumericMode::Range);
  }
}

TEST(MultiNumericForm, ARangeOfEqualBoundsIsOneValueAndAnEmptyBoundKeepsTheDialogOpen) {
  TfMultiNumericForm form;
  std::vector<std::string> messages;
  form.ShowMessage = [&](const std::string& text) { messages.push_back(text); };
  form.Load("1-10", U"");
  form.edRangeLast->SetText("1");
  EXPECT_EQ(form.Result(), "1");
  // The empty first bound makes Confirm report through ShowMessage and leave ModalResult at
  // mrNone, which is what keeps a modal dialog open.
  form.Load("-5", U"");
  form.Confirm();
  EXPECT_EQ(messages, std::vector<std::string>{"Необходимо задать границы диапазона"});
  EXPECT_EQ(form.ModalResult(), mrNone);
  // The bounds are still incomplete here; only the mode changes, which shows that the check
  // belongs to the range mode.
  form.SetMode(TNumericMode::Single);
  form.Confirm();
  EXPECT_EQ(form.ModalResult(), mrOk) << "other modes close with OK";
}

TEST(MultiNumericForm, ListButtonsMoveAddAndDeleteOnlyInTheListMode) {
  TfMultiNumericForm form;
  form.Load("3,1,2", U"");
  // Starts from the last row, "2", so the first move up turns 3,1,2 into 3,2,1.
  form.ssMulti.Last();
  form.btnUp->Click();
  EXPECT_EQ(form.Result(), "3,2,1");
  EXPECT_EQ(form.ssMulti.FieldByName("Value").AsString(), "2") << "the cursor moves with the value";
  // The first of these clicks brings "2" to the top, giving 2,3,1; the second finds no row above
  // and must change nothing.
  form.btnUp->Click();
  form.btnUp->Click();
  EXPECT_EQ(form.Result(), "2,3,1") << "the first row goes no higher";
  form.btnDown->Click();
  EXPECT_EQ(form.Result(), "3,2,1");
  form.btnAdd->Click();
  // The value is set without a Post, and Result must already include it.
  form.ssMulti.FieldByName("Value").SetAsString("7");
  EXPECT_EQ(form.Result(), "3,7,2,1") << "a new row stands before the current one";
  form.btnDel->Click();
  EXPECT_EQ(form.Result(), "3,2,1");

  form.SetMode(TNumericMode::Single);
  // Stands on the first row, where deleting or moving down would visibly change the list if the
  // buttons still acted.
  form.ssMulti.First();
  form.btnDel->Click();
  form.btnDown->Click();
  form.SetMode(TNumericMode::List);
  EXPECT_EQ(form.Result(), "3,2,1") << "outside the list mode the buttons do nothing";
}

TEST(MultiNumericForm, StepsAndTypingStayWithinTheAllowedCharacters) {
  TfMultiNumericForm form;
  form.Load("1", U"");
  // Each entry is the text before, the step and the text after. Zero stays zero in both
  // directions, 9 grows to two digits, and text that is not a number is left alone.
  const std::tuple<const char*, int, const char*> steps[] = {
      {"1", -1, "0"}, {"0", 1, "0"}, {"0", -1, "0"}, {"9", 1, "10"}, {"abc", 1, "abc"}};
  for (const auto& [before, step, after] : steps) {
    form.edSingle->SetText(before);
    form.edSingle->UpDown(step);
    EXPECT_EQ(form.edSingle->Text().toStdString(), after) << before << " " << step;
  }
  form.Load("5", U"");
  QLineEdit& line = *form.edSingle->Edit();
  line.clear();
  // Keys arrive one by one as in real typing, so a refused character is dropped and the rest
  // stays: "1.5x2" becomes "152".
  QTest::keyClicks(&line, "1.5x2");
  EXPECT_EQ(line.text(), "152") << "only digits without a set of allowed characters";
  // A second Load changes the allowed set of the same editor. The reference taken above is still
  // used, so the form must keep its inner line edit between loads.
  form.Load("5", U"0123456789.");
  line.clear();
  QTest::keyClicks(&line, "1.5x");
  EXPECT_EQ(line.text(), "1.5");
  // Text written to a list row bypasses the key filter and is checked when the field is set. The
  // row is appended first so that there is a record to write to.
  EXPECT_EQ(MessageOf([&] { form.ssMulti.Append(), form.ssMulti.FieldByName("Value").SetAsString("1a"); }),
            "Значение содержит недопустимые символы");
}

TEST(MultiNumericForm, ValuesThatCannotBeShownAreRefusedClearly) {
  TfMultiNumericForm form;
  EXPECT_EQ(MessageOf([&] { form.Load("1,x", U""); }), "Неверный формат строки: 1,x");
  EXPECT_EQ(MessageOf([&] { form.Load("1.5", U""); }), "Неверный формат строки: 1.5");
  // 1 << 20 gives 1,048,576 digits. The refusal must stay under 200 bytes, so it cannot quote the
  // value as the short cases above do.
  const std::string huge(1 << 20, '1');
  const std::string tooLong = MessageOf([&] { form.Load(huge, U""); });
  EXPECT_NE(tooLong, "");
  EXPECT_LT(tooLong.size(), 200u) << "the message does not repeat the value";
  std::string many;
  for (int i = 0; i < 20000; ++i) many += "1,";
  EXPECT_NE(MessageOf([&] { form.Load(many, U""); }), "");
  // The same form has just refused four values; none of them may leave it unable to load a good
  // one.
  EXPECT_NO_THROW(form.Load("1,2", U"")) << "the dialog still works afterwards";
}

TEST(MultiNumericForm, EditValueReplacesTheValueOnlyOnOk) {
  TMultiNumericDialog dialog;
  std::string value = "3,1,2";
  // EditValue blocks until the dialog closes, so the clicks are queued beforehand and run inside
  // its event loop. The form is found among the visible top-level windows because the dialog
  // object does not hand it out here.
  QTimer::singleShot(0, [] {
    for (QWidget* window : QApplication::topLevelWidgets())
      if (auto* form = dynamic_cast<TfMultiNumericForm*>(TControl::Of(window)); form && window->isVisible()) {
        form->ssMulti.Last();
        form->btnUp->Click();
        form->btnOK->Click();
      }
  });
  EXPECT_EQ(dialog.EditValue(value, U""), mrOk);
  EXPECT_EQ(value, "3,2,1");
  // The first timer fired once and is spent, so the second dialog needs its own. Cancel must leave
  // the string as the first call set it.
  QTimer::singleShot(0, [] {
    for (QWidget* window : QApplication::topLevelWidgets())
      if (auto* form = dynamic_cast<TfMultiNumericForm*>(TControl::Of(window)); form && window->isVisible())
        form->btnCancel->Click();
  });
  EXPECT_EQ(dialog.EditValue(value, U""), mrCancel);
  EXPECT_EQ(value, "3,2,1");
}

}  // namespace
}  // namespace mv
