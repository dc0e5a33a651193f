// The host item protocol of the automation objects bound to a project.

#include <gtest/gtest.h>

#include "com/uProjectAutoObject.h"

using namespace mv;

namespace {
// Counts the init and done hooks and passes them on to the base class, so the base behaviour stays
// under test. The deactivate hook does not call the base; it answers whatever the test has put in
// `deactivateAnswer`.
class TProbe : public TProjectAutoObject {
 public:
  TProbe() : TProjectAutoObject("TProbe") {}
  int inits = 0;
  int dones = 0;
  bool deactivateAnswer = true;

 protected:
  bool DoInit(int32_t parameter) override {
    ++inits;
    return TProjectAutoObject::DoInit(parameter);
  }
  bool DoDone(int32_t parameter) override {
    ++dones;
    return TProjectAutoObject::DoDone(parameter);
  }
  bool DoDeactivate(int32_t) override { return deactivateAnswer; }
};

class TItem : public ComImplements<ComObjectRoot, IHostItem> {
 public:
  HRESULT Get_Project(ComPtr<IHostItem>&) override { return S_OK; }
  HRESULT Set_Project(IUnknown*) override { return S_OK; }
  HRESULT Get_Parent(ComPtr<IHostItem>&) override { return S_OK; }
  HRESULT Set_Parent(IUnknown*) override { return S_OK; }
  HRESULT CanAction(int32_t, const Variant&, bool&) override { return S_OK; }
  HRESULT ExecAction(int32_t, const Variant&, Variant&) override { return S_OK; }
};

// Implements nothing beyond IUnknown, so a query for IHostItem on it has to fail.
class TPlain : public ComImplements<ComObjectRoot, IUnknown> {};

// The failure message of ExecAction, or "" when it succeeded (then `result` holds its answer).
std::string Exec(IHostItem& item, int32_t action, Variant& result, Variant parameter = Variant(0)) {
  if (Succeeded(item.ExecAction(action, parameter, result))) return "";
  return TakeErrorInfo().description;
}

// Checks that the question itself succeeds even when the answer is no: a refusal shows in `can`,
// not in the HRESULT.
bool Can(IHostItem& item, int32_t action) {
  bool can = false;
  EXPECT_EQ(item.CanAction(action, Variant(), can), S_OK);
  return can;
}
}  // namespace

TEST(ProjectAutoObject, NothingRunsBeforeAProjectAndOnlyInitOrDoneAreAdmittedBeforeInit) {
  auto probe = MakeCom<TProbe>();
  Variant result;
  // The list mixes known actions with unknown ones such as 0 and 7: without a project they all get
  // the same refusal.
  for (int32_t action : {0, 1, 2, 3, 4, 5, 7}) {
    EXPECT_FALSE(Can(*probe, action));
    EXPECT_EQ(Exec(*probe, action, result), "Не установлена ссылка на project") << action;
  }
  ASSERT_EQ(probe->Set_Project(MakeCom<TItem>().Get()), S_OK);
  // Done is a special case here: CanAction admits it before init, yet ExecAction still refuses it
  // with the same message as the others. That is why `dones` is still 0 below.
  for (int32_t action : {0, 1, 3, 4, 5, 7}) {
    EXPECT_EQ(Can(*probe, action), action == haDone) << action;
    EXPECT_EQ(Exec(*probe, action, result), "Объект не был инициализирован [TProbe]") << action;
  }
  EXPECT_TRUE(Can(*probe, haInit));
  EXPECT_EQ(probe->dones, 0);
  EXPECT_FALSE(probe->Initialised());
}

TEST(ProjectAutoObject, ActionsRunTheirHooksInTheProtocolsOrder) {
  auto probe = MakeCom<TProbe>();
  std::vector<std::string> calls;
  probe->onPrimary = [&](IUnknown* sender, const Variant& parameter) {
    // The cast goes through IHostItem because an object with several interfaces can have several
    // IUnknown pointers; this picks the one the handler is given.
    EXPECT_EQ(sender, static_cast<IUnknown*>(static_cast<IHostItem*>(probe.Get())));
    calls.push_back("primary " + parameter.AsString());
  };
  probe->onActivate = [&](IUnknown*, const Variant&) { calls.push_back("activate"); };
  probe->Set_Project(MakeCom<TItem>().Get());
  Variant result;

  ASSERT_EQ(Exec(*probe, haInit, result), "");
  EXPECT_TRUE(result.AsBool());
  ASSERT_EQ(Exec(*probe, haInit, result), "");  // the second init answers True without DoInit
  EXPECT_TRUE(result.AsBool());
  EXPECT_EQ(probe->inits, 1);

  for (int32_t unknown : {0, 7}) {
    // The 5 is put there so that an empty result proves the action cleared it and did not merely
    // leave it alone.
    result = Variant(5);
    ASSERT_EQ(Exec(*probe, unknown, result), "");
    EXPECT_TRUE(result.IsEmpty());
  }
  ASSERT_EQ(Exec(*probe, haPrimary, result, Variant("12")), "");
  ASSERT_EQ(Exec(*probe, haActivate, result), "");
  EXPECT_TRUE(probe->Active());
  ASSERT_EQ(Exec(*probe, haDeactivate, result), "");  // a deactivate answering True leaves it inactive
  EXPECT_TRUE(result.AsBool());
  EXPECT_FALSE(probe->Active());
  // The active flag becomes the inverse of the hook's answer. The probe is already inactive at
  // this point, so an answer of False turns Active() back to true.
  probe->deactivateAnswer = false;
  ASSERT_EQ(Exec(*probe, haDeactivate, result), "");
  EXPECT_FALSE(result.AsBool());
  EXPECT_TRUE(probe->Active());
  EXPECT_EQ(calls, (std::vector<std::string>{"primary 12", "activate"}));

  ASSERT_EQ(Exec(*probe, haDone, result), "");
  EXPECT_TRUE(result.AsBool());
  EXPECT_EQ(probe->dones, 1);
  // Done clears the init: everything but init is refused again, and a new init calls DoInit.
  EXPECT_EQ(Exec(*probe, haPrimary, result), "Объект не был инициализирован [TProbe]");
  ASSERT_EQ(Exec(*probe, haInit, result), "");
  EXPECT_EQ(probe->inits, 2);
}

TEST(ProjectAutoObject, ProjectAndParentAreHandedBackAsHostItems) {
  auto probe = MakeCom<TProbe>();
  ComPtr<IHostItem> got;
  // A project that was never set is not an error: the getter succeeds and hands back an empty
  // pointer.
  EXPECT_EQ(probe->Get_Project(got), S_OK);
  EXPECT_FALSE(got);
  auto item = MakeCom<TItem>();
  probe->Set_Project(item.Get());
  probe->Set_Parent(item.Get());
  ASSERT_EQ(probe->Get_Project(got), S_OK);
  EXPECT_EQ(got.Get(), static_cast<IHostItem*>(item.Get()));
  ASSERT_EQ(probe->Get_Parent(got), S_OK);
  EXPECT_EQ(got.Get(), static_cast<IHostItem*>(item.Get()));

  // A reference that is not a host item makes the getter fail.
  probe->Set_Parent(MakeCom<TPlain>().Get());
  // Set_Parent took the plain object without complaint; the interface is checked only when the
  // parent is asked for.
  EXPECT_EQ(probe->Get_Parent(got), E_NOINTERFACE);
  // Takes the failed getter's error text so that it is not left behind for a later check.
  TakeErrorInfo();
}
