// The layer handbook on a throw-away database, with no engine in the process: the types as a
// tree with the layers of the chosen type, every layer on the flat page sorted by the clicked
// title, the detail index check, and a type text that names nothing.

#include <gmock/gmock.h>

#include <QHeaderView>
#include <QTableView>
#include <string>
#include <vector>

#include "metaeditors/qt/uAxLayerHandBook.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"

using namespace mv;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

namespace {

// Layers 1 and 3 belong to type 1010000, layer 2 to type 2000000, and none to 1000000; the counts
// and lists expected below rest on this. Name ascending gives layers 1, 3, 2, while Alias
// ascending gives 2, 3, 1, so adding or renaming a row means rechecking the sorted expectations
// too.
constexpr const char* kFixture = R"(
insert into LayerTypes (ID, Name) values (1000000, 'Системные');
insert into LayerTypes (ID, Name) values (1010000, 'Контроллеры');
insert into LayerTypes (ID, Name) values (2000000, 'Бюджетные');
insert into Layers (ID, Name, LayerType, Alias) values (1, 'Описание контроллеров', 1010000, 'В.Контроллеры');
insert into Layers (ID, Name, LayerType, Alias) values (2, 'Расходы', 2000000, 'А.Расходы');
insert into Layers (ID, Name, LayerType, Alias) values (3, 'Параметры', 1010000, 'Б.Параметры');
)";

class LayerHandBook : public ::testing::Test {
 protected:
  void SetUp() override {
    // Registered before the form exists and removed only after the form is released in TearDown,
    // so the form's whole life lies within the registration.
    ObjectFactory()->RegisterObject(kFormsQueryManager,
                                    ComPtr<IUnknown>(static_cast<IQueryManager*>(MakeCom<TQueryManager>(db_.Settings()).Get())));
    form_ = MakeCom<TaxLayerHandBook>();
    form_->InitializeItf(nullptr);
  }
  void TearDown() override {
    form_.Reset();
    ObjectFactory()->UnregisterObject(kFormsQueryManager);
  }

  // The chosen type, as a click on its tree row makes it current.
  void ChooseType(int id) {
    // The filter is dropped first so that the search covers every type, not just those a filter
    // lets through. A failed ASSERT leaves only this helper, and the calling test runs on.
    TStaticSet& types = form_->ssCaption();
    types.SetFiltered(false);
    ASSERT_TRUE(types.Locate("ID", Variant(id)));
  }

  // Walks the detail set from its first row to its end, so the result reflects both the filter and
  // the sort order in force. The cursor is left at the end.
  std::vector<std::string> Layers(const char* field = "NAME") {
    std::vector<std::string> out;
    TStaticSet& layers = form_->ssDetail();
    for (layers.First(); !layers.Eof(); layers.Next()) out.push_back(layers.FieldByName(field).AsString());
    return out;
  }

  // Looks the column up by field name, so the tests don't depend on column order; sections without
  // a column are skipped. It must return void because FAIL() returns from the function.
  void ClickTitle(TCoolGrid& grid, const std::string& field) {
    QHeaderView* header = grid.View()->horizontalHeader();
    for (int section = 0; section < header->count(); ++section)
      if (TCoolGridColumn* column = grid.ColumnAtSection(section); column && column->FieldName() == field) {
        Q_EMIT header->sectionClicked(section);
        return;
      }
    FAIL() << "no column " << field;
  }

  // Declared ahead of the form, so it is built first and destroyed last.
  TestDatabase db_{kFixture};
  ComPtr<TaxLayerHandBook> form_;
};

}  // namespace

TEST_F(LayerHandBook, TheTreePageShowsOnlyTheLayersOfTheChosenType) {
  EXPECT_THAT(form_->tsMain().TabTexts(), ElementsAre("Дерево", "Линейно"));
  EXPECT_TRUE(form_->tsMain().Visible());
  ChooseType(1010000);
  // No sort has been chosen yet, so the order of rows is left open.
  EXPECT_THAT(Layers(), UnorderedElementsAre("Описание контроллеров", "Параметры"));
  ChooseType(2000000);
  EXPECT_THAT(Layers(), ElementsAre("Расходы"));
  ChooseType(1000000);
  EXPECT_THAT(Layers(), ElementsAre()) << "a group holds no layers of its own";
}

TEST_F(LayerHandBook, TheFlatPageListsEveryLayerSortedByTheClickedTitle) {
  // Type 2000000 has one layer, so seeing all three on the flat page proves that the chosen type
  // no longer limits the list.
  ChooseType(2000000);
  form_->tsMain().Tabs()->setCurrentIndex(1);
  ASSERT_TRUE(form_->SecondPageShown());
  EXPECT_EQ(form_->ActiveDetailNumber(), 0);
  EXPECT_THAT(Layers(), UnorderedElementsAre("Описание контроллеров", "Расходы", "Параметры"));

  ClickTitle(form_->cgLinear(), "NAME");
  EXPECT_EQ(form_->ssDetail().IndexFieldNames(), "NAME");
  EXPECT_THAT(Layers(), ElementsAre("Описание контроллеров", "Параметры", "Расходы"));
  // A second click on the same title reverses the order; the click on ALIAS after it starts
  // ascending again.
  ClickTitle(form_->cgLinear(), "NAME");
  EXPECT_THAT(Layers(), ElementsAre("Расходы", "Параметры", "Описание контроллеров"));
  ClickTitle(form_->cgLinear(), "ALIAS");
  EXPECT_THAT(Layers("ALIAS"), ElementsAre("А.Расходы", "Б.Параметры", "В.Контроллеры"));

  form_->tsMain().Tabs()->setCurrentIndex(0);
  EXPECT_FALSE(form_->SecondPageShown());
  EXPECT_THAT(Layers(), ElementsAre("Расходы")) << "back on the tree, the chosen type's layers again";
}

TEST_F(LayerHandBook, ADetailIndexOutOfRangeIsRefusedWithItsNumber) {
  TCoolGrid* grid = nullptr;
  TStaticSet* set = nullptr;
  // -1 stands for the master pair, the types, and 0 for the only detail; 1 and -2 are the nearest
  // indexes outside that range.
  form_->GetDetailGrid(-1, grid, set);
  EXPECT_EQ(grid, &form_->cgCaptions());
  EXPECT_EQ(set, &form_->ssCaption());
  form_->GetDetailGrid(0, grid, set);
  EXPECT_EQ(grid, &form_->cgDetail());
  EXPECT_EQ(set, &form_->ssDetail());
  for (const auto& [index, message] : {std::pair{9, "GetDetailGrid: Выход индекса за диапазон значений! (9)"},
                                       std::pair{1, "GetDetailGrid: Выход индекса за диапазон значений! (1)"},
                                       std::pair{-2, "GetDetailGrid: Выход индекса за диапазон значений! (-2)"}}) {
    try {
      form_->GetDetailGrid(index, grid, set);
      ADD_FAILURE() << index << " was taken";
    } catch (const EBaseException& e) {
      EXPECT_STREQ(e.what(), message);
    }
  }
}

TEST_F(LayerHandBook, NothingCanBeEditedInsertedOrDeleted) {
  for (TCoolGrid* grid : {&form_->cgCaptions(), &form_->cgDetail(), &form_->cgLinear()}) EXPECT_TRUE(grid->GetReadOnly());
  EXPECT_FALSE(form_->navDetail().ButtonEnabled(NavButton::Insert));
  EXPECT_FALSE(form_->navDetail().ButtonEnabled(NavButton::Delete));
}

TEST_F(LayerHandBook, ATypeTextThatNamesNoTypeListsNoLayerAndRaisesNothing) {
  // Spliced unescaped into a quoted condition, this text would close the literal and let 1=1 match
  // all three layers, so a count of zero shows it is taken as a plain value.
  EXPECT_NO_THROW(form_->ShowLayersOfType("x' or 1=1 --"));
  EXPECT_EQ(form_->ssDetail().RecordCount(), 0);
  // A valid type afterwards shows the set still works: layers 1 and 3 make two.
  EXPECT_NO_THROW(form_->ShowLayersOfType("1010000"));
  EXPECT_EQ(form_->ssDetail().RecordCount(), 2);
}
