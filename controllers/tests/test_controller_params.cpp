// Parameters read where their collection keeps them, or from a copy when it keeps none itself.

#include <gtest/gtest.h>

#include "controllers/uControllerParams.h"
#include "engine/components/uVariablesUtils.h"
#include "platform/belmaro/uParamValues.h"

using namespace mv;

namespace {

// Both collections must give the same answers through ReadParam, although one lets the value be
// read in place and the other has to supply a copy.
TEST(ControllerParams, AValueIsReadWhereItIsKeptOrFromACopy) {
  auto kept = MakeCom<TParamValues>();
  auto wrapped = MakeCom<TVariablesObject>();  // keeps no values of its own
  for (IParamValues* params : {static_cast<IParamValues*>(kept.Get()), static_cast<IParamValues*>(wrapped.Get())})
    params->Set_Value("ТипБазиса", Variant(int32_t{2}));
  // The reader is called with null for a missing name and for a missing collection, and -1 marks
  // both.
  const auto read = [](const Variant& value) { return value.IsNull() ? -1 : value.AsInt32(); };
  for (IParamValues* params : {static_cast<IParamValues*>(kept.Get()), static_cast<IParamValues*>(wrapped.Get())}) {
    EXPECT_EQ(ReadParam(params, "ТипБазиса", read), 2);
    EXPECT_EQ(ReadParam(params, "Нет", read), -1);
  }
  EXPECT_EQ(ReadParam(nullptr, "ТипБазиса", read), -1);

  // PeekValue distinguishes two cases: a missing name in a collection that keeps values gives a
  // pointer to null, while a collection that keeps none gives a null pointer even for a name that
  // was set.
  const Variant* where = kept->PeekValue("ТипБазиса");
  ASSERT_NE(where, nullptr);
  EXPECT_EQ(ReadParam(kept.Get(), "ТипБазиса", [](const Variant& value) { return &value; }), where) << "no copy";
  EXPECT_TRUE(kept->PeekValue("Нет")->IsNull());
  EXPECT_EQ(wrapped->PeekValue("ТипБазиса"), nullptr);
}

}  // namespace
