// The synchronization manager opens a versioned layer in the data version of the assembly its
// context names (the versioning metadata of versions_fixture.sql).

#include <gmock/gmock.h>

#include "platform/belmaro/uObjectFactory.h"
#include "sync/uSynchronizationManagerItf.h"
#include "workflow/versions/tests/uVersionedLayersFixture.h"

using namespace mv;
using ::testing::ElementsAre;

namespace {

// Tests call Opened with a layer alias and an assembly number, then read the layer's context
// parameters and record IDs. The manager is made on the first call and kept in sync_, so later
// calls in one test share it; TearDown ends it before the base fixture is taken down.
class SyncVersions : public mv::testing::VersionedLayersTest {
 protected:
  void TearDown() override {
    // sync_ is null when a test never called Opened.
    if (sync_) sync_->Finalize();
    sync_.Reset();
    VersionedLayersTest::TearDown();
  }
  ComPtr<ILayer> Opened(const char* alias, int32_t assembly) {
    if (!sync_) sync_ = CreateObjectAs<ISynchronizationManager>(kSynchronizationManagerName);
    return sync_->GetLayer(alias, Context({{"$Version.Сборка", Variant(assembly)}}).Get());
  }
  ComPtr<ISynchronizationManager> sync_;
};

TEST_F(SyncVersions, AnAssemblyOpensAVersionedLayerInItsDataVersion) {
  // Assembly 2003 goes in as $Version.Сборка; the layer comes back with data version 2 and only
  // records 3 and 4.
  ComPtr<ILayer> current = Opened("Бюджет.Расходы", 2003);
  EXPECT_EQ(Text(*current->GetContextParams(), "$Version.ВерсияДанных"), "2");
  EXPECT_EQ(Text(*current->GetContextParams(), "$Version.Сборка"), "<нет>") << "the assembly is turned, not passed on";
  EXPECT_THAT(IDs(*current), ElementsAre(3, 4));

  ComPtr<ILayer> plain = Opened("Бюджет.Прочее", 2003);
  EXPECT_EQ(Text(*plain->GetContextParams(), "$Version.ВерсияДанных"), "<нет>") << "a layer without versions";
}

}  // namespace
