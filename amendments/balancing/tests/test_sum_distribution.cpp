// Distributing sums: the money arithmetic on plain rows (every case must end with the shares
// adding up exactly to the amount) and the distribution operation over request 12's data rows.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "amendments/balancing/tests/uBasisOperationsFixture.h"
#include "amendments/balancing/uDistributionSumOperController.h"
#include "amendments/balancing/uFieldSumDistributor.h"
#include "engine/fields/uCommonUtils.h"
#include "platform/belmaro/uBaseExceptions.h"

using namespace mv;
using namespace mv::testing;
using ::testing::ElementsAreArray;

namespace {

// Rows of "Сумма" (empty) and "Вес" in this order.
void Fill(TStaticSet& rows, const std::vector<double>& weights) {
  rows.AddField("Сумма", FieldType::Float);
  rows.AddField("Вес", FieldType::Float);
  rows.Open();
  for (double weight : weights) {
    rows.Append();
    // Only the weight is written, so "Сумма" stays null until a distribution fills it.
    rows.FieldByName("Вес").SetAsFloat(weight);
    rows.Post();
  }
}

// Rows are read in the set's current index order, so after sorting by "-Вес" the shares come in
// descending weight.
std::vector<double> Shares(TStaticSet& rows) {
  std::vector<double> shares;
  for (rows.First(); !rows.Eof(); rows.Next()) shares.push_back(rows.FieldByName("Сумма").AsFloat());
  return shares;
}

double Total(const std::vector<double>& shares) {
  double total = 0;
  for (double share : shares) total += share;
  // Adding doubles collects tiny binary errors, so the total is rounded to money before it is
  // compared.
  return RoundMoney(total);
}

// Each share is rounded first and the difference is then settled cent by cent from the top. 100
// over 3 gives 3 × 33.33 = 99.99, so the first row gains a cent. 100 over 6 gives 6 × 16.67 =
// 100.02, so the first two rows lose one each.
TEST(FieldSumDistributor, EqualSharesGiveTheCentsToTheFirstRows) {
  const struct {
    double amount;
    size_t rows;
    std::vector<double> expected;
  } cases[] = {
      {100, 3, {33.34, 33.33, 33.33}},
      {100, 6, {16.66, 16.66, 16.67, 16.67, 16.67, 16.67}},
      // Three rounded cents are one too many: the first row gives it back.
      {0.02, 3, {0, 0.01, 0.01}},
      {-10, 3, {-3.34, -3.33, -3.33}},
      {0, 2, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.amount);
    TStaticSet rows;
    Fill(rows, std::vector<double>(c.rows, 0));
    TFieldSumDistributor::DistributeEqually(rows, "Сумма", c.amount);
    const std::vector<double> shares = Shares(rows);
    // Must stop the test on a mismatch, because the loop below indexes the expected values by the
    // number of shares.
    ASSERT_EQ(shares.size(), c.expected.size());
    for (size_t i = 0; i < shares.size(); ++i) EXPECT_NEAR(shares[i], c.expected[i], 1e-9) << i;
  }
}

TEST(FieldSumDistributor, EverySpreadEndsAndAddsUpExactly) {
  std::vector<double> wide;
  // Makes 19 weights from 1e-9 to 1e9, then divides them by their total so that they add up to
  // one. The smallest earn far less than a cent, so rounding differences have to be settled among
  // very unequal rows.
  for (int e = -9; e <= 9; ++e) wide.push_back(std::pow(10.0, e));
  double wideTotal = 0;
  for (double w : wide) wideTotal += w;
  for (double& w : wide) w /= wideTotal;
  // In the first two cases each row's share rounds to zero and the single cent must still land
  // somewhere. The weights 0.2 and 0.2 add up to 0.4, yet the full 100 has to be given out.
  const struct {
    const char* title;
    double amount;
    std::vector<double> weights;  // empty: the equal algorithm over `rows`
    size_t rows;
  } cases[] = {
      {"a cent over 1,000 rows", 0.01, {}, 1000},
      {"a cent by weight over 1,000 rows", 0.01, std::vector<double>(1000, 0.001), 0},
      {"weights from 1e-9 to 1e9", 1e6 + 0.07, wide, 0},
      {"thirds", 100, {1.0 / 3, 1.0 / 3, 1.0 / 3}, 0},
      {"half a cent is rounded", 100.005, {0.5, 0.5}, 0},
      {"half a cent equally", 0.005, {}, 7},
      {"weights not adding to one", 100, {0.2, 0.2}, 0},
      {"negative weights", 100, {1.5, -0.5}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    TStaticSet rows;
    if (c.weights.empty()) {
      Fill(rows, std::vector<double>(c.rows, 0));
      TFieldSumDistributor::DistributeEqually(rows, "Сумма", c.amount);
    } else {
      Fill(rows, c.weights);
      // The leading minus sorts in descending order, which puts the heaviest row first for the
      // distribution.
      rows.SetIndexFieldNames("-Вес");
      EXPECT_TRUE(TFieldSumDistributor::DistributeByWeight(rows, "Сумма", c.amount, "Вес"));
    }
    // The target is the rounded amount, since an amount such as 100.005 cannot be made up of whole
    // cents.
    EXPECT_NEAR(Total(Shares(rows)), RoundMoney(c.amount), 1e-9);
    // A correct total could still hide fractions of a cent in single rows, so each share must
    // equal its own rounding.
    for (double share : Shares(rows)) EXPECT_NEAR(share, RoundMoney(share), 1e-9) << "whole cents only";
  }
}

// The result tells whether there was anything to weigh by: one non-zero weight is enough for true
// and takes the whole 100, while weights that are all zero give false and leave the shares reading
// 0.
TEST(FieldSumDistributor, WeightsDecideTheSharesAndZeroWeightsGetNothing) {
  const struct {
    std::vector<double> weights;
    std::vector<double> expected;  // in descending weight
    bool spread;
  } cases[] = {
      {{1.0 / 3, 1.0 / 3, 1.0 / 3}, {33.34, 33.33, 33.33}, true},
      {{1, 0}, {100, 0}, true},
      {{0, 0}, {0, 0}, false},
  };
  for (const auto& c : cases) {
    TStaticSet rows;
    Fill(rows, c.weights);
    rows.SetIndexFieldNames("-Вес");
    EXPECT_EQ(TFieldSumDistributor::DistributeByWeight(rows, "Сумма", 100, "Вес"), c.spread);
    const std::vector<double> shares = Shares(rows);
    ASSERT_EQ(shares.size(), c.expected.size());
    for (size_t i = 0; i < shares.size(); ++i) EXPECT_NEAR(shares[i], c.expected[i], 1e-9) << i;
  }
}

// --- The operation over request 12 ----------------------------------------------------------------

class SumDistribution : public BasisOperations {
 protected:
  void SetUp() override {
    BasisOperations::SetUp();
    // Adds lines B and Z to operation 123 beside its line A. They are stored before the request is
    // refreshed and the manager made, so that the operation's rows include them.
    Execute("INSERT INTO TB_NOTES (ID, OPERATION_ID, KBK, LayerRef) VALUES (5, 123, 'B', 3111)");
    Execute("INSERT INTO TB_NOTES (ID, OPERATION_ID, KBK, LayerRef) VALUES (6, 123, 'Z', 3111)");
    FreshRequest();
    manager_ = Manager({}, "1");
    // The returned basis is not kept, because RunOperation gets just the manager and the list.
    Basis(manager_);
    list_ = OnOperation(manager_, 123);
  }
  // Returns either the message of the failure or the resulting rows, so a test compares one string
  // in both cases. Exceptions of other types are not caught and fail the test.
  std::string Distribute(std::initializer_list<std::pair<const char*, const char*>> properties) {
    SetProperties(*list_, properties);
    try {
      RunOperation(kDistributionOperationName, manager_, list_);
    } catch (const EBaseException& e) {
      return e.Message();
    }
    return OperationRows(*list_);
  }

  ComPtr<ITruncBalanceManItf> manager_;
  ComPtr<ILayer> list_;
};

// The columns are Сумма, Сумма1 and Сумма2, each spread on its own. By final amounts A gets 60 ×
// 250 / 300 = 50 and B 60 × 50 / 300 = 10; by the earlier amounts A gets 24 × 190 / 240 = 19 and B
// 5. Each run replaces the amounts of the one before, and the mixed case of "конечные СУММЫ" must
// not matter.
TEST_F(SumDistribution, AmountsAreSpreadEquallyOrByTheBasisAmounts) {
  // Lines A, B and Z (Z is not in the basis). Equal: each year over three rows.
  EXPECT_EQ(Distribute({{"Сумма", "100"}, {"Сумма1", "0.02"}, {"Сумма2", "0"}, {"Алгоритм", "0=Поровну"}, {"ТипСуммы", "Суммы"}}),
            "A:33,34/0/0 B:33,33/0,01/0 Z:33,33/0,01/0 ");
  // By the final amounts: A ends at 250, B at 50, Z weighs nothing.
  EXPECT_EQ(Distribute({{"Сумма", "60"}, {"Сумма1", "0"}, {"Сумма2", "0"}, {"Алгоритм", "1=По весу"}, {"ТипСуммы", "конечные СУММЫ"}}),
            "A:50/0/0 B:10/0/0 Z:0/0/0 ");
  // By the amounts before any request: A 190, B 50.
  EXPECT_EQ(Distribute({{"Сумма", "24"}, {"Сумма1", "0"}, {"Сумма2", "0"}, {"Алгоритм", "1=По весу"}, {"ТипСуммы", "Суммы"}}),
            "A:19/0/0 B:5/0/0 Z:0/0/0 ");
}

TEST_F(SumDistribution, WhatCannotBeDistributedSaysWhyAndChangesNothing) {
  const std::string before = OperationRows(*list_);
  // Each case but the last two leaves out one property. The second lacks the algorithm that the
  // first one set, so SetProperties has to replace the whole set and not add to it. An algorithm
  // is written as number=name, and the message quotes the name.
  const struct {
    std::initializer_list<std::pair<const char*, const char*>> properties;
    std::string message;
  } cases[] = {
      {{{"Сумма", "1"}, {"Сумма1", "0"}, {"Алгоритм", "0=Поровну"}, {"ТипСуммы", "Суммы"}},
       "в свойствах операции не найдена распределяемая сумма"},
      {{{"Сумма", "1"}, {"Сумма1", "0"}, {"Сумма2", "0"}, {"ТипСуммы", "Суммы"}},
       "в свойствах операции не найден алгоритм распределения сумм"},
      {{{"Сумма", "1"}, {"Сумма1", "0"}, {"Сумма2", "0"}, {"Алгоритм", "0=Поровну"}},
       "в свойствах операции не задан тип суммы по которому будет вестись распределение"},
      {{{"Сумма", "1"}, {"Сумма1", "0"}, {"Сумма2", "0"}, {"Алгоритм", "2=Пропорционально"}, {"ТипСуммы", "Суммы"}},
       "не известный алгоритм распределения, Наименование алгоритма:Пропорционально"},
      // By weight, with every line's Сумма1 at 0.
      {{{"Сумма", "1"}, {"Сумма1", "5"}, {"Сумма2", "0"}, {"Алгоритм", "1=По весу"}, {"ТипСуммы", "Суммы"}}, kNoWeightsMessage},
  };
  // With SUM1 at 0 on every line, the 5 of Сумма1 has no weights to follow. The other amounts must
  // then stay untouched too, so a failure in one column may not leave another half done.
  Execute("UPDATE TB_BASIS1 SET SUM1 = 0");
  // The manager, basis and list are made anew so that they work with the changed amounts; those
  // from SetUp were made before the update.
  FreshRequest();
  manager_ = Manager({}, "1");
  Basis(manager_);
  list_ = OnOperation(manager_, 123);
  for (const auto& c : cases) {
    EXPECT_EQ(Distribute(c.properties), c.message);
    EXPECT_EQ(OperationRows(*list_), before);
  }
}

}  // namespace
