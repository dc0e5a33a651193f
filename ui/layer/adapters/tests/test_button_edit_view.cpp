/*
 * Checks the button edit's view adapter through a real control: style names, the closing of the
 * dropped list and the check marks in it. Controllers connected to the view stand in for
 * application listeners and record or answer what the adapter passes them. State builds up inside
 * each test, so the order of the steps matters, while every test starts with its own control.
 */
#include <gtest/gtest.h>

#include "platform/orvanta/tests/uTestControllers.h"
#include "ui/layer/adapters/tests/uViewTestSupport.h"
#include "ui/layer/adapters/uButtonEditView.h"

namespace mv {
namespace {

using testing::MakeController;
using testing::Viewed;

TEST(ButtonEditView, StyleNamesAddButtonsAndNeverRemoveOne) {
  Viewed<TButtonEditView, TButtonEdit> edit;
  edit.control->SetEditStyle(ebEllipsis);
  // The rows build on each other, as the style is not reset between them. Names match in any case.
  // In the second row "списокчек" follows a blank and adds nothing, so ebCheckList is missing from
  // the mask; in the third it follows the comma directly and is added.
  const std::pair<const char*, int> cases[] = {
      {"Чек,КАЛЕНДАРЬ", ebEllipsis | ebCheck | ebCalendar},
      {"вверхниз, списокчек", ebEllipsis | ebCheck | ebCalendar | ebUpDown},
      {"выпадающийсписок,списокчек", ebEllipsis | ebCheck | ebCalendar | ebUpDown | ebPickList | ebCheckList},
      {"", ebEllipsis | ebCheck | ebCalendar | ebUpDown | ebPickList | ebCheckList}};
  for (const auto& [text, expected] : cases) {
    edit.Props().SetPropValue("Стиль", Variant(text));
    EXPECT_EQ(edit.control->EditStyle(), expected) << text;
  }
  // An integer replaces the whole set instead of adding to it, so the flags gathered by the loop
  // are gone.
  edit.Props().SetPropValue("Стиль", Variant(ebPickList));
  EXPECT_EQ(edit.control->EditStyle(), ebPickList) << "a number is the edit's own property";
  EXPECT_EQ(edit.Props().GetPropValue("EditStyle").AsInt32(), ebPickList);
}

TEST(ButtonEditView, CloseUpAnswersHandledWhenAnyListenerSaysSoAndTheLastTextWins) {
  Viewed<TButtonEditView, TButtonEdit> edit;
  TButtonEdit& control = *edit.control;
  control.List().Items().Assign({"первый", "второй"});
  control.SetText("было");
  // Made directly and given no listener, to show the default answer: not handled and the text
  // untouched.
  auto silent = MakeCom<TDelegateButtonEditEventWrapper>("ЗакрытьСписок");
  EXPECT_FALSE(silent->CloseUpConnector(control, control.List(), 1));
  EXPECT_EQ(control.Text(), "было") << "no listener";

  std::vector<std::string> seen;
  for (const char* text : {"a", "b"})
    edit.view->ConnectController("ЗакрытьСписок", MakeController([&seen, text](IParamValues* p) {
      // Records what each listener receives. The first finds no "Текст", giving "-1", although the
      // control holds a text; the second finds the "a" left by the first, giving "-1a".
      seen.push_back(std::to_string(p->Get_AsInteger("Индекс")) + (p->HasValue("Текст") ? p->Get_AsString("Текст") : ""));
      p->Set_AsString("Текст", text);
    }));
  control.CloseUp(-1);
  EXPECT_EQ(control.Text(), "b");
  EXPECT_EQ(seen, (std::vector<std::string>{"-1", "-1a"})) << "each listener starts where the earlier left";

  // A third listener that claims only index 0. The two earlier ones still run on each close, so
  // the listeners' text is "b" in both calls below.
  edit.view->ConnectController("ЗакрытьСписок", MakeController([](IParamValues* p) {
    p->Set_AsBoolean("Обработано", p->Get_AsInteger("Индекс") == 0);
  }));
  // Index 1 leaves "Обработано" false, so the item at 1 overrides the listeners' "b". In the first
  // close, index -1 had no item to take, and "b" stayed.
  control.CloseUp(1);
  EXPECT_EQ(control.Text(), "второй") << "not handled: the picked item becomes the text";
  control.CloseUp(0);
  EXPECT_EQ(control.Text(), "b") << "handled: the listeners' text stays";
}

TEST(ButtonEditView, CheckStatesOfTheDroppedListComeFromAndGoToTheListeners) {
  Viewed<TButtonEditView, TButtonEdit> edit;
  TButtonEdit& control = *edit.control;
  control.SetEditStyle(ebCheckList);
  control.List().Items().Assign({"а", "б", "в"});
  auto silent = MakeCom<TDelegateButtonEditEventWrapper>("ПолучитьЧекВСписке");
  EXPECT_EQ(silent->GetCheckStateConnector(control, control.List(), 0), 0);

  edit.view->ConnectController("ПолучитьЧекВСписке", MakeController([&](IParamValues* p) {
    EXPECT_EQ(p->Get_Value("Список").AsInt64(), control.List().ObjectHandle());
    // Index 0 gets no state and falls back to 0. The states 1 and 2 come out as checked and
    // partially checked, which is not Qt's own numbering, where partially checked is 1 and checked
    // is 2.
    if (p->Get_AsInteger("Индекс") > 0) p->Set_AsInteger("Состояние", p->Get_AsInteger("Индекс"));
  }));
  std::vector<std::pair<int, int>> told;
  // Connected before the list drops, so a notification sent while the marks are being filled in
  // would show up in `told`.
  edit.view->ConnectController("УстановитьЧекВСписке", MakeController([&](IParamValues* p) {
    told.emplace_back(p->Get_AsInteger("Индекс"), p->Get_AsInteger("Состояние"));
  }));
  control.DropDown();
  QListWidget& list = *control.List().List();
  EXPECT_EQ(list.item(0)->checkState(), Qt::Unchecked);
  EXPECT_EQ(list.item(1)->checkState(), Qt::Checked);
  EXPECT_EQ(list.item(2)->checkState(), Qt::PartiallyChecked);
  EXPECT_TRUE(told.empty()) << "filling the marks is no change";
  // Changes the item as a click would; exactly one notification must follow, with index 0 and
  // state 1.
  list.item(0)->setCheckState(Qt::Checked);
  EXPECT_EQ(told, (std::vector<std::pair<int, int>>{{0, 1}}));
  control.CloseUp(-1);
  EXPECT_FALSE(control.DroppedDown());
}

}  // namespace
}  // namespace mv
