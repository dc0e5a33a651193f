// The metadata cache over a database whose tables lack columns the metadata names.

#include <gtest/gtest.h>

#include "engine/manager/tests/uDescriptionFixture.h"
#include "engine/manager/uLayerDescription.h"
#include "engine/manager/uMetadataCache.h"

using namespace mv;

namespace {

// Each test starts with an empty cache over its own database. The fixture's query manager records
// the text of the selects it runs, which lets the tests count how often a table was probed.
class MetadataCacheTest : public ::testing::Test {
 protected:
  // An older database: Layers has no IsMultiBudget, and a table of its own.
  LayersDatabase base_{"alter table Layers drop IsMultiBudget;"
                       "create table Old (Alpha integer, Beta varchar(10));"};
  ComPtr<TMetadataCache> cache_ = MakeCom<TMetadataCache>();
};

TEST_F(MetadataCacheTest, MissingColumnsBecomeTypedNulls) {
  // Columns that exist keep the caller's spelling. Gamma does not exist, so it becomes a null
  // under its own name and the result set keeps its shape.
  EXPECT_EQ(cache_->FilterFieldList("Old", "alpha, BETA, Gamma", base_.manager.Get()),
            "alpha,BETA,cast(null as varchar(32)) Gamma");
  // Empty entries and blanks are dropped, so the list never yields a stray comma.
  EXPECT_EQ(cache_->FilterFieldList("old", "Alpha,,Beta , ", base_.manager.Get()), "Alpha,Beta");
  EXPECT_EQ(base_.manager->selects.size(), 1u) << "a table is probed once, in any letter case";
  // The condition is never true, so the probe returns the columns without any rows.
  EXPECT_EQ(base_.manager->selects[0], "/*Checking fields in DB*/ SELECT * FROM \"OLD\" WHERE 2=1");
  // The field comes first and the table second, the reverse of FilterFieldList.
  EXPECT_TRUE(cache_->FieldExists("ALPHA", "OLD"));
  EXPECT_FALSE(cache_->FieldExists("Alpha", "Layers")) << "a table never loaded has no fields";
}

// A failed probe is not stored: two calls send two selects, so a table created later could still
// be found.
TEST_F(MetadataCacheTest, AMissingTableFailsAndIsProbedAgain) {
  EXPECT_THROW(cache_->LoadTable("NoSuchTable", base_.manager.Get()), EBaseException);
  EXPECT_THROW(cache_->LoadTable("NoSuchTable", base_.manager.Get()), EBaseException);
  EXPECT_EQ(base_.manager->selects.size(), 2u);
}

// Names become part of the statement text, so anything but an identifier is refused before a
// select is sent.
TEST_F(MetadataCacheTest, NamesThatAreNoIdentifiersAreRefused) {
  for (const char* name : {"Old; drop table Layers", "", "Old\"x", "a.b.c", "1abc"}) {
    SCOPED_TRACE(name);
    EXPECT_THROW(cache_->LoadTable(name, base_.manager.Get()), EIllegalArgumentException);
  }
  EXPECT_THROW(cache_->FilterFieldList("Old", "Alpha, x) from Layers --", base_.manager.Get()), EIllegalArgumentException);
  // Allows either order of work: no select if the field list is checked first, one if Old is
  // probed before it.
  EXPECT_TRUE(base_.manager->selects.empty() || base_.manager->selects.size() == 1u);
}

TEST_F(MetadataCacheTest, LayersOfAnOlderDatabaseReadWithTheCacheInstalled) {
  SetCurrentMetadataCache(cache_);
  auto layer = MakeCom<TLayerDescription>();
  layer->Data().SetQueryManager(base_.manager);
  layer->Open(12);
  // Taken out right after Open, since the current cache is global and the second half needs to run
  // without it.
  SetCurrentMetadataCache(nullptr);
  EXPECT_EQ(layer->Get_Alias(), "НСИ.Организации");
  EXPECT_FALSE(layer->IsMultiBudget());
  EXPECT_TRUE(layer->Data().FieldByName("IsMultiBudget").IsNull());
  EXPECT_NE(layer->Data().SQL().find("cast(null as varchar(32)) IsMultiBudget"), std::string::npos);

  // Without the cache the statement names the missing column and the database refuses it.
  auto plain = MakeCom<TLayerDescription>();
  plain->Data().SetQueryManager(base_.manager);
  EXPECT_THROW(plain->Open(12), EBaseException);
}

}  // namespace
