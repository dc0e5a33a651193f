// The register reads: operations of requests (in parts for long lists), the chain of operations,
// requests and amendments behind amended rows, and whether a layer holds amended rows.

#include <gtest/gtest.h>

#include <string>

#include "amendments/tests/uAmendmentsTestSupport.h"
#include "amendments/uAmendmentsRegister.h"

using namespace mv;
using namespace mv::testing;

namespace {

using AmendmentsRegister = AmendmentsDatabase;

TEST_F(AmendmentsRegister, OperationsOfTheRequestsLayerOrOfTheGivenList) {
  auto requests = Opened(kRequestsRegisterLayer);
  requests->GetData()->SetFilter("ИД <> 71");
  requests->GetData()->SetFiltered(true);
  EXPECT_EQ(Column(GetOperationsOfRequests(requests.Get(), nullptr).Get(), "ИД"), "501,502,911");

  auto extra = CoVariables::Create();
  extra->Set("$Layer.Заявка_ИД", Variant("71,52"));
  EXPECT_EQ(Column(GetOperationsOfRequests(requests.Get(), extra.Get()).Get(), "ИД"), "502,711");

  requests->GetData()->SetFilter("ИД = 0");
  auto none = GetOperationsOfRequests(requests.Get(), nullptr);
  EXPECT_TRUE(none->GetData()->Active());
  EXPECT_EQ(none->GetData()->RecordCount(), 0);
}

// Lists longer than one read are read in parts; every part's rows arrive, unchanged.
TEST_F(AmendmentsRegister, LongRequestListsAreReadInParts) {
  for (int n : {256, 257, 600}) {
    SCOPED_TRACE(n);
    Execute("delete from AM_OPERATIONS");
    Execute("delete from AM_REQUESTS");
    const std::string numbers = "with recursive r (n) as (select 1 from rdb$database union all select n + 1 from r where n < " +
                             std::to_string(n) + ") ";
    Execute("insert into AM_REQUESTS " + numbers + "select 1000 + n, 1000 + n, 5, 'З', '01', 2261 from r");
    Execute("insert into AM_OPERATIONS " + numbers + "select 1000 + n, 5000 + n, 'О', 1000 + n, 2262 from r");
    auto operations = GetOperationsOfRequests(Opened(kRequestsRegisterLayer).Get(), nullptr);
    TStaticSet& rows = *operations->GetData();
    EXPECT_EQ(rows.RecordCount(), n);
    EXPECT_FALSE(rows.UpdatesPending());
    EXPECT_TRUE(rows.Locate("ИД", Variant(5000 + n)));
  }
}

TEST_F(AmendmentsRegister, TheChainBehindAmendedRows) {
  auto data = Opened("Тест.СтатьиЗакона", WithAmendmentRows().Get());
  auto chain = GetModificationChain(7, *data->GetData());
  ASSERT_TRUE(chain.operations && chain.requests && chain.amendments);
  EXPECT_EQ(Column(chain.operations.Get(), "ИД"), "501,711");
  EXPECT_EQ(Column(chain.requests.Get(), "ИД"), "51,71");
  EXPECT_EQ(Column(chain.amendments.Get(), "ИД"), "5,7");

  auto onlyRequests = GetModificationChain(2, *data->GetData());
  EXPECT_FALSE(onlyRequests.operations);
  EXPECT_FALSE(onlyRequests.amendments);
  EXPECT_EQ(Column(onlyRequests.requests.Get(), "ИД"), "51,71");
}

TEST_F(AmendmentsRegister, RowsWithoutOperationsOpenTheRegisterEmpty) {
  auto data = Opened("Тест.СтатьиБезПоправок");
  auto chain = GetModificationChain(7, *data->GetData());
  for (ILayer* layer : {chain.operations.Get(), chain.requests.Get(), chain.amendments.Get()}) {
    ASSERT_TRUE(layer);
    EXPECT_TRUE(layer->GetData()->Active());
    EXPECT_EQ(layer->GetData()->RecordCount(), 0);
  }
}

TEST_F(AmendmentsRegister, WhetherALayerHoldsAmendedRows) {
  const struct {
    int32_t layerID;
    bool expected;
  } cases[] = {
      {2263, true},   // layer data with rows of operations
      {2264, false},  // layer data without
      {2265, true},   // the calculation table, not read
      {2260, false},  // a table of its own
      {2279, false},  // no such layer
  };
  for (const auto& c : cases) EXPECT_EQ(LayerHasModifications(c.layerID), c.expected) << c.layerID;
}

}  // namespace
