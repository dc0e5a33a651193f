/*
 * Checks the shared object base through two small classes: one publishes its fields in a property
 * table, the other renames a property and answers a sub-object in place of a value. The tests
 * reach the same table directly, through the accessor interface and through enumeration, then
 * check identity, class names and finalization. Each test makes its own objects, so they can run
 * in any order.
 */
#include <gtest/gtest.h>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/belmaro/uCollections.h"

using namespace mv;

namespace {
// Two properties can be written and one cannot, which gives the tests a refusal to check besides
// the unknown name.
class TPerson : public ComImplements<TBaseObject> {
 public:
  std::string name = "Иван";
  int32_t age = 40;
  bool active = true;

 protected:
  const PropertyTable& Properties() const override {
    // The table is built once for the class, starting from a copy of the base's table. The getters
    // and setters therefore take the object as an argument and capture nothing. "Возраст" gets no
    // setter, which makes it read-only.
    static const PropertyTable table =
        PropertyTable(TBaseObject::Properties())
            .Add<TPerson>("Имя", pkString, [](TPerson& p) { return p.name; },
                          [](TPerson& p, const Variant& v) { p.name = v.AsString(); })
            .Add<TPerson>("Возраст", pkInteger, [](TPerson& p) { return p.age; })
            .Add<TPerson>("Активен", pkBoolean, [](TPerson& p) { return p.active; },
                          [](TPerson& p, const Variant& v) { p.active = v.AsBool(); });
    return table;
  }
};

// A subclass that maps public names and serves a sub-accessor.
class TEmployee : public ComImplements<TPerson> {
 public:
  ComPtr<TPerson> boss = MakeCom<TPerson>();
  std::string MapPropName(const std::string& name) override { return name == "Name" ? "Имя" : name; }
  bool CheckOverridingAccessor(const std::string& name, ComPtr<IObjectPropsAccessor>& accessor) override {
    // Other names must go on to the base, or its own answer for them would be lost.
    if (name != "Начальник") return TPerson::CheckOverridingAccessor(name, accessor);
    accessor = boss.As<IObjectPropsAccessor>();
    return true;
  }
};
}  // namespace

TEST(BaseObject, NamedPropertiesReadWriteAndRefuse) {
  auto person = MakeCom<TPerson>();
  EXPECT_EQ(person->Get_PropValue("имя").AsString(), "Иван");
  person->Set_PropValue("ИМЯ", "Пётр");
  EXPECT_EQ(person->name, "Пётр");
  // Reading an unknown name gives Null, while writing one raises, so a misspelt name shows up only
  // on writing.
  EXPECT_TRUE(person->Get_PropValue("Рост").IsNull());
  EXPECT_THROW(person->Set_PropValue("Рост", 180), EIllegalArgumentException);
  EXPECT_THROW(person->Set_PropValue("Возраст", 41), EIllegalArgumentException);

  auto accessor = person.As<IObjectPropsAccessor>();
  ASSERT_TRUE(accessor);
  EXPECT_EQ(accessor->GetPropValue("Возраст").AsInt32(), 40);
  // The text becomes a boolean in the setter's AsBool, so "False" has to be read as a word and not
  // as a non-empty string.
  accessor->SetPropValue("Активен", "False");
  EXPECT_FALSE(person->active);
}

TEST(BaseObject, EnumPropsDescribesNameKindAndValue) {
  auto list = MakeCom<TPerson>()->EnumProps();
  // Three is just what TPerson adds, so the base contributes no entries, and index 1 is the second
  // one added.
  ASSERT_EQ(list->Size(), 3);
  auto second = list->Get(1).As<IParamValues>();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->Get_AsString(AccPropParams::Name), "Возраст");
  EXPECT_EQ(second->Get_AsInteger(AccPropParams::Kind), pkInteger);
  EXPECT_EQ(second->Get_AsInteger(AccPropParams::Value), 40);
}

TEST(BaseObject, SubclassMapsNamesAndOverridesAccessors) {
  auto employee = MakeCom<TEmployee>();
  EXPECT_EQ(employee->Get_PropValue("Name").AsString(), "Иван");
  ComPtr<IObjectPropsAccessor> boss;
  EXPECT_TRUE(employee->GetPropAccessor("Начальник", boss));
  ASSERT_TRUE(boss);
  boss->SetPropValue("Имя", "Директор");
  EXPECT_EQ(employee->boss->name, "Директор");
  // The pointer still holds the boss from above; a refused request has to clear it as well as
  // answer false.
  EXPECT_FALSE(employee->GetPropAccessor("Имя", boss));
  EXPECT_FALSE(boss);
}

TEST(BaseObject, IdentityClassNameAndFinalize) {
  auto a = MakeCom<TPerson>();
  auto b = MakeCom<TPerson>();
  EXPECT_TRUE(a->Equals(a.As<IObject>().Get()));
  EXPECT_FALSE(a->Equals(b.As<IObject>().Get()));
  EXPECT_EQ(a->GetClass(), "TPerson");
  // The name is that of the most derived class, though ToString is not overridden in either class.
  EXPECT_EQ(MakeCom<TEmployee>()->ToString(), "TEmployee");
  EXPECT_THROW(a->Clone(), ENotImplemented);

  EXPECT_FALSE(a->Finalized());
  a->Finalize();
  EXPECT_TRUE(a->Finalized());
  EXPECT_EQ(a->Get_PropValue("Имя").AsString(), "Иван") << "a finalized object stays callable";
  a->SetInternalObjectName("persona");
  EXPECT_EQ(a->GetInternalObjectName(), "persona");
}
