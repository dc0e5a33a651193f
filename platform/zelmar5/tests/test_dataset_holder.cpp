/*
 * Checks that a dataset handed to a reference-counted holder lives until the last reference to the
 * holder is dropped.
 */
#include <gtest/gtest.h>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/zelmar5/uDataSetHolder.h"

using namespace mv;

TEST(DataSetHolder, KeepsTheSetAsLongAsItIsHeldAndReachesItThroughItsInterface) {
  auto set = std::make_unique<TStaticSet>();
  set->AddField("ID", FieldType::Integer);
  set->Open();
  TStaticSet* raw = set.get();
  // Taken while the set is alive: after the release, the handle can still be resolved, whereas raw
  // must not be dereferenced.
  const int32_t handle = raw->ObjectHandle();
  ComPtr<IUnknown> holder = MakeCom<TDataSetHolder>(std::move(set));
  ComPtr<IDataSetHolder> asHolder = QueryAs<IDataSetHolder>(holder);
  ASSERT_TRUE(asHolder);
  EXPECT_EQ(&asHolder->DataSet(), raw);
  EXPECT_EQ(ResolveHandleAs<TStaticSet>(handle), raw);
  asHolder.Reset();
  holder.Reset();
  EXPECT_EQ(ResolveHandle(handle), nullptr) << "the set goes with its last holder";
  EXPECT_THROW(TDataSetHolder(nullptr), EIllegalArgumentException);
}
