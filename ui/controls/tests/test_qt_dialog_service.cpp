// The Qt dialog service, offscreen: the answer is the button the user pressed (or the refusal
// when he closed the box), and filter texts become Qt name filters.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "ui/controls/uQtDialogService.h"

using namespace mv;

namespace {

// Acts on the message box once it is shown.
void WhenShown(const std::function<void(QMessageBox&)>& act) {
  QTimer::singleShot(0, [act] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_TRUE(box);
    act(*box);
  });
}

}  // namespace

TEST(QtDialogService, AnswersTheButtonPressedOrTheRefusalWhenClosed) {
  auto dialogs = MakeCom<TQtDialogService>();
  const TDialogRequest question{"Каскадное обновление", "Обновить связанные записи?", TDialogIcon::Question,
                                dbYes | dbNo | dbCancel};
  WhenShown([](QMessageBox& box) {
    EXPECT_EQ(box.windowTitle(), QString("Каскадное обновление"));
    EXPECT_EQ(box.text(), QString("Обновить связанные записи?"));
    EXPECT_EQ(box.buttons().size(), 3);
    box.button(QMessageBox::No)->click();
  });
  EXPECT_EQ(dialogs->Ask(question), dbNo);
  WhenShown([](QMessageBox& box) { box.button(QMessageBox::YesToAll)->click(); });
  EXPECT_EQ(dialogs->Ask({"Вопрос", "Все?", TDialogIcon::Question, dbYesToAll | dbNoToAll}), dbYesToAll);
  WhenShown([](QMessageBox& box) { box.reject(); });
  EXPECT_EQ(dialogs->Ask(question), dbCancel);
}

TEST(QtDialogService, FilterTextsBecomeQtNameFilters) {
  const struct {
    const char* filter;
    QStringList expected;
  } cases[] = {
      {"Таблицы|*.csv;*.txt|Все файлы|*.*", {"Таблицы (*.csv *.txt)", "Все файлы (*.*)"}},
      {"Таблицы|*.csv|лишнее", {"Таблицы (*.csv)"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(QtNameFilters(c.filter), c.expected) << c.filter;
}
