// Loading the rows of requests in batches of 16 and tying field changes to their change rows.

#include <gmock/gmock.h>

#include "refdata/tests/uRequestsTestSupport.h"
#include "refdata/uRequestChanges.h"
#include "refdata/uRequestKeys.h"

using namespace mv;
using namespace mv::requests;
using ::testing::ElementsAre;

namespace {

// Makes requests 1 to count, all with one account, as input for the loading functions. The tests
// below first check the text of the conditions built from such a list, then load rows through
// them, and finally tie loaded field rows to their change rows. Linking works on the two layers a
// load has filled, so it comes after the load. A request is identified by account and number
// together, which is why the rows stored for the tests repeat numbers and keys on purpose.
RequestList Requests(int count, const Variant& account = Variant::Null()) {
  RequestList requests;
  for (int n = 1; n <= count; ++n) requests.push_back(MakeCom<TNCIRequestID>(account, n));
  return requests;
}

TEST(RequestConditions, BatchesOfSixteenWithTheExactTerms) {
  // No requests give no condition, not an empty one that would restrict nothing.
  EXPECT_TRUE(RequestConditions({}).empty());
  struct Case {
    int requests;
    size_t conditions;
  };
  // The count is the number of requests divided by 16 and rounded up: 16 still fit in one
  // condition, 17 need a second, 33 a third.
  for (const Case c : {Case{1, 1}, Case{16, 1}, Case{17, 2}, Case{33, 3}})
    EXPECT_EQ(RequestConditions(Requests(c.requests)).size(), c.conditions) << c.requests << " requests";

  // A lone request gets no outer brackets. With two, as below, each pair is bracketed so that OR
  // joins whole requests.
  EXPECT_THAT(RequestConditions({MakeCom<TNCIRequestID>(Variant::Null(), 7)}),
              ElementsAre("(FacialAccCls is NULL) AND (НомерЗаявки=7)"));
  // The second request has an empty Variant as its account and yields the same "is NULL" as
  // Variant::Null() does.
  EXPECT_THAT(RequestConditions({MakeCom<TNCIRequestID>(Variant(12), 7), MakeCom<TNCIRequestID>(Variant(), 8)}),
              ElementsAre("((FacialAccCls=12) AND (НомерЗаявки=7)) OR ((FacialAccCls is NULL) AND (НомерЗаявки=8))"));
  const std::vector<std::string> seventeen = RequestConditions(Requests(17));
  // Sixteen requests went into the first condition, so the second holds just number 17 and has the
  // form of a lone request.
  EXPECT_EQ(seventeen[1], "(FacialAccCls is NULL) AND (НомерЗаявки=17)");
}

TEST(RequestID, AccountConditionOfARequestWithAndWithoutAccount) {
  auto none = MakeCom<TNCIRequestID>(Variant::Null(), 3);
  EXPECT_EQ(none->AccountID(), -1);
  // The text carries its own leading space or, with an account, its equals sign, so it can be put
  // directly behind a field name.
  EXPECT_EQ(none->AccountCondition(), " is NULL");
  auto some = MakeCom<TNCIRequestID>(Variant(12), 3);
  EXPECT_EQ(some->AccountCondition(), "=12");
  EXPECT_EQ(some->Number(), 3);
}

class RequestChanges : public mv::testing::RequestsDatabase {
 protected:
  // Sorted, so the tests need not depend on the order in which the batches bring their rows.
  static std::vector<int64_t> IDs(ILayer& layer) {
    std::vector<int64_t> ids;
    TStaticSet& data = *layer.GetData();
    for (RecBuf record : data.RecordBuffers()) ids.push_back(data.SectorByName("ID").AsInteger(record));
    std::sort(ids.begin(), ids.end());
    return ids;
  }
};

TEST_F(RequestChanges, SeventeenRequestsLoadEveryRowAndOnlyTheirs) {
  // One request more than is asked for below: the row of request 18 must stay out.
  for (int n = 1; n <= 18; ++n) {
    AddChange(n, Variant::Null(), n, "Тест.БезКонтекста", Variant::Null(), "k" + std::to_string(n), Variant::Null());
    AddFieldChange(n, Variant::Null(), n, "Тест.БезКонтекста", Variant::Null(), "k" + std::to_string(n), Variant::Null(),
                   "Шифр", "v");
  }
  // Has number 1 like a requested one but belongs to account 12. A condition on the number alone
  // would load it as an eighteenth row.
  AddChange(100, Variant(12), 1, "Тест.БезКонтекста", Variant::Null(), "other account", Variant::Null());
  ComPtr<ILayer> fieldChanges, changes;
  LoadRequestChanges(Requests(17), kBothRowKinds, nullptr, fieldChanges, changes);
  ASSERT_TRUE(changes && fieldChanges);
  EXPECT_EQ(IDs(*changes).size(), 17u);
  EXPECT_EQ(IDs(*fieldChanges).size(), 17u);
  EXPECT_FALSE(changes->GetUpdatesPending()) << "loaded as unchanged rows";

  ComPtr<ILayer> onlyChanges, noFields;
  // The same number 1, now with account 12, finds row 100 and not row 1.
  LoadRequestChanges({MakeCom<TNCIRequestID>(Variant(12), 1)}, kChangeRows, nullptr, noFields, onlyChanges);
  EXPECT_THAT(IDs(*onlyChanges), ElementsAre(100));
  EXPECT_FALSE(noFields) << "field changes were not asked for";
}

TEST_F(RequestChanges, RequestsOfAnAliasAreFoundByTheirRowsWhateverTheAliasHolds) {
  // The quote and the comma must not end or split the alias when it is used to look for requests.
  const std::string hostile = "Тест.Справ'очник, ещё";
  AddChange(1, Variant::Null(), 4, hostile, Variant::Null(), "a'b;c,d", Variant::Null());
  AddChange(2, Variant::Null(), 4, "Тест.БезКонтекста", Variant::Null(), "same request", Variant::Null());
  AddChange(3, Variant::Null(), 5, "Тест.БезКонтекста", Variant::Null(), "other request", Variant::Null());
  ComPtr<ILayer> fieldChanges, changes;
  // Works in two steps: row 1 identifies request 4 through the alias, then the rows of request 4
  // are loaded whatever their alias, which brings row 2. Request 5 does not touch the alias, so
  // row 3 stays out.
  LoadLayerRequestChanges(hostile, nullptr, kChangeRows, fieldChanges, changes);
  EXPECT_THAT(IDs(*changes), ElementsAre(1, 2)) << "every row of the request that changes the alias";
}

TEST_F(RequestChanges, FieldChangesLinkToTheirChangeRowOnBothLevels) {
  // The same natural key on the top level and under an owning record, in two requests.
  AddChange(1, Variant::Null(), 1, "Тест.Справочник", Variant::Null(), "k", Variant("01"));
  // Differs from row 1 in alias and owning key; row 3 differs from row 1 in account and request
  // number. Matching by natural key alone would mix up the three.
  AddChange(2, Variant::Null(), 1, "Тест.Справочник.Строки", Variant("k"), "k", Variant("01"));
  AddChange(3, Variant(12), 2, "Тест.Справочник", Variant::Null(), "k", Variant("01"));
  AddFieldChange(11, Variant::Null(), 1, "Тест.Справочник", Variant::Null(), "k", Variant("01"), "Наименование", "верх");
  AddFieldChange(12, Variant::Null(), 1, "Тест.Справочник.Строки", Variant("k"), "k", Variant("01"), "Наименование", "низ");
  AddFieldChange(13, Variant(12), 2, "Тест.Справочник", Variant::Null(), "k", Variant("01"), "Наименование", "другая");
  AddFieldChange(14, Variant::Null(), 1, "Тест.Справочник", Variant::Null(), "без пары", Variant("01"), "Наименование", "-");
  ComPtr<ILayer> fieldChanges, changes;
  LoadRequestChanges({MakeCom<TNCIRequestID>(Variant(), 1), MakeCom<TNCIRequestID>(Variant(12), 2)}, kBothRowKinds,
                     nullptr, fieldChanges, changes);
  // Fills the owner ID in the loaded field rows: 11 goes to change 1, 12 to change 2 and 13 to
  // change 3. Row 14 has a key without a change row.
  LinkFieldChangesToChanges(changes.Get(), fieldChanges.Get());
  TStaticSet& fields = *fieldChanges->GetData();
  // Moves the field layer's current record to the given ID and turns a null owner into -1, which
  // no change row here uses as its ID.
  auto owner = [&](int id) {
    EXPECT_TRUE(fields.Locate("ID", Variant(id)));
    return fields.FieldByName(kOwnerChangeID).IsNull() ? -1 : fields.FieldByName(kOwnerChangeID).AsInteger();
  };
  EXPECT_EQ(owner(11), 1);
  EXPECT_EQ(owner(12), 2);
  EXPECT_EQ(owner(13), 3);
  EXPECT_EQ(owner(14), -1) << "a row without its change row is left alone";
  EXPECT_EQ(fields.RecordCount(), 4) << "no rows are inserted";
}

TEST_F(RequestChanges, AnOldLayoutChangeLayerGetsTheContextFieldAndSetsTheFlag) {
  AddChange(1, Variant::Null(), 1, "Тест.БезКонтекста", Variant::Null(), "k", Variant::Null());
  // The change layer as the old request layout describes it: without the header context.
  Execute("delete from LayerFields where ID = 29817");
  // Taken after the field's description is deleted, so the layer opens without the header context
  // that the next call has to add.
  ComPtr<ILayer> changes = Layer(kChangesLayer);
  changes->Open(nullptr, false);
  TStaticSet& data = *changes->GetData();
  ASSERT_FALSE(data.FindField(kHeaderContext));
  ASSERT_EQ(data.RecordCount(), 1);
  // Opening such a layer does not set the flag; the call below does.
  EXPECT_FALSE(OldLayout());
  EXPECT_TRUE(EnsureHeaderContextFields(changes.Get(), nullptr));
  EXPECT_TRUE(data.FindField(kHeaderContext));
  EXPECT_EQ(data.RecordCount(), 1) << "the rows are kept";
  EXPECT_TRUE(OldLayout());
  // The field exists by now, so the second call adds nothing and says so by its result.
  EXPECT_FALSE(EnsureHeaderContextFields(changes.Get(), nullptr));
}

}  // namespace
