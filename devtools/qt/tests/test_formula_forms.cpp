// The formula editors' windows offscreen: the conditional grouping editor places its labels and
// edits where the tree's layout says and writes the tree it shows; the plain editor inserts names
// and templates.

#include <gmock/gmock.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTableWidget>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <map>
#include <ostream>
#include <QTextCursor>

#include "devtools/qt/fFormulaEdit.h"
#include "devtools/qt/fFormulaGetIn.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "devtools/qt/fGroupFormula.h"

using namespace mv::devtools;

// Loads one value and one condition with a condition nested in its THEN part, then compares the
// widgets' positions with the rectangles the tree computed. The geometry is read back from the
// same structs, so a change of layout rules moves both sides together; only the value's box and
// the nested THEN are checked against absolute sizes.
TEST(GroupFormulaForm, ControlsStandWhereTheLayoutPutsThem) {
  TfGroupFormula form;
  form.show();
  ASSERT_TRUE(form.SetFormulaText("\"('ab') + ((x>1)?('p'+(y)?('q'):('r')):('e'))\""));
  const auto& items = form.Manager().Items();
  ASSERT_EQ(items.size(), 2u);
  QLineEdit* value = form.EditOf(*items[0]);
  ASSERT_TRUE(value);
  EXPECT_EQ(value->geometry(), QRect(2, 0, 4 * kCharWidth, kLineHeight));
  EXPECT_EQ(value->font().family(), "Courier New");

  const TIFStruct& condition = *items[1];
  // The rects are references into the condition's own layout, so the form and its tree must
  // outlive this table. The tags are the numbers LabelOf finds a label by.
  struct Case {
    int tag;
    const TCellRect& rect;
    const char* text;
  } cases[] = {{1, condition.ifLabel, "IF"},     {5, condition.openLabel, "("},   {6, condition.closeLabel, ")"},
               {2, condition.thenLabel, "THEN"}, {3, condition.elseLabel, "ELSE"}};
  for (const Case& c : cases) {
    QLabel* label = form.LabelOf(condition, c.tag);
    ASSERT_TRUE(label) << c.text;
    EXPECT_EQ(label->text(), c.text);
    EXPECT_EQ(label->pos(), QPoint(c.rect.left, c.rect.top)) << c.text;
  }
  // The nested condition's THEN stands two lines under the outer IF.
  const TIFStruct& nested = *condition.Pieces(TIFStruct::ThenPart)[1];
  EXPECT_EQ(form.LabelOf(nested, 2)->y(), condition.ifLabel.top + 2 * kLineHeight);
}

// Builds a formula through the tool bar handlers alone and reads the text back after each step, so
// the order of the steps matters: every expected string contains what the earlier ones left.
TEST(GroupFormulaForm, TypingAndTheToolBarChangeTheFormula) {
  TfGroupFormula form;
  form.show();
  form.tbbtValueAddClick();
  QLineEdit* edit = form.EditOf(*form.Manager().Items()[0]);
  ASSERT_TRUE(edit);
  QTest::keyClicks(edit, "abc");
  // Three typed letters plus one spare give four character widths.
  EXPECT_EQ(edit->width(), 4 * kCharWidth) << "the box grows one character ahead";
  EXPECT_EQ(form.GetFormulaText(), "\"('abc')\"");

  form.tbbtIFAddClick();
  // Items are held by pointer, so this reference still names the same condition when MoveItem
  // reorders the list below; it must not be used after the clear.
  TIFStruct& condition = *form.Manager().Items()[1];
  form.AddToPart(condition, TIFStruct::ConditionPart, false);
  QTest::keyClicks(form.EditOf(*condition.Pieces(TIFStruct::ConditionPart)[0]), "k=1");
  // A value is written in single quotes, the condition's text bare, and the still empty THEN and
  // ELSE parts as "()".
  EXPECT_EQ(form.GetFormulaText(), "\"('abc') + ((k=1)?():())\"");

  form.MoveItem(condition, -1);
  EXPECT_EQ(form.GetFormulaText(), "\"((k=1)?():()) + ('abc')\"");
  form.tbbtClearClick();
  // An empty tree still writes the enclosing pair of double quotes, not an empty string.
  EXPECT_EQ(form.GetFormulaText(), "\"\"");
  EXPECT_FALSE(form.SetFormulaText("no parens"));
}

namespace {

// Sends the event straight to the widget, so the handler has run by the time this returns and the
// real pointer's place doesn't matter. sendEvent takes no ownership, which is why the event can
// live on the stack.
void MouseEnters(QWidget* control) {
  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QApplication::sendEvent(control, &enter);
}

void MouseLeaves(QWidget* control) {
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(control, &leave);
}

// What hovering changes on a label, as one comparable value; the stream operator below lets a
// failed EXPECT_EQ print it as a colour name and weight instead of raw bytes.
struct TLook {
  QColor colour;
  bool bold;
  bool operator==(const TLook&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TLook& look) {
  return out << look.colour.name().toStdString() << (look.bold ? " bold" : "");
}

// Reads the palette role QLabel draws its text with, so a colour set by another role would go
// unnoticed here.
TLook LookOf(const QLabel* label) { return {label->palette().color(QPalette::WindowText), label->font().bold()}; }

const TLook kPlain{QColor(2, 2, 185), false};

}  // namespace

// For each keyword of the outer condition: enter, compare all five labels with the table, leave,
// compare with the plain look. Over THEN, for example, THEN turns bold dark red, IF and ELSE a
// lighter blue, both parentheses bold red, and the nested condition's labels keep their look.
TEST(GroupFormulaForm, TheMouseOverAKeywordMarksItsConditionUntilItLeaves) {
  TfGroupFormula form;
  form.show();
  ASSERT_TRUE(form.SetFormulaText("\"((x>1)?((y)?('q'):('r')):('e'))\""));
  const TIFStruct& outer = *form.Manager().Items()[0];
  const TIFStruct& nested = *outer.Pieces(TIFStruct::ThenPart)[0];
  ASSERT_TRUE(nested.IsCondition());
  const int tags[] = {1, 2, 3, 5, 6};
  const TLook blue{QColor(0, 100, 210), false}, hovered{QColor(183, 0, 0), true}, paren{QColor(Qt::red), true};
  struct Case {
    int hoveredTag;
    std::map<int, TLook> looks;
  } cases[] = {
      {1, {{1, hovered}, {2, blue}, {3, blue}, {5, paren}, {6, paren}}},
      {2, {{1, blue}, {2, hovered}, {3, blue}, {5, paren}, {6, paren}}},
      {3, {{1, blue}, {2, blue}, {3, hovered}, {5, paren}, {6, paren}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hoveredTag);
    MouseEnters(form.LabelOf(outer, c.hoveredTag));
    for (int tag : tags) {
      EXPECT_EQ(LookOf(form.LabelOf(outer, tag)), c.looks.at(tag)) << tag;
      EXPECT_EQ(LookOf(form.LabelOf(nested, tag)), kPlain) << "the nested condition stays as it was, " << tag;
    }
    // Each round has to end plain, or the next keyword would be judged on top of the previous
    // marking.
    MouseLeaves(form.LabelOf(outer, c.hoveredTag));
    for (int tag : tags) EXPECT_EQ(LookOf(form.LabelOf(outer, tag)), kPlain) << tag;
  }

  // A parenthesis marks nothing.
  MouseEnters(form.LabelOf(outer, 5));
  EXPECT_EQ(LookOf(form.LabelOf(outer, 1)), kPlain);

  // The context menu ends the marking: it takes the mouse away before any leave arrives.
  MouseEnters(form.LabelOf(outer, 2));
  // Queued before the click, because a menu that runs its own event loop holds mouseClick until it
  // closes; the timer then fires inside that loop and closes it.
  QTimer::singleShot(0, [] {
    if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
  });
  QTest::mouseClick(form.LabelOf(outer, 2), Qt::RightButton);
  // No leave event was sent after the last enter, so the plain look can only come from the
  // handling of the click.
  for (int tag : tags) EXPECT_EQ(LookOf(form.LabelOf(outer, tag)), kPlain) << tag;
}

TEST(GroupFormulaForm, TheMouseOverAValueColoursItsText) {
  TfGroupFormula form;
  form.show();
  ASSERT_TRUE(form.SetFormulaText("\"('ab')\""));
  QLineEdit* edit = form.EditOf(*form.Manager().Items()[0]);
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->palette().color(QPalette::Text), QColor(Qt::black));
  MouseEnters(edit);
  EXPECT_EQ(edit->palette().color(QPalette::Text), QColor(0, 100, 210));
  MouseLeaves(edit);
  EXPECT_EQ(edit->palette().color(QPalette::Text), QColor(Qt::black));
}

TEST(PlainFormulaForm, NamesAndTemplatesGoWhereTheCursorIs) {
  TfrmFEdit form("a", "Сумма,План,\"Имя поля\"");
  ASSERT_EQ(form.Names().count(), 3);
  EXPECT_EQ(form.Names().item(2)->text(), "Имя поля");
  // Both names must stay selected together: they are joined by the separator here and serve again
  // as the second argument further down.
  form.Names().item(0)->setSelected(true);
  form.Names().item(1)->setSelected(true);
  form.Separator().setCurrentIndex(1);  // " + "
  form.Memo().moveCursor(QTextCursor::End);
  form.bAddClick();
  EXPECT_EQ(form.FormulaText(), "aСумма + План");

  // Nothing selected, "Весь текст" clear: the first argument is empty.
  form.ApplyFunction(1);
  EXPECT_EQ(form.FormulaText(), "aСумма + ПланСложить(, )");

  // With both boxes set, the whole memo becomes the first argument and the selected names, joined
  // by " + ", the second. The result replaces the old text instead of being inserted at the
  // cursor.
  form.WholeText().setChecked(true);
  form.SecondArgument().setChecked(true);
  form.Memo().moveCursor(QTextCursor::End);
  form.ApplyFunction(2);
  EXPECT_EQ(form.FormulaText(), "Умножить(aСумма + ПланСложить(, ), Сумма + План)");

  // The old text is replaced and doesn't reappear as an argument, although "Весь текст" is still
  // checked: this template takes nothing from the memo.
  form.Memo().selectAll();
  form.ApplyFunction(0);
  EXPECT_EQ(form.FormulaText(), "ВзятьИз(\"\", \"\", \"\", 1)");
}

namespace {

std::unique_ptr<mv::TStaticSet> GetFromFields() {
  auto set = std::make_unique<mv::TStaticSet>();
  set->AddField("ИмяПоля", mv::FieldType::String, 255);
  set->AddField("Формула", mv::FieldType::String, 1024);
  set->AddField("РольПоля", mv::FieldType::Integer);
  set->Open();
  for (auto [name, formula] : {std::pair{"Итог", "ВзятьИзСингл(\"План\",\"Сумма=СуммаПлана;Факт=СуммаФакта\",\"КБК\",да,\"\",-1)"},
                               std::pair{"Сумма", ""}, std::pair{"Факт", "Сумма * 2"}}) {
    set->Append();
    set->FieldByName("ИмяПоля").SetAsString(name);
    // A row without a formula keeps the field unset rather than holding an empty string.
    if (*formula) set->FieldByName("Формула").SetAsString(formula);
    set->FieldByName("РольПоля").SetValue(mv::Variant(3));
    set->Post();
  }
  // Appending leaves the set on the last row, while the builder edits the current one, so the set
  // has to go back to "Итог".
  set->First();
  return set;
}

}  // namespace

TEST(GetFromBuilderForm, LoadsTheEditedCallAndWritesWhatTheGridsHold) {
  auto fields = GetFromFields();
  TfFormulaGetIn form;
  // Takes the place of the modal loop: it sees the window after loading, edits it as a user would,
  // and its return value decides whether the grids are written back.
  form.runModal = [](QDialog& dialog) {
    auto& builder = static_cast<TfFormulaGetIn&>(dialog);
    EXPECT_EQ(builder.SourceLayer().text(), "План");
    EXPECT_EQ(builder.DestFields().rowCount(), 2);
    EXPECT_EQ(builder.Keys().rowCount(), 1);
    EXPECT_TRUE(builder.SingleLine().isChecked());
    // isHidden, not isVisible: the window is never shown here, so isVisible would be false for
    // every control in it.
    EXPECT_FALSE(builder.Priority().isHidden());
    builder.Priority().setText("5");
    builder.Filter().setText("Год = 2025");
    return static_cast<int>(QDialog::Accepted);
  };
  form.Execute(nullptr, nullptr, *fields, {});
  EXPECT_EQ(fields->FieldByName("ИмяПоля").AsString(), "Итог") << "back on the edited row";
  // The call is rebuilt, not patched: the pairs read with ";" between them come back with ",", and
  // the priority -1 and the empty filter are replaced by the values typed above.
  EXPECT_EQ(fields->FieldByName("Формула").AsString(),
            "ВзятьИзСингл(\"План\",\"Сумма=СуммаПлана,Факт=СуммаФакта\",\"КБК\",да,\"Год = 2025\",5)");
}

TEST(GetFromBuilderForm, ARefusedWriteIsShownAndTheWindowOpensAgain) {
  auto fields = GetFromFields();
  TfFormulaGetIn form;
  std::vector<std::string> errors;
  form.showError = [&](const std::string& message) { errors.push_back(message); };
  int shown = 0;
  form.runModal = [&](QDialog& dialog) {
    auto& builder = static_cast<TfFormulaGetIn&>(dialog);
    builder.SingleLine().setChecked(false);  // spread over the fields: "Факт" has a formula
    EXPECT_TRUE(builder.Priority().isHidden());
    // Accepts the first time to provoke the refusal and rejects the second, since accepting again
    // would meet the same refusal and reopen the window without end.
    return static_cast<int>(++shown == 1 ? QDialog::Accepted : QDialog::Rejected);
  };
  form.Execute(nullptr, nullptr, *fields, {});
  EXPECT_EQ(shown, 2);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Ошибка денормализации однострочного ВзятьИз: в поле Факт уже задана формула вычисления!");
  ASSERT_TRUE(fields->Locate("ИмяПоля", mv::Variant(std::string("Факт"))));
  // The refused write left the formula that stood in its way untouched.
  EXPECT_EQ(fields->FieldByName("Формула").AsString(), "Сумма * 2");
  EXPECT_THROW(form.ebSourceLayerEditButtonClick(), mv::EBaseException) << "no host, no handbook";
}
