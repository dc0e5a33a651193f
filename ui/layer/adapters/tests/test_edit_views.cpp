/*
 * Tests the views of edits, memos, list boxes, combo boxes, check lists and the document frame,
 * both as sets of named properties and as sources of events. Values are written through Props()
 * and compared with the control or with the property listing. For events a controller is connected
 * by name, and then real input is sent to the inner Qt widget with QTest or sendEvent, so the
 * whole way from the widget to the listener is covered. Listeners can also answer, by changing the
 * parameters they are given.
 */
#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QTest>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "ui/layer/adapters/tests/uViewTestSupport.h"
#include "ui/layer/adapters/uEditViews.h"
#include "ui/layer/adapters/uListViews.h"

namespace mv {
namespace {

using testing::ConnectionPoints;
using testing::Listed;
using testing::MakeController;
using testing::MessageOf;
using testing::Viewed;

TEST(EditViews, ScrollBarsOfTheTextEditorFromRussianTextsOrANumber) {
  Viewed<TMemoView, TMemo> memo;
  // Names match in any letter case, and a number is taken as the enum value itself, so 1 gives the
  // horizontal bar. That case stands last because the check after the refused text expects its
  // result.
  const std::pair<Variant, TScrollStyle> cases[] = {{Variant("Обе"), TScrollStyle::ssBoth},
                                                    {Variant("вертикальная"), TScrollStyle::ssVertical},
                                                    {Variant("Нет"), TScrollStyle::ssNone},
                                                    {Variant(1), TScrollStyle::ssHorizontal}};
  for (const auto& [value, expected] : cases) {
    memo.Props().SetPropValue("ПанелиПрокрутки", value);
    EXPECT_EQ(memo.control->ScrollBars(), expected) << value.AsString();
  }
  EXPECT_EQ(MessageOf([&] { memo.Props().SetPropValue("ПанелиПрокрутки", Variant("Диагональная")); }),
            "Неверное значение свойства \"ПанелиПрокрутки\" для класса \"РедакторТекста\": Диагональная");
  // The refused text changes nothing, so the style set by the last table entry remains.
  EXPECT_EQ(memo.control->ScrollBars(), TScrollStyle::ssHorizontal);
}

TEST(EditViews, TheEditorsTextReplacesEveryLineAndTheFlagsReachTheEditor) {
  Viewed<TMemoView, TMemo> memo;
  memo.control->SetText("старое\nтекст");
  // Two old lines are replaced by two new ones. A write that appended would leave more than two
  // blocks.
  memo.Props().SetPropValue("Текст", Variant("первая\nвторая"));
  EXPECT_EQ(memo.control->Editor()->blockCount(), 2);
  EXPECT_EQ(memo.Props().GetPropValue("Text").AsString(), "первая\nвторая");
  EXPECT_EQ(Listed(memo.Props(), "Текст"), "первая\nвторая");
  memo.Props().SetPropValue("РазрешитьТабуляцию", Variant(true));
  memo.Props().SetPropValue("ПереноситьДлинныеСтроки", Variant(true));
  // Line breaks from the keyboard are turned off last, so the Enter pressed below must leave the
  // two blocks as they are.
  memo.Props().SetPropValue("РазрешитьПереносСтроки", Variant(false));
  EXPECT_TRUE(memo.control->WantTabs());
  EXPECT_TRUE(memo.control->WordWrap());
  QTest::keyClick(memo.control->Editor(), Qt::Key_Return);
  EXPECT_EQ(memo.control->Editor()->blockCount(), 2) << "Enter belongs to the form";
  // A memo without a popup menu lists 0, the form in which an absent object is shown.
  EXPECT_EQ(Listed(memo.Props(), "PopupMenu"), "0");
}

TEST(EditViews, TheEditHasOnlyItsEventsAndTheChangeOfItsText) {
  Viewed<TEditView, TEdit> edit;
  int changes = 0;
  edit.view->ConnectController("Изменение", MakeController([&](IParamValues*) { ++changes; }));
  edit.Props().SetPropValue("Text", Variant("сумма"));
  EXPECT_EQ(edit.control->Text(), "сумма");
  // One property write must cause one change event, not one from the view and another from the
  // widget.
  EXPECT_EQ(changes, 1);
  // The edit's view does not know the Russian name that the memo's view accepts; here the text is
  // reached as "Text".
  EXPECT_THROW(edit.Props().GetPropValue("Текст"), EBaseException);
  const std::vector<std::string> names = ConnectionPoints(*edit.view);
  // The view's own event comes after the standard ones in the list of connection points.
  EXPECT_EQ(names.back(), "Изменение");
}

// Keys, clicks and the context menu reach the listeners from the widget's own input.
TEST(EditViews, StandardEventsComeFromTheControlsInput) {
  Viewed<TEditView, TEdit> edit;
  std::vector<std::string> heard;
  // The listener gets the character as text and may replace it: "q" is typed as "й", and an empty
  // text swallows "x".
  edit.view->ConnectController("ПечатьСимвола", MakeController([&](IParamValues* p) {
    const std::string key = p->Get_AsString("Клавиша");
    heard.push_back(key);
    if (key == "q") p->Set_AsString("Клавиша", "й");
    if (key == "x") p->Set_AsString("Клавиша", "");
  }));
  // The key press comes before its character and carries a key code, 'Z' in upper case even for a
  // typed small z. Setting it to 0 ends the input there, so the character listener never hears
  // "z".
  edit.view->ConnectController("НажатиеКнопки", MakeController([&](IParamValues* p) {
    if (p->Get_AsInteger("Клавиша") == 'Z') p->Set_AsInteger("Клавиша", 0);
  }));
  QTest::keyClicks(edit.control->Edit(), "aqxzb");
  EXPECT_EQ(edit.control->Text(), "aйb") << "x swallowed by its character, z by its key";
  // The character listener records what arrived before its own change, so "q" and "x" are here
  // although neither reached the text.
  EXPECT_EQ(heard, (std::vector<std::string>{"a", "q", "x", "b"}));

  int clicks = 0;
  edit.view->ConnectController("Клик", MakeController([&](IParamValues* p) {
    EXPECT_EQ(p->Get_Value("Объект").AsInt64(), edit.control->ObjectHandle());
    ++clicks;
  }));
  // The size makes sure that the point (5, 5) lies inside the widget.
  edit.control->Edit()->resize(100, 20);
  QTest::mouseClick(edit.control->Edit(), Qt::LeftButton, {}, QPoint(5, 5));
  // The right button must not count as a click, so the counter stays at 1.
  QTest::mouseClick(edit.control->Edit(), Qt::RightButton, {}, QPoint(5, 5));
  EXPECT_EQ(clicks, 1);

  edit.view->ConnectController("ВызовМеню", MakeController([&](IParamValues* p) {
    heard.push_back("меню " + p->Get_AsString("X"));
    p->Set_AsBoolean("Обработано", true);
  }));
  // The position is relative to the widget, and the listener gets its X of 3 unchanged.
  QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(3, 4));
  QCoreApplication::sendEvent(edit.control->Edit(), &menu);
  EXPECT_EQ(heard.back(), "меню 3");
}

TEST(ListViews, SelectedTextsAndIndexesOfListsAndComboBoxes) {
  Viewed<TListBoxView, TListBox> list;
  list.control->Items().Assign({"a", "b", "c"});
  list.control->SetMultiSelect(true);
  EXPECT_EQ(list.Props().GetPropValue("ТекстВыбранногоЭлемента").AsString(), "");
  list.control->SetSelected(0, true);
  list.control->SetSelected(2, true);
  // Texts of several selected items are joined by commas in list order, and the unselected "b" is
  // left out. With nothing selected the answer is an empty text.
  EXPECT_EQ(list.Props().GetPropValue("ТекстВыбранногоЭлемента").AsString(), "a,c");
  EXPECT_EQ(Listed(list.Props(), "ТекстВыбранногоЭлемента"), "a,c");
  list.Props().SetPropValue("ВыбранныйЭлемент", Variant(1));
  EXPECT_EQ(list.control->ItemIndex(), 1);
  // The items travel as an object handle, which has to be resolved back to a string list before
  // use.
  auto* items = ResolveHandleAs<TStrings>(list.Props().GetPropValue("Элементы").AsInt64());
  ASSERT_TRUE(items);
  EXPECT_EQ(items->Texts(), (QStringList{"a", "b", "c"}));

  Viewed<TComboBoxView, TComboBox> combo;
  // With nothing chosen the index is -1, since 0 is the first item.
  EXPECT_EQ(combo.Props().GetPropValue("ИндексВыбранногоЭлемента").AsInt32(), -1);
  TStringList texts;
  texts.Assign({"январь", "февраль"});
  combo.Props().SetPropValue("Элементы", Variant(texts.ObjectHandle()));
  EXPECT_EQ(combo.control->Items().Texts(), texts.Texts());
  combo.Props().SetPropValue("ИндексВыбранногоЭлемента", Variant(1));
  EXPECT_EQ(combo.Props().GetPropValue("ItemIndex").AsInt32(), 1);
  EXPECT_EQ(Listed(combo.Props(), "ИндексВыбранногоЭлемента"), "1");
  // The handle names a live object, but a list box is not a list of strings, so the type is
  // checked as well as the existence.
  EXPECT_THROW(combo.Props().SetPropValue("Элементы", Variant(list.control->ObjectHandle())), EBaseException)
      << "a handle of no string list";
}

TEST(ListViews, TheCheckListAnswersTheCurrentItemsMarkAndTheUsersChanges) {
  Viewed<TCheckBoxListView, TCheckListBox> checks;
  checks.control->Items().Assign({"да", "нет", "может"});
  // With no current item both properties answer 0 instead of raising.
  for (const char* name : {"ItemIndexChecked", "ItemIndexState"}) {
    EXPECT_EQ(checks.Props().GetPropValue(name).AsInt32(), 0) << name;
    EXPECT_EQ(Listed(checks.Props(), name), "0") << name;
  }
  checks.control->SetState(2, TCheckBoxState::cbGrayed);
  checks.control->SetChecked(0, true);
  // The tuples are index, checked and state. The grayed item 2 tells the two properties apart: it
  // does not count as checked, yet its state is 2.
  const std::tuple<int, bool, int> cases[] = {{0, true, 1}, {1, false, 0}, {2, false, 2}};
  for (const auto& [index, checked, state] : cases) {
    checks.control->SetItemIndex(index);
    EXPECT_EQ(checks.Props().GetPropValue("ItemIndexChecked").AsBool(), checked) << index;
    EXPECT_EQ(checks.Props().GetPropValue("ItemIndexState").AsInt32(), state) << index;
    EXPECT_EQ(Listed(checks.Props(), "ItemIndexState"), std::to_string(state)) << index;
  }
  int clicks = 0;
  checks.view->ConnectController("КликЧек", MakeController([&](IParamValues*) { ++clicks; }));
  checks.control->SetChecked(1, true);
  EXPECT_EQ(clicks, 0) << "a program's change is no click";
  // Changing the Qt item directly stands for the user's action. Item 1 was checked just before, so
  // this is a real change; Qt reports nothing when the same mark is set again.
  checks.control->List()->item(1)->setCheckState(Qt::Unchecked);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(ConnectionPoints(*checks.view).back(), "КликЧек");
}

TEST(EditViews, TheDocumentFrameKeepsItsThreeFlags) {
  Viewed<TFramerView, TFramerControl> frame;
  frame.Props().SetPropValue("ПоказыватьЗаголовок", Variant(false));
  frame.Props().SetPropValue("ПоказыватьМеню", Variant(false));
  // The flag is written under its English name and read back below under the Russian one, so both
  // must lead to the same property.
  frame.Props().SetPropValue("Toolbars", Variant(false));
  EXPECT_FALSE(frame.control->Titlebar());
  EXPECT_FALSE(frame.control->Menubar());
  EXPECT_FALSE(frame.Props().GetPropValue("ПоказыватьПанельИнструментов").AsBool());
  // The frame offers no events at all, not even the standard ones.
  EXPECT_TRUE(ConnectionPoints(*frame.view).empty());
}

}  // namespace
}  // namespace mv
