// The password dialog: agreeing entries save, a mismatch or an empty password is shown in the
// edits and refused, a click clears the message, and nothing typed outlives the dialog.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "ui/layer/forms/uSetUserPasswordForm.h"

namespace mv {
namespace {

// Sets the text of both edits directly, with no click, since a click into an edit would clear a
// message being shown.
void Type(TfSetUserPassword& form, const char* first, const char* second) {
  form.ePasswd->SetText(first);
  form.ePasswd2->SetText(second);
}

TEST(SetUserPasswordForm, OnlyTwoAgreeingNonEmptyEntriesSave) {
  // A null message marks a pair that must save; otherwise it is the exact text expected in both
  // edits.
  struct Case {
    const char *first, *second, *message;
  };
  // The second pair differs only in the case of its first letter, so the comparison must be
  // case-sensitive. The empty pair agrees and is still refused, with a message of its own.
  const Case cases[] = {{"a", "b", "Пароли не совпадают"},
                        {"Секрет", "секрет", "Пароли не совпадают"},
                        {"", "", "Пароль не задан"},
                        {"Секрет1", "Секрет1", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + "/" + c.second);
    TfSetUserPassword form;
    Type(form, c.first, c.second);
    form.btnSave->Click();
    EXPECT_EQ(form.Saved(), c.message == nullptr);
    EXPECT_EQ(form.MessageShown(), c.message != nullptr);
    if (!c.message) {
      EXPECT_EQ(form.ModalResult(), mrOk);
      EXPECT_EQ(form.GetPassword(), c.first);
      continue;
    }
    EXPECT_EQ(form.ModalResult(), mrNone) << "the form stays open";
    // The message replaces both entries, so the edits must leave password echo mode or it would
    // show masked.
    for (TEdit* edit : {form.ePasswd, form.ePasswd2}) {
      EXPECT_EQ(edit->Text().toStdString(), c.message);
      EXPECT_EQ(edit->Edit()->echoMode(), QLineEdit::Normal);
      EXPECT_EQ(edit->Edit()->palette().color(QPalette::Text), QColor(128, 0, 0));
    }
    EXPECT_EQ(form.GetPassword(), "") << "a message is never taken for a password";
  }
}

TEST(SetUserPasswordForm, AClickIntoEitherEditClearsTheMessageAndMasksBoth) {
  // 0 clicks the first edit and 1 the second; the checks cover both edits either way.
  for (int clicked : {0, 1}) {
    TfSetUserPassword form;
    Type(form, "a", "b");
    form.btnSave->Click();
    QTest::mouseClick((clicked ? form.ePasswd2 : form.ePasswd)->Edit(), Qt::LeftButton);
    EXPECT_FALSE(form.MessageShown());
    for (TEdit* edit : {form.ePasswd, form.ePasswd2}) {
      EXPECT_EQ(edit->Text(), "");
      EXPECT_EQ(edit->Edit()->echoMode(), QLineEdit::Password);
    }
    // A refusal is not final: the same form accepts an agreeing pair afterwards.
    Type(form, "c", "c");
    form.btnSave->Click();
    EXPECT_TRUE(form.Saved());
  }
}

TEST(SetUserPasswordForm, TheDialogShowsTheUserAndKeepsNothingTyped) {
  TSetUserPasswordDialog dialog;
  TfSetUserPassword& form = dialog.Form();
  dialog.SetUserName("Иванов");
  EXPECT_EQ(form.eUser->Text(), "Иванов");
  EXPECT_TRUE(form.eUser->Edit()->isReadOnly());
  EXPECT_EQ(form.Caption(), "Задать пароль пользователю");

  // ShowModal returns only when the dialog closes, so the typing and the click are queued
  // beforehand and run in its event loop.
  QTimer::singleShot(0, [&] {
    Type(form, "тайна", "тайна");
    form.btnCancel->Click();
  });
  EXPECT_FALSE(dialog.ShowModal());
  EXPECT_EQ(form.ePasswd->Text(), "") << "cancelled: what was typed is gone";
  EXPECT_EQ(form.ePasswd2->Text(), "");

  QTimer::singleShot(0, [&] {
    Type(form, "тайна", "тайна");
    form.btnSave->Click();
  });
  EXPECT_TRUE(dialog.ShowModal());
  // Read before the edits are checked, so the checks below describe the dialog after the password
  // was taken.
  EXPECT_EQ(dialog.GetPassword(), "тайна");
  EXPECT_EQ(form.ePasswd->Text(), "") << "read once, then gone";
  EXPECT_EQ(form.ePasswd2->Text(), "");
}

}  // namespace
}  // namespace mv
