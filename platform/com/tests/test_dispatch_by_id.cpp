/*
 * Follows a member call made by number. InvokeDispatchId passes the arguments to the object's
 * InvokeById, returns its result, and raises EComError when the HRESULT tells of a failure.
 * TAdder's Invoke takes the same road, so calls by name and by number end in the same code.
 */
#include <gtest/gtest.h>

#include "platform/com/uComObject.h"
#include "platform/com/uDispatchById.h"

using namespace mv;

namespace {
// One member "Add" (ID 7): adds its two arguments, hands the sum back through the first one too.
class TAdder : public ComImplements<ComObjectRoot, IDispatchById> {
 public:
  bool HasMember(std::string_view name) override { return name == "Add"; }
  Variant Invoke(std::string_view, DispatchKind kind, std::vector<Variant>& args) override {
    return InvokeDispatchId(*this, 7, kind, args);
  }
  HRESULT GetIDsOfNames(std::string_view name, int32_t& dispid) override {
    dispid = name == "Add" ? 7 : DISPID_UNKNOWN;
    return dispid == 7 ? S_OK : DISP_E_UNKNOWNNAME;
  }
  HRESULT InvokeById(int32_t dispid, DispatchKind, std::vector<Variant>& args, Variant& result) override {
    // Exceptions must not leave InvokeById: ComBoundary turns them into a code and keeps the
    // message for the caller. This covers `args.at` too, which throws when fewer than two
    // arguments come.
    return ComBoundary([&] {
      if (dispid != 7) throw EComError(DISP_E_MEMBERNOTFOUND, "Нет члена " + std::to_string(dispid));
      args.at(0) = Variant(args.at(0).AsInt32() + args.at(1).AsInt32());
      result = args[0];
    });
  }
};
}  // namespace

TEST(DispatchById, CallersSeeAnswersByReferenceArgumentsAndFailuresWithTheirMessages) {
  ComPtr<IDispatch> object = MakeCom<TAdder>();
  auto byId = object.As<IDispatchById>();
  ASSERT_TRUE(byId);
  EXPECT_EQ(DispatchIdOf(*byId, "Add"), 7);

  std::vector<Variant> args{Variant(2), Variant(3)};
  EXPECT_EQ(InvokeDispatchId(*byId, 7, DispatchKind::Method, args).AsInt32(), 5);
  EXPECT_EQ(args[0].AsInt32(), 5);
  // The first argument still holds the 5 written back by the call above, so this adds 5 and 3.
  EXPECT_EQ(object->Invoke("Add", DispatchKind::Method, args).AsInt32(), 8);

  try {
    InvokeDispatchId(*byId, 9, DispatchKind::Method);
    FAIL();
  } catch (const EComError& e) {
    EXPECT_EQ(e.Code(), DISP_E_MEMBERNOTFOUND);
    EXPECT_STREQ(e.what(), "Нет члена 9");
  }
  try {
    DispatchIdOf(*byId, "Sub");
    FAIL();
  } catch (const EComError& e) {
    EXPECT_EQ(e.Code(), DISP_E_UNKNOWNNAME);
  }
  // The failure's message was taken by the caller: nothing is left for the next one.
  EXPECT_TRUE(TakeErrorInfo().description.empty());
}
