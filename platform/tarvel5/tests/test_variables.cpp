#include <gtest/gtest.h>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/tarvel5/uVariables.h"

using namespace mv;

TEST(Variables, NamesIgnoreCaseAndKeepTheirOrder) {
  auto vars = CoVariables::Create();
  vars->Set("Год", 2020);
  vars->Set("$Layer.LayerRef", 7);
  vars->Set("ГОД", 2021);
  auto box = MakeCom<TStringValue>("объект");
  vars->Set("Объект", Variant(box));

  ASSERT_EQ(vars->Count(), 3);
  EXPECT_EQ(vars->NameAt(0), "Год") << "setting again keeps the first spelling and place";
  EXPECT_EQ(vars->Get("год").AsInt32(), 2021);
  EXPECT_EQ(vars->ValueAt(2).AsUnknown().Get(), static_cast<IUnknown*>(static_cast<IObject*>(box.Get())));
  EXPECT_TRUE(vars->Get("Нет").IsNull());
  EXPECT_FALSE(vars->Has("Нет"));
  EXPECT_THROW(vars->NameAt(3), EIndexOutOfBoundsException);

  vars->Remove("$layer.layerref");
  EXPECT_EQ(vars->NameAt(1), "Объект");

  auto copy = CoVariables::Create();
  copy->Set("Лишнее", 1);
  copy->Assign(vars.Get());
  EXPECT_EQ(copy->Count(), 2);
  EXPECT_FALSE(copy->Has("Лишнее"));
  vars->Clear();
  EXPECT_EQ(copy->Get("Год").AsInt32(), 2021) << "a copy does not share the entries";
  copy->Assign(nullptr);
  EXPECT_EQ(copy->Count(), 0);
}
