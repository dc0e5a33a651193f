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
  EXPECT_EQ(vars->Get("ОБЪЕКТ").AsUnknown().Get(), vars->ValueAt(1).AsUnknown().Get()) << "found at its new place";
  vars->Set("$Layer.LayerRef", 8);
  EXPECT_EQ(vars->NameAt(2), "$Layer.LayerRef") << "a removed name comes back at the end";
  vars->Remove("$Layer.LayerRef");

  auto copy = CoVariables::Create();
  copy->Set("Лишнее", 1);
  copy->Assign(vars.Get());
  EXPECT_EQ(copy->Count(), 2);
  EXPECT_FALSE(copy->Has("Лишнее"));
  EXPECT_TRUE(copy->Has("объект"));
  vars->Clear();
  EXPECT_EQ(copy->Get("Год").AsInt32(), 2021) << "a copy does not share the entries";
  copy->Assign(nullptr);
  EXPECT_EQ(copy->Count(), 0);
}

TEST(Variables, AHundredThousandNamesAreSetAndFoundWhateverTheirCase) {
  auto vars = CoVariables::Create();
  for (int i = 0; i < 100000; ++i) vars->Set("v" + std::to_string(i), i);
  for (int i = 0; i < 100000; i += 997) EXPECT_EQ(vars->Get("V" + std::to_string(i)).AsInt32(), i);
  EXPECT_EQ(vars->NameAt(99999), "v99999");
}
