/*
 * Checks how a table of named members answers late-bound calls, by name and by numeric id. A small
 * store class declares an indexed property, a read-only property and a method; the tests reach it
 * through IDispatch and IDispatchById, which lead to the same table. Values live in the store
 * object, while the table belongs to the class and passes the object to its handlers. Calls by
 * name report a refusal as an exception, which a helper turns into a result code to compare.
 */
#include <gtest/gtest.h>

#include <map>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uDispatchTable.h"

using namespace mv;

namespace {
// A store with an indexed property, a read-only property and a method that passes a value back.
class TStore : public TDispatchable<TStore> {
 public:
  // The table is built on the first call and shared by every store, so handlers get the object as
  // a parameter. The order of declaration fixes the dispatch ids, counted from 1: "Значение" is 1,
  // "Размер" 2, "Взять" 3. A member added before these would shift the ids that the last test
  // relies on.
  static const TDispatchTable<TStore>& DispatchMembers() {
    static const auto table =
        TDispatchTable<TStore>()
            .Property(
                "Значение", 1, [](TStore& s, std::span<Variant> a) { return s.values_[a[0].AsString()]; },
                [](TStore& s, std::span<Variant> a, const Variant& v) { s.values_[a[0].AsString()] = v; })
            .Property("Размер", 0,
                      [](TStore& s, std::span<Variant>) { return Variant(static_cast<int32_t>(s.values_.size())); })
            .Method("Взять", 1, 2, [](TStore& s, std::span<Variant> a) {
              // The right side is evaluated first, so a[0] is still the key when the map is read.
              // With "ключ" holding 5, a[0] turns from "ключ" into 5.
              a[0] = s.values_[a[0].AsString()];  // the argument becomes the value
              // The second argument is optional; the span's size tells whether the caller passed
              // it.
              return Variant(a.size() == 2 ? a[1] : Variant("один"));
            });
    return table;
  }

 private:
  std::map<std::string, Variant> values_;
};

// S_OK stands for a call that threw nothing. An exception of a type unrelated to EComError passes
// through and fails the test.
HRESULT CodeOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const EComError& e) {
    return e.Code();
  }
  return S_OK;
}
}  // namespace

TEST(DispatchTable, ReadsAndWritesMembersByNameWithoutRegardToCase) {
  auto store = MakeCom<TStore>();
  auto dispatch = store.As<IDispatch>();
  ASSERT_TRUE(dispatch);
  EXPECT_TRUE(dispatch->HasMember("значение"));
  EXPECT_FALSE(dispatch->HasMember("Нет"));

  // For a write the index comes first and the new value last; the setter receives them apart, as
  // a[0] and v.
  std::vector<Variant> put{"ключ", int32_t{5}};
  dispatch->Invoke("ЗНАЧЕНИЕ", DispatchKind::PropertyPut, put);
  for (DispatchKind kind : {DispatchKind::PropertyGet, DispatchKind::Method, DispatchKind::MethodOrPropertyGet}) {
    std::vector<Variant> get{"ключ"};
    EXPECT_EQ(dispatch->Invoke("Значение", kind, get).AsInt32(), 5) << "a read is served whatever kind is asked";
  }
  std::vector<Variant> none;
  EXPECT_EQ(dispatch->Invoke("размер", DispatchKind::MethodOrPropertyGet, none).AsInt32(), 1);

  std::vector<Variant> byRef{"ключ"};
  EXPECT_EQ(dispatch->Invoke("Взять", DispatchKind::Method, byRef).AsString(), "один");
  EXPECT_EQ(byRef[0].AsInt32(), 5) << "a member may pass a value back through its argument";
}

TEST(DispatchTable, RefusesWithTheCodesOfTheDispatchContract) {
  auto dispatch = MakeCom<TStore>().As<IDispatch>();
  struct Case {
    const char* what;
    std::string name;
    DispatchKind kind;
    std::vector<Variant> args;
    HRESULT code;
  };
  // On a write the last argument counts as the value, so a single argument to "Значение" leaves 0
  // indexes where 1 is needed. The same single argument is the right count for "Размер", which is
  // refused for having no setter.
  const std::vector<Case> cases = {
      {"missing member", "Нет", DispatchKind::Method, {}, DISP_E_MEMBERNOTFOUND},
      {"write to a read-only property", "Размер", DispatchKind::PropertyPut, {int32_t{1}}, DISP_E_MEMBERNOTFOUND},
      {"too few arguments", "Взять", DispatchKind::Method, {}, DISP_E_BADPARAMCOUNT},
      {"too many arguments", "Взять", DispatchKind::Method, {"a", "b", "c"}, DISP_E_BADPARAMCOUNT},
      {"index missing on read", "Значение", DispatchKind::PropertyGet, {}, DISP_E_BADPARAMCOUNT},
      {"index missing on write", "Значение", DispatchKind::PropertyPut, {int32_t{1}}, DISP_E_BADPARAMCOUNT},
      {"no value to write", "Значение", DispatchKind::PropertyPut, {}, DISP_E_BADPARAMCOUNT},
  };
  // Each case is copied because the list is const, while the arguments passed to Invoke must be
  // writable.
  for (auto c : cases) EXPECT_EQ(CodeOf([&] { dispatch->Invoke(c.name, c.kind, c.args); }), c.code) << c.what;
}

TEST(DispatchTable, RefusesAMemberDeclaredTwice) {
  TDispatchTable<TStore> table;
  table.Method("Взять", 0, 0, [](TStore&, std::span<Variant>) { return Variant(); });
  EXPECT_THROW(table.Method("ВЗЯТЬ", 0, 0, [](TStore&, std::span<Variant>) { return Variant(); }),
               EIllegalArgumentException);
}

TEST(DispatchTable, MembersAreReachedByTheirPositionAsDispatchId) {
  auto store = MakeCom<TStore>().As<IDispatchById>();
  ASSERT_TRUE(store);
  EXPECT_EQ(DispatchIdOf(*store, "значение"), 1);
  EXPECT_EQ(DispatchIdOf(*store, "Взять"), 3);
  InvokeDispatchId(*store, 1, DispatchKind::PropertyPut, {Variant("ключ"), Variant(7)});
  std::vector<Variant> byRef{Variant("ключ")};
  EXPECT_EQ(InvokeDispatchId(*store, 3, DispatchKind::Method, byRef).AsString(), "один");
  EXPECT_EQ(byRef[0].AsInt32(), 7);

  int32_t id = 0;
  EXPECT_EQ(store->GetIDsOfNames("Нет", id), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(id, DISPID_UNKNOWN);
  TakeErrorInfo();
  // Valid ids here are 1 to 3: 0 and 4 lie just outside the range.
  for (int32_t wrong : {0, 4, -1}) {
    std::vector<Variant> none;
    Variant result;
    EXPECT_EQ(store->InvokeById(wrong, DispatchKind::Method, none, result), DISP_E_MEMBERNOTFOUND) << wrong;
    TakeErrorInfo();
  }
  // Id 2 exists but cannot be written. This helper throws the code, where InvokeById returns it.
  EXPECT_EQ(CodeOf([&] { InvokeDispatchId(*store, 2, DispatchKind::PropertyPut, {Variant(1)}); }), DISP_E_MEMBERNOTFOUND);
}
