// The Russian captions of the standard dialog buttons: once installed, a message box, a button
// box and a question of the Qt dialog service all show them; other texts stay as they were.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>

#include "platform/controls/uButtonCaptions.h"
#include "platform/controls/uQtDialogService.h"

using namespace mv;

namespace {

// The caption a user reads (the mnemonic's marker dropped).
QString Shown(const QAbstractButton* button) { return button ? QString(button->text()).remove('&') : QString("нет кнопки"); }

class ButtonCaptions : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallButtonCaptions();
    InstallButtonCaptions();
  }
  // The other tests of the program see the toolkit's own captions.
  void TearDown() override { qDeleteAll(qApp->findChildren<QTranslator*>(QString(), Qt::FindDirectChildrenOnly)); }
};

}  // namespace

TEST_F(ButtonCaptions, StandardButtonsOfEveryBoxAreCaptionedInRussianOnce) {
  EXPECT_EQ(qApp->findChildren<QTranslator*>(QString(), Qt::FindDirectChildrenOnly).size(), 1)
      << "a second installation finds the first";
  const std::pair<QMessageBox::StandardButton, const char*> cases[] = {
      {QMessageBox::Ok, "ОК"},         {QMessageBox::Cancel, "Отмена"},
      {QMessageBox::Yes, "Да"},        {QMessageBox::No, "Нет"},
      {QMessageBox::YesToAll, "Да для всех"}, {QMessageBox::NoToAll, "Нет для всех"},
      {QMessageBox::Abort, "Прервать"}, {QMessageBox::Retry, "Повторить"},
      {QMessageBox::Ignore, "Пропустить"}, {QMessageBox::Close, "Закрыть"},
  };
  QMessageBox box;
  for (const auto& [button, caption] : cases) box.addButton(button);
  for (const auto& [button, caption] : cases) EXPECT_EQ(Shown(box.button(button)), QString(caption)) << caption;
  const QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  EXPECT_EQ(Shown(buttons.button(QDialogButtonBox::Ok)), "ОК");
  EXPECT_EQ(Shown(buttons.button(QDialogButtonBox::Cancel)), "Отмена");
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Save"), "Save") << "a text without a caption stays";
  EXPECT_EQ(QCoreApplication::translate("QLineEdit", "OK"), "OK") << "another context's text stays";
}

// A question of the dialog service is answered by the button whose caption the user reads.
TEST_F(ButtonCaptions, TheDialogServicesQuestionIsAnsweredByItsRussianCaption) {
  auto dialogs = MakeCom<TQtDialogService>();
  QStringList seen;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_TRUE(box);
    QAbstractButton* no = nullptr;
    for (QAbstractButton* button : box->buttons()) {
      seen << Shown(button);
      if (Shown(button) == "Нет") no = button;
    }
    ASSERT_TRUE(no);
    no->click();
  });
  EXPECT_EQ(dialogs->Ask({"Вопрос", "Сохранить изменения?", TDialogIcon::Question, dbYes | dbNo | dbCancel}), dbNo);
  seen.sort();
  EXPECT_EQ(seen, (QStringList{"Да", "Нет", "Отмена"}));
}
