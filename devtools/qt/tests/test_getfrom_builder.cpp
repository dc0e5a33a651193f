// The GetFrom builder with a source layer, as the designer opens it through its registered
// controller: the source columns offer the source layer's fields, the automatic filling appends
// its key and value fields, and "Сохранить" adds the destination fields still unnamed (under the
// prefix asked once) from the source's descriptions before it writes the calls; fields may also be
// chosen by hand in a list of the source's field descriptions. Below, the
// source layer's rules on their own: errors, dropping unknown names and how an added field is
// described.

#include <gmock/gmock.h>

#include <QApplication>
#include <QComboBox>
#include <QInputDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>

#include "devtools/designer/tests/uDesignerWorkplace.h"
#include "devtools/designer/tests/uLinksFixture.h"
#include "devtools/formulas/uGetFromSource.h"
#include "devtools/qt/fFormulaGetIn.h"
#include "platform/controls/uForm.h"
#include "platform/controls/uToolBar.h"
#include "platform/zelmar5/qt/uCoolGrid.h"

using namespace mv;
using namespace mv::devtools;
using ::testing::ElementsAre;

namespace {

// The designer's field descriptions get the column "ИмяПоляБД". "Тест.Источник" (800): a source
// with two keys, a money value, a group header, a reference and a hidden system field.
// "Тест.Товары" (700) takes "Цена" from its "Сумма" by "Код".
const std::string kFixture = std::string(mv::testing::kLinksFixture) + R"(
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (9919, 990, 'ИмяПоляБД', 'DBName', 3, 2, 18, 255);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (800, 'Источник', 'LayerData', 'Тест.Источник');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Mask, Width, AggregationType, ClsName) VALUES (801, 800, 'ID', NULL, 'ID', 1, 0, 0, NULL, NULL, NULL, NULL, NULL);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Mask, Width, AggregationType, ClsName) VALUES (802, 800, 'Код', 'Код строки', 'STRFIELD10', 3, 1, 1, 20, '99.99', 80, NULL, NULL);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Mask, Width, AggregationType, ClsName) VALUES (803, 800, 'Период', 'Период', 'INTFIELD00', 1, 1, 2, NULL, NULL, 60, NULL, NULL);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Mask, Width, AggregationType, ClsName) VALUES (804, 800, 'Сумма', 'Сумма плана', 'MONEYFIELD00', 4, 2, 3, NULL, NULL, 100, NULL, NULL);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Mask, Width, AggregationType, ClsName) VALUES (805, 800, 'Итог', 'Итог группы', 'INTFIELD01', 1, 5, 4, NULL, NULL, 70, NULL, NULL);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Mask, Width, AggregationType, ClsName) VALUES (806, 800, 'Справочник', NULL, NULL, 13, 5, 5, NULL, NULL, NULL, 1, 'Тест.Справочник');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Mask, Width, AggregationType, ClsName) VALUES (807, 800, 'Служебное', NULL, 'STRFIELD11', 3, -1, 6, 20, NULL, NULL, NULL, NULL);
UPDATE LayerFields SET Formula1 = 'ВзятьИз("Тест.Источник","Сумма","Код",да)' WHERE ID = 703;
)";

// googletest constructs this fixture anew for each TEST_F, so Start() runs per test. The window
// tests go through Build, which blocks until the builder closes, and then read the field
// descriptions with FieldValue; the later tests skip the window and build a TGetFromSource
// straight from manager_.
class GetFromBuilder : public mv::testing::TDesignerWorkplace {
 protected:
  GetFromBuilder() : TDesignerWorkplace(kFixture) { Start(); }

  // Runs the designer's controller on "Цена" of "Тест.Товары"; `act` works the window.
  void Build(std::function<void(TfFormulaGetIn&)> act) {
    Header("Тест.Товары");
    // The parameters below carry only the set of field descriptions, so the row made current here
    // is what points the controller at "Цена".
    ASSERT_TRUE(Fields().Locate("ИмяПоля", Variant("Цена")));
    bool shown = false;
    // Execute does not return while the modal window is open, so the work is queued beforehand and
    // runs inside the window's own event loop.
    QTimer::singleShot(10, [&] {
      auto* form = dynamic_cast<TfFormulaGetIn*>(QApplication::activeModalWidget());
      ASSERT_NE(form, nullptr);
      shown = true;
      act(*form);
      // A successful save has closed the window already; in every other case it is closed here,
      // otherwise Execute would never return to the test.
      if (form->isVisible()) form->reject();
    });
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Слой", header_->GetDetail("Поля", false, false));
    CreateController("Платформа.Слои.Интерфейс.ПоказатьРедакторВзятьИз")->Execute(params.Get());
    // Catches the case where the controller returns without opening the builder, in which none of
    // the checks inside `act` would have run.
    EXPECT_TRUE(shown);
  }

  // Opens the drop-down of a cell and answers what it offers; the choice `pick` is typed and
  // kept when the cell is left.
  static QStringList DropDown(QTableWidget& grid, int row, int column, const QString& pick) {
    // QTableWidget answers nullptr for a cell that was never filled, and editItem needs an item;
    // the grid takes ownership of the new one.
    QTableWidgetItem* item = grid.item(row, column);
    if (!item) grid.setItem(row, column, item = new QTableWidgetItem());
    grid.setCurrentItem(item);
    grid.editItem(item);
    // While a cell is being edited, indexWidget answers its open editor, so the lookup only works
    // after editItem.
    auto* box = qobject_cast<QComboBox*>(grid.indexWidget(grid.model()->index(row, column)));
    // The marker text makes the caller's list comparison fail with a readable reason instead of a
    // null access.
    if (!box) return {"<no drop-down>"};
    QStringList offered;
    for (int i = 0; i < box->count(); ++i) offered << box->itemText(i);
    box->setCurrentText(pick);
    // Moving the current item away makes the view commit the editor's text to the cell and close
    // the editor. The box must not be used after this, which is why the offered texts are
    // collected first.
    grid.setCurrentItem(nullptr);
    return offered;
  }

  std::string FieldValue(const std::string& field, const std::string& column) {
    TStaticSet& fields = Fields();
    if (!fields.Locate("ИмяПоля", Variant(field))) return "<none>";
    return fields.FieldByName(column).AsString();
  }
};

// Follows one save from the stored formula to the written descriptions. The fixture's formula
// gives one destination row ("Цена" from "Сумма") and one key row ("Код"); the two fillings add
// the rows that have a source field but no destination name, and the save has to name those.
TEST_F(GetFromBuilder, PickListsAutomaticFillingAndAddedFieldsThroughTheWindow) {
  QString prefixCaption, prefixPrompt;
  Build([&](TfFormulaGetIn& form) {
    EXPECT_EQ(form.SourceLayer().text(), "Тест.Источник");
    ASSERT_EQ(form.DestFields().rowCount(), 1);
    // Column 2 holds the source field and column 1 the destination field. The picks repeat what
    // the formula already says, so the fillings below start from an unchanged mapping.
    EXPECT_EQ(DropDown(form.DestFields(), 0, 2, "Сумма"), (QStringList{"Код", "Период", "Сумма", "Итог"}))
        << "no system field, no reference";
    EXPECT_EQ(DropDown(form.DestFields(), 0, 1, "Цена"), (QStringList{"Артикул", "Цена"})) << "no ID";
    EXPECT_EQ(form.DestFields().item(0, 1)->text(), "Цена");

    QTest::mouseClick(&form.AutoKeys(), Qt::LeftButton);
    // The source has two fields of role 1, "Код" and "Период". The formula names the first, so the
    // filling appends only the second, as row 1.
    ASSERT_EQ(form.Keys().rowCount(), 2) << "\"Код\" was there already";
    EXPECT_EQ(form.Keys().item(1, 2)->text(), "Период");
    QTest::mouseClick(&form.AutoDest(), Qt::LeftButton);
    // "Сумма" stands in the destination grid, "Код" and "Период" in the key grid, and ID, the
    // reference and the system field are not offered, which leaves "Итог".
    ASSERT_EQ(form.DestFields().rowCount(), 2) << "the one value field no grid names";
    EXPECT_EQ(form.DestFields().item(1, 2)->text(), "Итог");
    QTest::mouseClick(&form.AutoDest(), Qt::LeftButton);
    EXPECT_EQ(form.DestFields().rowCount(), 2) << "a second filling adds nothing";

    // The save asks for the prefix in a nested modal dialog, and the click on the button does not
    // return until that dialog closes; the answer must therefore be queued before the click.
    QTimer::singleShot(10, [&] {
      auto* input = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(input, nullptr);
      prefixCaption = input->windowTitle();
      prefixPrompt = input->labelText();
      input->setTextValue("Ист");
      input->accept();
    });
    // The button is found by its caption among the window's children.
    for (QPushButton* button : form.findChildren<QPushButton*>())
      if (button->text() == "Сохранить") QTest::mouseClick(button, Qt::LeftButton);
  });
  EXPECT_EQ(prefixCaption, "Добавление полей");
  EXPECT_EQ(prefixPrompt, "Использовать префикс для добавляемых полей:");
  // A key with the same name on both sides is written once, "Код"; one whose names differ is
  // written as destination=source, so the prefixed "Период" becomes "ИстПериод=Период".
  const std::string keys = "\"Код,ИстПериод=Период\"";
  // Each destination field gets its own call with the same key list. The last argument stays "да"
  // for the field that had it and is "нет" for the added one.
  EXPECT_EQ(FieldValue("Цена", "Формула"), "ВзятьИз(\"Тест.Источник\",\"Сумма\"," + keys + ",да)");
  EXPECT_EQ(FieldValue("ИстИтог", "Формула"), "ВзятьИз(\"Тест.Источник\",\"Итог\"," + keys + ",нет)");
  // The database name and the caption come unchanged from the source's row 805; only the field
  // name takes the prefix.
  EXPECT_EQ(FieldValue("ИстИтог", "ИмяПоляБД"), "INTFIELD01");
  EXPECT_EQ(FieldValue("ИстИтог", "НазваниеКолонки"), "Итог группы");
  // Row 805 has role 5, yet the added field gets role 3, whereas the key from row 803 keeps its
  // role 1, type 1 and width 60.
  EXPECT_EQ(FieldValue("ИстИтог", "РольПоля"), "3") << "a group header is added as a calculated value";
  EXPECT_EQ(FieldValue("ИстПериод", "РольПоля"), "1") << "the unnamed key is added too";
  EXPECT_EQ(FieldValue("ИстПериод", "ТипПоля"), "1");
  EXPECT_EQ(FieldValue("ИстПериод", "ШиринаКолонки"), "60");
  // Calls are written to destination fields only, so a key field added on the way stays without a
  // formula.
  EXPECT_EQ(FieldValue("ИстПериод", "Формула"), "");
}

// The save must stop before it writes anything when no prefix is given. The form's hooks stand in
// for its dialogs, so no nested event loop is needed.
TEST_F(GetFromBuilder, ACancelledPrefixAddsNothingAndTheWindowShowsAgain) {
  int shows = 0;
  Build([&](TfFormulaGetIn& form) {
    // Returning false is the user's cancel; the text passed by reference is left alone.
    form.askPrefix = [](std::string&) { return false; };
    std::vector<std::string> errors;
    form.showError = [&](const std::string& message) { errors.push_back(message); };
    // Counts how often the form asks to be run again and answers at once as if closed, so that
    // accept() returns to the test.
    form.runModal = [&](QDialog&) {
      ++shows;
      return static_cast<int>(QDialog::Rejected);
    };
    // Leaves rows without a destination name, the condition under which a save asks for the
    // prefix.
    QTest::mouseClick(&form.AutoDest(), Qt::LeftButton);
    form.accept();
    EXPECT_THAT(errors, ::testing::IsEmpty()) << "a cancel is no error";
  });
  EXPECT_EQ(shows, 1) << "the window came back after the refused save";
  EXPECT_EQ(Fields().RecordCount(), 3);
  // The text is still the one the fixture stored, so the existing call was not rewritten either.
  EXPECT_EQ(FieldValue("Цена", "Формула"), "ВзятьИз(\"Тест.Источник\",\"Сумма\",\"Код\",да)");
}

// Covers the choice list opened by the two select buttons: what it offers, that only marked rows
// are taken, and that a message replaces the list when every field is already named.
TEST_F(GetFromBuilder, FieldsChosenByHandAreTheMarkedOnesTheGridsDoNotName) {
  QString caption;
  QStringList offered;
  std::vector<std::string> errors;
  Build([&](TfFormulaGetIn& form) {
    form.showError = [&](const std::string& message) { errors.push_back(message); };
    // The runner receives the list form in place of a modal loop, so its grid and button are
    // worked synchronously within the click on SelectDest.
    SetModalRunner([&](TForm& shown) {
      caption = shown.Caption();
      auto* grid = dynamic_cast<TCoolGrid*>(TControl::Of(shown.Widget()->findChild<QWidget*>("cgLayerView")));
      ASSERT_TRUE(grid);
      TStaticSet& rows = *grid->GetActiveDataSet();
      // Reads the visible records, so the check covers what the user would see in the grid.
      for (RecBuf record : rows.VisibleRecords()) offered << QString::fromStdString(rows.SectorByName("ИмяПоля").AsString(record));
      // Space marks the current row, so the row has to be located first.
      ASSERT_TRUE(rows.Locate("ИмяПоля", Variant("Итог")));
      QTest::keyClick(grid->View(), Qt::Key_Space);
      auto* ok = dynamic_cast<TToolBarButton*>(TControl::Of(shown.Widget()->findChild<QWidget*>("tbOK")));
      ASSERT_TRUE(ok);
      ok->Click();
    });
    QTest::mouseClick(&form.SelectDest(), Qt::LeftButton);
    // The runner captures this test's locals by reference and must not stay installed after them.
    SetModalRunner(nullptr);
    ASSERT_EQ(form.DestFields().rowCount(), 2);
    EXPECT_EQ(form.DestFields().item(1, 2)->text(), "Итог") << "the one marked";

    // With both keys filled in automatically, the key list has nothing left to offer when
    // SelectKeys is clicked.
    QTest::mouseClick(&form.AutoKeys(), Qt::LeftButton);
    QTest::mouseClick(&form.SelectKeys(), Qt::LeftButton);
    EXPECT_EQ(form.Keys().rowCount(), 2) << "nothing was left to choose";
  });
  // The notice about nothing being left goes through the dialog service checked below, not through
  // the form's error hook.
  EXPECT_THAT(errors, ::testing::IsEmpty());
  EXPECT_EQ(caption, "Добавляемые поля");
  // "Код" and "Сумма" are absent because the formula already puts them in the grids.
  EXPECT_EQ(offered, (QStringList{"Период", "Итог"})) << "no system field, no reference, none a grid names";
  // Stops the test here when no message was shown, since back() on an empty list is undefined.
  ASSERT_FALSE(dialogs_->ShownMessages().empty());
  EXPECT_EQ(dialogs_->ShownMessages().back().text, "Все поля выбраны");
  EXPECT_EQ(dialogs_->ShownMessages().back().caption, "Сообщение");
}

// The constructor itself looks up the layer, so a bad manager or alias is reported before any
// other call. The message uses the layer's name when one is given and falls back to the alias.
TEST_F(GetFromBuilder, TheSourceLayerIsFoundOrNamedInTheError) {
  const struct {
    ILayersManager* manager;
    std::string alias, name, message;
  } cases[] = {
      {nullptr, "Тест.Источник", "", "Не могу получить манеджер слоев."},
      {manager_.Get(), "Тест.Нет", "Нет такого", "Слоя Нет такогоне существует."},
      {manager_.Get(), "Тест.Нет", "", "Слоя Тест.Нетне существует."},
  };
  for (const auto& c : cases) {
    try {
      TGetFromSource source(c.manager, c.alias, c.name);
      ADD_FAILURE() << c.alias << " was found";
    } catch (const EBaseException& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

// Changing the source layer clears only names that cannot belong to the new one. Rows are kept in
// place with an emptied source field, so seven rows go in and seven come out.
TEST_F(GetFromBuilder, ANewSourceKeepsExpressionsAndTheNamesItHas) {
  TGetFromSource source(manager_.Get(), "Тест.Источник");
  TGetFromMapping mapping;
  // "сумма" differs from the field only in case and "Служебное" is a hidden field that does exist,
  // so both stay; "Цена" is a plain name the source lacks and is cleared; the product and the
  // quoted text are expressions, not names, and are left alone.
  for (const char* value : {"Сумма", "сумма", "Цена", "Сумма*2", "'итог'", "Служебное", ""})
    mapping.destRows.push_back({"Куда", value, false, "SUM"});
  mapping.keyRows = {{"Код", "Код"}, {"Артикул", "Артикул"}};
  DropUnknownSourceFields(mapping, source);
  std::vector<std::string> kept;
  for (const auto& row : mapping.destRows) kept.push_back(row.sourceField);
  EXPECT_THAT(kept, ElementsAre("Сумма", "сумма", "", "Сумма*2", "'итог'", "Служебное", ""));
  // Key rows follow the same rule: "Артикул" is no field of the source, so its source side is
  // emptied.
  EXPECT_EQ(mapping.keyRows[0].sourceField, "Код");
  EXPECT_EQ(mapping.keyRows[1].sourceField, "");
}

// Checks which attributes an added field copies and which it changes, on a set of fields built by
// hand.
TEST_F(GetFromBuilder, AnAddedFieldIsDescribedAsItsSource) {
  // "Код" stands for a field of an applied type, as a substituted applied type marks it.
  TStaticSet& described = manager_->GetPrototype(Variant("Тест.Источник"))->GetDescription()->Fields()->Data();
  ASSERT_TRUE(described.Locate("FieldName", Variant("Код")));
  described.Edit();
  described.FieldByName("FieldFlags").SetValue(Variant(1));
  described.FieldByName("FIELDTYPEREF").SetValue(Variant(77));
  described.Post();
  // Built after the description was edited, so that the applied type is in place whenever the
  // source reads it.
  TGetFromSource source(manager_.Get(), "Тест.Источник");

  // The set has no columns for the database name, caption or width, so adding a field must also
  // work when the destination lacks some of the columns it could fill.
  TStaticSet fields;
  for (const char* name : {"ИмяПоля", "Маска"}) fields.AddField(name, FieldType::String, 50);
  for (const char* name : {"РольПоля", "ТипПоля", "ПрикладнойТипИД", "РазмерПоля"}) fields.AddField(name, FieldType::Integer);
  fields.Open();
  const TGetFromColumns columns;
  // The source name is given in lower case and still finds "Код".
  source.AddFieldTo(fields, columns, "НовыйКод", "код");
  source.AddFieldTo(fields, columns, "НоваяСумма", "Сумма");
  source.AddFieldTo(fields, columns, "Нет", "Несуществующее");
  ASSERT_EQ(fields.RecordCount(), 2) << "an unknown source field adds nothing";

  // Values are compared as text, with "" for an empty column. "Код" is stored with type 3, mask
  // 99.99 and size 20: its type becomes 21 with the reference 77, the mask is dropped and the size
  // kept. "Сумма" has role 2, which becomes 3, while its type 4 is copied.
  const struct {
    const char* name;
    const char* role;
    const char* type;
    const char* typeRef;
    const char* mask;
    const char* size;
  } expected[] = {
      {"НовыйКод", "1", "21", "77", "", "20"},   // applied type: no mask
      {"НоваяСумма", "3", "4", "", "", ""},       // money: a calculated value
  };
  for (const auto& e : expected) {
    ASSERT_TRUE(fields.Locate("ИмяПоля", Variant(e.name))) << e.name;
    EXPECT_EQ(fields.FieldByName("РольПоля").AsString(), e.role) << e.name;
    EXPECT_EQ(fields.FieldByName("ТипПоля").AsString(), e.type) << e.name;
    EXPECT_EQ(fields.FieldByName("ПрикладнойТипИД").AsString(), e.typeRef) << e.name;
    EXPECT_EQ(fields.FieldByName("Маска").AsString(), e.mask) << e.name;
    EXPECT_EQ(fields.FieldByName("РазмерПоля").AsString(), e.size) << e.name;
  }
}

// Runs the naming step twice with one prefix object, first as a call of several rows and then as a
// single-line one, against a set where the prefixed name of "Сумма" is already taken.
TEST_F(GetFromBuilder, AMissingFieldIsNamedOnceAndAnExistingOneMustHaveNoFormula) {
  TGetFromSource source(manager_.Get(), "Тест.Источник");
  TStaticSet fields;
  for (const char* name : {"ИмяПоля", "Формула"}) fields.AddField(name, FieldType::String, 100);
  fields.Open();
  fields.Append();
  // With the prefix "Ист" the source field "Сумма" gets exactly this name, and the formula is what
  // makes the clash.
  fields.FieldByName("ИмяПоля").SetAsString("ИстСумма");
  fields.FieldByName("Формула").SetAsString("1+1");
  fields.Post();
  int asked = 0;
  // The second member starts without a value, meaning that no prefix has been answered yet;
  // passing the same object to both runs is what lets the answer be reused.
  TGetFromPrefix prefix{[&](std::string& text) {
                          ++asked;
                          text = "Ист";
                          return true;
                        },
                        std::nullopt};
  // The explicit return type matters: without it the lambda would return a copy of the source.
  auto sourceOf = [&]() -> const TGetFromSource& { return source; };

  TGetFromMapping multiRow;
  // An empty first member is a destination still to be named. "Период" comes first so that one row
  // succeeds before the second is refused.
  multiRow.destRows = {{"", "Период", false, "SUM"}, {"", "Сумма", false, "SUM"}};
  try {
    AddMissingGetFromFields(fields, {}, multiRow, sourceOf, prefix);
    ADD_FAILURE() << "ИстСумма has a formula";
  } catch (const EBaseException& e) {
    EXPECT_EQ(e.Message(), "Поле ИстСумма уже существует и для него задана формула");
  }
  EXPECT_EQ(multiRow.destRows[0].currentField, "ИстПериод") << "the row before the refusal keeps its name";
  EXPECT_TRUE(fields.Locate("ИмяПоля", Variant("ИстПериод")));

  // The copy carries the name given to the first row, so only the second, cleared here, has to be
  // named in this run.
  TGetFromMapping singleLine = multiRow;
  singleLine.singleLine = true;
  singleLine.destRows[1].currentField.clear();
  AddMissingGetFromFields(fields, {}, singleLine, sourceOf, prefix);
  EXPECT_EQ(singleLine.destRows[1].currentField, "ИстСумма") << "a single-line call may name a field with a formula";
  EXPECT_EQ(asked, 1) << "the prefix is asked once per run";
  // The hand-made "ИстСумма" and the added "ИстПериод": the single-line run reused the existing
  // field and added no duplicate.
  EXPECT_EQ(fields.RecordCount(), 2);
}

}  // namespace
