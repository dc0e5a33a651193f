/*
 * Exercises grouping end to end on a small in-memory grid: a total typed into a group row, a check
 * clicked there, column controllers, creation and release of the manager, and the drop-down filter
 * list. Edits go in through the Qt model as a user's would, and are taken up when the set posts
 * the row. Results are then read from the set itself, with group rows skipped by their node field,
 * so the tests see what happened to the data records and not only what is drawn. The change log
 * serves as the check that group rows never count as data to save.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModel>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/zelmar5/qt/uGridFooter.h"
#include "ui/layer/adapters/uCoolGridView.h"
#include "ui/layer/grouping/tests/uGroupingTestGrid.h"
#include "ui/layer/grouping/uAutoGroupOnGrid.h"
#include "ui/layer/grouping/uGroupHelperEx.h"
#include "ui/layer/grouping/uRecordValueRedistributor.h"

using namespace mv;
using mv::testing::TGroupingGrid;
using mv::testing::TLine;
using Rows = std::vector<std::string>;

namespace {

// Reads record buffers straight from the tree order, so records hidden in a collapsed group are
// included and the cursor does not move. Group rows are dropped first, since they share the set
// with the data. The order of the result is what lets the tests compare it position by position.
std::vector<double> Amounts(TStaticSet& set, const char* key) {
  std::vector<double> amounts;
  for (RecBuf record : TGroupHelper::TreeOrder(set)) {
    if (FictiveNode(set.FieldByName(kGroupNodeField).Sector().AsVariant(record))) continue;
    if (set.FieldByName("Ключ").Sector().AsString(record) != key) continue;
    amounts.push_back(set.FieldByName("Сумма").Sector().AsFloat(record));
  }
  return amounts;
}

// A grid grouped by key under a manager: A has three records, B one.
struct Managed {
  // The manager is built on the grid inside g, so g has to stay declared before it: members are
  // constructed in that order and destroyed in reverse.
  explicit Managed(std::vector<TLine> lines) : g(lines), manager(MakeCom<TGroupHelperEx>(g.grid)) {
    manager->SetGroupingColumns("Ключ");
  }
  // Finalize runs while both the grid and the set still exist, because members are destroyed only
  // after this body.
  ~Managed() { manager->Finalize(); }
  TCoolGridColumn& Column(const char* field) { return *g.grid.ColumnByFieldName(field); }
  // Types into the cell of the group row shown first, then leaves the row (posting it).
  void TypeIntoGroupRow(const char* caption, const QVariant& value, int role = Qt::EditRole) {
    // Row 0 is the row of group A: the groups are collapsed and A sorts before B. The column is
    // looked up by its caption, not its field name. A failed ASSERT leaves only this helper, and
    // the calling test goes on.
    QAbstractItemModel& model = *g.grid.View()->model();
    ASSERT_TRUE(model.setData(model.index(0, g.SectionOf(caption)), value, role));
    // Post only when the edit left the set in an editing state; it is this step that carries a
    // typed value from the group row to the records.
    if (g.set.State() != DataSetState::Browse) g.set.Post();
  }
  TGroupingGrid g;
  ComPtr<TGroupHelperEx> manager;
};

// The weights go to the quantity field and the amounts to the sum field. B's single amount of 5 is
// fixed, so a test can tell if a change to A leaks into it.
std::vector<TLine> ThreeAndOne(double a1, double a2, double a3, int w1, int w2, int w3) {
  return {{Variant("A"), "x", a1, w1}, {Variant("A"), "y", a2, w2}, {Variant("A"), "z", a3, w3}, {Variant("B"), "x", 5, 1}};
}

}  // namespace

// Shares are rounded to cents, so they can miss the typed total; the difference has to end up in
// the records. Every case checks each share and also their sum.
TEST(Redistribution, TotalsLandExactlyOnTheValueTyped) {
  struct Case {
    const char* name;
    int w1, w2, w3;
    double oldTotal;  // < 0: split equally
    double newTotal;
    std::vector<double> expected;
  };
  // Fourth case: 100 * 10/60, 20/60 and 40/60 give 16.67, 33.33 and 66.67, together 116.67. The
  // excess 16.67 is taken off as 5.56, 5.56 and 5.55, which leaves 11.11, 27.77 and 61.12. With -7
  // the raw shares add up to -8.17, and 0.39 is added back to each. In the equal splits the odd
  // cent goes to the first record.
  const Case cases[] = {
      {"in proportion", 10, 20, 30, 60, 100, {16.67, 33.33, 50.00}},
      {"old total 0: equal shares", 10, 20, 30, 0, 100, {33.34, 33.33, 33.33}},
      {"split equally", 1, 1, 1, -1, 10, {3.34, 3.33, 3.33}},
      {"weights that do not add up to the old total", 10, 20, 40, 60, 100, {11.11, 27.77, 61.12}},
      {"a negative residue", 10, 20, 40, 60, -7, {-0.78, -1.94, -4.28}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Managed m(ThreeAndOne(10, 20, 30, c.w1, c.w2, c.w3));
    // The group is chosen by the current row, so the cursor has to stand on A's heading before the
    // call.
    ASSERT_TRUE(m.g.GotoGroupRow("Ключ: A"));
    if (c.oldTotal < 0)
      TRecordValueRedistributor::SplitEqually(m.g.grid, m.Column("Сумма"), c.newTotal);
    else
      TRecordValueRedistributor::Redistribute(m.g.grid, m.Column("Сумма"), m.g.set.FieldByName("Кол"), c.oldTotal,
                                              c.newTotal);
    const std::vector<double> amounts = Amounts(m.g.set, "A");
    ASSERT_EQ(amounts.size(), 3u);
    double sum = 0;
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_NEAR(amounts[i], c.expected[i], 1e-9) << i;
      sum += amounts[i];
    }
    EXPECT_NEAR(sum, c.newTotal, 1e-9);
    EXPECT_EQ(Amounts(m.g.set, "B"), std::vector<double>{5}) << "the other group is left alone";
    EXPECT_TRUE(m.g.GotoGroupRow("Ключ: A"));
  }
}

TEST(GroupingManager, ATotalTypedIntoAGroupRowIsSplitOverItsRecordsAndTheRowStaysUnsaved) {
  // Equal quantities, but unequal amounts: a spread in proportion to the old amounts would give
  // 15, 30 and 45, so the expected 30, 30, 30 shows that the default split is equal.
  Managed m(ThreeAndOne(10, 20, 30, 1, 1, 1));
  m.TypeIntoGroupRow("Сумма", "90");
  EXPECT_EQ(Amounts(m.g.set, "A"), (std::vector<double>{30, 30, 30}));
  EXPECT_EQ(m.g.Cell(0, m.g.SectionOf("Сумма")), TotalNumberText(90)) << "the group is recomputed";
  EXPECT_EQ(m.g.Cell(0, m.g.SectionOf("Количество")), TotalNumberText(1)) << "an average shows two decimals";
  EXPECT_EQ(m.g.Cell(0, m.g.SectionOf("Подключ")), "") << "a column without a total shows nothing on a group row";
  // The grid helper commits its lines when it is built, so whatever the log holds now comes from
  // this edit.
  const auto log = m.g.set.ChangeLog();
  ASSERT_EQ(log.size(), 3u) << "the three records, not the group row";
  for (const auto& entry : log) EXPECT_FALSE(FictiveNode(m.g.set.FieldByName(kGroupNodeField).Sector().AsVariant(entry.buffer)));

  // An empty text is not a total of zero: the records become null rather than 0.
  m.TypeIntoGroupRow("Сумма", "");
  for (RecBuf record : m.g.set.Relation().Order()) {
    const bool dataOfA = m.g.set.FieldByName("Ключ").Sector().AsString(record) == "A" &&
                         !FictiveNode(m.g.set.FieldByName(kGroupNodeField).Sector().AsVariant(record));
    if (dataOfA) EXPECT_TRUE(m.g.set.FieldByName("Сумма").Sector().IsNull(record)) << "an empty text clears the records";
  }
}

TEST(GroupingManager, ACheckClickedInAGroupRowTicksEveryRecordOfTheGroup) {
  Managed m(ThreeAndOne(10, 20, 30, 1, 1, 1));
  m.TypeIntoGroupRow("Отметка", Qt::Checked, Qt::CheckStateRole);
  // Marks start at 0, so three ticks in A add up to 3; if B's record had been ticked too, the sum
  // would be 4.
  int ticked = 0;
  for (RecBuf record : TGroupHelper::TreeOrder(m.g.set))
    if (!FictiveNode(m.g.set.FieldByName(kGroupNodeField).Sector().AsVariant(record)))
      ticked += static_cast<int>(m.g.set.FieldByName("Отметка").Sector().AsInteger(record));
  EXPECT_EQ(ticked, 3);
  // Refreshes the group rows from their records before the state of the row is read; the cursor
  // then goes to A, as the state is asked for through a field of the set.
  m.manager->GetGroupHelper().RefreshGroup(m.g.grid, true);
  ASSERT_TRUE(m.g.GotoGroupRow("Ключ: A"));
  EXPECT_EQ(TColumnEventsWrapper::GroupRowCheckState(m.g.set.FieldByName("Отметка")), 1) << "all ticked";
}

TEST(GroupingManager, AnOwnColumnControllerTakesTheEditAndAnUnsupportedTotalRaises) {
  Managed m(ThreeAndOne(10, 20, 30, 1, 1, 1));
  // Keeps a clone of the parameters, so that they can be checked after the edit is over.
  struct Recorder : ComImplements<TBaseObject, IController> {
    ComPtr<IParamValues> seen;
    void Execute(IParamValues* params) override { seen = CloneParams(params); }
  };
  auto recorder = MakeCom<Recorder>();
  m.manager->SetColumnController("Сумма", recorder);
  m.TypeIntoGroupRow("Сумма", "90");
  ASSERT_TRUE(recorder->seen);
  // The controller gets the new total both as a number and as the text typed, along with the old
  // total, 10 + 20 + 30 = 60.
  EXPECT_EQ(recorder->seen->Get_Value("НовоеЗначение").AsDouble(), 90);
  EXPECT_EQ(recorder->seen->Get_Value("СтароеЗначение").AsDouble(), 60);
  EXPECT_EQ(recorder->seen->Get_AsString("НовоеЗначениеТекст"), "90");
  EXPECT_EQ(Amounts(m.g.set, "A"), (std::vector<double>{10, 20, 30})) << "the default spreading did not run";

  // This column has no controller of its own, so the default path runs. The value is set outside
  // the try block, so only an exception from Post can satisfy the check.
  QAbstractItemModel& model = *m.g.grid.View()->model();
  model.setData(model.index(0, m.g.SectionOf("Количество")), "4", Qt::EditRole);
  try {
    m.g.set.Post();
    ADD_FAILURE() << "an average cannot be spread";
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "TSetValueInFictiveRecordInTruncTable: тип группировки не поддерживается: 0");
  }
}

// One deletion, one edit and one insertion are left pending on purpose before the manager exists.
// Grouping adds fields and rows to the same open set, and none of that may disturb or join these
// changes.
TEST(GroupingManager, CreatingAndFreeingItKeepsEveryPendingChange) {
  TGroupingGrid g({{Variant("A"), "x", 1, 1}, {Variant("A"), "y", 2, 1}, {Variant("B"), "z", 3, 1}});
  ASSERT_TRUE(g.set.Locate("Подключ", Variant("y")));
  g.set.Delete();
  ASSERT_TRUE(g.set.Locate("Подключ", Variant("x")));
  g.set.Edit();
  g.set.FieldByName("Сумма").SetAsFloat(10);
  g.set.Post();
  g.set.Append();
  g.set.FieldByName("Ключ").SetAsString("C");
  g.set.Post();

  auto view = MakeCom<TCoolGridView>(&g.grid, false);
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Грид", Variant(ComPtr<IViewControl>(view)));
  MakeCom<TCreateGroupHelper>()->Execute(params.Get());
  EXPECT_TRUE(g.grid.Option(GridOption::Grouping));
  auto manager = params->Get_Value("МенеджерГруппировки").AsInterface<IGroupingManager>();
  ASSERT_TRUE(manager);
  manager->SetGroupingColumns("Ключ");
  EXPECT_EQ(manager->GetGroupingColumns(), "Ключ");
  // An empty column list ungroups the grid before the manager is released.
  manager->SetGroupingColumns("");
  MakeCom<TFreeGroupHelper>()->Execute(params.Get());
  EXPECT_FALSE(g.grid.Option(GridOption::Grouping));

  // The statuses stand in the order the changes were made above: y deleted, x edited, C added. A
  // group row in the log would make the list longer.
  std::vector<ChangeStatus> statuses;
  for (const auto& entry : g.set.ChangeLog()) statuses.push_back(entry.status);
  EXPECT_EQ(statuses, (std::vector<ChangeStatus>{ChangeStatus::Deleted, ChangeStatus::Modified, ChangeStatus::Inserted}));
  EXPECT_FALSE(g.set.Locate("Подключ", Variant("y"))) << "the deleted record stays deleted";
}

TEST(GroupingManager, TheDropDownFilterListsValuesOfDataRecordsOnly) {
  // Calls the controller as the grid would, with object handles in the parameters, and marks the
  // selected entry with a star.
  auto listOf = [](TGroupingGrid& g, const char* field) {
    TTextList list;
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Объект", Variant(g.grid.ObjectHandle()));
    params->Set_Value("Поле", Variant(g.set.FieldByName(field).ObjectHandle()));
    params->Set_Value("Список", Variant(list.ObjectHandle()));
    MakeCom<TDropDownFilterOnGridWithGrouping>()->Execute(params.Get());
    EXPECT_TRUE(params->Get_Value("результат").AsBool());
    std::vector<std::string> texts;
    for (const auto& [text, selected] : list.items) texts.push_back(text + (selected ? "*" : ""));
    return texts;
  };
  TGroupingGrid empty({});
  EXPECT_EQ(listOf(empty, "Сумма"), (Rows{kCancelColumnFilterText}));

  Managed m(ThreeAndOne(10, 20, 30, 1, 1, 1));
  EXPECT_EQ(listOf(m.g, "Сумма"), (Rows{kCancelColumnFilterText, "5", "10", "20", "30"})) << "not the group totals 60";
  // Two records have sub-key x, with amounts 10 and 5. The amount column's own filter "10" does
  // not narrow its list, so 5 is still offered and 10 is merely marked as selected.
  m.g.grid.SetColumnFilter(m.Column("Подключ"), "x");
  m.g.grid.SetColumnFilter(m.Column("Сумма"), "10");
  EXPECT_EQ(listOf(m.g, "Сумма"), (Rows{kCancelColumnFilterText, "5", "10*"})) << "under the other columns' filters";
  EXPECT_EQ(m.g.set.RecordCount(), 2) << "the set's view is as it was";
}
