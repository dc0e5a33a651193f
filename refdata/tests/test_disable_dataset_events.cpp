// Appending records to a handbook with its handlers parked: nothing of the handbook fires, the
// defaults of a new record are filled, temporary IDs never meet the ones a set numbers its new
// records with, and the handlers come back however the work ends.

#include <gmock/gmock.h>

#include <set>

#include "engine/manager/uLayerDescription.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "refdata/tests/uRequestsTestSupport.h"
#include "refdata/uDisableDatasetEvents.h"

using namespace mv;
using namespace mv::requests;

namespace {

class DisableDatasetEvents : public mv::testing::RequestsDatabase {
 protected:
  // The handbook's handlers, each wrapped to count its calls.
  void CountHandlers(TStaticSet& data) {
    data.OnNewRecord = [this, inner = data.OnNewRecord](TStaticSet& d) {
      ++fired_;
      if (inner) inner(d);
    };
    data.AfterAction = [this, inner = data.AfterAction](TStaticSet& d, int action) {
      ++fired_;
      if (inner) inner(d, action);
    };
    TField& name = data.FieldByName("Наименование");
    name.OnChange = [this](TField&) { ++fired_; };
    name.SetRequired(true);
  }
  int fired_ = 0;
};

TEST_F(DisableDatasetEvents, AppendsWithoutTheHandbooksHandlersAndGivesThemBack) {
  ComPtr<ILayer> handbook = Layer("Тест.БезКонтекста");
  handbook->Open(nullptr, false);
  TStaticSet& data = *handbook->GetData();
  CountHandlers(data);

  // A set's own numbering of new records, in the same run.
  TGenStaticSet numbered;
  numbered.AddField("ID", FieldType::Integer);
  numbered.Open();
  std::vector<int64_t> numberedIDs;
  for (int i = 0; i < 3; ++i) {
    numbered.Append();
    numbered.Post();
    numberedIDs.push_back(numbered.FieldByName("ID").AsInteger());
  }

  std::vector<int64_t> temporaryIDs;
  {
    TNCIDisableDatasetEvents parking(*handbook);
    parking.TakeOver();
    for (int i = 0; i < 3; ++i) {
      data.Append();
      parking.ApplyNewRecordDefaults();
      data.FieldByName("Шифр").SetAsString("n" + std::to_string(i));
      data.Post();
      temporaryIDs.push_back(data.FieldByName("ID").AsInteger());
      EXPECT_EQ(data.FieldByName("LayerRef").AsInteger(), 2992) << "the new record's defaults";
    }
    EXPECT_EQ(fired_, 0) << "no handler of the handbook fires between TakeOver and GiveBack";
    EXPECT_FALSE(data.FieldByName("Наименование").Required());
    parking.GiveBack();
  }
  for (int64_t id : temporaryIDs) {
    EXPECT_LE(id, -10001);
    EXPECT_THAT(numberedIDs, ::testing::Not(::testing::Contains(id)));
  }
  EXPECT_EQ(std::set<int64_t>(temporaryIDs.begin(), temporaryIDs.end()).size(), temporaryIDs.size());
  EXPECT_TRUE(data.FieldByName("Наименование").Required()) << "given back";
  data.Append();
  EXPECT_GT(fired_, 0) << "the handlers run again";
  data.Cancel();
}

TEST_F(DisableDatasetEvents, HandlersComeBackWhenTheWorkFails) {
  ComPtr<ILayer> handbook = Layer("Тест.БезКонтекста");
  handbook->Open(nullptr, false);
  TStaticSet& data = *handbook->GetData();
  CountHandlers(data);
  try {
    TNCIDisableDatasetEvents parking(*handbook);
    parking.TakeOver();
    throw EBaseException("test", "сбой загрузки");
  } catch (const EBaseException&) {
  }
  EXPECT_TRUE(data.OnNewRecord);
  EXPECT_TRUE(data.FieldByName("Наименование").OnChange);
  EXPECT_TRUE(data.FieldByName("Наименование").Required());
}

}  // namespace
