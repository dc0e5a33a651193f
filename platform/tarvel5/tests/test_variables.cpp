/*
 * Tests the named value collections, CoVariables by itself and together with TParamValues, since
 * each can hold the other as a value. The first three tests cover lookup whatever the letter case,
 * the order of names and copies that stay independent. The next two cover nesting, where a value
 * that closes a cycle or goes too deep is refused with a message naming the path; Held wraps a
 * collection as a value and Refusal turns the error into text to compare. The last covers
 * CopyVariables, which merges where Assign replaces.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/tarvel5/uVariables.h"

using namespace mv;

TEST(Variables, NamesIgnoreCaseAndKeepTheirOrder) {
  auto vars = CoVariables::Create();
  vars->Set("Год", 2020);
  vars->Set("$Layer.LayerRef", 7);
  // Matches "Год" but for case, so it overwrites that entry, and four calls of Set leave three
  // entries.
  vars->Set("ГОД", 2021);
  auto box = MakeCom<TStringValue>("объект");
  vars->Set("Объект", Variant(box));

  ASSERT_EQ(vars->Count(), 3);
  EXPECT_EQ(vars->NameAt(0), "Год") << "setting again keeps the first spelling and place";
  EXPECT_EQ(vars->Get("год").AsInt32(), 2021);
  // The cast goes by way of IObject to compare the same IUnknown pointer that the value holds; an
  // object with several interfaces can have more than one.
  EXPECT_EQ(vars->ValueAt(2).AsUnknown().Get(), static_cast<IUnknown*>(static_cast<IObject*>(box.Get())));
  EXPECT_TRUE(vars->Get("Нет").IsNull());
  EXPECT_FALSE(vars->Has("Нет"));
  EXPECT_THROW(vars->NameAt(3), EIndexOutOfBoundsException);

  // Removal moves "Объект" from place 2 to 1, so a lookup that remembers places has to be
  // corrected for the entries behind the removed one.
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
  // Clearing the target before reading the source would lose both entries here.
  copy->Assign(copy.Get());
  EXPECT_EQ(copy->Count(), 2) << "a collection assigned to itself stays as it was";
  copy->Set("Новое", 3);
  copy->Remove("ОБЪЕКТ");
  EXPECT_EQ(copy->NameAt(1), "Новое");
  EXPECT_EQ(copy->Get("ГОД").AsInt32(), 2021) << "the copied index follows the copy's own changes";
  EXPECT_EQ(copy->Get("новое").AsInt32(), 3);
  EXPECT_TRUE(vars->Get("Новое").IsNull());
  // A null source counts as an empty one and clears the target, whereas CopyVariables leaves its
  // target alone.
  copy->Assign(nullptr);
  EXPECT_EQ(copy->Count(), 0);
}

// Some letters and their folded forms take different numbers of bytes ("ſ" and "s", the Kelvin
// sign and "k"): a name is found by any of them, also after the collection changed.
TEST(Variables, NamesWhoseCaseVariantsDifferInBytesAreFound) {
  auto vars = CoVariables::Create();
  EXPECT_FALSE(vars->Has("ſтатус")) << "an empty collection holds nothing";
  // In UTF-8 "ſ" takes two bytes and "s" one, the Kelvin sign three and "k" one, so names must not
  // be ruled out because their byte lengths differ.
  vars->Set("ſтатус", 1);
  vars->Set("\u212Aод", 2);
  EXPECT_EQ(vars->Get("Sтатус").AsInt32(), 1);
  EXPECT_EQ(vars->Get("kод").AsInt32(), 2) << "a Latin k";
  EXPECT_FALSE(vars->Has("Sтату")) << "a name one letter shorter is another name";
  vars->Remove("KОД");
  EXPECT_FALSE(vars->Has("\u212Aод"));
  EXPECT_EQ(vars->Get("sТАТУС").AsInt32(), 1) << "the rest is found after a removal";
  vars->Clear();
  EXPECT_FALSE(vars->Has("ſтатус"));
  vars->Set("Sтатус", 3);
  EXPECT_EQ(vars->Get("ſтатус").AsInt32(), 3);
}

TEST(Variables, AHundredThousandNamesAreSetAndFoundWhateverTheirCase) {
  auto vars = CoVariables::Create();
  // Comparing each new name with all earlier ones would take about five billion comparisons
  // (100000² / 2), so Set needs an index to finish in reasonable time. The loop below samples 101
  // of the names in the other case.
  for (int i = 0; i < 100000; ++i) vars->Set("v" + std::to_string(i), i);
  for (int i = 0; i < 100000; i += 997) EXPECT_EQ(vars->Get("V" + std::to_string(i)).AsInt32(), i);
  EXPECT_EQ(vars->NameAt(99999), "v99999");
}

namespace {
// The message of the refusal `set` raises; "set" when it raises nothing.
std::string Refusal(const std::function<void()>& set) {
  // Only EBaseException counts as a refusal; an exception of another kind leaves the function and
  // fails the calling test.
  try {
    set();
  } catch (const EBaseException& e) {
    return e.what();
  }
  return "set";
}

Variant Held(const ComPtr<TParamValues>& p) { return Variant(ComPtr<IParamValues>(p)); }
Variant Held(const ComPtr<IVariables>& v) { return Variant(v); }
}  // namespace

// A collection that held itself would never be freed: both kinds of collection refuse the value
// that closes the cycle, directly or through the other kind, by Set and by Assign, and keep what
// they held.
TEST(Variables, ACollectionRefusesToHoldItselfDirectlyOrThroughOthers) {
  auto params = MakeCom<TParamValues>();
  auto vars = CoVariables::Create();
  auto source = CoVariables::Create();
  struct Case {
    const char* name;
    std::function<void()> set;
    // The end of the expected message: the names that lead from the refusing collection back to
    // itself, joined by dots.
    const char* message;
  };
  const Case cases[] = {
      {"parameters hold themselves", [&] { params->Set_Value("Сам", Held(params)); }, "Сам"},
      {"variables hold themselves", [&] { vars->Set("Сам", Held(vars)); }, "Сам"},
      {"parameters through variables",
       [&] {
         // This half is accepted because params is still empty; the next line would close the ring
         // from params through vars back to params.
         vars->Set("Параметры", Held(params));
         params->Set_Value("Переменные", Held(vars));
       },
       "Переменные.Параметры"},
      {"variables through parameters, by Assign",
       [&] {
         // `source` can hold params since nothing holds `source`. The ring would arise only when
         // its entry is copied into vars, so Assign has to check the values against the target,
         // and do so before it drops "Старое".
         params->Set_Value("Назад", Held(vars));
         source->Set("Вперёд", Held(params));
         vars->Assign(source.Get());
       },
       "Вперёд.Назад"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The lambdas capture by reference and run only after this clearing, so no case sees what an
    // earlier one left in params or vars.
    params->Clear();
    vars->Clear();
    vars->Set("Старое", 1);
    EXPECT_EQ(Refusal(c.set), std::string("Коллекция значений содержит саму себя: ") + c.message);
    EXPECT_EQ(vars->Get("Старое").AsInt32(), 1) << "what was held stays";
    // "Параметры" and "Назад" are left out because they are the accepted first halves of their
    // rings and do stay.
    EXPECT_FALSE(params->HasValue("Сам") || params->HasValue("Переменные") || vars->Has("Сам"));
  }
  params->Clear();
  vars->Clear();
  source->Clear();
  // Once the collections are emptied, the one reference left is the local `params`; the lambdas
  // capture it by reference and add none.
  EXPECT_EQ(params->RefCount(), 1u) << "nothing refused keeps a reference";
}

TEST(Variables, CollectionsSharedOrNestedDeepAreWalkedOnceAndWithinBounds) {
  // Every level holds the one below twice: a walk that went down both ways would take 2^60 steps.
  auto top = MakeCom<TParamValues>();
  for (int i = 0; i < 60; ++i) {
    auto level = MakeCom<TParamValues>();
    level->Set_Value("Левая", Held(top));
    level->Set_Value("Правая", Held(top));
    top = level;
  }
  auto vars = CoVariables::Create();
  // The chain is 61 collections deep, 62 with vars, well below the limit of 200, so only repeated
  // visits could make this check slow.
  EXPECT_EQ(Refusal([&] { vars->Set("Дерево", Held(top)); }), "set");
  EXPECT_EQ(Refusal([&] { vars->Set("Ещё", Held(top)); }), "set") << "the same collection twice side by side";

  // One collection wrapped 198 times makes 199, and `holder` is the 200th, still accepted. The
  // parameters made for `tooDeep` would be the 201st and are refused.
  auto deepest = CoVariables::Create();
  for (int i = 0; i < 198; ++i) {
    auto outer = CoVariables::Create();
    outer->Set("В", Held(deepest));
    deepest = outer;
  }
  auto holder = CoVariables::Create();
  EXPECT_EQ(Refusal([&] { holder->Set("В", Held(deepest)); }), "set") << "200 collections, the holder's and 199 nested in it";
  const std::string tooDeep = Refusal([&] { MakeCom<TParamValues>()->Set_Value("В", Held(holder)); });
  // rfind with start 0 answers 0 only when the text begins with this prefix, so the rest of the
  // long path is not compared.
  EXPECT_EQ(tooDeep.rfind("Слишком глубокая вложенность коллекций значений (больше 200): В.В.", 0), 0u) << tooDeep;
}

TEST(Variables, CopyingAddsTheSourcesValuesAndKeepsTheTargetsOthers) {
  auto source = CoVariables::Create();
  source->Set("$Layer.Год", 2026);
  source->Set("Общее", "из источника");
  auto target = CoVariables::Create();
  target->Set("Свое", 1);
  // Differs from the source's "Общее" only in case, so the copy overwrites this value: two names
  // on each side give three, not four.
  target->Set("общее", "прежнее");
  CopyVariables(source.Get(), target.Get());
  ASSERT_EQ(target->Count(), 3);
  EXPECT_EQ(target->NameAt(0), "Свое");
  EXPECT_EQ(target->Get("Общее").AsString(), "из источника");
  EXPECT_EQ(target->Get("$layer.год").AsInt32(), 2026);
  // Copying a collection to itself has to end and add nothing, even though the entries being read
  // are those being written.
  CopyVariables(target.Get(), target.Get());
  CopyVariables(nullptr, target.Get());
  EXPECT_EQ(target->Count(), 3);
}
