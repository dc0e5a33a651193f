/*
 * Exercises the object model from interface IDs up to error reporting, using small classes defined
 * here. Objects are made with MakeCom, held through ComPtr and asked for interfaces both by ID and
 * by type, while `liveAnimals` shows whether the last release destroyed them. The tests that read
 * this counter expect exact values, so an animal left alive by an earlier test would make them
 * fail. The last test sends exceptions out as HRESULT codes and back.
 */
#include <gtest/gtest.h>

#include "platform/com/uComObject.h"
#include "platform/com/uVariant.h"

using namespace mv;

namespace {
struct IAnimal : virtual IUnknown {
  MV_INTERFACE("{6C1C4A40-0001-4B53-9E7B-0E4B2C0C0001}", IUnknown);
  virtual std::string Name() = 0;
};
// The virtual base matters: TPetDog is both an IDog and an IPet, yet holds one IAnimal, so a
// single Name() answers through either.
struct IDog : virtual IAnimal {
  MV_INTERFACE("{6C1C4A40-0002-4B53-9E7B-0E4B2C0C0002}", IAnimal);
  virtual std::string Bark() = 0;
};
struct IPet : virtual IAnimal {
  MV_INTERFACE("{6C1C4A40-0003-4B53-9E7B-0E4B2C0C0003}", IAnimal);
  virtual std::string Owner() = 0;
};
struct ICat : virtual IUnknown {
  MV_INTERFACE("{6C1C4A40-0004-4B53-9E7B-0E4B2C0C0004}", IUnknown);
};

// Two unrelated interfaces under one ID, as the records of different metadata lists answer it.
struct IKennel : virtual IUnknown {
  MV_SHARED_ID_INTERFACE(IKennel, "{6C1C4A40-0005-4B53-9E7B-0E4B2C0C0005}", IUnknown);
  virtual int Places() = 0;
};
struct IStable : virtual IUnknown {
  MV_SHARED_ID_INTERFACE(IStable, "{6C1C4A40-0005-4B53-9E7B-0E4B2C0C0005}", IUnknown);
  virtual std::string Horse() = 0;
  virtual int Stalls() = 0;
};

// Raised by TAnimal's constructor and lowered by its destructor, so it counts TPetDog objects too.
int liveAnimals = 0;

class TAnimal : public ComImplements<ComObjectRoot, IAnimal> {
 public:
  TAnimal() { ++liveAnimals; }
  ~TAnimal() override { --liveAnimals; }
  std::string Name() override { return "Шарик"; }
};

// A derived class adds interfaces; the base's IAnimal implementation serves both of them.
class TPetDog : public ComImplements<TAnimal, IDog, IPet> {
 public:
  std::string Bark() override { return "Гав"; }
  std::string Owner() override { return "Дядя Фёдор"; }
};
}  // namespace

TEST(Guid, ParsesPrintsAndRejects) {
  constexpr GUID g = GuidLiteral("{b7ff18c1-dabb-4e24-bacc-caaa907c6439}");
  EXPECT_EQ(GuidToString(g), "{B7FF18C1-DABB-4E24-BACC-CAAA907C6439}");
  EXPECT_EQ(ParseGuid("B7FF18C1-DABB-4E24-BACC-CAAA907C6439"), g);
  // In order: empty, one digit short, right length with a dash missing, a character that is no hex
  // digit, and wrong brackets.
  for (const char* bad : {"", "{B7FF18C1-DABB-4E24-BACC-CAAA907C643}", "{B7FF18C1DABB-4E24-BACC-CAAA907C64399}",
                          "{B7FF18C1-DABB-4E24-BACC-CAAA907C643X}", "[B7FF18C1-DABB-4E24-BACC-CAAA907C6439]"})
    EXPECT_FALSE(TryParseGuid(bad).has_value()) << bad;
  EXPECT_THROW(ParseGuid("nonsense"), EComError);
  EXPECT_NE(NewGuid(), NewGuid());
  EXPECT_EQ(std::hash<GUID>{}(g), std::hash<GUID>{}(ParseGuid(GuidToString(g))));
}

TEST(ComObject, AnswersDeclaredInterfacesAndTheirBasesWithOneIdentity) {
  {
    ComPtr<TPetDog> dog = MakeCom<TPetDog>();
    EXPECT_EQ(dog->RefCount(), 1u);
    ComPtr<IDog> asDog = dog.As<IDog>();
    ComPtr<IPet> asPet = dog.As<IPet>();
    ComPtr<IAnimal> asAnimal = asPet.As<IAnimal>();
    ASSERT_TRUE(asDog && asPet && asAnimal);
    EXPECT_EQ(asDog->Bark(), "Гав");
    EXPECT_EQ(asPet->Owner(), "Дядя Фёдор");
    EXPECT_EQ(asAnimal->Name(), "Шарик");
    EXPECT_FALSE(dog.As<ICat>());
    EXPECT_TRUE(SameObject(asDog.Get(), asPet.Get()));
    // Asked for IUnknown, both interfaces must yield the same pointer, since that pointer is what
    // identifies an object.
    EXPECT_EQ(asDog.As<IUnknown>().Get(), asPet.As<IUnknown>().Get());
    EXPECT_TRUE(Supports(asPet.Get(), IDog::IID));
    EXPECT_FALSE(Supports(asPet.Get(), ICat::IID));
    // Four holders: dog, asDog, asPet and asAnimal. The temporaries made by the queries above have
    // already given their references back.
    EXPECT_EQ(dog->RefCount(), 4u);
  }
  EXPECT_EQ(liveAnimals, 0);
}

TEST(ComObject, AnInterfaceIDSharedByUnrelatedInterfacesAnswersOnlyTheImplementedOne) {
  struct TKennel : ComImplements<ComObjectRoot, IKennel> {
    int Places() override { return 3; }
  };
  struct TStable : ComImplements<ComObjectRoot, IStable> {
    std::string Horse() override { return "Буран"; }
    int Stalls() override { return 7; }
  };
  // MakeCom's temporary dies at the end of this statement; the object lives on through the
  // reference `kennel` takes.
  ComPtr<IUnknown> kennel(static_cast<IKennel*>(MakeCom<TKennel>().Get()));
  ComPtr<IUnknown> stable(static_cast<IStable*>(MakeCom<TStable>().Get()));
  EXPECT_TRUE(Supports(kennel.Get(), IStable::IID)) << "by the ID alone both answer";
  // The typed query must look beyond the ID: a kennel handed out as IStable would be called
  // through methods it does not have.
  EXPECT_FALSE(QueryAs<IStable>(kennel)) << "a kennel is no stable";
  EXPECT_FALSE(kennel.As<IStable>());
  EXPECT_FALSE(QueryAs<IKennel>(stable.Get()));
  ASSERT_TRUE(QueryAs<IKennel>(kennel));
  EXPECT_EQ(QueryAs<IKennel>(kennel)->Places(), 3);
  ASSERT_TRUE(stable.As<IStable>());
  EXPECT_EQ(stable.As<IStable>()->Stalls(), 7);
  EXPECT_EQ(Variant(stable).AsInterface<IStable>()->Horse(), "Буран");
}

TEST(ComObject, LivesAsLongAsReferencesExist) {
  ComPtr<IAnimal> survivor;
  {
    ComPtr<TAnimal> a = MakeCom<TAnimal>();
    survivor = a;
  }
  EXPECT_EQ(liveAnimals, 1);
  survivor.Reset();
  EXPECT_EQ(liveAnimals, 0);
}

TEST(ComObject, QueryInterfaceRejectsNullOut) {
  ComPtr<TAnimal> a = MakeCom<TAnimal>();
  EXPECT_EQ(static_cast<IUnknown*>(a.Get())->QueryInterface(IAnimal::IID, nullptr), E_POINTER);
  // Starts as a non-null dummy, so the check below proves that a failed query clears the pointer.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(static_cast<IUnknown*>(a.Get())->QueryInterface(ICat::IID, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
}

TEST(ObjectHandles, ResolveWhileAliveAndNothingAfter) {
  int32_t handle;
  {
    ComPtr<TAnimal> a = MakeCom<TAnimal>();
    handle = a->ObjectHandle();
    EXPECT_GT(handle, 0);
    EXPECT_EQ(a->ObjectHandle(), handle);
    EXPECT_EQ(ResolveHandleAs<TAnimal>(handle), a.Get());
    // The handle is live, but the object is a plain TAnimal, so the typed lookup gives null
    // instead of a wrong cast.
    EXPECT_EQ(ResolveHandleAs<TPetDog>(handle), nullptr);
  }
  // `a` held the last reference; a handle does not keep its object alive.
  EXPECT_EQ(ResolveHandle(handle), nullptr);
  EXPECT_EQ(ResolveHandle(0), nullptr);
  // This value does not fit in 32 bits; cut down to them it would become 0.
  EXPECT_EQ(ResolveHandle(int64_t{1} << 40), nullptr);
}

TEST(HResult, ExceptionsBecomeCodesWithErrorInfoAndBack) {
  HRESULT hr = ComBoundary([] { throw EComError(E_INVALIDARG, "Неверный параметр \"Слой\"", "TLayer"); });
  EXPECT_EQ(hr, E_INVALIDARG);
  try {
    // The code alone cannot carry the message or source: both come from the error info that
    // ComBoundary left behind.
    CheckHResult(hr);
    FAIL();
  } catch (const EComError& e) {
    EXPECT_EQ(e.Code(), E_INVALIDARG);
    EXPECT_STREQ(e.what(), "Неверный параметр \"Слой\"");
    EXPECT_EQ(e.Source(), "TLayer");
  }
  EXPECT_EQ(ComBoundary([] { throw std::runtime_error("обрыв"); }), E_FAIL);
  // Taking the description also keeps it from turning up in the later checks.
  EXPECT_EQ(TakeErrorInfo().description, "обрыв");
  EXPECT_EQ(ComBoundary([] {}), S_OK);
  // S_FALSE is a success code, so it must not raise.
  EXPECT_NO_THROW(CheckHResult(S_FALSE));
  try {
    // No description was recorded for this code, so the text has to come from the code itself.
    CheckHResult(CLASS_E_CLASSNOTAVAILABLE);
  } catch (const EComError& e) {
    EXPECT_STREQ(e.what(), "Класс недоступен");
  }
}
