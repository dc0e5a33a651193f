/*
 * Checks a collection of named values that keeps insertion order, finds names in any letter case
 * and converts values on reading. Values go in through typed or Variant setters and come out
 * through typed getters, which answer a missing name with a neutral value instead of an error.
 * Further tests settle what a copy shares with its original, the refusal of collections that would
 * hold each other, and an equality that ignores order.
 */
#include <gtest/gtest.h>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uParamValues.h"

using namespace mv;

TEST(ParamValues, KeepsInsertionOrderAndReadsTyped) {
  auto p = MakeCom<TParamValues>();
  p->Set_AsString("Слой", "Бюджет");
  p->Set_AsInteger("Код", 7);
  p->Set_AsFloat("Сумма", 12.5);
  p->Set_AsBoolean("Флаг", true);
  p->Set_Value("слой", "Расходы");  // same name in another case keeps its place
  EXPECT_EQ(p->Names(), (std::vector<std::string>{"Слой", "Код", "Сумма", "Флаг"}));
  EXPECT_EQ(p->GetNames(), "Слой,Код,Сумма,Флаг");
  EXPECT_EQ(p->Get_AsString("СЛОЙ"), "Расходы");
  EXPECT_EQ(p->Get_AsInteger("Код"), 7);
  EXPECT_DOUBLE_EQ(p->Get_AsFloat("Сумма"), 12.5);
  EXPECT_TRUE(p->Get_AsBoolean("Флаг"));

  EXPECT_FALSE(p->HasValue("Нет"));
  // A missing name reads as Null, just like a name set to Null; only HasValue tells the two apart.
  EXPECT_TRUE(p->Get_Value("Нет").IsNull());
  EXPECT_EQ(p->Get_AsInteger("Нет"), 0);
  EXPECT_EQ(p->Get_AsString("Нет"), "");
  EXPECT_FALSE(p->Get_AsItf("Нет"));
  p->Set_Value("Пусто", Variant::Null());
  EXPECT_TRUE(p->HasValue("Пусто")) << "a name set to Null is still set";
  p->RemoveValue("Пусто");
  EXPECT_FALSE(p->HasValue("Пусто"));
  EXPECT_EQ(p->GetCount(), 4);
}

TEST(ParamValues, CreatedFromArraysOfEqualLength) {
  // The second value is the text "2", which the integer getter below converts to 2.
  auto p = MakeCom<TParamValues>(std::vector<std::string>{"А", "Б"}, std::vector<Variant>{int32_t{1}, "2"});
  EXPECT_EQ(p->Get_AsInteger("Б"), 2);
  // One name against no values: the constructor refuses the pair instead of filling the gap.
  EXPECT_THROW(TParamValues({"А"}, {}), EIllegalArgumentException);
}

TEST(ParamValues, CloneIsIndependentAndAssignMerges) {
  auto original = MakeCom<TParamValues>();
  auto object = MakeCom<TStringValue>("объект");
  original->Set_Value("А", int32_t{1});
  original->Set_AsObject("Объект", object);
  auto copy = original->Clone().As<IParamValues>();
  ASSERT_TRUE(copy);
  copy->Set_Value("А", int32_t{2});
  copy->Set_Value("Б", int32_t{3});
  EXPECT_EQ(original->Get_AsInteger("А"), 1);
  EXPECT_FALSE(original->HasValue("Б"));
  EXPECT_EQ(copy->Get_AsObject("Объект").Get(), object.As<IObject>().Get()) << "interfaces are shared, not copied";

  auto target = MakeCom<TParamValues>();
  target->Set_Value("В", "оставить");
  target->Set_Value("А", "заменить");
  target->Assign(copy.Get());
  // Assign writes over "А" where it stands and appends the names the target lacked in the order of
  // the copy: "В", "А" gain "Объект" and "Б". "В", absent from the copy, stays.
  EXPECT_EQ(target->Names(), (std::vector<std::string>{"В", "А", "Объект", "Б"}));
  EXPECT_EQ(target->Get_AsInteger("А"), 2);

  // A copy and a cleared collection find their names in any letter case.
  copy->Set_Value("объект", "заменён");
  EXPECT_EQ(copy->Names(), (std::vector<std::string>{"А", "Объект", "Б"}));
  copy->Clear();
  copy->Set_Value("а", int32_t{4});
  copy->Set_Value("А", int32_t{5});
  // Clear also forgets the old spelling: "а" is the first one given since, and the later "А" only
  // replaces its value.
  EXPECT_EQ(copy->Names(), (std::vector<std::string>{"а"}));
  EXPECT_EQ(copy->Get_AsInteger("а"), 5);
}

TEST(ParamValues, CloneParamsCopiesInOrderAndStillRefusesCycles) {
  auto original = MakeCom<TParamValues>();
  original->Set_Value("Б", int32_t{1});
  original->Set_Value("А", "два");
  original->Set_AsObject("Объект", MakeCom<TStringValue>("объект"));
  ComPtr<IParamValues> copy = CloneParams(original.Get());
  EXPECT_EQ(copy->Names(), (std::vector<std::string>{"Б", "А", "Объект"}));
  copy->Set_Value("Б", int32_t{5});
  EXPECT_EQ(original->Get_AsInteger("Б"), 1) << "the copy holds entries of its own";
  // The copy holds the original; the original then may not hold the copy.
  copy->Set_Value("Исходные", Variant(original.As<IUnknown>()));
  // Two reference-counted collections that hold each other would never be released, so the write
  // that would close the circle is refused.
  EXPECT_THROW(original->Set_Value("Копия", Variant(copy.As<IUnknown>())), EBaseException);
  // The refusal comes before anything is stored, so the original is left as it was.
  EXPECT_FALSE(original->HasValue("Копия"));
  // The limit concerns cycles, not interfaces as such: an object that holds no collection is
  // accepted.
  EXPECT_NO_THROW(original->Set_Value("Строка", Variant(MakeCom<TStringValue>("не коллекция").As<IUnknown>())));
}

TEST(ParamValues, EqualityHashAndText) {
  auto object = MakeCom<TStringValue>("x");
  auto a = MakeCom<TParamValues>();
  a->Set_Value("Код", int32_t{1});
  a->Set_Value("Имя", "А");
  auto b = MakeCom<TParamValues>();
  b->Set_Value("Имя", "А");
  b->Set_Value("Код", "1");  // equal as text
  EXPECT_TRUE(a->Equals(b.As<IObject>().Get()));
  // Objects that compare equal must hash alike, so the hash has to treat the integer 1 and the
  // text "1" the same, besides ignoring order.
  EXPECT_EQ(a->HashCode(), b->HashCode()) << "the hash does not depend on insertion order";

  a->Set_AsItf("Объект", object);
  // The same text "x" but another object, so the two collections differ until both hold one
  // pointer.
  b->Set_AsItf("Объект", MakeCom<TStringValue>("x"));
  EXPECT_FALSE(a->Equals(b.As<IObject>().Get())) << "interfaces match only the same object";
  b->Set_AsItf("Объект", object);
  EXPECT_TRUE(a->Equals(b.As<IObject>().Get()));
  b->Set_Value("Объект", "текст");
  EXPECT_FALSE(a->Equals(b.As<IObject>().Get()));
  EXPECT_FALSE(a->Equals(nullptr));

  auto c = MakeCom<TParamValues>();
  EXPECT_EQ(c->ToString(), "");
  c->Set_Value("А", int32_t{1});
  c->Set_Value("Б", "два");
  EXPECT_EQ(c->ToString(), "(А=1)(Б=два)");
}
