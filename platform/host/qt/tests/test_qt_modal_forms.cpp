// The host's handbook forms on screen: the window lists the handbook's lines, and the record of
// the line confirmed with OK (or none, when cancelled or when no line was current) is what the
// form answers.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/host/qt/uQtModalForms.h"
#include "platform/host/uHostSchema.h"
#include "platform/host/uHostSql.h"
#include "platform/zelmar5/db/uTestDatabase.h"

using namespace mv;

namespace {

class QtModalForms : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureHostSchema(db_.Connection());
    forms_ = MakeCom<TQtModalForms>(db_.Connection());
  }
  void TearDown() override { SetModalRunner(nullptr); }

  // Shows a layers form whose runner selects `row` (-1: none) and presses `button`.
  std::tuple<int32_t, Variant, Variant, QString> Show(int row, const char* button) {
    QString caption;
    int lines = 0;
    SetModalRunner([&](TForm& form) {
      auto& window = dynamic_cast<TModalFormWindow&>(form);
      caption = window.Caption();
      lines = window.Table()->rowCount();
      if (row >= 0) window.Table()->setCurrentCell(row, 0);
      QTest::mouseClick(window.Widget()->findChild<QPushButton*>(button), Qt::LeftButton);
    });
    auto form = forms_->CreateForm(Class_fLayerHandbook_Budget);
    form->SetCaption("Справочник слоев");
    PrepareModalForm(*form);
    const int32_t result = form->ShowModal();
    EXPECT_EQ(lines, 2);
    return {result, form->GetDataSetValue(kModalFormDetail, "ID"), form->GetDataSetValue(kModalFormDetail, "NAME"),
            caption};
  }

  TestDatabase db_{"insert into Layers (ID, Name) values (2062, 'Расходы');"
                   "insert into Layers (ID, Name) values (2063, 'Доходы');"};
  ComPtr<TQtModalForms> forms_;
};

TEST_F(QtModalForms, TheConfirmedLineIsTheChosenRecord) {
  EXPECT_EQ(Show(1, "ok"), std::make_tuple(1, Variant(2062), Variant("Расходы"), QString("Справочник слоев")));
}

TEST_F(QtModalForms, CancelOrNoCurrentLineChoosesNothing) {
  for (const auto& [row, button] : {std::pair{0, "cancel"}, std::pair{-1, "ok"}}) {
    const auto [result, id, name, caption] = Show(row, button);
    EXPECT_EQ(result, 2) << button;
    EXPECT_TRUE(id.IsNull());
    EXPECT_TRUE(name.IsNull());
  }
}

}  // namespace

namespace {

constexpr GUID kLibraryForm = GuidLiteral("{0D1E2F30-4152-4637-8899-AABBCCDDEEFF}");

}  // namespace

// A class ID of no handbook goes to the service's maker: by default the host's class registry,
// where an unregistered class (or no registry at all) is an unknown form.
TEST_F(QtModalForms, AClassOfNoHandbookIsTheMakersOrUnknown) {
  try {
    forms_->CreateForm(kLibraryForm);
    ADD_FAILURE() << "an unregistered class made a form";
  } catch (const EIllegalArgumentException& e) {
    EXPECT_NE(e.Message().find("Неизвестный класс модальной формы"), std::string::npos) << e.Message();
  }
  ComPtr<IModalForm> made = forms_->CreateForm(Class_fLayerHandbook_Budget);
  std::vector<GUID> asked;
  auto library = MakeCom<TQtModalForms>(db_.Connection(), [&](const GUID& classID) {
    asked.push_back(classID);
    return made;
  });
  EXPECT_EQ(library->CreateForm(kLibraryForm).Get(), made.Get());
  library->CreateForm(Class_fUserHandbook_Budget);
  EXPECT_EQ(asked, std::vector<GUID>{kLibraryForm}) << "the handbooks stay the service's own";
}
