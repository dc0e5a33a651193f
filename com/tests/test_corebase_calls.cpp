// CoreBase called as the engine calls it, without a layers manager: entities over a dataset
// handed over as an object, the messages of absent services, numbers, and IDs it does not know.

#include <gmock/gmock.h>

#include <cmath>

#include "com/tests/uScriptLibraryTestSupport.h"
#include "com/uCoreBaseClasses.h"
#include "com/uMainImpl.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/orvanta/uEntityItf.h"
#include "platform/zelmar5/uDataSetHolder.h"

using namespace mv;
using namespace mv::scripttest;
using ::testing::HasSubstr;

namespace {

class CoreBaseCalls : public ::testing::Test {
 protected:
  // Runs before the fixture's members are destroyed, so the library object is still alive when the
  // globals are freed.
  void TearDown() override { FreeGlobalVars(); }

  // Calls member `memberId` of `classId` on `self` with `args`; the result slot after the call.
  Variant Call(int32_t memberId, uint16_t classId, std::vector<Variant> args, ComPtr<IUnknown> self = {}) {
    // The checks below don't stop the test, so the slot is returned even after a failed call. A
    // handled value of -1 means the library knew the member; 0 means it did not.
    TTestCallContext context;
    context.self = std::move(self);
    context.args = std::move(args);
    const TCallOutcome outcome = CallLibrary(*library, context, memberId, classId);
    EXPECT_EQ(outcome.code, S_OK) << outcome.error;
    EXPECT_EQ(outcome.handled, -1);
    return context.slot;
  }

  // Each test gets its own fixture and with it a new library object.
  ComPtr<IScriptLibrary> library = MakeCom<TMainImpl>().As<IScriptLibrary>();
};

// A dataset of one record, handed over as an object.
ComPtr<IUnknown> HeldDataSet(int32_t id, const std::string& name) {
  // The fields are added before the set is opened, and the posted record stays current for an
  // entity to read. Ownership then moves into the holder, so the set lives as long as something
  // references that holder.
  auto set = std::make_unique<TStaticSet>();
  set->AddField("ID", FieldType::Integer);
  set->AddField("Имя", FieldType::String, 50);
  set->Open();
  set->Append();
  set->FieldByName("ID").SetValue(id);
  set->FieldByName("Имя").SetValue(name);
  set->Post();
  return ComPtr<IUnknown>(MakeCom<TDataSetHolder>(std::move(set)).As<IDataSetHolder>());
}

}  // namespace

TEST_F(CoreBaseCalls, AnEntityOverTheCurrentRecordOfADataSetKeepsTheDataSet) {
  ComPtr<IUnknown> holder = HeldDataSet(7, "семь");
  // Member 5 of class 0 is called without a self and builds an entity from the object passed to
  // it. The argument copy is gone once Call returns, leaving the entity to keep the dataset alive
  // after the reset below.
  ComPtr<IUnknown> entity = Call(5, 0, {Variant(holder)}).AsUnknown();
  ASSERT_TRUE(QueryAs<IEntity>(entity));
  holder.Reset();  // the script let go of the dataset; its entity still reads it

  EXPECT_EQ(Call(1, corebase::clsEntity, {"Имя"}, entity).AsString(), "семь");
  // Assignment bypasses Call, which can neither fill the slot beforehand nor pass the final true.
  // Here the slot carries the new value in, while args still holds the field name.
  TTestCallContext assign;
  assign.self = entity;
  assign.args = {"Имя"};
  assign.slot = "восемь";
  EXPECT_EQ(CallLibrary(*library, assign, 1, corebase::clsEntity, true).handled, -1);
  EXPECT_EQ(Call(1, corebase::clsEntity, {"Имя"}, entity).AsString(), "восемь") << "the assignment wrote the record";
  EXPECT_EQ(Call(4, corebase::clsEntity, {"ID"}, entity).AsInt32(), 1);
  EXPECT_EQ(Call(2, corebase::clsEntity, {"ID"}, entity).AsInt32(), 0);
  EXPECT_TRUE(Call(3, corebase::clsEntity, {}, entity).IsNull()) << "an entity outside a layer has no source";

  EXPECT_TRUE(Call(5, 0, {Variant(ComPtr<IUnknown>(MakeCom<TArrayList>().As<IList>()))}).IsNull())
      << "neither a layer nor a dataset";
}

TEST_F(CoreBaseCalls, AbsentServicesAndNumbers) {
  // The entity is a real one, so members 2 and 3 fail for want of their service and not because of
  // a bad argument.
  ComPtr<IUnknown> entity = Call(5, 0, {Variant(HeldDataSet(1, "один"))}).AsUnknown();
  const std::vector<std::tuple<int32_t, std::vector<Variant>, const char*>> cases = {
      {2, {Variant(entity), "Слой"}, "Не могу получить EntityManager для сохранения Entity-объекта"},
      {3, {Variant(entity), "Слой"}, "Не могу получить EntityManager для удаления Entity-объекта"},
      {12, {}, "Менеджер пользователей и групп не зарегистрирован как сервис"},
  };
  for (const auto& [memberId, args, message] : cases) {
    TTestCallContext context;
    context.args = args;
    // Only part of the error text is compared, so the library may add to it.
    EXPECT_THAT(CallLibrary(*library, context, memberId, 0).error, HasSubstr(message)) << memberId;
  }
  // Two integers still give a Double: 2 to the power 10 is 1024.0. The fractional power next must
  // equal the square root of 2 exactly, with no tolerance.
  EXPECT_EQ(Call(1, 0, {2, 10}).AsDouble(), 1024.0);
  EXPECT_EQ(Call(1, 0, {2.0, 0.5}).AsDouble(), std::sqrt(2.0));
}

TEST_F(CoreBaseCalls, ListIteratorsStartAtTheGivenIndexAndUnknownIdsAreNotHandled) {
  auto list = MakeCom<TArrayList>();
  // Each element equals its own index, so a 0 or a 3 read through an iterator shows where it
  // started.
  for (int32_t i = 0; i < 5; ++i) list->Add(PackValue(i));
  ComPtr<IUnknown> self(list.As<IList>());
  ComPtr<IUnknown> fromStart = Call(106, corebase::clsList, {}, self).AsUnknown();
  ComPtr<IUnknown> fromThree = Call(106, corebase::clsList, {3}, self).AsUnknown();
  EXPECT_EQ(Call(103, corebase::clsListIterator, {}, fromStart).AsInt32(), 0);
  EXPECT_EQ(Call(2, corebase::clsListIterator, {}, fromThree).AsInt32(), 3)
      << "a member of the parent class asked with the derived class's ID";
  EXPECT_EQ(Call(5, corebase::clsList, {4}, self).AsInt32(), 1) << "a collection member asked of a list";

  // The pairs put the class first and the member second, the reverse of Call's order. Class 0,
  // known classes with an unknown member, and a wholly unknown class must all be declined.
  for (const auto& [classId, memberId] : std::vector<std::pair<uint16_t, int32_t>>{
           {0, 99}, {corebase::clsIterator, 4}, {corebase::clsList, 110}, {corebase::clsEntity, 5}, {999, 1}}) {
    TTestCallContext context;
    context.self = self;
    const TCallOutcome outcome = CallLibrary(*library, context, memberId, classId);
    // An unknown ID is not an error: the code stays S_OK and only handled tells the caller that
    // nothing was done.
    EXPECT_EQ(outcome.code, S_OK) << classId << "." << memberId;
    EXPECT_EQ(outcome.handled, 0) << classId << "." << memberId;
  }
  // Member 2 of an entity answers when read, as in the first test, but the same ID must be
  // declined when the call is an assignment.
  TTestCallContext assign;
  assign.self = self;
  EXPECT_EQ(CallLibrary(*library, assign, 2, corebase::clsEntity, true).handled, 0) << "only Атрибут is writable";
}
